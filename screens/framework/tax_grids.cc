#include "tax_grids.h"

#include "host/ui/names.h"

namespace screens::framework {

namespace ui = host::ui;

namespace {
constexpr double kRowHeight = 285, kInset = 120;

std::string Text(ui::DataSource& record, const std::string& field) {
  try {
    std::string text = record.FieldValue(field).Text();
    const auto last = text.find_last_not_of(' ');
    return last == std::string::npos ? std::string() : text.substr(0, last + 1);
  } catch (const ui::UiException&) {
    return {};
  }
}

const std::string* CellOf(const TaxGridRow& row, const std::string& key) {
  if (key == "Authority") return &row.authority;
  if (key == "Class") return &row.tax_class;
  if (key == "Included") return &row.included;
  if (key == "Base") return &row.base;
  if (key == "Tax") return &row.tax;
  return &row.reporting;
}
}  // namespace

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
    const std::string i = std::to_string(n);
    if (Text(header, "TAXAUTH" + i).empty()) break;
    rows.push_back({Text(header, "TXAU" + i + "DESC"), {}, {},
                    FormatTaxAmount(header, "BASETAX" + i, currency),
                    FormatTaxAmount(header, "AMTTAX" + i, currency),
                    FormatTaxAmount(header, "TXAMT" + i + "RC", reporting_currency)});
  }
  return rows;
}

std::vector<TaxGridRow> DetailTaxRows(ui::DataSource& detail, ui::DataSource& header,
                                      const std::string& currency,
                                      const std::string& reporting_currency, const std::string& yes,
                                      const std::string& no) {
  std::vector<TaxGridRow> rows;
  for (int n = 1; n <= kTaxAuthorities; ++n) {
    const std::string i = std::to_string(n);
    if (Text(header, "TAXAUTH" + i).empty()) break;
    const bool included = detail.FieldValue("SWTAXINCL" + i).Int() != 0;
    rows.push_back({Text(header, "TXAU" + i + "DESC"), Text(detail, "TAXCLASS" + i),
                    included ? yes : no, FormatTaxAmount(detail, "BASETAX" + i, currency),
                    FormatTaxAmount(detail, "AMTTAX" + i, currency),
                    FormatTaxAmount(detail, "TXAMT" + i + "RC", reporting_currency)});
  }
  return rows;
}

TaxGrid::TaxGrid(ui::Form& form, ui::Control* container, std::string name,
                 std::vector<TaxGridColumn> columns, double left, double top)
    : form_(form), name_(std::move(name)), columns_(std::move(columns)) {
  double width = 2 * kInset;
  for (const TaxGridColumn& c : columns_) width += c.width;
  frame_ = &form_.Add(ui::ControlKind::kFrame, name_, ui::kNoIndex, container);
  frame_->Move(left, top, width, kRowHeight * (kTaxAuthorities + 1) + 2 * kInset);
  double x = left + kInset;
  for (const TaxGridColumn& c : columns_) {
    for (int r = 0; r <= kTaxAuthorities; ++r) {
      ui::Control& cell = form_.Add(ui::ControlKind::kLabel, "lbl" + name_ + c.key, r, frame_);
      cell.Move(x, top + kInset + r * kRowHeight, c.width - 60, kRowHeight - 30);
      cell.Set(ui::props::kCaption, r == 0 ? c.heading : std::string());
      cell.Set(ui::props::kVisible, r == 0);
    }
    x += c.width;
  }
}

void TaxGrid::Fill(const std::vector<TaxGridRow>& rows, bool reporting) {
  rows_ = static_cast<int>(std::min<std::size_t>(rows.size(), kTaxAuthorities));
  for (const TaxGridColumn& c : columns_) {
    const std::string key = c.key;
    const bool shown = key != "Reporting" || reporting;
    for (int r = 0; r <= kTaxAuthorities; ++r) {
      ui::Control& cell = form_.Item("lbl" + name_ + c.key, r);
      if (r > 0) {
        const bool filled = r <= rows_;
        cell.Set(ui::props::kCaption,
                 filled ? *CellOf(rows[static_cast<std::size_t>(r - 1)], key) : std::string());
        cell.Set(ui::props::kVisible, shown && filled);
      } else {
        cell.Set(ui::props::kVisible, shown);
      }
    }
  }
}

}  // namespace screens::framework
