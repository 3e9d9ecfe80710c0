/*
 * Shows one group of statement lines matched together, with the cash book transactions of the same
 * group and the variance between both sides. CurrentMTMUniquifier names the group and feeds every
 * filter; groups_ holds its record, and a change there runs through the handler in Wire to
 * FetchMTM and ShowGroupTotals. Load has to open the sources before anything is read. The history
 * mode works on other views, adds the import's sequence to the key and never writes. loading_
 * keeps the form's own reads, and writing_ its own updates, from being handled as user input.
 */
#include "multiple_matches_form.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "QMHSHD/layout.h"
#include "QMRIMP/layout.h"
#include "QMRIMPHD/layout.h"
#include "QMRIMPHM/layout.h"
#include "QMRIMPMM/layout.h"
#include "QMTRHD/layout.h"
#include "editor_filters.h"
#include "screens/framework/field_names.h"
#include "screens/framework/filter_texts.h"
#include "hand_matching.h"
#include "host/db/filter.h"
#include "host/ui/desktop.h"
#include "host/ui/names.h"
#include "matching_rules.h"
#include "statement_matching_screen.h"
#include "screens/framework/text_routines.h"

namespace screens::matching {

namespace QMHSHD = qm::transactions::QMHSHD;
namespace QMRIMP = qm::matching::QMRIMP;
namespace QMRIMPHD = qm::matching::QMRIMPHD;
namespace QMRIMPHM = qm::matching::QMRIMPHM;
namespace QMRIMPMM = qm::matching::QMRIMPMM;
namespace QMTRHD = qm::transactions::QMTRHD;

namespace ui = host::ui;
using ui::Value;
using framework::Condition;
using framework::TextCondition;

namespace {

constexpr char kProgram[] = "QM6200";
constexpr double kMinWidth = 10710, kMinHeight = 8910;
constexpr double kButtonW = 1275, kButtonH = 360;
constexpr char kInvalidReference[] = "Invalid Reference entered. ";
constexpr char kFetchError[] = "Error fetching Multiple matched transactions. ";

// One grid column. A column that is not shown is still bound, so its value can be read from the
// grid row.
struct Column {
  const char* field;
  const char* caption;
  double width;  // twips (the design's pixels times 15)
  bool shown;
  bool typed;
};
// COUNTER stays hidden but must be bound: ChooseVarianceLine tells the lines apart by it.
constexpr Column kLineColumns[] = {
    {QM_FIELD(QMRIMP, SWMTMERROR), "Err. Line", 825, true, false},
    {QM_FIELD(QMRIMP, REFERENCE), "Reference", 1500, true, false},
    {QM_FIELD(QMRIMP, DATE), "Statement Date", 1500, true, false},
    {QM_FIELD(QMRIMP, AMOUNT), "Amount", 1500, true, false},
    {QM_FIELD(QMRIMP, QMREF), "QM Reference", 1650, true, true},
    {QM_FIELD(QMRIMP, COUNTER), "", 0, false, false},
    {QM_FIELD(QMRIMP, SWFORBATCH), "", 0, false, false},
};
// BindTransactions uses the same list for the history headers, so these field ids have to fit
// QMHSHD as well as QMTRHD.
constexpr Column kTransactionColumns[] = {
    {QM_FIELD(QMTRHD, REFERENCE), "Reference", 1500, true, false},
    {QM_FIELD(QMTRHD, DATE), "Date", 1500, true, false},
    {QM_FIELD(QMTRHD, TEXTDESC), "Description", 1500, true, false},
    {QM_FIELD(QMTRHD, BANKAMOUNT), "Bank Amount", 1500, true, false},
};

template <std::size_t N>
void Columns(ui::ViewGrid& grid, ui::DataSource* source, const Column (&columns)[N]) {
  std::vector<std::string> fields;
  for (const Column& c : columns) fields.emplace_back(c.field);
  // Binding goes first, as the loop below looks each column up by its field.
  grid.Bind(source, fields);
  for (const Column& c : columns) {
    ui::GridColumn& column = grid.Column(c.field);
    column.caption = c.caption;
    column.width = c.width;
    column.visible = c.shown;
    column.editable = c.typed;
  }
}

// An amount cell's colour: red below zero.
void AmountFormat(ui::ViewGrid& grid, ui::Event& e, const char* field) {
  const int row = e.args[0].Int(), col = e.args[1].Int();
  e.args[2] = false;
  e.args[4] = kCellWhite;
  const bool amount = col == grid.ColumnOf(field);
  // Only the amount column is parsed, so a reference such as "-5" stays black.
  e.args[3] = amount && AmountUnits(grid.FieldText(row, col)) < 0 ? kCellRed : kCellBlack;
}

}  // namespace

MultipleMatchesForm::MultipleMatchesForm(StatementMatchingScreen& screen, bool read_only)
    : MultipleMatchesForm(screen, screen.state().BankCode, read_only, -1) {}

// A history is always read-only, whatever the calling screen allows.
MultipleMatchesForm::MultipleMatchesForm(framework::ScreenShell& screen, const MatchHistory& history)
    : MultipleMatchesForm(screen, history.bank, true, history.sequence) {}

// The bank is kept as a copy of its own, so a later change on the calling screen does not move
// this form to another bank. The sources are not opened here; that is left to Load, which can
// report a failure.
MultipleMatchesForm::MultipleMatchesForm(framework::ScreenShell& screen, std::string bank,
                                         bool read_only, std::int32_t history_sequence)
    : screen_(screen), bank_(std::move(bank)), read_only_(read_only), sequence_(history_sequence) {
  Build();
  Wire();
}

MultipleMatchesForm::~MultipleMatchesForm() {
  // Must come before DestroyForm, since Unload still uses the data sources made on the form.
  Unload();
  if (form_ != nullptr) screen_.desktop().DestroyForm(*form_);
}

void MultipleMatchesForm::Build() {
  form_ = &screen_.desktop().NewForm("frmMTM");
  ui::Form& f = *form_;
  f.Move(0, 0, kMinWidth, kMinHeight);
  f.Set(ui::props::kCaption, std::string(history() ? "Multiple" : "Multiple Matches"));
  auto source = [&](const char* name, const char* view) {
    auto& ds = f.Make<ui::DataSource>(name, ui::kNoIndex, nullptr);
    ds.Set(ui::props::kViewID, std::string(view));
    return &ds;
  };
  // The control names are the same in both modes and only the view behind them differs, so the
  // rest of the form can use one set of pointers.
  groups_ = source("dsQMRIMPMM", history() ? QMRIMPHM::kRotoId : QMRIMPMM::kRotoId);
  rimp_ = source("dsQMRIMP", history() ? QMRIMPHD::kRotoId : QMRIMP::kRotoId);
  if (history()) hshd_ = source("dsQMHSHD", QMHSHD::kRotoId);
  trhd_ = source("dsQMTRHD", QMTRHD::kRotoId);
  // A second source on the same view, so that checking a typed reference does not move the one the
  // grid is bound to.
  trhd_search_ = source("dsQMTRHD_Search", QMTRHD::kRotoId);

  ui::Control& header = f.Add(ui::ControlKind::kFrame, "frameGroup");
  auto field = [&](const char* name, const char* bound, double left, double top, double width) {
    auto& c = f.Make<ui::FieldEditControl>(name, ui::kNoIndex, &header);
    c.Bind(groups_, bound);
    c.Move(left, top, width, 300);
    return &c;
  };
  field("fecQMRIMPMM_UNIQUIFIER", QM_FIELD(QMRIMP, UNIQUIFIER), 150, 240, 3000)
      ->ShowButtons(true, false);
  field("fecQMRIMPMM_DESC", QM_FIELD(QMRIMPMM, DESC), 3300, 240, 5000);
  ui::Control& bank = f.Add(ui::ControlKind::kFrame, "frameStatement");
  lines_ = &f.Make<ui::ViewGrid>("avlcQMRIMP", ui::kNoIndex, &bank);
  Columns(*lines_, rimp_, kLineColumns);
  // The finder's filter is not set here because it depends on the group; the kBeforeFinder handler
  // supplies it.
  lines_->Column(QM_FIELD(QMRIMP, QMREF)).finder.ViewID = QMTRHD::kRotoId;
  f.Add(ui::ControlKind::kLabel, "lblStatementTotal", ui::kNoIndex, &bank);
  ui::Control& book = f.Add(ui::ControlKind::kFrame, "frameQuillmark");
  transactions_ = &f.Make<ui::ViewGrid>("avlcQMTRHD", ui::kNoIndex, &book);
  Columns(*transactions_, trhd_, kTransactionColumns);
  transactions_->Set(ui::props::kReadOnly, true);
  f.Add(ui::ControlKind::kLabel, "lblQuillmarkTotal", ui::kNoIndex, &book);
  f.Add(ui::ControlKind::kLabel, "lblVariance_cap", ui::kNoIndex, &book)
      .Set(ui::props::kCaption, std::string("Variance"));
  f.Add(ui::ControlKind::kLabel, "lblVarianceAmount", ui::kNoIndex, &book);
  // Hidden until ShowGroupTotals finds the two sides different.
  for (const char* name : {"lblVariance_cap", "lblVarianceAmount"})
    f.Item(name).Set(ui::props::kVisible, false);
  f.Add(ui::ControlKind::kCommandButton, "APP_Close_Button")
      .Set(ui::props::kCaption, std::string("Close"));
  Layout();
}

// Splits the height between the two frames. At the minimum height of 8910 close_top is 8050 and
// share is (8050 - 90 - 870) / 2 = 3545. Each frame is then 3500 high, the first from 870 to 4370
// and the second from 4460 to 7960, which leaves 90 above the Close button.
void MultipleMatchesForm::Layout() {
  ui::Form& f = *form_;
  const double width = std::max(kMinWidth, f.Get(ui::props::kWidth).Number());
  const double height = std::max(kMinHeight, f.Get(ui::props::kHeight).Number());
  // The size is set only when it is too small, so a resize event raised by this call finds the
  // minimum met and goes no further.
  if (f.Get(ui::props::kWidth).Number() < kMinWidth) f.Set(ui::props::kWidth, kMinWidth);
  if (f.Get(ui::props::kHeight).Number() < kMinHeight) f.Set(ui::props::kHeight, kMinHeight);
  const double inner = width - 150;
  const double close_top = height - 100 - kButtonH - 400;  // the caption bar's height kept
  f.Item("frameGroup").Move(75, 75, inner, 720);
  const double top = 870, share = (close_top - 90 - top) / 2;
  f.Item("frameStatement").Move(75, top, inner, share - 45);
  lines_->Move(195, top + 240, inner - 240, share - 45 - 720);
  f.Item("lblStatementTotal").Move(inner - 2000, top + share - 45 - 400, 1900, 285);
  const double second = top + share + 45;
  f.Item("frameQuillmark").Move(75, second, inner, share - 45);
  transactions_->Move(195, second + 240, inner - 240, share - 45 - 720);
  f.Item("lblQuillmarkTotal").Move(inner - 2000, second + share - 45 - 400, 1900, 285);
  f.Item("lblVariance_cap").Move(inner - 5200, second + share - 45 - 400, 1200, 285);
  f.Item("lblVarianceAmount").Move(inner - 3900, second + share - 45 - 400, 1800, 285);
  f.Item("APP_Close_Button").Move(width - 150 - kButtonW, close_top, kButtonW, kButtonH);
}

// Returns false after showing the message, and the form should then not be shown. Program name and
// session are set before a source is activated.
bool MultipleMatchesForm::Load() {
  try {
    host::desktop::UiSession* session = screen_.UISession();
    for (ui::DataSource* ds : {groups_, rimp_, trhd_, trhd_search_, hshd_}) {
      // hshd_ exists in history mode only.
      if (ds == nullptr) continue;
      ds->Set(ui::props::kProgramName, std::string(history() ? "QM6207" : kProgram));
      ds->SetSession(&session->session(), screen_.company_link()->handle());
      if (!ds->active()) ds->Set(ui::props::kActive, true);
    }
    // These are the two sources whose record events Wire handles; the transaction sources have no
    // such handler.
    for (ui::DataSource* ds : {groups_, rimp_})
      for (std::int32_t i = 1, n = ds->Fields().Count(); i <= n; ++i)
        ds->Fields().Item(Value(i)).notify = true;
    return true;
  } catch (const ui::UiException& e) {
    screen_.messages().ShowErrorMsg(std::string(kFetchError) + e.what());
    return false;
  }
}

// Fills the key in its order, bank, then the sequence for a history, then the group, and reads.
// False means there is no such group. Callers set loading_ around a read that must not start the
// groups_ handler.
bool MultipleMatchesForm::ReadGroup(std::int32_t group) {
  groups_->Put(QM_FIELD(QMRIMPMM, BANKCODE), Value(bank_), false);
  if (history()) groups_->Put(QM_FIELD(QMRIMPHM, SEQUENCENO), Value(sequence_), false);
  groups_->Put(QM_FIELD(QMRIMPMM, UNIQUIFIER), Value(group), false);
  return groups_->Read();
}

// The amounts come from the group's record and are not added up from the rows. They are whole
// units, so the callers can compare them exactly. On failure both are 0, which the callers see as
// no variance.
bool MultipleMatchesForm::Totals(std::int64_t* bank, std::int64_t* book) const {
  try {
    *bank = AmountUnits(groups_->FieldValue(QM_FIELD(QMRIMPMM, BKAMOUNT)).Text());
    *book = AmountUnits(groups_->FieldValue(QM_FIELD(QMRIMPMM, QMAMOUNT)).Text());
    return true;
  } catch (const ui::UiException&) {
    *bank = *book = 0;
    return false;
  }
}

// For a history the sequence belongs to the filter, as it does to the key in ReadGroup: bank B1,
// import 7 and group 42 must not bring in lines of group 42 from another import.
std::string MultipleMatchesForm::LineFilter() const {
  // The history's lines (QMRIMPHD) name BANKCODE and MTMUNIQ as QMRIMP does.
  return TextCondition(QM_FIELD(QMRIMP, BANKCODE), "=", bank_) +
         (history() ? " AND " + Condition(QM_FIELD(QMRIMPHD, SEQUENCENO), "=", sequence_)
                    : std::string()) +
         " AND " + Condition(QM_FIELD(QMRIMP, MTMUNIQ), "=", CurrentMTMUniquifier);
}

std::string MultipleMatchesForm::TransactionFilter() const {
  // The history's group lists its transactions whatever their use flag.
  const auto used = [](int n) { return Condition(QM_FIELD(QMTRHD, SWUSED), "=", n); };
  // The parentheses around the two use flags matter: without them the OR would split the filter,
  // and one half would no longer be bound to both the bank and the group.
  return "(" + TextCondition(QM_FIELD(QMTRHD, BANKCODE), "=", bank_) +
         (history() ? ") AND (" + used(0) + " OR " + used(1) + ")" : ") AND (" + used(1) + ")") +
         " AND (" + Condition(QM_FIELD(QMTRHD, ZQMTMUNIQ), "=", CurrentMTMUniquifier) + ")";
}

// Fills both grids for CurrentMTMUniquifier, where 0 stands for no group and empties them.
// `allow_scrolling` decides whether the user can move to another group in the number field.
void MultipleMatchesForm::FetchMTM(bool allow_scrolling) {
  if (CurrentMTMUniquifier == 0) {
    lines_->ClearRows();
    transactions_->ClearRows();
    return;
  }
  // A read in progress can come back here through the groups_ handler; that inner call must do
  // nothing.
  if (loading_) return;
  try {
    form_->Item("fecQMRIMPMM_UNIQUIFIER").Set(ui::props::kEnabled, allow_scrolling);
    loading_ = true;
    ReadGroup(CurrentMTMUniquifier);
    loading_ = false;
    std::int64_t bank = 0, book = 0;
    Totals(&bank, &book);
    // With equal totals there is no variance to assign, so the column that marks its line is
    // hidden.
    lines_->Column(QM_FIELD(QMRIMP, SWMTMERROR)).visible = bank != book;
    // Key 0 (bank, reference, counter) under the group's filter: the rows'
    // bookmarks name one line each, which key 11 (bank, group) cannot.
    rimp_->Set(ui::props::kOrder, 0);
    rimp_->Browse(LineFilter(), true);
    lines_->Refresh();
    if (!lines_->Empty()) lines_->SelectRow(1);
    // The group shown before may have switched the grid to the history headers; go back to QMTRHD
    // before browsing it.
    if (history_rows_) BindTransactions(false);
    trhd_->Set(ui::props::kOrder, 13);
    trhd_->Browse(TransactionFilter(), true);
    transactions_->Refresh();
    if (history() && transactions_->Empty()) {
      // Every transaction of the group was cleared: the history headers.
      BindTransactions(true);
      hshd_->Set(ui::props::kOrder, 12);
      hshd_->Browse(TextCondition(QM_FIELD(QMHSHD, BANKCODE), "=", bank_) + " AND " +
                        Condition(QM_FIELD(QMHSHD, ZQMTMUNIQ), "=", CurrentMTMUniquifier),
                    true);
      transactions_->Refresh();
    }
  } catch (const ui::UiException& e) {
    // Without this reset every later call would stop at the loading_ test above.
    loading_ = false;
    screen_.messages().ClearErrors();
    screen_.messages().ShowErrorMsg(std::string(kFetchError) + e.what());
  }
}

// Pass true in history mode only, as hshd_ is not made otherwise. history_rows_ remembers the
// choice for the next FetchMTM.
void MultipleMatchesForm::BindTransactions(bool history_rows) {
  history_rows_ = history_rows;
  Columns(*transactions_, history_rows ? hshd_ : trhd_, kTransactionColumns);
}

void MultipleMatchesForm::ShowGroupTotals() {
  std::int64_t bank = 0, book = 0;
  Totals(&bank, &book);
  auto show = [&](const char* label, std::int64_t units) {
    ui::Control& c = form_->Item(label);
    c.Set(ui::props::kCaption, UnitsText(units, AmountDecimals));
    c.Set(ui::props::kForeColor, units < 0 ? kCellRed : kCellBlack);
  };
  show("lblQuillmarkTotal", book);
  show("lblStatementTotal", bank);
  const bool differ = bank != book;
  form_->Item("lblVariance_cap").Set(ui::props::kVisible, differ);
  form_->Item("lblVarianceAmount").Set(ui::props::kVisible, differ);
  // The variance is bank less book: 10000 units against 12500 give -2500, shown in red.
  if (differ) show("lblVarianceAmount", bank - book);
}

// Brings the group's record, the totals and the error column up to date but does not fill the
// grids, which is the work of FetchMTM. loading_ is on throughout, so the read does not start the
// groups_ handler.
void MultipleMatchesForm::Activate() {
  loading_ = true;
  try {
    if (CurrentMTMUniquifier != 0 && ReadGroup(CurrentMTMUniquifier)) {
      std::int64_t bank = 0, book = 0;
      Totals(&bank, &book);
      lines_->Column(QM_FIELD(QMRIMP, SWMTMERROR)).visible = bank != book;
      ShowGroupTotals();
    }
  } catch (const ui::UiException&) {
    screen_.messages().ClearErrors();
  }
  // Cleared after the read, so that DataChanged tells of changes made from here on.
  DataChanged = false;
  loading_ = false;
}

void MultipleMatchesForm::Show(ui::Form* owner) {
  Activate();
  try {
    form_->Show(true, owner);
  } catch (const ui::UiException&) {
  }
  // Runs also when showing the form failed. The sources are closed afterwards, while
  // CurrentMTMUniquifier and DataChanged keep their last values.
  Unload();
}

// Reached from the kUnload event, from Show and from the destructor; unloaded_ lets only the first
// call do the work.
void MultipleMatchesForm::Unload() {
  if (unloaded_) return;
  unloaded_ = true;
  try {
    // The group last shown has to be read before the loop below closes its source.
    if (groups_->active())
      CurrentMTMUniquifier = groups_->FieldValue(QM_FIELD(QMRIMPMM, UNIQUIFIER)).Int();
  } catch (const ui::UiException&) {
  }
  // Each source has its own try, so one that fails does not keep the others open. Everything is
  // caught because the destructor calls this, and an exception leaving a destructor ends the
  // program.
  for (ui::DataSource* ds : {groups_, rimp_, trhd_, trhd_search_, hshd_}) {
    try {
      if (ds != nullptr && ds->active()) ds->Set(ui::props::kActive, false);
    } catch (...) {
    }
  }
}

// Moves the variance of the group to the line in `row`: this line takes the error flag, the batch
// flag and the reference, and the others lose them. All updates are in one transaction, so a
// failure partway leaves the old line flagged.
void MultipleMatchesForm::ChooseVarianceLine(int row) {
  if (read_only_ || row < 1 || row > lines_->RowCount()) return;
  const auto stored = [&](int r, const char* f) {
    return TrimBlanks(lines_->FieldText(r, lines_->ColumnOf(f)));
  };
  if (stored(row, QM_FIELD(QMRIMP, SWMTMERROR)) == "1") return;
  // The line is remembered by its counter, not its row, because the rows are read anew at the end.
  const std::int32_t chosen = std::atoi(stored(row, QM_FIELD(QMRIMP, COUNTER)).c_str());
  auto* link = screen_.company_link();
  if (link == nullptr || link->TransactionBegin() != 0) return;
  bool done = false;
  // Keeps the kOnRecordChanging handler from testing the references put below against
  // pending_reference_, which holds what the user last typed.
  writing_ = true;
  try {
    // Every line of the group loses the flag (its reference is kept for
    // the chosen line), then the chosen line takes both.
    std::string reference;
    // Two passes are needed because the reference may stand below the chosen line. With row 3
    // flagged and row 1 chosen, it is known only once row 3 has been read.
    for (int r = 1; r <= lines_->RowCount(); ++r) {
      // SelectRow may return false for a row that is already current, which is fine. In any other
      // case rimp_ could be on the wrong record, so the whole change is given up.
      if (!lines_->SelectRow(r) && lines_->current_row() != r) throw ui::UiException(ui::UiError{});
      if (TrimBlanks(rimp_->FieldValue(QM_FIELD(QMRIMP, SWMTMERROR)).Text()) == "1")
        reference = TrimBlanks(rimp_->FieldValue(QM_FIELD(QMRIMP, QMREF)).Text());
      // Tested after the flag and the reference are read, but before anything on the chosen line
      // is cleared.
      if (std::atoi(stored(r, QM_FIELD(QMRIMP, COUNTER)).c_str()) == chosen) continue;
      rimp_->Put(QM_FIELD(QMRIMP, SWMTMERROR), Value(0), false);
      rimp_->Put(QM_FIELD(QMRIMP, SWFORBATCH), Value(0), false);
      rimp_->Put(QM_FIELD(QMRIMP, QMREF), Value(std::string()), false);
      rimp_->Update();
      // A false answer from the hook ends in the rollback, just like a failed update.
      if (before_write && !before_write()) throw ui::UiException(ui::UiError{});
    }
    for (int r = 1; r <= lines_->RowCount(); ++r) {
      if (std::atoi(stored(r, QM_FIELD(QMRIMP, COUNTER)).c_str()) != chosen) continue;
      lines_->SelectRow(r);
      rimp_->Put(QM_FIELD(QMRIMP, SWMTMERROR), Value(1), false);
      rimp_->Put(QM_FIELD(QMRIMP, SWFORBATCH), Value(1), false);
      rimp_->Put(QM_FIELD(QMRIMP, QMREF), Value(reference), false);
      rimp_->Update();
      if (before_write && !before_write()) throw ui::UiException(ui::UiError{});
    }
    // Only a commit that returns 0 counts; an exception, a refusal by the hook or a failed commit
    // leaves `done` false.
    done = link->TransactionCommit() == 0;
  } catch (const ui::UiException&) {
  }
  writing_ = false;
  if (!done) {
    link->TransactionRollback();
    screen_.messages().ShowErrors();
  } else {
    DataChanged = true;
  }
  // Runs after success and after rollback alike, so the grid shows what is stored, and the cursor
  // returns to the chosen line.
  try {
    rimp_->Browse(LineFilter(), true);
    lines_->Refresh();
    for (int r = 1; r <= lines_->RowCount(); ++r)
      if (std::atoi(stored(r, QM_FIELD(QMRIMP, COUNTER)).c_str()) == chosen) lines_->SelectRow(r);
  } catch (const ui::UiException&) {
    screen_.messages().ClearErrors();
  }
}

// Tells whether a transaction of the current group carries the typed reference. Both sides go
// through the same alignment to 12 characters, so the user need not type the padding. It may
// throw, and the caller catches that.
bool MultipleMatchesForm::ReferenceOfGroup(const std::string& typed) {
  const std::string wanted = framework::RightAlign(typed, 12);
  trhd_search_->Set(ui::props::kOrder, 13);
  trhd_search_->Browse(TransactionFilter(), true);
  while (trhd_search_->Fetch())
    if (framework::RightAlign(trhd_search_->FieldValue(QM_FIELD(QMTRHD, REFERENCE)).Text(), 12) ==
        wanted)
      return true;
  return false;
}

void MultipleMatchesForm::Wire() {
  ui::Form& f = *form_;
  f.Item("APP_Close_Button").On(ui::events::kClick, [this](ui::Event&) { form_->Unload(); });
  f.On(ui::events::kResize, [this](ui::Event&) { Layout(); });
  f.On(ui::events::kUnload, [this](ui::Event&) { Unload(); });
  // args[0] and args[1] are row and column, args[3] is the field, and the text to show goes into
  // args[2].
  lines_->On(ui::events::kCellText, [this](ui::Event& e) {
    if (e.args[3].Text() == QM_FIELD(QMRIMP, AMOUNT))
      e.args[2] = UnitsText(AmountUnits(lines_->FieldText(e.args[0].Int(), e.args[1].Int())),
                            AmountDecimals);
  });
  transactions_->On(ui::events::kCellText, [this](ui::Event& e) {
    if (e.args[3].Text() == QM_FIELD(QMTRHD, BANKAMOUNT))
      e.args[2] = UnitsText(
          AmountUnits(transactions_->FieldText(e.args[0].Int(), e.args[1].Int())), AmountDecimals);
  });
  lines_->On(ui::events::kCellFormat,
             [this](ui::Event& e) { AmountFormat(*lines_, e, QM_FIELD(QMRIMP, AMOUNT)); });
  transactions_->On(ui::events::kCellFormat, [this](ui::Event& e) {
    AmountFormat(*transactions_, e, QM_FIELD(QMTRHD, BANKAMOUNT));
  });
  // A click in the error column, not typing, is what moves the variance to another line.
  lines_->On(ui::events::kCellClick, [this](ui::Event& e) {
    if (e.args.size() > 2 && e.args[2].Text() == QM_FIELD(QMRIMP, SWMTMERROR))
      ChooseVarianceLine(e.args[0].Int());
  });
  // Setting args[2] to true locks the cell. Only the reference of the flagged line can be typed,
  // and only while the form is not read-only and the group's status is not 1.
  lines_->On(ui::events::kCanEdit, [this](ui::Event& e) {
    const int row = e.args[0].Int();
    const std::string field = e.args[3].Text();
    bool posted = false;
    try {
      posted = groups_->FieldValue(QM_FIELD(QMRIMPMM, STATUS)).Int() == 1;
    } catch (const ui::UiException&) {
    }
    const bool flagged =
        TrimBlanks(lines_->FieldText(row, lines_->ColumnOf(QM_FIELD(QMRIMP, SWMTMERROR)))) == "1";
    if (read_only_ || field != QM_FIELD(QMRIMP, QMREF) || !flagged || posted) e.args[2] = true;
  });
  lines_->On(ui::events::kBeforeFinder, [this](ui::Event& e) {
    if (e.args[4].Text() != QM_FIELD(QMRIMP, QMREF)) return;
    ui::Finder& finder = lines_->Column(QM_FIELD(QMRIMP, QMREF)).finder;
    // Built at each opening, because the group may have changed since the last one. The list
    // offers just the transactions that ReferenceOfGroup can accept by bank and group.
    e.args[2] = " " + TextCondition(QM_FIELD(QMTRHD, BANKCODE), "=", bank_) + " AND " +
                Condition(QM_FIELD(QMTRHD, ZQMTMUNIQ), "=", CurrentMTMUniquifier);
    finder.Order = 13;
    finder.DisplayFieldIDs = {2, 4, 5, 16};
    finder.ReturnFieldIDs = {2};
    finder.InitKeyType = 1;
    finder.InitKeyValue = {rimp_->FieldValue(QM_FIELD(QMRIMP, QMREF))};
  });
  lines_->On(ui::events::kValueChanging, [this](ui::Event& e) {
    // Kept for the kOnRecordChanging handler, which checks this text before the record takes it.
    if (e.args.size() > 3) pending_reference_ = e.args[3].Text();
  });
  lines_->On(ui::events::kCellEdited, [this](ui::Event&) { DataChanged = true; });
  lines_->On(ui::events::kError, [this](ui::Event&) {
    screen_.messages().ShowErrors();
    try {
      // Reads the stored record again and then the grid row, so that the refused entry does not
      // stay on screen.
      rimp_->Read();
    } catch (const ui::UiException&) {
      screen_.messages().ClearErrors();
    }
    const int row = lines_->current_row();
    if (row >= 1 && row <= lines_->RowCount()) lines_->ReadRow(row);
  });
  rimp_->On(ui::events::kOnRecordChanging, [this](ui::Event& e) {
    if (writing_ || e.args.size() < 3 || e.args[0].Int() != ui::kReasonField ||
        e.args[2].Text() != QM_FIELD(QMRIMP, QMREF))
      return;
    // Stays false when the search throws, so a reference that could not be checked is refused too.
    bool found = false;
    try {
      found = ReferenceOfGroup(pending_reference_);
    } catch (const ui::UiException&) {
      screen_.messages().ClearErrors();
    }
    if (!found) {
      // Setting args[1] to 1 refuses the change.
      e.args[1] = 1;
      screen_.messages().ShowErrorMsg(kInvalidReference);
    }
  });
  rimp_->On(ui::events::kOnRecordChanged, [this](ui::Event& e) {
    if (!e.args.empty() && e.args[0].Int() == ui::kReasonField) DataChanged = true;
  });
  // Handles two ways to reach another group: a number typed into the field, which must be read
  // first, and a record the source has already brought in. Any other reason is ignored.
  groups_->On(ui::events::kOnRecordChanged, [this](ui::Event& e) {
    if (loading_ || e.args.size() < 2) return;
    const std::int32_t reason = e.args[0].Int();
    try {
      if (reason == ui::kReasonField && e.args[1].Text() == QM_FIELD(QMRIMP, UNIQUIFIER)) {
        const std::int32_t typed = groups_->FieldValue(QM_FIELD(QMRIMPMM, UNIQUIFIER)).Int();
        // The number is already the current one, so there is nothing to load.
        if (typed == CurrentMTMUniquifier) return;
        loading_ = true;
        const bool found = ReadGroup(typed);
        loading_ = false;
        if (!found) {
          // The typed group does not exist. CurrentMTMUniquifier is still the old one and brings
          // its record back.
          ReadGroup(CurrentMTMUniquifier);
          return;
        }
      } else if (!ui::RecordBroughtIn(reason)) {
        return;
      }
      CurrentMTMUniquifier = groups_->FieldValue(QM_FIELD(QMRIMPMM, UNIQUIFIER)).Int();
      // loading_ must be off by now, or FetchMTM would return without filling the grids. It sets
      // the flag again around its own read.
      FetchMTM(true);
      ShowGroupTotals();
    } catch (const ui::UiException&) {
      loading_ = false;
      screen_.messages().ClearErrors();
    }
  });
  f.Item("fecQMRIMPMM_UNIQUIFIER").On(ui::events::kButtonClick, [this](ui::Event& e) {
    if (e.args.empty() || e.args[0].Int() != ui::kButtonFinder) return;
    // Build made this control as a FieldEditControl; the reference cast would throw on another
    // type.
    auto& c = dynamic_cast<ui::FieldEditControl&>(form_->Item("fecQMRIMPMM_UNIQUIFIER"));
    c.finder().Filter = "(" + TextCondition(QM_FIELD(QMRIMPMM, BANKCODE), "=", bank_) + ")";
    c.finder().InitKeyType = 3;
    // The list opens at the group now shown, within the bank named by the filter.
    c.finder().InitKeyValue = {groups_->FieldValue(QM_FIELD(QMRIMPMM, BANKCODE)),
                               groups_->FieldValue(QM_FIELD(QMRIMPMM, UNIQUIFIER))};
  });
}

}  // namespace screens::matching
