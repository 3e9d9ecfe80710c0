// frmQMAdj, the Adjustments dialog of the Bank Reconciliation screen: the
// adjustment candidates that QM0059 loads for the screen's current
// transaction (its bank's entries reconciled in error, its marked entries,
// or the entry alone), chosen and edited row by row, turned into one
// adjustment batch (Batch Create), posted through Post Batches (QM1500),
// and the batch list, batch entry and entry details screens on request.
// frmOptAdj edits a row's optional fields at the batch header and detail
// level on the one optional-field form. This file: the start-up, the list
// and the closing.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "QMACCT/layout.h"
#include "QMADJ/layout.h"
#include "QMBCTL/layout.h"
#include "QMTRHD/layout.h"
#include "adjustments_dialog.h"
#include "dialog_texts.h"
#include "screens/framework/field_names.h"
#include "screens/framework/filter_texts.h"
#include "host/db/filter.h"
#include "host/ui/names.h"
#include "modules/gl_layout.h"
#include "modules/tx_layout.h"
#include "screens/framework/optional_fields_form.h"
#include "screens/framework/tax_grids.h"
#include "reconciliation_screen.h"

namespace screens::reconciliation {

namespace ui = host::ui;
namespace QMACCT = qm::setup::QMACCT;
namespace QMADJ = qm::batch::QMADJ;
namespace QMBCTL = qm::batch::QMBCTL;
namespace QMTRHD = qm::transactions::QMTRHD;
namespace core = host::core;
namespace mod = host::modules;
using framework::TextCondition;
using ui::Value;

namespace {

constexpr double kAdjustWidth = 11520, kAdjustHeight = 6600;
constexpr double kListHeight = 4920;
constexpr std::int32_t kAdjustHelp = 2406;
// Ends in a blank because OpenSources appends the exception's text directly to it.
constexpr char kActivationFailed[] = "Error activating datasources. ";

// The list's columns in order.
constexpr ListColumn kAdjustColumns[] = {
    {QM_FIELD(QMADJ, SWFORBATCH), 2350, "Select For Batch", 900},
    {QM_FIELD(QMADJ, SHOWSTATUS), 2252, "S", 300},
    {QM_FIELD(QMADJ, REFERENCE), 2354, "Reference", 1300},
    {QM_FIELD(QMADJ, DATE), 2355, "Date", 1100},
    {QM_FIELD(QMADJ, ENTRYDESC), 2364, "Entry Description", 2000},
    {QM_FIELD(QMADJ, AMOUNT), 2358, "Reconciled Amount", 1300},
    {QM_FIELD(QMADJ, QMAMOUNT), 2356, "Amount", 1200},
    {"fldVariance", 2359, "Variance", 1100},
    {QM_FIELD(QMADJ, TOTIMP), 2381, "Adjustment Amount", 1300},
    {QM_FIELD(QMADJ, BT2GLRATE), 2360, "Exchange Rate", 1100},
    {QM_FIELD(QMADJ, TAXGROUP), 2365, "Tax Group", 1000},
    {QM_FIELD(QMADJ, CLASSTYPE), 2366, "Sales/Purchases", 1000},
    {QM_FIELD(QMADJ, TAXCLASS1), 2367, "Tax Class 1", 900},
    {QM_FIELD(QMADJ, SWTAXINCL1), 2368, "Tax Inclusive 1", 900},
    {QM_FIELD(QMADJ, SRCECODE), 2369, "Source", 800},
    {QM_FIELD(QMADJ, ACCTID), 2370, "Account", 1100},
    {kAccountDescriptionColumn, 2371, "Account Description", 1800},
    {QM_FIELD(QMADJ, COMMENTS), 2372, "Comments", 1600},
    {QM_FIELD(QMADJ, PROCESSCMD), 2373, "Optional Fields", 1100},
    {QM_FIELD(QMADJ, STMTAMOUNT), 0, "", 0},
    {QM_FIELD(QMADJ, STATUS), 0, "", 0},
    {QM_FIELD(QMADJ, VALUES), 0, "", 0},
    {QM_FIELD(QMADJ, BATCHID), 0, "", 0},
    {QM_FIELD(QMADJ, ENTRYNO), 0, "", 0},
    {QM_FIELD(QMADJ, SWPOSTTOCB), 0, "", 0},
    {QM_FIELD(QMADJ, IENTRYTYPE), 0, "", 0},
    {QM_FIELD(QMADJ, AUTONUMBER), 0, "", 0},
    {QM_FIELD(QMADJ, TAXAUTH1), 0, "", 0},
    {QM_FIELD(QMADJ, CLASSAXIS), 0, "", 0},
    {QM_FIELD(QMADJ, UNIQUIFIER), 0, "", 0},
};
// Hidden whatever the transaction.
constexpr const char* kAlwaysHidden[] = {QM_FIELD(QMADJ, TAXGROUP), QM_FIELD(QMADJ, CLASSTYPE),
                                         QM_FIELD(QMADJ, TAXCLASS1), QM_FIELD(QMADJ, SWTAXINCL1),
                                         QM_FIELD(QMADJ, STMTAMOUNT)};
// Computed by the list: no field of the view stands behind them.
constexpr const char* kComputed[] = {"fldVariance", kAccountDescriptionColumn};
// The cells a double click or the space bar changes.
constexpr const char* kToggled[] = {QM_FIELD(QMADJ, SWFORBATCH), QM_FIELD(QMADJ, SWTAXINCL1),
                                    QM_FIELD(QMADJ, CLASSTYPE), QM_FIELD(QMADJ, AUTONUMBER)};

// Compares whole field names by content, so a column whose name merely contains a listed name does
// not match.
bool OneOf(const std::string& field, std::initializer_list<const char*> fields) {
  for (const char* f : fields)
    if (field == f) return true;
  return false;
}

}  // namespace

bool ReconciliationScreen::RunAdjustmentsDialog() {
  // The dialog object lives only for this call, and the event handlers set in Run capture its
  // address. The result turns true when Closing finds a row whose SWFORBATCH is 3, or cannot
  // finish its scan.
  AdjustmentsDialog dialog(*this);
  return dialog.Run();
}

void AdjustmentsDialog::Build() {
  ui::Form& f = *f_;
  f.Set(ui::props::kCaption, s_.Text(1915, "Adjustments"));
  list_ = &f.Make<ui::ViewGrid>("avlcQMADJ", ui::kNoIndex, nullptr);
  list_->Move(dialog::kMargin, dialog::kMargin, kAdjustWidth - 2 * dialog::kMargin, kListHeight);
  const double row1 = dialog::kMargin + kListHeight + 120;
  ui::Control& toggle = f.Add(ui::ControlKind::kFrame, "frameToggleAdjust");
  toggle.Move(dialog::kMargin, row1, 2760, 420);
  // Both options are placed inside the frame: offsets 120 and 1440 with width 1200 end at 2640,
  // within the frame's 2760. The check box starts at 3000, clear of it.
  for (int i = 0; i < 2; ++i) {
    f.Add(ui::ControlKind::kOptionButton, "optToggleAdj", i, &toggle)
        .Move(dialog::kMargin + 120 + i * 1320, row1 + 90, 1200, dialog::kLine);
  }
  f.Item("optToggleAdj", 0).Set(ui::props::kCaption, s_.Text(2376, "All On"));
  f.Item("optToggleAdj", 1).Set(ui::props::kCaption, s_.Text(2377, "All Off"));
  ui::Control& chk = f.Add(ui::ControlKind::kCheckBox, "chkAutoAmount");
  chk.Move(dialog::kMargin + 3000, row1 + 90, 2400, dialog::kLine);
  chk.Set(ui::props::kCaption, s_.Text(2382, "Reverse Amount"));
  struct Button {
    const char* name;
    std::int32_t caption;
    const char* fallback;
  };
  const Button buttons[] = {{"App_Batch_Button", 2374, "&Batch Create"},
                            {"APP_Post_Button", 2375, "&Post Batch"},
                            {"APP_BatchList_Button", 2383, "Batch &List"},
                            {"APP_Details_Button", 2315, "&View Entry"},
                            {framework::kCloseButton, 1026, "&Close"}};
  const double row2 = kAdjustHeight - dialog::kMargin - dialog::kButtonHeight - 420;
  double left = dialog::kMargin;
  for (const Button& b : buttons) {
    ui::Control& c = f.Add(ui::ControlKind::kCommandButton, b.name);
    const bool close = std::string(b.name) == framework::kCloseButton;
    // Close is aligned to the right margin and ignores the running position; the others go from
    // left to right. Buttons are 300 wider than kButtonWidth and the step is 390 wider, which
    // leaves a gap of 90 between neighbours.
    c.Move(close ? kAdjustWidth - dialog::kMargin - dialog::kButtonWidth - 300 : left, row2,
           dialog::kButtonWidth + 300, dialog::kButtonHeight);
    c.Set(ui::props::kCaption, s_.Text(b.caption, b.fallback));
    left += dialog::kButtonWidth + 390;
  }
  // Stays off until BatchCreate has a batch number in batch_, which is what PostBatch hands to the
  // posting program.
  f.Item("APP_Post_Button").Set(ui::props::kEnabled, false);

  std::vector<std::string> fields;
  for (const ListColumn& c : kAdjustColumns) fields.push_back(c.field);
  // The list gets its columns before a data source exists. OpenSources later binds the same
  // columns to adj_, and CloseSources unbinds them again, so the column set is defined only here.
  list_->Bind(nullptr, fields);
}

bool AdjustmentsDialog::OpenSources() {
  ui::Form& f = *f_;
  struct Source {
    ui::DataSource** target;
    const char* name;
    const char* view;
  };
  const Source sources[] = {{&adj_, "dsQMADJ", QMADJ::kRotoId},
                            {&detail_values_, "dsQMADJDO", "QM0519"},
                            {&header_values_, "dsQMADJHO", "QM0520"},
                            {&search_, "dsQMADJ_SEARCH", QMADJ::kRotoId},
                            {&control_, "dsQMBCTL", QMBCTL::kRotoId}};
  // All five controls are made and their pointers stored before one is activated. If an activation
  // below throws, CloseSources can still go through the whole set and shut down those already
  // active.
  for (const Source& src : sources) {
    *src.target = &f.Make<ui::DataSource>(src.name, ui::kNoIndex, nullptr);
    (*src.target)->Set(ui::props::kViewID, std::string(src.view));
  }
  try {
    for (const Source& src : sources) {
      ui::DataSource& d = **src.target;
      d.Set(ui::props::kProgramName, s_.row().program_id);
      d.SetSession(&s_.UISession()->session(), s_.company_link()->handle());
      if (!d.active()) d.Set(ui::props::kActive, true);
    }
    // The list is bound to the first QMADJ instance, which also takes the edits and commands. The
    // second instance, search_, serves the account lookup and the scan in Closing, so neither
    // moves the record the list stands on.
    list_->Bind(adj_, list_->columns());
    // The composition is set in both directions: the adjustment view knows its two optional-field
    // views, and each of them knows the adjustment view.
    adj_->Compose({detail_values_, header_values_});
    detail_values_->Compose({adj_});
    header_values_->Compose({adj_});
    tax_group_lookup_ =
        adj_->RegisterLookup({QM_FIELD(QMADJ, TAXGROUP), QM_FIELD(QMADJ, CLASSTYPE)},
                             mod::TX0003::kRotoId, 0, {"1", "2"}, "3");
    // The account's description is looked up for each row drawn through
    // the second instance (the list's rows are not the current record).
    if (s_.main().applications().gl) {
      // The account number is resolved in the general ledger's accounts when that application is
      // present, otherwise in QMACCT. The description is field 3 in the first view and field 2 in
      // the second, so view and field number have to change together.
      account_lookup_ =
          search_->RegisterLookup({QM_FIELD(QMADJ, ACCTID)}, mod::GL0001::kRotoId, 0, {"1"}, "3");
    } else {
      account_lookup_ =
          search_->RegisterLookup({QM_FIELD(QMADJ, ACCTID)}, QMACCT::kRotoId, 0, {"1"}, "2");
    }
  } catch (const ui::UiException& e) {
    s_.errors().Clear();
    s_.messages().ShowErrorMsg(std::string(kActivationFailed) + e.what());
    return false;
  }
  return true;
}

void AdjustmentsDialog::SetupColumns() {
  ui::ViewGrid& g = *list_;
  const bool foreign = host::core::TrimmedBlanksBothEnds(s_.bank().currency_code) !=
                       host::core::TrimmedBlanksBothEnds(s_.main().company().functional_currency);
  // A caption number of 0 marks a column that only carries data: it gets no caption, is hidden and
  // cannot be edited. Such columns stay in the list because values like BATCHID, ENTRYNO and
  // UNIQUIFIER are asked for row by row through Cell.
  for (const ListColumn& c : kAdjustColumns) {
    ui::GridColumn& column = g.Column(c.field);
    const std::string field = c.field;
    column.caption = c.caption != 0 ? s_.Text(c.caption, c.fallback) : std::string();
    column.width = c.width;
    column.visible = c.caption != 0;
    for (const char* h : kAlwaysHidden)
      if (field == h) column.visible = false;
    for (const char* k : kComputed)
      if (field == k) column.computed = true;
    // Columns named here take no typed input. Some of them change through Toggle instead, and
    // REFERENCE and PROCESSCMD act through their cell buttons.
    column.editable =
        !OneOf(field, {QM_FIELD(QMADJ, SWFORBATCH), QM_FIELD(QMADJ, SHOWSTATUS),
                       QM_FIELD(QMADJ, REFERENCE), QM_FIELD(QMADJ, AMOUNT), "fldVariance",
                       QM_FIELD(QMADJ, TAXGROUP), QM_FIELD(QMADJ, CLASSTYPE),
                       QM_FIELD(QMADJ, SWTAXINCL1), kAccountDescriptionColumn,
                       QM_FIELD(QMADJ, PROCESSCMD)}) &&
        c.caption != 0;
  }
  // These settings depend on the transaction and must follow the loop, which has just made each
  // captioned column visible. The exchange rate shows only when the bank's currency differs from
  // the company's; an unreconciled entry shows the adjustment amount in place of the reconciled
  // amount and variance.
  g.Column(QM_FIELD(QMADJ, BT2GLRATE)).visible = foreign;
  g.Column(QM_FIELD(QMADJ, TOTIMP)).visible = unreconciled_;
  g.Column(QM_FIELD(QMADJ, AMOUNT)).visible = !unreconciled_;
  g.Column("fldVariance").visible = !unreconciled_;
  g.SetCellButton(g.ColumnOf(QM_FIELD(QMADJ, REFERENCE)), {}, 1);
  g.SetCellButton(g.ColumnOf(QM_FIELD(QMADJ, PROCESSCMD)), {}, 1);
  // Without the general ledger the account finder has to search QMACCT, the same view that
  // OpenSources picks for the description in that case.
  if (!s_.main().applications().gl) {
    ui::Finder& finder = g.Column(QM_FIELD(QMADJ, ACCTID)).finder;
    finder.ViewID = QMACCT::kRotoId;
    finder.DisplayFieldIDs = {1, 2, 3, 4};
  }
}

// A command of QM0059 run on the dialog's record: false (the view's
// messages left on the session's list) when it failed.
bool AdjustmentsDialog::Command(int command) {
  // The command number travels in PROCESSCMD and Process carries it out. Load passes 1, Closing 2
  // and BatchCreate 5. A failure shows either as an exception or as a non-zero return code, so
  // both are turned into false.
  try {
    adj_->Put(QM_FIELD(QMADJ, PROCESSCMD), Value(command), false);
    adj_->Process();
  } catch (const ui::UiException&) {
    return false;
  }
  return adj_->LastReturnCode() == 0;
}

bool AdjustmentsDialog::Load() {
  ui::DataSource& rows = s_.ds("dsQMTRHD");
  try {
    // The current transaction's key is copied into the adjustment record before command 1 runs on
    // it; the transaction's UNIQUIFIER goes into COUNTER here, not into the field of the same
    // name.
    adj_->Put(QM_FIELD(QMADJ, BANKCODE), rows.FieldValue(QM_FIELD(QMTRHD, BANKCODE)), false);
    adj_->Put(QM_FIELD(QMADJ, REFERENCE), rows.FieldValue(QM_FIELD(QMTRHD, REFERENCE)), false);
    adj_->Put(QM_FIELD(QMADJ, COUNTER), rows.FieldValue(QM_FIELD(QMTRHD, UNIQUIFIER)), false);
    // Set to 0 first and raised to 1 only for an unreconciled entry, so that the reconciled case
    // does not depend on what the record held before.
    adj_->Put(QM_FIELD(QMADJ, SWUNRECON), Value(0), false);
    if (unreconciled_) {
      adj_->Put(QM_FIELD(QMADJ, SWUNRECON), Value(1), false);
      adj_->Put(QM_FIELD(QMADJ, SWFORBATCH), Value(marked_ ? 1 : 0), false);
      // Ticking the box here does not run AutoAmountClicked, because Run attaches the click
      // handler only after Load. The amounts are filled by the explicit FillAutoAmounts call
      // further down.
      if (marked_) f_->Item("chkAutoAmount").Set(ui::props::kValue, 1);
    }
  } catch (const ui::UiException&) {
    s_.messages().ShowErrors();
    return false;
  }
  if (!Command(1)) {
    s_.messages().ShowErrors();
    return false;
  }
  // A successful command may still have loaded nothing. A count of 0 is reported with a message
  // that depends on the kind of entry, and the false result makes Run end without showing the
  // dialog.
  if (adj_->FieldValue(QM_FIELD(QMADJ, IMPRECCNT)).Int() == 0) {
    s_.messages().PutErrorMsg("", unreconciled_ ? 26244 : 26241);
    s_.messages().ShowErrors();
    return false;
  }
  SelectRows();
  // FillAutoAmounts walks the list's rows, so the list has to be filled first. It also moves the
  // selection while it writes, and the second refresh brings the list back to row 1 with the new
  // amounts.
  RefreshList(1);
  FillAutoAmounts();
  RefreshList(1);
  ReconciliationScreen::SetFormHelp(*f_, kAdjustHelp);
  return true;
}

// The bank's rows of its period, in key order.
void AdjustmentsDialog::SelectRows() {
  const BankState& bank = s_.bank();
  const std::string filter = TextCondition(QM_FIELD(QMADJ, BANKCODE), "=", bank.bank_code) +
                             " AND" + DateRangeFilter(bank.period_start, bank.period_end);
  // Redrawing is off while the selection changes. It is switched on again after the catch, not
  // inside the try, so a failed Browse cannot leave the list frozen.
  list_->Set(ui::props::kRedraw, false);
  try {
    adj_->Set(ui::props::kOrder, 0);
    adj_->Browse(filter, true);
  } catch (const ui::UiException&) {
    s_.errors().Clear();
  }
  list_->Set(ui::props::kRedraw, true);
}

void AdjustmentsDialog::RefreshList(int row) {
  // The descriptions kept so far are dropped before the redraw, so that an account changed since
  // then is not shown with an old text.
  account_descriptions_.clear();
  try {
    list_->Refresh();
    // Rows count from 1. A number outside the list falls back to the first row: asking for row 7
    // of 5 selects row 1. An empty list selects nothing.
    if (row >= 1 && row <= list_->RowCount()) list_->SelectRow(row);
    else if (list_->RowCount() > 0) list_->SelectRow(1);
  } catch (const ui::UiException&) {
    s_.errors().Clear();
  }
}

// With Reverse Amount ticked a row without an adjustment amount takes the
// negated cash book amount, kept in the row (rows in a batch stay).
void AdjustmentsDialog::FillAutoAmounts() {
  if (f_->Item("chkAutoAmount").Get(ui::props::kValue).Int() != 1) return;
  for (int row = 1; row <= list_->RowCount(); ++row) {
    const auto reversed = ReversedAmount(Row(row));
    // Rows for which ReversedAmount gives no value are passed over, and so are those with
    // SWFORBATCH above 1: 0 and 1 may be filled, 2 and 3 are left alone.
    if (!reversed || CellInt(row, QM_FIELD(QMADJ, SWFORBATCH)) > 1) continue;
    try {
      // Put and Update work on the current record, so the row must be selected first. If that
      // fails, the row is skipped, since writing would otherwise hit whichever record was current.
      if (!list_->SelectRow(row)) continue;
      adj_->Put(QM_FIELD(QMADJ, TOTIMP), Value(*reversed), true);
      adj_->Update();
      // Reads the saved row back into the list. An error on one row is cleared and the loop goes
      // on with the next.
      list_->ReadRow(row);
    } catch (const ui::UiException&) {
      s_.errors().Clear();
    }
  }
}

// Closing: refused while Batch Create or Post Batch runs; an unposted
// batch asks 26240 first; then the view clears the bank's rows and the
// batches not posted.
bool AdjustmentsDialog::Closing() {
  if (!f_->Item(framework::kCloseButton).Get(ui::props::kEnabled).Bool()) return false;
  // Keeps the record-changed handler of adj_ from touching the Batch Create button while closing
  // is under way. It is taken back below if the user decides to stay.
  suspended_ = true;
  bool unposted = false;
  try {
    // The scan selects by bank alone, without the period used in SelectRows, so batches on rows
    // outside the list's dates count as well.
    search_->Browse(TextCondition(QM_FIELD(QMADJ, BANKCODE), "=", s_.bank().bank_code), true);
    while (search_->Fetch()) {
      const int chosen = search_->FieldValue(QM_FIELD(QMADJ, SWFORBATCH)).Int();
      if (chosen == 3) result_ = true;
      if (chosen == 2) {
        unposted = true;
        break;
      }
    }
  } catch (const ui::UiException&) {
    s_.errors().Clear();
    // When the scan fails it is unknown whether something was posted, so the caller is told true.
    result_ = true;
  }
  if (unposted &&
      s_.messages().AskYesNo(s_.AppText(26240, "Adjustment batches have been created but not "
                                                "posted. Are you sure you want to exit and cancel "
                                                "these batches? ")) != ui::kAnswerYes) {
    suspended_ = false;
    return false;
  }
  // With an empty list the command is not run. If it fails, its messages are shown but the dialog
  // still closes.
  if (list_->RowCount() > 0 && !Command(2)) s_.messages().ShowErrors();
  return true;
}

void AdjustmentsDialog::CloseSources() {
  suspended_ = true;
  try {
    // The list lets go of adj_ before that source is deactivated, so that it is not left bound to
    // a closed view.
    list_->Bind(nullptr, list_->columns());
  } catch (const ui::UiException&) {
    s_.errors().Clear();
  }
  // Each source has its own try, so one that fails to close does not keep the rest open. The null
  // test covers a source that was never made.
  for (ui::DataSource* d : {adj_, search_, header_values_, detail_values_, control_}) {
    try {
      if (d != nullptr && d->active()) d->Set(ui::props::kActive, false);
    } catch (const ui::UiException&) {
      s_.errors().Clear();
    }
  }
}

bool AdjustmentsDialog::Run() {
  if (!s_.CurrentEntry()) return false;
  ui::DataSource& rows = s_.ds("dsQMTRHD");
  // These values are read once, before the form exists, and steer the rest: unreconciled_ decides
  // the visible columns and the fields Load sets, marked_ the preselection and Reverse Amount. If
  // they cannot be read, no form is created.
  try {
    unreconciled_ = rows.FieldValue(QM_FIELD(QMTRHD, RECONCILED)).Int() == 0;
    marked_ = rows.FieldValue(QM_FIELD(QMTRHD, SWMARKED)).Int() == 1;
    bank_amount_ = rows.FieldValue(QM_FIELD(QMTRHD, BANKAMOUNT)).Text();
  } catch (const ui::UiException&) {
    s_.errors().Clear();
    return false;
  }
  f_ = &s_.NewDialog("frmQMAdj", kAdjustWidth, kAdjustHeight);
  Build();
  // The order matters and stops at the first failure: columns are set up only on open sources, and
  // rows are loaded only into finished columns. The comma expression is there because SetupColumns
  // returns nothing that could be tested.
  const bool ready = OpenSources() && (SetupColumns(), true) && Load();
  opening_ = false;
  if (!ready) {
    // The sources were made on the form, so they are closed before the form is destroyed.
    CloseSources();
    s_.desktop().DestroyForm(*f_);
    return result_;
  }
  ui::Form& f = *f_;
  // Handlers are attached only after a successful load, so the events raised while sources open
  // and rows load do not reach them.
  list_->On(ui::events::kCellText, [this](ui::Event& e) { CellText(e); });
  list_->On(ui::events::kCellFormat, [this](ui::Event& e) { CellFormat(e); });
  // The flag in e.args[2] is set for the SWFORBATCH column in each row, and for the other columns
  // unless the row's SWFORBATCH is 1. A row with 0, 2 or 3 is therefore flagged throughout, a row
  // with 1 only in that one column.
  list_->On(ui::events::kCanEdit, [this](ui::Event& e) {
    const std::string field = e.args[3].Text();
    if (field == QM_FIELD(QMADJ, SWFORBATCH) ||
        CellInt(e.args[0].Int(), QM_FIELD(QMADJ, SWFORBATCH)) != 1)
      e.args[2] = true;
  });
  list_->On(ui::events::kDblClick, [this](ui::Event& e) {
    const std::string field = e.args[2].Text();
    for (const char* t : kToggled)
      if (field == t) Toggle(e.args[0].Int(), field);
  });
  list_->On(ui::events::kKeyPress, [this](ui::Event& e) {
    if (e.args[0].Int() != ui::kKeySpace) return;
    const std::string field = e.args[3].Text();
    for (const char* t : kToggled) {
      if (field == t) {
        // The key code is set to 0 before the toggle, so the space is used up here. In other
        // columns it is left as it was and remains ordinary input.
        e.args[0] = 0;
        Toggle(list_->current_row(), field);
      }
    }
  });
  list_->On(ui::events::kCellButtonClick, [this](ui::Event& e) {
    CellButton(e.args[0].Int(), e.args[2].Text());
  });
  list_->On(ui::events::kError, [this](ui::Event&) { s_.messages().ShowErrors(); });
  // A source code brings its description, account, tax and comments: the
  // row is read again to show them.
  list_->On(ui::events::kCellEdited, [this](ui::Event& e) {
    if (e.args[2].Text() == QM_FIELD(QMADJ, SRCECODE)) list_->ReadRow(e.args[0].Int());
  });
  // The tax class finder lists the classes of the row's first authority,
  // class type and the bank's axis.
  list_->On(ui::events::kBeforeFinder, [this](ui::Event& e) {
    // Events with too few arguments or for another column leave the finder alone. The filter and
    // starting key are rebuilt at each opening because they depend on the current row.
    if (e.args.size() < 5 || e.args[4].Text() != QM_FIELD(QMADJ, TAXCLASS1)) return;
    const int row = list_->current_row();
    ui::Finder& finder = list_->Column(QM_FIELD(QMADJ, TAXCLASS1)).finder;
    finder.ViewID = mod::TX0001::kRotoId;
    finder.Filter = framework::TaxClassFinderFilter(Cell(row, QM_FIELD(QMADJ, TAXAUTH1)),
                                                    CellInt(row, QM_FIELD(QMADJ, CLASSTYPE)));
    finder.DisplayFieldIDs = {4, 5, 6};
    finder.InitKeyType = 3;
    finder.InitKeyValue = {Value(Cell(row, QM_FIELD(QMADJ, TAXAUTH1))),
                           Value(CellInt(row, QM_FIELD(QMADJ, CLASSTYPE))),
                           Value(CellInt(row, QM_FIELD(QMADJ, CLASSAXIS))),
                           Value(Cell(row, QM_FIELD(QMADJ, TAXCLASS1)))};
    finder.ReturnFieldIDs = {4};
  });
  adj_->On(ui::events::kOnRecordChanged, [this](ui::Event& e) {
    if (suspended_ || e.args.empty()) return;
    const int reason = e.args[0].Int();
    // For these reasons Batch Create follows the record just reached: SWFORBATCH 1 enables it,
    // while 0, 2 and 3 disable it.
    if (reason == 5 || reason == 6 || reason == 9 || reason == 11 || reason == 13) {
      try {
        f_->Item("App_Batch_Button")
            .Set(ui::props::kEnabled, adj_->FieldValue(QM_FIELD(QMADJ, SWFORBATCH)).Int() == 1);
      } catch (const ui::UiException&) {
        s_.errors().Clear();
      }
    }
  });
  // Both optional-field levels share one flag, so a change in either the detail or the header
  // values sets optional_changed_.
  for (ui::DataSource* values : {detail_values_, header_values_}) {
    values->On(ui::events::kOnRecordChanged, [this](ui::Event& e) {
      if (!e.args.empty() && (e.args[0].Int() == 2 || e.args[0].Int() == 7)) optional_changed_ = true;
    });
  }
  f.Item("optToggleAdj", 0).On(ui::events::kClick, [this](ui::Event&) { AllOnOff(true); });
  f.Item("optToggleAdj", 1).On(ui::events::kClick, [this](ui::Event&) { AllOnOff(false); });
  f.Item("chkAutoAmount").On(ui::events::kClick, [this](ui::Event&) { AutoAmountClicked(); });
  f.Item("App_Batch_Button").On(ui::events::kClick, [this](ui::Event&) { BatchCreate(); });
  f.Item("APP_Post_Button").On(ui::events::kClick, [this](ui::Event&) { PostBatch(); });
  f.Item("APP_BatchList_Button").On(ui::events::kClick, [this](ui::Event&) { BatchList(); });
  f.Item("APP_Details_Button").On(ui::events::kClick, [this](ui::Event&) {
    ViewEntry(list_->current_row());
  });
  // Closing runs here before Unload. The unload handler below calls it only for the close box, so
  // the question about unposted batches is not asked twice.
  f.Item(framework::kCloseButton).On(ui::events::kClick, [this](ui::Event&) {
    if (Closing()) f_->Unload();
  });
  // The close box closes as Close does.
  f.On(ui::events::kQueryUnload, [this](ui::Event& e) {
    if (e.args.size() > 1 && e.args[1].Int() == ui::kUnloadCloseBox && !Closing()) e.args[0] = 1;
  });
  // The record-changed handler was attached after the load and missed its events, so the button is
  // brought into line with the current row once by hand.
  EnableBatchButton(list_->current_row());
  s_.ShowDialog(f, {adj_, search_, header_values_, detail_values_, control_});
  // Read only after ShowDialog, because Closing may set it while the dialog is up.
  return result_;
}

}  // namespace screens::reconciliation
