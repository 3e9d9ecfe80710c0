/*
 * Turns the tax fields of an entry into rows of text and shows them in grids of labels and edit
 * fields placed on tabbed frames. EntryTaxRows and DetailTaxRows read the records, and
 * TaxGrid::Fill puts the rows into cells that the constructor has already created. Cells are found
 * again by name and row index, so the prefixes "lbl" and "fec" must agree in every TaxGrid method.
 * The frames must be added by AddTaxTabs or the caller before ShowTaxTabs looks them up. User
 * changes and clicks go back to the screen through the grid's callbacks.
 */
#include "tax_grids.h"

#include "QMBTDT/layout.h"
#include "QMBTHD/layout.h"
#include "QMTRDT/layout.h"
#include "QMTRHD/layout.h"
#include "host/ui/names.h"
#include "modules/tx_layout.h"
#include "screens/framework/filter_texts.h"
#include "screens/framework/field_names.h"

namespace screens::framework {

namespace ui = host::ui;
namespace QMBTHD = qm::batch::QMBTHD;
namespace QMBTDT = qm::batch::QMBTDT;
namespace QMTRHD = qm::transactions::QMTRHD;
namespace QMTRDT = qm::transactions::QMTRDT;
namespace TX0001 = host::modules::TX0001;

// The tax fields of an entry's header and detail line: the batch entry's
// (QM0010, QM0011) and the transaction's (QMTRHD, QMTRDT) name them alike,
// and each family is checked in both layouts.
#define QM_HEADER_TAX(stem, tail, n) \
  (static_cast<void>(QMTRHD::stem##1##tail), QM_FIELD_N(QMBTHD, stem, tail, n))
// The discarded first operand only makes the compiler check that the field with number 1 exists in
// QMTRDT; the name itself comes from QMBTDT. With stem TXAMT and tail RC the checked field is
// TXAMT1RC.
#define QM_DETAIL_TAX(stem, tail, n) \
  (static_cast<void>(QMTRDT::stem##1##tail), QM_FIELD_N(QMBTDT, stem, tail, n))

namespace {
constexpr double kRowHeight = 285, kInset = 120;

// Trailing blanks are cut, so a field of blanks only counts as empty. A field that cannot be read
// also gives an empty text, which the row loops below take as the end of the authorities.
std::string Text(ui::DataSource& record, const std::string& field) {
  try {
    std::string text = record.FieldValue(field).Text();
    const auto last = text.find_last_not_of(' ');
    return last == std::string::npos ? std::string() : text.substr(0, last + 1);
  } catch (const ui::UiException&) {
    return {};
  }
}

// The pointer refers into `row` and is valid only as long as the row is. Any key not listed falls
// through to the reporting amount, so a new column needs its own line here.
const std::string* CellOf(const TaxGridRow& row, const std::string& key) {
  if (key == "Authority") return &row.authority;
  if (key == "Class") return &row.tax_class;
  if (key == "Included") return &row.included;
  if (key == "Base") return &row.base;
  if (key == "Tax") return &row.tax;
  return &row.reporting;
}
}  // namespace

// When the amount cannot be formatted for the currency, the plain field text is shown instead of
// failing the whole grid.
std::string FormatTaxAmount(ui::DataSource& record, const std::string& field,
                            const std::string& currency) {
  try {
    return record.FormatAmount(field, currency);
  } catch (const ui::UiException&) {
    return Text(record, field);
  }
}

std::vector<TaxGridRow> EntryTaxRows(ui::DataSource& header, const std::string& currency,
                                     const std::string& reporting_currency) {
  std::vector<TaxGridRow> rows;
  for (int n = 1; n <= kTaxAuthorities; ++n) {
    // Authorities are expected without gaps: if 1 and 3 are filled and 2 is empty, only one row
    // results.
    if (Text(header, QM_HEADER_TAX(TAXAUTH, , n)).empty()) break;
    rows.push_back({Text(header, QM_HEADER_TAX(TXAU, DESC, n)),
                    Text(header, QM_HEADER_TAX(TAXCLASS, , n)),
                    {},
                    FormatTaxAmount(header, QM_HEADER_TAX(BASETAX, , n), currency),
                    FormatTaxAmount(header, QM_HEADER_TAX(AMTTAX, , n), currency),
                    FormatTaxAmount(header, QM_HEADER_TAX(TXAMT, RC, n), reporting_currency)});
  }
  return rows;
}

// The header decides which authorities exist and gives their descriptions, while class, inclusion
// and amounts come from the detail line. Both records must therefore stand on the same entry.
std::vector<TaxGridRow> DetailTaxRows(ui::DataSource& detail, ui::DataSource& header,
                                      const std::string& currency,
                                      const std::string& reporting_currency, const std::string& yes,
                                      const std::string& no) {
  std::vector<TaxGridRow> rows;
  for (int n = 1; n <= kTaxAuthorities; ++n) {
    if (Text(header, QM_HEADER_TAX(TAXAUTH, , n)).empty()) break;
    // This read does not go through Text, so a UiException from it reaches the caller.
    const bool included = detail.FieldValue(QM_DETAIL_TAX(SWTAXINCL, , n)).Int() != 0;
    rows.push_back({Text(header, QM_HEADER_TAX(TXAU, DESC, n)),
                    Text(detail, QM_DETAIL_TAX(TAXCLASS, , n)), included ? yes : no,
                    FormatTaxAmount(detail, QM_DETAIL_TAX(BASETAX, , n), currency),
                    FormatTaxAmount(detail, QM_DETAIL_TAX(AMTTAX, , n), currency),
                    FormatTaxAmount(detail, QM_DETAIL_TAX(TXAMT, RC, n), reporting_currency)});
  }
  return rows;
}

ui::Control& AddTaxTabs(ui::Form& form, double margin, double width, double height,
                        const std::vector<const char*>& frames,
                        const std::vector<std::string>& captions) {
  ui::Control& tabs = form.Add(ui::ControlKind::kTabControl, "tabDetail");
  tabs.Move(margin, margin, width - 2 * margin, height - 1000);
  for (std::size_t i = 0; i < frames.size(); ++i) {
    ui::Control& frame = form.Add(ui::ControlKind::kFrame, frames[i]);
    // All frames get the same rectangle inside the tab control, and ShowTaxTabs decides which one
    // is seen. With width 10000 and margin 100 the tabs span 100 to 9900 and each frame 220 to
    // 9780.
    frame.Move(margin + 120, margin + 420, width - 2 * margin - 240, height - 1600);
    frame.Set(ui::props::kCaption, i < captions.size() ? captions[i] : std::string());
  }
  return tabs;
}

void ShowTaxTabs(ui::Form& form, ui::Control& tabs, const std::vector<std::string>& offered,
                 const std::vector<const char*>& frames, bool locked) {
  tabs.Set(ui::props::kTabs, static_cast<std::int32_t>(offered.size()));
  tabs.items() = offered;
  // The handler keeps references to the form and the tab control, so both must outlive it. The
  // frame list is copied, but its name pointers must stay valid as well.
  auto show = [&form, &tabs, frames, locked] {
    const int tab = tabs.Get(ui::props::kTab).Int();
    // Frame i belongs to tab i, so `frames` and `offered` must be in the same order. Locking
    // disables the visible frame but does not hide it.
    for (int i = 0; i < static_cast<int>(frames.size()); ++i) {
      ui::Control& frame = form.Item(frames[static_cast<std::size_t>(i)]);
      frame.Set(ui::props::kVisible, i == tab);
      frame.Set(ui::props::kEnabled, i == tab && !locked);
    }
  };
  tabs.On(ui::events::kClick, [show](ui::Event&) { show(); });
  tabs.Set(ui::props::kTab, 0);
  // Called directly so that the first frame appears whether or not setting the tab raises a click.
  show();
}

// The cell handlers capture `this`, so the grid must stay at its address for as long as its
// controls can raise events.
TaxGrid::TaxGrid(ui::Form& form, ui::Control* container, std::string name,
                 std::vector<TaxGridColumn> columns, double left, double top)
    : form_(form), name_(std::move(name)), columns_(std::move(columns)) {
  // Two columns of 1000 and 1500 give a frame 2740 wide, the inset of 120 being added on both
  // sides.
  double width = 2 * kInset;
  for (const TaxGridColumn& c : columns_) width += c.width;
  frame_ = &form_.Add(ui::ControlKind::kFrame, name_, ui::kNoIndex, container);
  frame_->Move(left, top, width, kRowHeight * (kTaxAuthorities + 1) + 2 * kInset);
  double x = left + kInset;
  for (const TaxGridColumn& c : columns_) {
    // Row 0 is the heading and is a label even in an editable column. The row number doubles as
    // the control index.
    for (int r = 0; r <= kTaxAuthorities; ++r) {
      const std::string key = c.key;
      ui::Control* cell = nullptr;
      if (r > 0 && c.editable) {
        auto& edit = form_.Make<ui::FieldEditControl>("fec" + name_ + key, r, frame_);
        edit.On(ui::events::kChange, [this, key, r](ui::Event&) {
          // The callback is tested when the event occurs, so it may be set after construction.
          if (edited_) edited_(key, r, CellText(key, r));
        });
        cell = &edit;
      } else {
        cell = &form_.Add(ui::ControlKind::kLabel, "lbl" + name_ + key, r, frame_);
        cell->Set(ui::props::kCaption, r == 0 ? c.heading : std::string());
        if (r > 0) {
          cell->On(ui::events::kClick, [this, key, r](ui::Event&) {
            // `rows_` is read at click time, so clicks count only for rows the last Fill supplied.
            if (clicked_ && r <= rows_) clicked_(key, r);
          });
        }
      }
      cell->Move(x, top + kInset + r * kRowHeight, c.width - 60, kRowHeight - 30);
      cell->Set(ui::props::kVisible, r == 0);
    }
    x += c.width;
  }
}

void TaxGrid::Fill(const std::vector<TaxGridRow>& rows, bool reporting) {
  // Rows beyond kTaxAuthorities are dropped, because no cells exist for them.
  rows_ = static_cast<int>(std::min<std::size_t>(rows.size(), kTaxAuthorities));
  for (const TaxGridColumn& c : columns_) {
    const std::string key = c.key;
    const bool shown = key != "Reporting" || reporting;
    for (int r = 0; r <= kTaxAuthorities; ++r) {
      const bool edit = r > 0 && c.editable;
      ui::Control& cell = form_.Item((edit ? "fec" : "lbl") + name_ + c.key, r);
      if (r > 0) {
        // Grid row r shows rows[r - 1]. With two rows, row 3 and those after it are emptied as
        // well as hidden, so CellText does not return text from an earlier fill.
        const bool filled = r <= rows_;
        cell.Set(edit ? ui::props::kText : ui::props::kCaption,
                 filled ? *CellOf(rows[static_cast<std::size_t>(r - 1)], key) : std::string());
        cell.Set(ui::props::kVisible, shown && filled);
      } else {
        cell.Set(ui::props::kVisible, shown);
      }
    }
  }
}

bool TaxGrid::Editable(const std::string& key) const {
  for (const TaxGridColumn& c : columns_) {
    if (key == c.key) return c.editable;
  }
  return false;
}

// Row 0 returns the heading, which is always held in a label.
std::string TaxGrid::CellText(const std::string& key, int row) const {
  const bool edit = row > 0 && Editable(key);
  const ui::Control& cell = form_.Item((edit ? "fec" : "lbl") + name_ + key, row);
  return cell.Get(edit ? ui::props::kText : ui::props::kCaption).Text();
}

ui::FieldEditControl& TaxGrid::EditCell(const std::string& key, int row) {
  // The cast holds only for an editable column and a row from 1 up, as the constructor makes "fec"
  // controls nowhere else. Check Editable first, as EnableColumn does.
  return static_cast<ui::FieldEditControl&>(form_.Item("fec" + name_ + key, row));
}

void TaxGrid::EnableColumn(const std::string& key, bool enabled) {
  if (!Editable(key)) return;
  for (int r = 1; r <= kTaxAuthorities; ++r) EditCell(key, r).Set(ui::props::kEnabled, enabled);
}

// Authority and class type vary with the caller, while CLASSAXIS is fixed at 1; a record must meet
// all three conditions.
std::string TaxClassFinderFilter(std::string_view authority, std::int64_t class_type) {
  return TextCondition(QM_FIELD(TX0001, AUTHORITY), "=", authority) + " AND " +
         Condition(QM_FIELD(TX0001, CLASSAXIS), "=", 1) + " AND " +
         Condition(QM_FIELD(TX0001, CLASSTYPE), "=", class_type);
}

}  // namespace screens::framework

#undef QM_HEADER_TAX
#undef QM_DETAIL_TAX
