/*
 * Shows the authorities of one tax group as rows of a label, a class cell and a Yes/No box, tied
 * to the tax fields of a record. The constructor makes the controls once and hides them; Activate
 * must then register the lookups while the group data source is active, or descriptions stay empty
 * and the switches are refused. Fill reads the group, notes code and permission per row and binds
 * the class cells, and Show settles what is visible. The finder and click handlers work later from
 * the state Fill left. The box is not bound: a click writes the record, and the box is repainted
 * from it.
 */
#include "tax_authority_grid.h"

#include <utility>

#include "QMBANK/layout.h"
#include "QMDISTD/layout.h"
#include "QMSRCE/layout.h"
#include "host/ui/names.h"
#include "modules/tx_layout.h"
#include "screens/framework/field_names.h"
#include "screens/framework/filter_texts.h"

namespace screens::setup {

namespace ui = host::ui;
namespace tx = host::modules;
using ui::Value;

namespace {
constexpr char kAuthLabel[] = "lblTaxAuth";
constexpr char kClassCell[] = "fecTaxClass";
constexpr char kIncludedCell[] = "chkTaxIncl";
constexpr char kHeadings[] = "lblTaxGridHead";
std::string Number(std::int32_t n) { return std::to_string(n); }

// The class and included fields of a record the grid names itself: the
// bank's (QMBANK), the distribution line's (QMDISTD) and the source code's
// (QMSRCE) sales (SA) and purchases (PU) families, alike in the three.
#define QM_RECORD_TAX(stem, n)                                                  \
  (static_cast<void>(qm::setup::QMDISTD::stem##1),                              \
   static_cast<void>(qm::setup::QMSRCE::stem##1), QM_FIELD_N(qm::setup::QMBANK, stem, , n))
}  // namespace

TaxAuthorityGrid::TaxAuthorityGrid(ui::Form& form, ui::Control* container,
                                   framework::MessageModule& messages, ui::DataSource& record,
                                   ui::DataSource& groups, double left, double top, double width,
                                   double row_height, std::string suffix, std::int32_t axis)
    : form_(form), messages_(messages), record_(record), groups_(groups),
      suffix_(std::move(suffix)), axis_(axis) {
  // The switch column takes what the other two leave: a width of 4000 gives 2000, 1120 and 880,
  // with the columns starting at left, left + 2000 and left + 3120.
  const double auth_width = width * 0.5, class_width = width * 0.28;
  const double incl_width = width - auth_width - class_width;
  const char* headings[] = {"Authority", "Tax Class", "Tax Included"};
  const double lefts[] = {left, left + auth_width, left + auth_width + class_width};
  const double widths[] = {auth_width, class_width, incl_width};
  // Headings use indexes 0 to 2, while the row controls below use 1 to 5, the same numbers as the
  // record's tax positions.
  for (int h = 0; h < 3; ++h) {
    ui::Control& l = form.Add(ui::ControlKind::kLabel, Name(kHeadings), h, container);
    l.Set(ui::props::kCaption, headings[h]);
    l.Move(lefts[h], top, widths[h] - 60, row_height - 45);
  }
  for (int row = 1; row <= kRows; ++row) {
    // The headings occupy the first band, so with top 100 and a row height of 300, row 1 starts at
    // 400 and row 5 at 1600.
    const double y = top + row * row_height;
    ui::Control& auth = form.Add(ui::ControlKind::kLabel, Name(kAuthLabel), row, container);
    auth.Move(lefts[0], y + 45, widths[0] - 60, row_height - 45);
    auto& cls = form.Make<ui::FieldEditControl>(Name(kClassCell), row, container);
    cls.Move(lefts[1], y, widths[1] - 60, row_height - 30);
    cls.ShowButtons(true, false);
    // The handlers capture this, so the grid must stay at its address for as long as the form can
    // raise their events.
    cls.On(ui::events::kButtonClick, [this, row](ui::Event& e) {
      if (e.args.empty() || e.args[0].Int() != ui::kButtonFinder) return;
      // The authority's classes of the record's class type, sales axis.
      auto& c = static_cast<ui::FieldEditControl&>(form_.Item(Name(kClassCell), row));
      ui::Finder& f = c.finder();
      f.ViewID = tx::TX0001::kRotoId;
      // The filter is rebuilt on each click because Fill may since have changed the authority and
      // the class type. For authority PST, class type 1 and axis 1 it reads AUTHORITY = "PST" AND
      // CLASSTYPE = 1 AND CLASSAXIS = 1.
      f.Filter.clear();
      f.FilterOn(QM_FIELD(tx::TX0001, AUTHORITY), authority_[row - 1]);
      f.Filter += " AND " + framework::Condition(QM_FIELD(tx::TX0001, CLASSTYPE), "=", class_type_) +
                  " AND " + framework::Condition(QM_FIELD(tx::TX0001, CLASSAXIS), "=", axis_);
      f.DisplayFieldIDs = {tx::TX0001::CLASS, tx::TX0001::DESC};
      f.ReturnFieldIDs = {tx::TX0001::CLASS};
      if (finder_at_class_) {
        // The list starts at the cell's class: the key's authority, class
        // type and axis as in the filter, then the class.
        f.InitKeyType = 2;
        f.InitKeyValue = {Value(authority_[row - 1]), Value(Number(class_type_)),
                          Value(Number(axis_)), Value(c.Get(ui::props::kText).Text())};
      } else {
        // The finder belongs to the cell and keeps its settings between clicks, so a start key set
        // earlier has to be removed here.
        f.InitKeyType = 0;
        f.InitKeyValue.clear();
      }
    });
    cls.On(ui::events::kError, [this](ui::Event&) {
      // The view refused the class (1140): the cell shows the record's
      // value again; the refusal is shown.
      messages_.ShowErrors();
    });
    ui::Control& incl = form.Add(ui::ControlKind::kCheckBox, Name(kIncludedCell), row, container);
    incl.Move(lefts[2], y, widths[2], row_height - 30);
    incl.On(ui::events::kClick, [this, row](ui::Event&) { IncludedClicked(row); });
  }
  Clear();
}

void TaxGroupLookups::Register(ui::DataSource& groups) {
  if (registered_ || !groups.active()) return;
  for (int i = 0; i < kSlots; ++i) {
    // Slot i is found by adding i to the id of AUTHORITY1, which relies on the five authority
    // fields having consecutive ids.
    const std::vector<std::string> source = {Number(tx::TX0003::AUTHORITY1 + i)};
    description_[i] = groups.RegisterLookup(source, tx::TX0002::kRotoId, 0,
                                            {Number(tx::TX0002::AUTHORITY)},
                                            Number(tx::TX0002::DESC));
    includable_[i] = groups.RegisterLookup(source, tx::TX0002::kRotoId, 0,
                                           {Number(tx::TX0002::AUTHORITY)},
                                           Number(tx::TX0002::INCLUDABLE));
  }
  // Set last, so an exception during registration leaves the lookups unregistered and Read does
  // not use them.
  registered_ = true;
}

// Moves the shared group data source to the group and copies the values out at once, so a later
// read of another group cannot change them. A class type other than 2 counts as 1. If an exception
// interrupts the loop, the authorities gathered so far are returned.
std::vector<TaxAuthority> TaxGroupLookups::Read(ui::DataSource& groups, const std::string& group,
                                                std::int32_t class_type) const {
  std::vector<TaxAuthority> found;
  if (!groups.active()) return found;
  try {
    groups.Put(Number(tx::TX0003::GROUPID), Value(group), false);
    groups.Put(Number(tx::TX0003::TTYPE), Value(class_type == 2 ? 2 : 1), false);
    if (!groups.Read()) return found;
    for (int i = 0; i < kSlots; ++i) {
      const std::string code = groups.FieldValue(Number(tx::TX0003::AUTHORITY1 + i)).Text();
      // Stopping at the first blank code keeps list order equal to tax position: GST, blank, HST
      // gives GST alone, and HST is never paired with the class field of position 2.
      if (code.find_first_not_of(' ') == std::string::npos) break;
      TaxAuthority a;
      // The test above guarantees a character that is not a space, so the search cannot fail; "PST
      // " becomes "PST".
      a.code = code.substr(0, code.find_last_not_of(' ') + 1);
      if (registered_) {
        a.description = groups.GetLookupValue(description_[i]).Text();
        a.includable = groups.GetLookupValue(includable_[i]).Int() != 0;
      }
      found.push_back(std::move(a));
    }
  } catch (const ui::UiException&) {
    // Left on the session's error list.
  }
  return found;
}

void TaxAuthorityGrid::Activate() { lookups_.Register(groups_); }

// Rows already filled keep their class binding until the next Fill; here just the visibility is
// worked out again, since the switches may have gone or come back.
void TaxAuthorityGrid::SetFields(std::string class_base, std::string included_base) {
  named_ = true;
  class_base_ = std::move(class_base);
  included_base_ = std::move(included_base);
  Show(shown_);
}

// With a class base of "TCLASS", row 3 gives "TCLASS3". Otherwise the name comes from the bank's
// layout, and the macro makes the compiler check that the other two records have the first field
// of the same family.
std::string TaxAuthorityGrid::ClassField(int row) const {
  if (named_) return class_base_ + Number(row);
  return Sales() ? QM_RECORD_TAX(SATXCLASS, row) : QM_RECORD_TAX(PUTXCLASS, row);
}

std::string TaxAuthorityGrid::IncludedField(int row) const {
  if (named_) return included_base_ + Number(row);
  return Sales() ? QM_RECORD_TAX(SATXINCL, row) : QM_RECORD_TAX(PUTXINCL, row);
}

void TaxAuthorityGrid::SetHeadings(const std::string& authority, const std::string& tax_class,
                                   const std::string& included) {
  const std::string* texts[] = {&authority, &tax_class, &included};
  for (int h = 0; h < 3; ++h) form_.Item(Name(kHeadings), h).Set(ui::props::kCaption, *texts[h]);
}

// Leaves shown_ as it was, so a grid on display keeps its headings and a later Fill appears
// without another Show. The cells are unbound before their text is blanked, so the blank is not
// set on a cell still tied to a record field.
void TaxAuthorityGrid::Clear() {
  rows_ = 0;
  for (int row = 1; row <= kRows; ++row) {
    authority_[row - 1].clear();
    includable_[row - 1] = false;
    form_.Item(Name(kAuthLabel), row).Set(ui::props::kCaption, "");
    auto& cls = static_cast<ui::FieldEditControl&>(form_.Item(Name(kClassCell), row));
    cls.Bind(nullptr, "");
    cls.Set(ui::props::kText, "");
  }
  Show(shown_);
}

void TaxAuthorityGrid::Fill(const std::string& group, std::int32_t class_type) {
  Fill(lookups_.Read(groups_, group, class_type), class_type);
}

void TaxAuthorityGrid::Fill(const std::vector<TaxAuthority>& authorities,
                            std::int32_t class_type) {
  Clear();
  // Must be set before the loop, because ClassField and IncludedField choose the sales or purchase
  // fields by it.
  class_type_ = class_type == 2 ? 2 : 1;
  try {
    for (const TaxAuthority& a : authorities) {
      // A caller may pass a longer list than there are rows; the sixth authority and those after
      // it are left out.
      if (rows_ == kRows) break;
      const int row = ++rows_;
      authority_[row - 1] = a.code;
      includable_[row - 1] = a.includable;
      form_.Item(Name(kAuthLabel), row).Set(ui::props::kCaption, a.description);
      auto& cls = static_cast<ui::FieldEditControl&>(form_.Item(Name(kClassCell), row));
      cls.Bind(&record_, ClassField(row));
      cls.RecordShown();
      ShowIncluded(row);
    }
  } catch (const ui::UiException&) {
    // Left on the session's error list.
  }
  Show(shown_);
}

// With two rows filled and shown true, rows 1 and 2 are visible and enabled and rows 3 to 5 are
// neither. The third heading follows HasIncluded, like the switches below it.
void TaxAuthorityGrid::Show(bool shown) {
  shown_ = shown;
  for (int h = 0; h < 3; ++h)
    form_.Item(Name(kHeadings), h).Set(ui::props::kVisible, shown && (h < 2 || HasIncluded()));
  for (int row = 1; row <= kRows; ++row) {
    const bool on = shown && row <= rows_;
    for (const char* name : {kAuthLabel, kClassCell, kIncludedCell}) {
      ui::Control& c = form_.Item(Name(name), row);
      // Compares addresses, not text, which works because the loop's list holds the constant
      // itself.
      const bool here = on && (name != kIncludedCell || HasIncluded());
      c.Set(ui::props::kVisible, here);
      c.Set(ui::props::kEnabled, here);
    }
  }
}

void TaxAuthorityGrid::ShowIncluded(int row) {
  if (!HasIncluded()) return;
  const bool on = record_.FieldValue(IncludedField(row)).Int() != 0;
  // While the flag is up, IncludedClicked returns at once, so a click event raised by setting the
  // box cannot flip the record. The record is read before this, so a failing read does not leave
  // the flag up.
  showing_ = true;
  ui::Control& incl = form_.Item(Name(kIncludedCell), row);
  incl.Set(ui::props::kValue, on ? 1 : 0);
  incl.Set(ui::props::kCaption, on ? "Yes" : "No");
  showing_ = false;
}

// The new value is derived from the record, not from the box: a stored 0 is put as 1, any other
// value as 0. The box is repainted afterwards in either outcome, so a refused click does not leave
// it showing a value the record lacks.
void TaxAuthorityGrid::IncludedClicked(int row) {
  if (showing_ || row > rows_) return;
  if (!includable_[row - 1]) {
    messages_.ShowErrorMsg("Invalid input. Tax Authority " + authority_[row - 1] +
                           " does not allow included taxes.");
    ShowIncluded(row);
    return;
  }
  if (!HasIncluded()) return;
  const std::string field = IncludedField(row);
  const bool on = record_.FieldValue(field).Int() != 0;
  bool put = false;
  try {
    // The view can refuse by returning false or by throwing; both end in the same error display.
    put = record_.Put(field, Value(on ? 0 : 1), true);
  } catch (const ui::UiException&) {
    put = false;
  }
  if (!put) messages_.ShowErrors();
  ShowIncluded(row);
}

}  // namespace screens::setup

#undef QM_RECORD_TAX
