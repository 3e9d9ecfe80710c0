// The transaction grid avlcQMTRHD of the Bank Reconciliation screen: the
// view modes and the filter the grid is selected with, the cells' texts and
// colours, which cells take typing, sorting by a column and the quick
// search.
#include <algorithm>
#include <string>
#include <vector>

#include "QMHSHD/layout.h"
#include "QMTRHD/layout.h"
#include "screens/framework/field_names.h"
#include "host/ui/field_edit.h"
#include "host/ui/names.h"
#include "reconciliation_screen.h"

namespace screens::reconciliation {

namespace ui = host::ui;
namespace QMHSHD = qm::transactions::QMHSHD;
namespace QMTRHD = qm::transactions::QMTRHD;
using ui::Value;

namespace {

// The picture box and the grid are both moved to this one rectangle, so a change here shifts the
// two together.
constexpr double kGridLeft = 120, kGridTop = 3330, kGridWidth = 11160, kGridHeight = 3510;

// The status column shows RECONCILED as a letter.
constexpr const char* kStatusField = QM_FIELD(QMTRHD, RECONCILED);
// Supplies the column only: CellText and CellFormat work the variance out from RECONAMNT and
// BANKAMOUNT and do not read this field's value.
constexpr const char* kVarianceField = QM_FIELD(QMTRHD, VARIANCE);

// A column of the grid: its field, its heading (screen library string and
// fallback), its width, whether it shows, takes typing, its sort key (-1:
// none) and whether the history view has the field.
struct ColumnRow {
  const char* field;
  std::int32_t heading;
  const char* fallback;
  double width;
  bool shown;
  bool typed;
  // Doubles as the order dsQMTRHD is browsed in: SortByColumn copies it to sort_key_, which
  // SelectRows sets as kOrder. A negative key makes SortByColumn ignore the column.
  std::int16_t sort_key;
  // False keeps the field out of the binding to the history view. The column is then missing from
  // the grid, not just hidden, so lookups of it have to cope with column number 0.
  bool in_history;
};
// The order here is the order of the grid's columns. Numbers differ between the modes because the
// history binding skips fields: COMMENTS is column 8 normally but 7 in history, where VARIANCE is
// left out. Look columns up by field, not by a fixed number.
constexpr ColumnRow kColumns[] = {
    {QM_FIELD(QMTRHD, REFERENCE), 2000, "Ref/Chq Number", 1500, true, false, kSortReference, true},
    {QM_FIELD(QMTRHD, DATE), 2001, "Date", 1100, true, false, kSortDate, true},
    {QM_FIELD(QMTRHD, TEXTDESC), 2002, "Description", 2400, true, false, kSortDescription, true},
    {QM_FIELD(QMTRHD, BANKAMOUNT), 2003, "Amount", 1300, true, false, kSortAmount, true},
    // Changed by the reconcile toggle, never typed.
    {kStatusField, 2252, "S", 420, true, false, kSortStatus, true},
    {QM_FIELD(QMTRHD, RECONAMNT), 2005, "Reconciled Amount", 1500, true, true, kSortReconciled,
     true},
    {kVarianceField, 2006, "Variance", 1100, true, false, -1, false},
    {QM_FIELD(QMTRHD, COMMENTS), 2251, "Comments", 1560, true, true, -1, true},
    {QM_FIELD(QMTRHD, SWMARKED), 0, "", 300, true, true, -1, true},
    // What the cells' rules read, not shown.
    {QM_FIELD(QMTRHD, UNIQUIFIER), 0, "", 0, false, false, -1, true},
    {QM_FIELD(QMTRHD, SWTRLOCKED), 0, "", 0, false, false, -1, false},
    {QM_FIELD(QMTRHD, SWPLIN), 0, "", 0, false, false, -1, true},
    {QM_FIELD(QMTRHD, SWZQSTATUS), 0, "", 0, false, false, -1, false},
    {QM_FIELD(QMTRHD, ZQIMPSTAT), 0, "", 0, false, false, -1, true},
    {QM_FIELD(QMTRHD, UNFMTREF), 0, "", 0, false, false, -1, true},
};
// Hidden in the history mode.
constexpr const char* kHistoryHidden[] = {kStatusField, QM_FIELD(QMTRHD, RECONAMNT), kVarianceField,
                                          QM_FIELD(QMTRHD, SWMARKED)};

std::vector<std::string> ColumnFields(bool history) {
  std::vector<std::string> fields;
  for (const ColumnRow& c : kColumns) {
    if (!history || c.in_history) fields.push_back(c.field);
  }
  return fields;
}

// Answers a pointer into the constant table, or null for a field the table does not have;
// SortByColumn tests for that.
const ColumnRow* RowOf(std::string_view field) {
  for (const ColumnRow& c : kColumns) {
    if (field == c.field) return &c;
  }
  return nullptr;
}

}  // namespace

// Dereferences grid_, which BuildGrid sets, so nothing may ask for the grid before BuildGrid has
// made it.
ui::ViewGrid& ReconciliationScreen::grid() const { return *grid_; }

// Keeps column_fields_ and the grid's binding in step. ColumnNumber answers from column_fields_
// alone, so binding the grid by any other route would make the cell handlers read the wrong
// columns.
void ReconciliationScreen::BindGrid(ui::DataSource* rows, bool history) {
  column_fields_ = ColumnFields(history);
  grid_->Bind(rows, column_fields_);
}

// Columns count from 1; 0 means the current binding lacks the field, as with SWTRLOCKED in
// history. RowText turns that 0 into an empty text.
int ReconciliationScreen::ColumnNumber(std::string_view field) const {
  // The cells' handlers ask for every cell drawn: the grid's columns are
  // found by exact name here, without the grid's letter-case lookup.
  for (std::size_t i = 0; i < column_fields_.size(); ++i) {
    if (column_fields_[i] == field) return static_cast<int>(i) + 1;
  }
  return 0;
}

void ReconciliationScreen::BuildGrid() {
  ui::Form& f = control();
  ui::Control& pbox = f.Add(ui::ControlKind::kPictureBox, "pbox");
  pbox.Move(kGridLeft, kGridTop, kGridWidth, kGridHeight);
  grid_ = &f.Make<ui::ViewGrid>("avlcQMTRHD", ui::kNoIndex, nullptr);
  grid_->Move(kGridLeft, kGridTop, kGridWidth, kGridHeight);
  // No data source yet: the grid starts with the columns of the transaction view, and
  // RebindTransactions attaches dsQMTRHD when a filter is first applied.
  BindGrid(nullptr, false);
  WireGrid();
}

// Connects the grid's events to the handlers below. The position of the field name in the
// arguments varies by event: 3 for kCanEdit, 2 for kCellEdited and kDblClick. The data source
// dsQMTRHD must already exist, as its own event is connected here too.
void ReconciliationScreen::WireGrid() {
  ui::ViewGrid& g = grid();
  g.On(ui::events::kCellText, [this](ui::Event& e) { CellText(e); });
  g.On(ui::events::kCellFormat, [this](ui::Event& e) { CellFormat(e); });
  g.On(ui::events::kCanEdit, [this](ui::Event& e) {
    // The argument is set only to refuse; when the edit is allowed it keeps the value the grid
    // gave it.
    if (EditRefused(e.args[0].Int(), e.args[3].Text())) e.args[2] = true;
  });
  g.On(ui::events::kCellEdited, [this](ui::Event& e) {
    const std::string field = e.args[2].Text();
    // Only these two edits change the reconciliation, so only they need the record read again and
    // the bank's balances refreshed.
    if (field == QM_FIELD(QMTRHD, RECONAMNT) || field == kStatusField) RefreshCurrentEntry();
  });
  g.On(ui::events::kDblClick, [this](ui::Event& e) {
    GridDoubleClick(e.args[0].Int(), e.args[2].Text());
  });
  g.On(ui::events::kKeyPress, [this](ui::Event& e) { GridKeyPress(e); });
  // A reconciliation status edit goes through the view's command 1.
  ui::DataSource& rows = ds("dsQMTRHD");
  rows.On(ui::events::kOnRecordChanging, [this](ui::Event& e) {
    // Other reasons for the event, and field changes other than the reconciled amount and the
    // status, pass without the command being set.
    if (e.args.size() < 3 || e.args[0].Int() != ui::kReasonField) return;
    const std::string field = e.args[2].Text();
    if (field != QM_FIELD(QMTRHD, RECONAMNT) && field != kStatusField) return;
    try {
      // Put straight on the view rather than through the data source. An exception must not leave
      // the event handler, so it is swallowed, and whatever errors were collected are shown just
      // below.
      ds("dsQMTRHD").view().Put(QM_FIELD(QMTRHD, PROCESSCMD), "1", true);
    } catch (...) {
    }
    if (messages().ErrorCount() > 0) messages().ShowErrors();
  });
}

// ---- Modes and the filter

bool ReconciliationScreen::LoadGrid() {
  // A filter from a query takes precedence; without one the filter is built from the bank's
  // settings. The result is kept in grid_filter_ without the bank code, for the later requery,
  // sort and search.
  grid_filter_ = query_filter_.empty() ? BuildGridFilter(bank_, false) : query_filter_;
  grid().Set(ui::props::kRedraw, false);
  bool done = true;
  try {
    ApplyGridFilter(grid_filter_);
  } catch (const ui::UiException&) {
    // A failed selection is not shown to the user here: the errors are dropped and the false
    // result tells the caller.
    errors().Clear();
    done = false;
  }
  grid().Set(ui::props::kRedraw, true);
  return done;
}

// Switches the grid's source and the mark source to the given view, then binds the grid to that
// view's fields. Both sources have to change together, or marking would work on a different view
// from the one listed. Nothing is done when the view is already bound and active.
void ReconciliationScreen::RebindTransactions(const char* view_id) {
  ui::DataSource& rows = ds("dsQMTRHD");
  if (rows.Get(ui::props::kViewID).Text() == view_id && rows.active()) return;
  for (const char* name : {"dsQMTRHD", "dsQMTRHD_Mark"}) {
    ui::DataSource& d = ds(name);
    // The source is closed while its view, program name and session are replaced, and opened again
    // only when all three are set.
    d.Set(ui::props::kActive, false);
    d.Set(ui::props::kViewID, std::string(view_id));
    d.Set(ui::props::kProgramName, row().program_id);
    d.SetSession(&UISession()->session(), company_link()->handle());
    d.Set(ui::props::kActive, true);
  }
  // The history view has no variance or lock fields: the grid shows the
  // fields its view has.
  BindGrid(&rows, std::string(view_id) == QMHSHD::kRotoId);
}

// Binds the view that fits the mode, lays out the columns and then selects the rows. The layout
// must follow the rebind, because binding passes only field names; headings are not set here but
// in SetColumnHeadings.
void ReconciliationScreen::ApplyGridFilter(const std::string& filter) {
  const bool history = bank_.view_mode == kHistory;
  RebindTransactions(history ? QMHSHD::kRotoId : QMTRHD::kRotoId);
  ui::ViewGrid& g = grid();
  for (const ColumnRow& c : kColumns) {
    const int col = g.ColumnOf(c.field);
    // Not every table row has a column: in history VARIANCE, SWTRLOCKED and SWZQSTATUS are not
    // bound.
    if (col == 0) continue;
    ui::GridColumn& column = g.Column(c.field);
    const bool hidden_here =
        history && std::find_if(std::begin(kHistoryHidden), std::end(kHistoryHidden),
                                [&](const char* h) { return std::string(h) == c.field; }) !=
                       std::end(kHistoryHidden);
    column.visible = c.shown && !hidden_here;
    column.editable = c.typed;
    column.width = c.width;
  }
  SelectRows(filter, bank_.sort_ascending != 0);
  g.Refresh();
}

// The rows the grid reads: the filter with the bank code, in the sort key's
// order.
void ReconciliationScreen::SelectRows(const std::string& filter, bool ascending) {
  ui::DataSource& rows = ds("dsQMTRHD");
  // The order is set before Browse so that the selection already runs in it. The bank code is
  // inserted on each call, which is why callers pass the filter without it.
  rows.Set(ui::props::kOrder, sort_key_);
  rows.Browse(InsertBankCode(filter, bank_.bank_code), ascending);
}

void ReconciliationScreen::RequeryGrid() {
  // An empty last_bank_ means no bank is open, so there is nothing to select.
  if (last_bank_.empty()) return;
  try {
    SelectRows(grid_filter_, true);
    grid().Refresh();
  } catch (const ui::UiException&) {
    errors().Clear();
    messages().ShowErrors();
  }
}

// Changes between the cash book, statement and history modes. The mode is stored first because
// ApplyGridFilter reads it from bank_ to pick the view. Without an open bank, or when the mode is
// already set, nothing happens.
void ReconciliationScreen::SetViewMode(std::int16_t mode) {
  if (last_bank_.empty() || bank_.view_mode == mode) return;
  bank_.view_mode = mode;
  RefreshBank();
  try {
    grid().Set(ui::props::kRedraw, false);
    grid_filter_ = BuildGridFilter(bank_, false);
    ApplyGridFilter(grid_filter_);
  } catch (const ui::UiException&) {
    errors().Clear();
    messages().ShowErrors();
  }
  grid().Set(ui::props::kRedraw, true);
  // Comes after the filter is applied, since a rebind may have replaced the columns and
  // ApplyGridFilter sets no captions.
  SetColumnHeadings();
}

void ReconciliationScreen::SetModeHelpIds() {
  SetControlHelpIds(bank_.view_mode == kHistory ? kHistoryModeHelp : kScreenHelp);
}

void ReconciliationScreen::ShowViewModeCaption() {
  const std::string mode = bank_.view_mode == kCashBook        ? Text(2200, "Quillmark")
                           : bank_.view_mode == kBankStatement ? Text(2201, "Bank Statement")
                                                               : Text(2202, "History");
  // Finds the column with the current sort key and uses its heading. With the fallback texts, the
  // date key in history gives "History - Sorted by: Date". The status column is the exception: its
  // heading is just "S", so the caption takes the full word.
  std::string sorted;
  for (const ColumnRow& c : kColumns) {
    if (c.sort_key == sort_key_) {
      sorted = c.sort_key == kSortStatus ? Text(2004, "Status") : Text(c.heading, c.fallback);
    }
  }
  control()
      .Item("lblViewMode")
      .Set(ui::props::kCaption,
           host::core::TrimmedBlanksBothEnds(mode) + Text(2203, " - Sorted by: ") + sorted);
}

void ReconciliationScreen::SetColumnHeadings() {
  ui::ViewGrid& g = grid();
  for (const ColumnRow& c : kColumns) {
    if (g.ColumnOf(c.field) == 0) continue;
    // The mark column has no heading of its own.
    std::string heading = c.heading != 0 ? Text(c.heading, c.fallback) : std::string(" ");
    // The star marks the sorted column, as in "* Date". The test for a key of at least 0 keeps
    // unsortable columns from ever getting one.
    if (c.sort_key >= 0 && c.sort_key == sort_key_) heading = "* " + heading;
    g.Column(c.field).caption = heading;
  }
}

// ---- The sort preference

void ReconciliationScreen::LoadSortKey() {
  // The preference is stored per program and trimmed bank code, so each bank keeps its own sort
  // column. If there is no session or the read fails, key 0 is used.
  std::string saved;
  if (UISession() == nullptr ||
      UISession()->ReadUserPreference(row().program_id, host::core::TrimmedBlanksBothEnds(bank_.bank_code),
                                      &saved) != 0) {
    sort_key_ = 0;
    return;
  }
  if (const auto key = SortKeyFromPreference(saved)) sort_key_ = *key;
}

void ReconciliationScreen::SaveSortKey() {
  if (UISession() == nullptr) return;
  UISession()->WriteUserPreference(row().program_id, host::core::TrimmedBlanksBothEnds(bank_.bank_code),
                                   std::to_string(sort_key_));
}

// Sorts by the column the cursor is in and turns the direction round on each call, also when the
// column is a new one. Columns without a sort key, such as Comments, are ignored.
void ReconciliationScreen::SortByColumn() {
  if (last_bank_.empty()) return;
  ui::ViewGrid& g = grid();
  const int col = g.current_col();
  // current_col counts from 1 while column_list is indexed from 0, hence the range test here and
  // the subtraction below.
  if (col < 1 || col > static_cast<int>(g.column_list().size())) return;
  const ColumnRow* c = RowOf(g.column_list()[static_cast<std::size_t>(col - 1)].field);
  if (c == nullptr || c->sort_key < 0) return;
  sort_key_ = c->sort_key;
  SetColumnHeadings();
  try {
    g.Set(ui::props::kRedraw, false);
    // Selects with the opposite of the stored direction, which is itself turned only afterwards.
    // With sort_ascending at 1 the rows are selected descending, then the flag becomes 0 and the
    // tip offers "Sort Asc.", the direction the next click will give.
    SelectRows(grid_filter_, bank_.sort_ascending == 0);
  } catch (const ui::UiException&) {
    errors().Clear();
  }
  if (bank_.sort_ascending == 0) {
    bank_.sort_ascending = 1;
    control().Item("QM4_SORT").Set(ui::props::kToolTipText, Text(22432, "Sort Desc."));
  } else {
    bank_.sort_ascending = 0;
    control().Item("QM4_SORT").Set(ui::props::kToolTipText, Text(22433, "Sort Asc."));
  }
  SaveSortKey();
  ShowViewModeCaption();
  g.Refresh();
  g.Set(ui::props::kRedraw, true);
}

// ---- Cells

std::string ReconciliationScreen::RowText(int row, const char* field) const {
  // A field that is not bound or a row outside 1 to RowCount gives an empty text instead of an
  // error, so the handlers need not check first.
  const int col = ColumnNumber(field);
  if (col == 0 || row < 1 || row > grid().RowCount()) return {};
  return grid().FieldText(row, col);
}

int ReconciliationScreen::RowInt(int row, const char* field) const {
  try {
    // An empty or non-numeric text makes stoi throw and counts as 0. That is why an entry in
    // history, which has no SWTRLOCKED column, reads as not locked.
    return std::stoi(host::core::TrimmedBlanksBothEnds(RowText(row, field)));
  } catch (...) {
    return 0;
  }
}

// Puts the text to display in argument 2. Fields without a branch here keep the text the grid
// supplied, and so does the status in history.
void ReconciliationScreen::CellText(ui::Event& e) {
  const int row = e.args[0].Int();
  const std::string field = e.args[3].Text();
  if (field == QM_FIELD(QMTRHD, BANKAMOUNT) || field == QM_FIELD(QMTRHD, RECONAMNT)) {
    e.args[2] = AmountText(RowText(row, field.c_str()), bank_decimals_);
  } else if (field == kVarianceField) {
    const std::string reconciled = RowText(row, QM_FIELD(QMTRHD, RECONAMNT));
    // An entry with nothing reconciled shows a variance of zero, not the difference to its full
    // amount. Both sides are formatted with 6 decimals before comparing, so the bank's own
    // decimals do not affect the test.
    const bool zero = AmountText(reconciled, 6) == AmountText("0", 6);
    e.args[2] = zero ? AmountText("0", bank_decimals_)
                     : DifferenceText(reconciled, RowText(row, QM_FIELD(QMTRHD, BANKAMOUNT)),
                                      bank_decimals_);
  } else if (field == kStatusField) {
    if (bank_.view_mode != kHistory) {
      e.args[2] =
          StatusText(RowInt(row, kStatusField), RowInt(row, QM_FIELD(QMTRHD, SWTRLOCKED)) != 0);
    }
  } else if (field == QM_FIELD(QMTRHD, SWMARKED)) {
    e.args[2] = std::string(RowInt(row, QM_FIELD(QMTRHD, SWMARKED)) == 1 ? "*" : "");
  }
}

// Sets the colours by the raw field values, not by the texts CellText produced.
void ReconciliationScreen::CellFormat(ui::Event& e) {
  const int row = e.args[0].Int();
  const int col = e.args[1].Int();
  const auto& columns = grid().column_list();
  if (col < 1 || col > static_cast<int>(columns.size())) return;
  const std::string& field = columns[static_cast<std::size_t>(col - 1)].field;
  e.args[4] = 0xFFFFFF;
  if (field == QM_FIELD(QMTRHD, SWMARKED)) {
    e.args[2] = true;
    e.args[3] = kBlack;
  } else if (field == kStatusField) {
    e.args[2] = true;
    const int status = RowInt(row, kStatusField);
    if (status == 2) e.args[3] = kRed;
    else if (status == 3) e.args[3] = kBlue;
    else if (status != 4) e.args[3] = kBlack;
  } else if (field == QM_FIELD(QMTRHD, BANKAMOUNT) || field == QM_FIELD(QMTRHD, RECONAMNT)) {
    // An amount whose sign cannot be determined is shown red, like a negative one.
    e.args[3] = Negative(RowText(row, field.c_str())).value_or(true) ? kRed : kBlack;
  } else if (field == kVarianceField) {
    const std::string reconciled = RowText(row, QM_FIELD(QMTRHD, RECONAMNT));
    const auto negative =
        Negative(DifferenceText(reconciled, RowText(row, QM_FIELD(QMTRHD, BANKAMOUNT)), 6));
    // The sign test comes first so that a text that is no number is not taken for zero and painted
    // black.
    const bool zero = Negative(reconciled).has_value() && AmountText(reconciled, 6) == AmountText("0", 6);
    e.args[3] = zero ? kBlack : negative.value_or(true) ? kRed : kBlack;
  }
}

// ---- Editing

bool ReconciliationScreen::EditRefused(int row, const std::string& field) {
  // True refuses the edit. This is more than a query: it may flip a mark, show a message or ask
  // the user a question, so call it only when a cell is really about to be edited.
  const bool locked = RowInt(row, QM_FIELD(QMTRHD, SWTRLOCKED)) != 0;
  const bool history = bank_.view_mode == kHistory;
  if (field == QM_FIELD(QMTRHD, COMMENTS)) return history || locked;
  if (field != kStatusField && field != QM_FIELD(QMTRHD, RECONAMNT) &&
      field != QM_FIELD(QMTRHD, SWMARKED))
    return false;
  if (field == QM_FIELD(QMTRHD, SWMARKED)) {
    // The mark flips here; the cell itself takes no typing.
    ui::ViewGrid& g = grid();
    try {
      // The record must be the current one before Put and Update, or the mark would land on
      // another entry; ReadRow then brings the new value into the grid.
      if (g.SelectRow(row)) {
        ui::DataSource& rows = ds("dsQMTRHD");
        rows.Put(QM_FIELD(QMTRHD, SWMARKED),
                 Value(RowInt(row, QM_FIELD(QMTRHD, SWMARKED)) == 1 ? 0 : 1), true);
        rows.Update();
        g.ReadRow(row);
      }
    } catch (const ui::UiException&) {
      errors().Clear();
      messages().ShowErrors();
    }
    // Refused even after a successful flip, so that no cell editor opens.
    return true;
  }
  const std::string reference = host::core::TrimmedBlanksBothEnds(RowText(row, QM_FIELD(QMTRHD, UNFMTREF)));
  const int reconciled = RowInt(row, kStatusField);
  if (field == QM_FIELD(QMTRHD, RECONAMNT)) {
    // With SWPLIN set, the amount can be edited only when SWZQSTATUS is 4; any other value gives
    // message 22434 and a refusal. At 4, an entry of status 1 still needs a Yes to question 22435.
    if (RowInt(row, QM_FIELD(QMTRHD, SWPLIN)) != 0) {
      if (RowInt(row, QM_FIELD(QMTRHD, SWZQSTATUS)) != 4) {
        messages().ShowErrorMsg("", 22434, Value(reference));
        return true;
      }
      if (reconciled == 1 &&
          messages().AskYesNo(messages().GetMsg(22435, reference)) != ui::kAnswerYes) {
        return true;
      }
    } else if (RowInt(row, QM_FIELD(QMTRHD, ZQIMPSTAT)) == 6 && reconciled == 1 &&
               messages().AskYesNo(messages().GetMsg(22436, reference)) != ui::kAnswerYes) {
      return true;
    }
  }
  // Applies to the status and the reconciled amount alike. For example, an entry of status 1 whose
  // question was answered Yes is still refused while the grid is sorted by status.
  if (SortedByStatus() || reconciled == 3 || reconciled == 4) return true;
  return locked;
}

void ReconciliationScreen::RefreshCurrentEntry() {
  ui::ViewGrid& g = grid();
  const int row = g.current_row();
  try {
    ui::DataSource& rows = ds("dsQMTRHD");
    // Reads the record again before the grid row, so the row shows what the view itself changed
    // along with the edited field.
    rows.Read();
    g.ReadRow(row);
  } catch (const ui::UiException&) {
    errors().Clear();
  }
  // Runs even if the record could not be read again, so the balances do not depend on the row.
  RefreshBankBalances();
}

void ReconciliationScreen::GridDoubleClick(int row, const std::string& field) {
  // A double click in Comments belongs to typing, and one made while a row is being edited must
  // not toggle or open anything.
  if (field == QM_FIELD(QMTRHD, COMMENTS) || grid().edit_row() != 0) return;
  const bool locked = RowInt(row, QM_FIELD(QMTRHD, SWTRLOCKED)) != 0;
  if (field == QM_FIELD(QMTRHD, SWMARKED)) {
    MarkDoubleClick(row);
    return;
  }
  if (field == kStatusField) {
    // ToggleEntryStatus and ShowEntryDetails are callbacks that may be unset, so each is tested
    // before it is called.
    if (!locked && !SortedByStatus() && ToggleEntryStatus) ToggleEntryStatus();
  } else if (field == QM_FIELD(QMTRHD, RECONAMNT)) {
    // The amount cell opens the details only for an unlocked entry of status 4; the columns
    // without a rule of their own open them for any entry.
    if (!locked && RowInt(row, kStatusField) == 4 && ShowEntryDetails) ShowEntryDetails();
  } else if (ShowEntryDetails) {
    ShowEntryDetails();
  }
}

void ReconciliationScreen::GridKeyPress(ui::Event& e) {
  const int key = e.args[0].Int();
  // The grid lists posted transactions to be ticked: the Delete and Insert
  // keys neither delete nor add one.
  if (key == ui::kKeyDelete || key == ui::kKeyInsert) {
    // Setting the key to 0 consumes it, so the grid does not act on it as well.
    e.args[0] = 0;
    return;
  }
  if ((key == 'M' || key == 'm') && e.args[1].Int() != 0) {
    e.args[0] = 0;
    MarkRangeKey();
    return;
  }
  if (key != ui::kKeySpace || e.args[3].Text() != kStatusField) return;
  e.args[0] = 0;  // the space is the toggle, not a click
  const int status = RowInt(grid().current_row(), kStatusField);
  // Only statuses 0 to 2 toggle. On status 3 or 4 the space is still consumed but does nothing.
  if (status >= 0 && status <= 2 && !SortedByStatus() && ToggleEntryStatus) ToggleEntryStatus();
}

// ---- Quick search

bool ReconciliationScreen::SelectEntry(const std::string& reference,
                                       const std::string& uniquifier) {
  ui::ViewGrid& g = grid();
  const int ref_col = g.ColumnOf(QM_FIELD(QMTRHD, REFERENCE)),
            uniq_col = g.ColumnOf(QM_FIELD(QMTRHD, UNIQUIFIER));
  const std::string want_ref = host::core::TrimmedBlanksBothEnds(reference),
                    want_uniq = host::core::TrimmedBlanksBothEnds(uniquifier);
  // Compares the raw field texts, trimmed, since blanks may pad either side. The uniquifier has to
  // match as well as the reference, so entries sharing a reference are told apart. If no row
  // matches, the selection stays where it was.
  for (int row = 1; row <= g.RowCount(); ++row) {
    if (host::core::TrimmedBlanksBothEnds(g.FieldText(row, uniq_col)) == want_uniq &&
        host::core::TrimmedBlanksBothEnds(g.FieldText(row, ref_col)) == want_ref)
      return g.SelectRow(row);
  }
  return false;
}

bool ReconciliationScreen::MoveToSearchRecord() {
  ui::DataSource& search = ds("dsQMTRHD_Search");
  return SelectEntry(search.FieldValue(QM_FIELD(QMTRHD, REFERENCE)).Text(),
                     search.FieldValue(QM_FIELD(QMTRHD, UNIQUIFIER)).Text());
}

void ReconciliationScreen::BindSearchSource() {
  ui::DataSource& search = ds("dsQMTRHD_Search");
  // Follows the view the grid currently shows, so after a change of mode the search reads the same
  // view as the list.
  const std::string view = ds("dsQMTRHD").Get(ui::props::kViewID).Text();
  if (view == search.Get(ui::props::kViewID).Text() && search.active()) return;
  search.Set(ui::props::kActive, false);
  search.Set(ui::props::kViewID, view);
  search.Set(ui::props::kProgramName, row().program_id);
  search.SetSession(&UISession()->session(), company_link()->handle());
  search.Set(ui::props::kActive, true);
}

// The first call builds a condition from the search boxes and goes to the first match; later calls
// step to the next one. While search_continues_ is set the boxes are not read, so a changed value
// takes effect only once the flag is cleared.
void ReconciliationScreen::RunQuickSearch() {
  if (last_bank_.empty()) return;
  ui::DataSource& search = ds("dsQMTRHD_Search");
  try {
    if (search_continues_) {
      if (search.GoNext()) {
        MoveToSearchRecord();
      } else {
        // With the matches used up, the next call starts a new search from the boxes.
        search_continues_ = false;  // the list stays where it is
      }
      return;
    }
    const int field = control().Item("lSearchField").Get(ui::props::kListIndex).Int();
    const int op = control().Item("lOperator").Get(ui::props::kListIndex).Int();
    const std::string value = control().Item("fecQMTRHD_SEARCH").Get(ui::props::kText).Text();
    const auto condition = QuickSearchCondition(field, op, value);
    if (!condition) return;
    // The condition is appended directly to the grid's own filter, so the search finds only
    // entries of this bank that the list's filter admits.
    const std::string filter = InsertBankCode(grid_filter_, bank_.bank_code) + condition->text;
    BindSearchSource();
    search.Set(ui::props::kOrder, condition->order);
    // "At most" is browsed descending, so the first match is the one nearest the value: for at
    // most 100, among 40, 90 and 120 the search starts at 90.
    search.Browse(filter, op != kAtMost);
    if (search.GoTop()) {
      search_continues_ = true;
      MoveToSearchRecord();
    }
  } catch (const ui::UiException&) {
    errors().Clear();
    search_continues_ = false;
  }
}

}  // namespace screens::reconciliation
