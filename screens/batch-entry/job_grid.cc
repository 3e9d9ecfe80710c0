// The job form's grid: its columns and each row's locks as data, the grid
// bound and guarded (captions, decimals, negated amounts, the cost class)
// and the finders of its cells.
#include "job_form.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "apply_form.h"
#include "batch_entry_screen.h"
#include "batch_layouts.h"
#include "form_steps.h"
#include "host/services/session.h"
#include "host/ui/field_edit.h"
#include "host/ui/names.h"
#include "job_finders.h"


namespace screens::batch_entry {

namespace ui = host::ui;

namespace {

// The one column in the table that is not a field of QMBTPJSD. SetupGrid marks it computed, and
// the cell-text handler fills it from the hidden COSTDESC column.
constexpr char kCostClassColumn[] = "customCostClass";

// The grid's columns with their captions (screen library), then the
// fields the row's locks and the cost class read, hidden.
struct ColumnRow {
  const char* field;
  std::int32_t caption;
};
// The order matters beyond the display: JobGridColumns emits these rows first and in this order,
// and SetupGrid takes the caption of column i from row i here. A column put ahead of them in the
// result would shift the captions.
constexpr ColumnRow kColumns[] = {
    {QM_FIELD(QMBTPJSD, CONTRACT), 1560},
    {QM_FIELD(QMBTPJSD, FMTCONTNO), 1560},
    {QM_FIELD(QMBTPJSD, PROJECT), 1561},
    {QM_FIELD(QMBTPJSD, CATEGORY), 1562},
    {kCostClassColumn, 1563},
    {QM_FIELD(QMBTPJSD, RESOURCE), 1564},
    {QM_FIELD(QMBTPJSD, CHARGECODE), 1565},
    {QM_FIELD(QMBTPJSD, APPLAMOUNT), 1566},
    {QM_FIELD(QMBTPJSD, DISCOUNT), 1567},
    {QM_FIELD(QMBTPJSD, BILLTYPE), 1569},
    {QM_FIELD(QMBTPJSD, QUANTITY), 1579},
    {QM_FIELD(QMBTPJSD, UNITCOST), 1580},
    {QM_FIELD(QMBTPJSD, EXTCOST), 1581},
    {QM_FIELD(QMBTPJSD, BILLRATE), 1582},
    {QM_FIELD(QMBTPJSD, BILLAMT), 1583},
    {QM_FIELD(QMBTPJSD, TRACCTID), 1584},
    {QM_FIELD(QMBTPJSD, WPACCTID), 1585},
    {QM_FIELD(QMBTPJSD, COMMENTS), 1586},
};
// These must stay bound although they are not shown. CellLocked reads the three switches through
// the grid's own columns, and the cost class takes its text from COSTDESC.
constexpr const char* kFactColumns[] = {
    QM_FIELD(QMBTPJSD, COSTDESC),   QM_FIELD(QMBTPJSD, SWBILLABLE), QM_FIELD(QMBTPJSD, SWPNOTTM),
    QM_FIELD(QMBTPJSD, SWLOCKGRID), QM_FIELD(QMBTPJSD, CONTSTYLE),  QM_FIELD(QMBTPJSD, TYPE)};
// Hidden in the document context.
constexpr const char* kCostingColumns[] = {
    QM_FIELD(QMBTPJSD, CHARGECODE), QM_FIELD(QMBTPJSD, BILLTYPE), QM_FIELD(QMBTPJSD, QUANTITY),
    QM_FIELD(QMBTPJSD, UNITCOST),   QM_FIELD(QMBTPJSD, EXTCOST),  QM_FIELD(QMBTPJSD, BILLRATE),
    QM_FIELD(QMBTPJSD, BILLAMT),    QM_FIELD(QMBTPJSD, TRACCTID), QM_FIELD(QMBTPJSD, WPACCTID),
    QM_FIELD(QMBTPJSD, COMMENTS)};
// The job of a document line: from the document outside a prepayment.
constexpr const char* kJobKeyColumns[] = {
    QM_FIELD(QMBTPJSD, CONTRACT), QM_FIELD(QMBTPJSD, FMTCONTNO), QM_FIELD(QMBTPJSD, PROJECT),
    QM_FIELD(QMBTPJSD, CATEGORY), QM_FIELD(QMBTPJSD, RESOURCE)};
// Amounts shown negated (and red) for a line of a negative amount.
constexpr const char* kSignedColumns[] = {
    QM_FIELD(QMBTPJSD, APPLAMOUNT), QM_FIELD(QMBTPJSD, DISCOUNT), QM_FIELD(QMBTPJSD, EXTCOST),
    QM_FIELD(QMBTPJSD, UNITCOST), QM_FIELD(QMBTPJSD, BILLAMT)};
// BILLRATE takes the currency's decimals like the amounts, but it is missing from kSignedColumns
// on purpose of use: a rate keeps its sign on a negated line.
constexpr const char* kAmountColumns[] = {
    QM_FIELD(QMBTPJSD, APPLAMOUNT), QM_FIELD(QMBTPJSD, DISCOUNT), QM_FIELD(QMBTPJSD, UNITCOST),
    QM_FIELD(QMBTPJSD, EXTCOST),    QM_FIELD(QMBTPJSD, BILLAMT),  QM_FIELD(QMBTPJSD, BILLRATE)};

// The list is taken by reference so that its length is deduced. Comparing with a std::string makes
// the search go by content and not by pointer.
template <std::size_t N>
bool In(const char* const (&list)[N], const std::string& field) {
  return std::find(std::begin(list), std::end(list), field) != std::end(list);
}

// Works on the text, so no number is parsed: "12.50" is positive because of the 1, while "0.00",
// "-3.00", blanks and an empty text are not. A text that already has a minus therefore does not
// get a second one.
bool Positive(const std::string& text) {
  return !text.empty() && text[0] != '-' && text.find_first_not_of("0. ") != std::string::npos;
}

}  // namespace

// The document context needs both values to be non-zero; a zero in either one gives the detail
// context.
bool IsDetailJobContext(std::int32_t sw_allocate, std::int16_t entry_type) {
  return sw_allocate == 0 || entry_type == 0;
}

// Every shown column starts visible and editable, and the tests only take a right away, so their
// order does not matter. For a document outside a prepayment, PROJECT ends visible but not
// editable, QUANTITY hidden, and APPLAMOUNT visible and editable. In a prepayment PROJECT is
// editable and DISCOUNT is hidden.
std::vector<JobGridColumn> JobGridColumns(bool detail_context, std::int32_t mode) {
  std::vector<JobGridColumn> out;
  for (const ColumnRow& c : kColumns) {
    JobGridColumn col{c.field, true, true};
    const std::string f = c.field;
    if (f == QM_FIELD(QMBTPJSD, CONTRACT) || f == kCostClassColumn) col.editable = false;
    // The contract is hidden but stays bound, because the cost class tests its text; the user sees
    // FMTCONTNO instead.
    if (f == QM_FIELD(QMBTPJSD, CONTRACT)) col.visible = false;
    if (detail_context) {
      if (f == QM_FIELD(QMBTPJSD, APPLAMOUNT) || f == QM_FIELD(QMBTPJSD, DISCOUNT))
        col.visible = false;
    } else {
      if (In(kCostingColumns, f)) col.visible = false;
      if (f == QM_FIELD(QMBTPJSD, DISCOUNT) && mode == kPrepayment) col.visible = false;
      if (mode != kPrepayment && In(kJobKeyColumns, f)) col.editable = false;
    }
    out.push_back(col);
  }
  for (const char* f : kFactColumns) out.push_back({f, false, false});
  return out;
}

// Decides from the row's facts alone, without the grid. A row with a charge code and bill type 2
// has QUANTITY locked but BILLAMT open; with bill type 1 both are locked. A field not named here
// has no lock of its own, though its column may still be closed to editing by JobGridColumns.
bool JobCellLocked(const std::string& field, const JobRowFacts& row) {
  if (field == QM_FIELD(QMBTPJSD, CATEGORY) || field == QM_FIELD(QMBTPJSD, RESOURCE))
    return row.lock_grid;
  if (field == QM_FIELD(QMBTPJSD, CHARGECODE)) return row.not_tm;
  if (field == QM_FIELD(QMBTPJSD, BILLTYPE)) return !row.billable;
  if (field == QM_FIELD(QMBTPJSD, BILLAMT)) return row.bill_type != 2;
  if (field == QM_FIELD(QMBTPJSD, QUANTITY) || field == QM_FIELD(QMBTPJSD, UNITCOST) ||
      field == QM_FIELD(QMBTPJSD, EXTCOST) || field == QM_FIELD(QMBTPJSD, BILLRATE) ||
      field == QM_FIELD(QMBTPJSD, TRACCTID) || field == QM_FIELD(QMBTPJSD, WPACCTID))
    return row.charge_code;
  return false;
}

// Passes the finder's description on in two ways: order, display fields and returned field go to
// the finder object, view and filter into the event's arguments 1 and 2. With no view, or with
// fewer than three arguments, both are left untouched.
void SetUpJobFinder(const JobFinder& f, ui::Finder& finder, ui::Event& e) {
  if (f.view.empty() || e.args.size() < 3) return;
  finder.Order = f.order;
  finder.DisplayFieldIDs = f.display;
  finder.ReturnFieldIDs = {f.returned};
  e.args[1] = f.view;
  e.args[2] = f.filter;
}
// Binds the grid first, because the later steps look up columns by field name. Then come column
// rights and captions, decimals, and the handlers that answer for single cells.
void JobForm::SetupGrid() {
  ui::ViewGrid& grid = Grid();
  const std::vector<JobGridColumn> columns = JobGridColumns(detail_, mode_);
  std::vector<std::string> fields;
  for (const JobGridColumn& c : columns) fields.push_back(c.field);
  // The posted lines take precedence when there are any; otherwise the grid works on the lines
  // that can be changed.
  grid.Bind(posted_ != nullptr ? posted_ : lines_, fields);
  const bool read_only = ReadOnly();
  for (std::size_t i = 0; i < columns.size(); ++i) {
    Attempt([&] {
      ui::GridColumn& col = grid.Column(columns[i].field);
      col.visible = columns[i].visible;
      col.editable = columns[i].editable && !read_only;
      // The columns after the caption table are the hidden facts, which have no row in it. Without
      // this bound the index would run past the end of kColumns.
      if (i < std::size(kColumns)) col.caption = Res(kColumns[i].caption, columns[i].field);
      if (columns[i].field == kCostClassColumn) col.computed = true;
    });
  }
  // The contract, project and category terms of Project and Job Costing.
  const std::pair<const char*, int> terms[] = {{QM_FIELD(QMBTPJSD, FMTCONTNO), 0},
                                               {QM_FIELD(QMBTPJSD, PROJECT), 1},
                                               {QM_FIELD(QMBTPJSD, CATEGORY), 2}};
  // Has to follow the loop above, which would otherwise overwrite these titles with the standard
  // captions. An empty title leaves the standard caption standing.
  for (const auto& [field, i] : terms) {
    Attempt([&] {
      if (!gb_.JobColumnTitles[i].empty())
        grid.Column(field).caption = host::core::TrimmedBlanksBothEnds(gb_.JobColumnTitles[i]);
    });
  }
  // Amounts in the bank currency, the quantity with the entry's decimals.
  const int money = screen_.CurrencyDecimals(FieldTextOf(header_, QM_FIELD(QMBTHD, BT2GLCURSR)));
  for (const char* f : kAmountColumns) {
    Attempt([&] { grid.SetColumnDecimals(grid.ColumnOf(f), money); });
  }
  Attempt([&] {
    grid.SetColumnDecimals(grid.ColumnOf(QM_FIELD(QMBTPJSD, QUANTITY)),
                           header_->FieldValue(QM_FIELD(QMBTHD, GLQTYDEC)).Int());
  });
  grid.Set(ui::props::kReadOnly, read_only);
  // Outside a prepayment the lines of a document come from the document itself, so rows can be
  // added only in the detail context or in a prepayment.
  grid.Set(ui::props::kAllowAdd, !read_only && (detail_ || mode_ == kPrepayment));
  // Argument 2 is only ever set to true here, for a locked cell. For an open cell it keeps the
  // value it came with.
  grid.On(ui::events::kCanEdit, [this](ui::Event& e) {
    if (e.args.size() < 4) return;
    if (CellLocked(e.args[0].Int(), e.args[3].Text())) e.args[2] = true;
  });
  // Changes only the text handed over for display, in argument 2. Rows outside 1 to RowCount are
  // left alone, since there is no record text to read for them.
  grid.On(ui::events::kCellText, [this](ui::Event& e) {
    if (e.args.size() < 4) return;
    ui::ViewGrid& g = Grid();
    const int row = e.args[0].Int();
    const std::string field = e.args[3].Text();
    if (row < 1 || row > g.RowCount()) return;
    if (field == kCostClassColumn) {
      // The cost class once contract, project and category are named.
      bool named = true;
      for (const char* f : {QM_FIELD(QMBTPJSD, CONTRACT), QM_FIELD(QMBTPJSD, PROJECT),
                            QM_FIELD(QMBTPJSD, CATEGORY)})
        named = named && !host::core::TrimmedBlanksBothEnds(g.FieldText(row, g.ColumnOf(f))).empty();
      // The description is held back until the whole job is named, so a half-filled row shows an
      // empty cost class.
      e.args[2] =
          named
              ? host::core::TrimmedBlanksBothEnds(g.FieldText(row, g.ColumnOf(QM_FIELD(QMBTPJSD, COSTDESC))))
              : std::string();
    } else if (Negated() && In(kSignedColumns, field) && Positive(e.args[2].Text())) {
      // On a negated line "12.50" is shown as "-12.50", while "0.00" and "-3.00" stay as they are.
      e.args[2] = "-" + e.args[2].Text();
    }
  });
  grid.On(ui::events::kCellFormat, [this](ui::Event& e) {
    if (e.args.size() < 5) return;
    ui::ViewGrid& g = Grid();
    const int row = e.args[0].Int(), col = e.args[1].Int();
    if (row < 1 || row > g.RowCount() || col < 1) return;
    // Grid columns count from 1 but the list of fields from 0, hence the step back and the earlier
    // test for a column below 1.
    const std::string field = g.columns()[static_cast<std::size_t>(col - 1)];
    if (!In(kSignedColumns, field)) return;
    e.args[2] = false;
    // The same test as for the minus sign, made on the field's text. Zero amounts and amounts that
    // are already negative stay black, so red marks just the amounts whose sign was turned.
    e.args[3] = Negated() && Positive(g.FieldText(row, col)) ? 255 : 0;
    e.args[4] = 0xFFFFFF;
  });
  grid.On(ui::events::kCellEdited, [this](ui::Event&) {
    // What the view derived from the value shows with it.
    Attempt([&] {
      ui::ViewGrid& g = Grid();
      const int row = g.current_row();
      // Reads the row again so that derived fields appear. The blank row is passed over, as is the
      // case of no current row.
      if (row > 0 && row != g.blank_row()) g.ReadRow(row);
    });
  });
  grid.On(ui::events::kError, [this](ui::Event&) { screen_.messages().ShowErrors(); });
  grid.On(ui::events::kBeforeFinder, [this](ui::Event& e) { BeforeFinder(e); });
  if (!read_only) {
    // The listener sits on the changeable lines and is taken only when the form can be edited.
    // Through it LineChanged keeps the totals and the changed state up to date.
    listener_ = lines_->Listen(ui::events::kOnRecordChanged, [this](ui::Event& e) { LineChanged(e); });
  }
}

// Gathers the row's facts from the grid's text and leaves the decision to JobCellLocked. A
// read-only form locks every cell, even for a row out of range; otherwise such a row counts as
// open, because it has no facts.
bool JobForm::CellLocked(int row, const std::string& field) {
  if (ReadOnly()) return true;
  ui::ViewGrid& g = Grid();
  if (row < 1 || row > g.RowCount()) return false;
  auto text = [&](const char* f) {
    return host::core::TrimmedBlanksBothEnds(g.FieldText(row, g.ColumnOf(f)));
  };
  JobRowFacts facts;
  facts.charge_code = !text(QM_FIELD(QMBTPJSD, CHARGECODE)).empty();
  facts.billable = text(QM_FIELD(QMBTPJSD, SWBILLABLE)) == "1";
  // An empty bill type becomes 0 through atoi, which is not 2, so the billing amount of such a row
  // is locked.
  facts.bill_type =
      static_cast<std::int16_t>(std::atoi(text(QM_FIELD(QMBTPJSD, BILLTYPE)).c_str()));
  facts.not_tm = text(QM_FIELD(QMBTPJSD, SWPNOTTM)) == "1";
  facts.lock_grid = text(QM_FIELD(QMBTPJSD, SWLOCKGRID)) == "1";
  return JobCellLocked(field, facts);
}

// Takes the facts from the data source's current record and not from the grid's cells. The field
// asked for arrives in argument 4, which is why five arguments are required.
void JobForm::BeforeFinder(ui::Event& e) {
  if (e.args.size() < 5) return;
  const std::string field = e.args[4].Text();
  ui::DataSource* d = Grid().data_source();
  JobLineFacts facts;
  Attempt([&] {
    facts.contract_style = d->FieldValue(QM_FIELD(QMBTPJSD, CONTSTYLE)).Int();
    facts.type = host::core::TrimmedBlanksBothEnds(d->FieldValue(QM_FIELD(QMBTPJSD, TYPE)).Text());
    facts.contract = host::core::TrimmedBlanksBothEnds(d->FieldValue(QM_FIELD(QMBTPJSD, CONTRACT)).Text());
    facts.project = host::core::TrimmedBlanksBothEnds(d->FieldValue(QM_FIELD(QMBTPJSD, PROJECT)).Text());
    facts.category = host::core::TrimmedBlanksBothEnds(d->FieldValue(QM_FIELD(QMBTPJSD, CATEGORY)).Text());
  });
  SetUpJobFinder(JobFinderFor(field, facts), Grid().Column(field).finder, e);
}
}  // namespace screens::batch_entry
