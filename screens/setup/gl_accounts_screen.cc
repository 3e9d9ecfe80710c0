/*
 * Edits one cash book account at a time on a form built in code and writes it back through a data
 * source. A number typed goes to the search source, whose change event leads to LoadAccount, which
 * fills the second source that the other controls are bound to. Edits there pass through
 * RecordChanged, which marks the record changed; SaveRecord later inserts or updates according to
 * the record state. Load, save, discard and delete rely on account_ and that state together, so a
 * change to one usually needs the other.
 */
#include "gl_accounts_screen.h"

#include <cctype>

#include "QMACCT/layout.h"
#include "screens/framework/field_names.h"
#include "host/core/text.h"
#include "host/ui/field_edit.h"
#include "host/ui/names.h"
#include "screens/framework/list_fields.h"

namespace screens::setup {

namespace ui = host::ui;
namespace QMACCT = qm::setup::QMACCT;
using framework::kSaveButton;
using host::core::Trimmed;
using ui::Value;

namespace {

// Geometry in twips.
constexpr double kAcctLeft = 120, kAcctRow = 345, kAcctRowHeight = 300, kAcctInset = 150;
constexpr double kAcctWidth = 9360, kAcctLabel = 1800;
// Five rows stand above the grid (number, description and three lists), so its top is 120 + 5 *
// 345 + 150 = 1995. Another row above it needs the 5 raised.
constexpr double kAcctGridTop = kAcctLeft + 5 * kAcctRow + kAcctInset;
constexpr double kAcctGridRow = 300;
// The extra row holds the headings: 14 * 300 + 2 * 150 = 4500, which puts the buttons at 1995 +
// 4500 + 150 = 6645.
constexpr double kAcctGridHeight = (GLAccountsScreen::kPeriodRows + 1) * kAcctGridRow + 2 * kAcctInset;
constexpr double kAcctButtonTop = kAcctGridTop + kAcctGridHeight + kAcctInset;
constexpr double kAcctButtonWidth = 1200, kAcctButtonHeight = 360, kAcctGap = 120;
constexpr double kAcctPeriodWidth = 900;

// Messages.
constexpr std::int32_t kAcctUpdateError = 20201;
constexpr std::int32_t kAcctAskDelete = 20203;
constexpr std::int32_t kAcctAskAdd = 20204;
constexpr std::int32_t kAcctAskSave = 20205;
constexpr std::int32_t kAcctDeletedMeanwhile = 20206;
constexpr std::int32_t kAcctAddedMeanwhile = 20207;
constexpr std::int32_t kAcctSaveFailed = 20208;
constexpr std::int32_t kAcctGridCaptions[4] = {20213, 20214, 20215, 20216};
constexpr std::int32_t kAcctLedgerActive = 20217;

constexpr char kAcctPrefix[] = "fecQMACCT_";
constexpr char kAcctGrid[] = "ag";
constexpr char kAcctPeriodLabel[] = "lblPeriod";
constexpr char kAcctGridHeading[] = "lblPeriodHead";
// The grid's amount columns: control array, field prefix.
constexpr std::pair<const char*, const char*> kAcctAmountColumns[3] = {
    {"fecPeriod", QM_FIELD_STEM(QMACCT, PERIOD)},
    {"fecPrevious", QM_FIELD_STEM(QMACCT, LYPERIOD)},
    {"fecBudget", QM_FIELD_STEM(QMACCT, BUDGET)}};
// The lists of the account.
constexpr const char* kAcctListFields[3] = {
    QM_FIELD(QMACCT, ACCTTYPE), QM_FIELD(QMACCT, INCOMETYPE), QM_FIELD(QMACCT, SWACTIVE)};

std::string AcctControl(std::string_view field) { return kAcctPrefix + std::string(field); }
// Whether a field is one of the thirteen period amounts of a column.
bool IsAcctPeriodAmount(const std::string& field) {
  for (const auto& [control, prefix] : kAcctAmountColumns) {
    const std::string p = prefix;
    // The size test keeps the digit lookup inside the name. The stem must match from the first
    // character, so LYPERIOD3 fails on PERIOD and is found under LYPERIOD; a bare stem without a
    // number is no amount.
    if (field.size() > p.size() && field.compare(0, p.size(), p) == 0 &&
        std::isdigit(static_cast<unsigned char>(field[p.size()])) != 0) {
      return true;
    }
  }
  return false;
}

}  // namespace

std::string AccountListPrintKey(const std::string& title) {
  return std::string("P_2444;qmacct;") + QM_REPORT_FIELD(QMACCT, ACCTID) + ";" + title + ";" +
         title + ";2000;12;true;" + "QMACCT" + ";" + "QM4930";
}

GLAccountsScreen::GLAccountsScreen(const framework::ScreenRow& row, ui::Desktop& desktop,
                                   const host::services::LanguageLibraries& libraries)
    : RecordScreen(row, desktop, libraries) {
  // Build comes first because the hooks use account_ds_, search_ and the controls it makes. Both
  // calls stand in this body, where virtual calls already reach this class's overrides; from the
  // base constructor they would not.
  Build();
  Initialize();
}

// ---- Building

void GLAccountsScreen::Build() {
  ui::Form& f = control();
  f.Move(0, 0, kAcctLeft * 2 + kAcctWidth, kAcctButtonTop + kAcctButtonHeight + kAcctLeft);
  for (const char* name : {"dsQMACCT", "dsQMACCT_SEARCH"}) {
    auto& d = f.Make<ui::DataSource>(name, ui::kNoIndex, nullptr);
    d.Set(ui::props::kViewID, QMACCT::kRotoId);
  }
  account_ds_ = &ds("dsQMACCT");
  search_ = &ds("dsQMACCT_SEARCH");

  // The number (on the search source) with its finder and New, the
  // description.
  auto& number =
      f.Make<ui::FieldEditControl>(AcctControl(QM_FIELD(QMACCT, ACCTID)), ui::kNoIndex, nullptr);
  // Bound to the search source, so typing a number does not overwrite the key of the record being
  // edited; SearchChanged brings the number over.
  number.Bind(search_, QM_FIELD(QMACCT, ACCTID));
  number.set_label_width(kAcctLabel);
  number.Move(kAcctLeft, kAcctLeft, kAcctLabel + 3000, kAcctRowHeight);
  number.finder().ViewID = QMACCT::kRotoId;
  number.finder().DisplayFieldIDs = {1, 2, 3, 4};
  number.finder().ReturnFieldIDs = {1};
  WatchField(number);
  number.On(ui::events::kButtonClick, [this](ui::Event& e) {
    if (!e.args.empty() && e.args[0].Int() == ui::kButtonNew) {
      NewAccount();
      if (e.args.size() > 1) e.args[1] = 1;  // handled: no Init of the control's own
    }
  });
  auto& description =
      f.Make<ui::FieldEditControl>(AcctControl(QM_FIELD(QMACCT, TEXTDESC)), ui::kNoIndex, nullptr);
  description.Bind(account_ds_, QM_FIELD(QMACCT, TEXTDESC));
  description.set_label_width(kAcctLabel);
  description.ShowButtons(false, false);
  description.Move(kAcctLeft, kAcctLeft + kAcctRow, kAcctLabel + 5400, kAcctRowHeight);
  WatchField(description);
  double y = kAcctLeft + 2 * kAcctRow;
  for (const char* field : kAcctListFields) {
    ui::Control& l = f.Add(ui::ControlKind::kLabel, "lbl" + std::string(field));
    l.Move(kAcctLeft, y + 45, kAcctLabel, kAcctRowHeight - 45);
    ui::Control& c = f.Add(ui::ControlKind::kComboBox, AcctControl(field));
    c.Move(kAcctLeft + kAcctLabel, y, 2400, kAcctRowHeight);
    BindListField(c, *account_ds_, field);
    y += kAcctRow;
  }

  // The period grid: headings, then a row a period.
  ui::Control& grid = f.Add(ui::ControlKind::kFrame, kAcctGrid);
  grid.Move(kAcctLeft, kAcctGridTop, kAcctWidth, kAcctGridHeight);
  const double x = kAcctLeft + kAcctInset;
  // The three amounts share what the period number leaves: (9360 - 300 - 900) / 3 = 2720 each. The
  // columns start at 270, 1170, 3890 and 6610, and the last one's share ends at 9330, the inner
  // edge of the frame.
  const double amount_width = (kAcctWidth - 2 * kAcctInset - kAcctPeriodWidth) / 3;
  auto column_left = [&](int c) { return c == 0 ? x : x + kAcctPeriodWidth + (c - 1) * amount_width; };
  for (int c = 0; c < 4; ++c) {
    ui::Control& h = f.Add(ui::ControlKind::kLabel, kAcctGridHeading, c, &grid);
    h.Move(column_left(c), kAcctGridTop + kAcctInset, (c == 0 ? kAcctPeriodWidth : amount_width) - 60,
           kAcctGridRow - 45);
  }
  for (int n = 1; n <= kPeriodRows; ++n) {
    const double top = kAcctGridTop + kAcctInset + n * kAcctGridRow;
    ui::Control& period = f.Add(ui::ControlKind::kLabel, kAcctPeriodLabel, n, &grid);
    period.Move(column_left(0), top + 45, kAcctPeriodWidth - 60, kAcctGridRow - 45);
    period.Set(ui::props::kCaption, std::to_string(n));
    for (int c = 0; c < 3; ++c) {
      auto& cell = f.Make<ui::FieldEditControl>(kAcctAmountColumns[c].first, n, &grid);
      cell.Bind(account_ds_, kAcctAmountColumns[c].second + std::to_string(n));
      cell.ShowButtons(false, false);
      cell.Move(column_left(c + 1), top, amount_width - 60, kAcctGridRow - 15);
      WatchField(cell);
    }
  }

  AddRecordButtons(kAcctLeft, kAcctButtonTop, kAcctButtonWidth, kAcctButtonHeight, kAcctGap);
  f.Item(kNewButton).Move(kAcctLeft + kAcctLabel + 3000 + kAcctGap, kAcctLeft, kAcctButtonWidth,
                          kAcctRowHeight);
  f.Item(framework::kCloseButton)
      .Move(kAcctLeft + kAcctWidth - kAcctButtonWidth, kAcctButtonTop, kAcctButtonWidth,
            kAcctButtonHeight);
  f.Item(kNewButton).On(ui::events::kClick, [this](ui::Event&) { NewAccount(); });
  f.Item(kDeleteButton).On(ui::events::kClick, [this](ui::Event&) { DeleteAccount(); });

  search_->On(ui::events::kOnRecordChanging, [this](ui::Event& e) { SearchChanging(e); });
  search_->On(ui::events::kOnRecordChanged, [this](ui::Event& e) { SearchChanged(e); });
  account_ds_->On(ui::events::kOnRecordChanged, [this](ui::Event& e) { RecordChanged(e); });
}

// ---- Hooks

void GLAccountsScreen::OpenDataSources() { ActivateSources("QMACCT", {account_ds_, search_}); }

void GLAccountsScreen::InitControlStates() {
  ScreenShell::InitControlStates();
  HidePrintSetup();
}

// Takes captions and list entries from the view's fields, then leaves the screen empty: no
// account, its fields disabled, the number open to typing. With General Ledger active it returns
// before that, so captions, lists and decimals stay unset.
void GLAccountsScreen::StartUIApp() {
  if (!SharedStart()) return;
  if (main().applications().gl) {
    // The accounts are General Ledger's own: this list is not in use.
    EnableAccountFields(false);
    messages().ShowErrorMsg("", kAcctLedgerActive);
    CloseButton();
    return;
  }
  {
    Busy busy(*this);
    control()
        .Item(AcctControl(QM_FIELD(QMACCT, ACCTID)))
        .Set(ui::props::kCaption, search_->Field(QM_FIELD(QMACCT, ACCTID)).description);
    control()
        .Item(AcctControl(QM_FIELD(QMACCT, TEXTDESC)))
        .Set(ui::props::kCaption, account_ds_->Field(QM_FIELD(QMACCT, TEXTDESC)).description);
    for (const char* field : kAcctListFields) {
      control().Item("lbl" + std::string(field)).Set(ui::props::kCaption, account_ds_->Field(field).description);
      framework::FillListField(control().Item(AcctControl(field)), *account_ds_, field);
    }
    for (int c = 0; c < 4; ++c) {
      control().Item(kAcctGridHeading, c).Set(ui::props::kCaption, messages().GetMsg(kAcctGridCaptions[c]));
    }
    // The decimals of PERIOD1 serve all 39 cells, since every column is in the functional
    // currency.
    const int decimals = FunctionalDecimals(*account_ds_, QM_FIELD(QMACCT, PERIOD1));
    for (int n = 1; n <= kPeriodRows; ++n) {
      for (const auto& [name, prefix] : kAcctAmountColumns) {
        auto& cell = static_cast<ui::FieldEditControl&>(control().Item(name, n));
        cell.SetDecimals(decimals);
        cell.Set(ui::props::kCaption, "");
      }
    }
    account_ds_->Init();
    SetState(RecordState::kNone);
    EnableAccountFields(false);
    ShowAccount();
  }
  EnableImportExport();
  ui::Control& number = control().Item(AcctControl(QM_FIELD(QMACCT, ACCTID)));
  if (number.CanTakeFocus()) control().SetFocus(number);
}

void GLAccountsScreen::DoPrint() {
  // The key has to be set first, because the launch below passes ObjectKey on. The three strings
  // only receive results and are not read here.
  SetObjectKey(AccountListPrintKey(UIName()));
  std::string handle, code_base, target;
  main().LaunchUI("QM4920", ObjectKey, control().window(), &handle, &code_base, &target);
}

void GLAccountsScreen::ImportExport(bool import) {
  if (!RunImportExport(import, QMACCT::kRotoId)) return;
  // An import may have changed the account on screen, so it is loaded again; after an export, or
  // with no account shown, there is nothing to refresh.
  if (import && !account_.empty()) {
    Busy busy(*this);
    LoadAccount(account_);
  }
}

void GLAccountsScreen::CloseDataSources() { Deactivate({account_ds_, search_}); }

void GLAccountsScreen::InitLayoutTable() {
  ui::Form& f = control();
  const std::pair<const char*, std::int32_t> anchors[] = {
      {framework::kCloseButton, 15}, {kSaveButton, 12}, {kDeleteButton, 12}, {kNewButton, 12},
      {kAcctGrid, 10}};
  for (const auto& [name, flags] : anchors) AnchorControl(f.Item(name), flags);
  set_layout_ready(true);
}

// ---- The account

void GLAccountsScreen::SearchChanging(ui::Event& e) {
  AskBeforeKeyPut(e, QM_FIELD(QMACCT, ACCTID));
}

void GLAccountsScreen::SearchChanged(ui::Event& e) {
  if (busy() || e.args.size() < 2) return;
  const std::int32_t reason = e.args[0].Int();
  // Only a put of the key field loads an account; Upper makes the comparison independent of the
  // letter case in the event.
  if (reason != ui::kReasonField || Upper(e.args[1].Text()) != QM_FIELD(QMACCT, ACCTID)) return;
  const std::string number = Trimmed(search_->FieldValue(QM_FIELD(QMACCT, ACCTID)).Text());
  // The number already shown is not loaded again, as that would replace the record being edited.
  // The state is tested too because with no record shown account_ is empty, and an empty number
  // would match it.
  if (number == account_ && state() != RecordState::kNone) return;
  LoadAccount(number);
}

void GLAccountsScreen::RecordChanged(ui::Event& e) {
  const std::string field = PutField(e);
  if (field.empty()) return;
  // The number control is bound to the search source, so a put of the key here is not typing and
  // must not count as an edit to save.
  if (field == QM_FIELD(QMACCT, ACCTID)) return;
  MarkChanged();
  // Only in state kStored is there a record to update: an amount typed into a new account waits
  // for SaveRecord to insert it, and so do edits of the description and the lists.
  if (!IsAcctPeriodAmount(field) || state() != RecordState::kStored) return;
  // A period amount of a stored account is written at once.
  Busy busy(*this);
  try {
    account_ds_->Update();
    account_ds_->Post();
  } catch (const ui::UiException&) {
    messages().ShowErrors();
  }
}

void GLAccountsScreen::LoadAccount(const std::string& number) {
  Busy busy(*this);
  // ImportExport passes account_ itself, so number can be a reference to it. Clearing account_
  // between here and StartRecord would blank the number as well.
  account_ = number;
  if (number.empty()) {
    NewAccount();
    return;
  }
  try {
    StartRecord(*account_ds_, QM_FIELD(QMACCT, ACCTID), number);
  } catch (const ui::UiException&) {
    messages().ShowErrors();
  }
  EnableAccountFields(true);
  ShowAccount();
  messages().ClearErrors();
  ui::Control& description = control().Item(AcctControl(QM_FIELD(QMACCT, TEXTDESC)));
  if (description.CanTakeFocus()) control().SetFocus(description);
}

void GLAccountsScreen::ShowAccount() {
  Busy busy(*this);
  ShowFieldControls();
  for (const char* field : kAcctListFields) framework::ShowListField(control().Item(AcctControl(field)), *account_ds_, field);
}

// Works one way for Save and Delete: disabling turns both off, enabling leaves them as they are.
// The number field is not touched, so an account can still be chosen. Of the grid only the frame
// is set, not each cell.
void GLAccountsScreen::EnableAccountFields(bool enabled) {
  control().Item(AcctControl(QM_FIELD(QMACCT, TEXTDESC))).Set(ui::props::kEnabled, enabled);
  for (const char* field : kAcctListFields) control().Item(AcctControl(field)).Set(ui::props::kEnabled, enabled);
  control().Item(kAcctGrid).Set(ui::props::kEnabled, enabled);
  if (!enabled) {
    SetSaveEnabled(false);
    control().Item(kDeleteButton).Set(ui::props::kEnabled, false);
  }
}

void GLAccountsScreen::NewAccount() {
  messages().SuppressMessages = false;
  // Has to come before anything is cleared: the pending question quotes account_, and when the
  // answer is no go-ahead the account stays on screen as it was.
  if (!ConfirmPendingSave()) return;
  // With the guard up SearchChanged returns at once, so emptying the search source does not start
  // another load.
  Busy busy(*this);
  try {
    account_ds_->Init();
    search_->Init();
  } catch (const ui::UiException&) {
    messages().ClearErrors();
  }
  account_.clear();
  SetState(RecordState::kNone);
  EnableAccountFields(false);
  ShowAccount();
  ui::Control& number = control().Item(AcctControl(QM_FIELD(QMACCT, ACCTID)));
  if (number.CanTakeFocus()) control().SetFocus(number);
}

void GLAccountsScreen::DeleteAccount() {
  // The question needs account_, so NewAccount, which clears it, runs only after DeleteAsked has
  // returned true.
  if (DeleteAsked(*account_ds_, messages().GetMsg(kAcctAskDelete, Value(account_)))) NewAccount();
}

std::string GLAccountsScreen::PendingQuestion() {
  return messages().GetMsg(state() == RecordState::kNew ? kAcctAskAdd : kAcctAskSave, Value(account_));
}

void GLAccountsScreen::DiscardChanges() {
  // Goes back by account_, the number of the record being edited; the controls are then redrawn
  // from the reverted record.
  RevertRecord(*account_ds_, QM_FIELD(QMACCT, ACCTID), account_);
  ShowAccount();
}

bool GLAccountsScreen::SaveRecord() {
  messages().SuppressMessages = false;
  try {
    account_ds_->Verify();
  } catch (const ui::UiException&) {
  }
  // Verify is judged by the number of messages shown here and not by its exception, which is why
  // that is swallowed. Any message ends the save before something is written.
  if (messages().ShowErrors() > 0) return false;
  Busy busy(*this);
  const bool adding = state() == RecordState::kNew;
  // Whether the account is stored now: another session may have added or
  // deleted it since it was shown.
  const auto stored = [this, adding] {
    try {
      return account_ds_->Exists();
    } catch (const ui::UiException&) {
      // When the check itself fails, the expected answer is given, false while adding and true
      // while updating. The comparison adding == stored() is then false, so another session is not
      // blamed and the write decides.
      return !adding;
    }
  };
  std::int32_t failure = 0;
  std::string why;
  // Equal values mean that the store disagrees with the screen: adding and already stored is an
  // account added meanwhile, updating and not stored is one deleted meanwhile. Nothing is written
  // in either case.
  if (adding == stored()) {
    failure = adding ? kAcctAddedMeanwhile : kAcctDeletedMeanwhile;
  } else {
    try {
      bool written = true;
      if (adding) {
        // The two balances have no control on this screen, so a new account is given 0 for both
        // before the insert.
        account_ds_->Put(QM_FIELD(QMACCT, BALOPENING), Value(0), false);
        account_ds_->Put(QM_FIELD(QMACCT, BALCURRENT), Value(0), false);
        written = account_ds_->Insert();
      } else {
        account_ds_->Update();
      }
      if (written) account_ds_->Post();
      // A failure can come without an exception, as false from Insert or as a return code other
      // than 0, so both are tested. An insert that returned false is not posted.
      if (!written || account_ds_->LastReturnCode() != 0) failure = adding ? kAcctUpdateError : kAcctSaveFailed;
    } catch (const ui::UiException& e) {
      failure = adding ? kAcctUpdateError : kAcctSaveFailed;
      why = e.what();
    }
    // A refusal that another session's work explains is told as such.
    if (failure != 0 && adding == stored()) {
      failure = adding ? kAcctAddedMeanwhile : kAcctDeletedMeanwhile;
    }
  }
  if (failure != 0) {
    // Each way the edits stay on screen with Save enabled.
    if (failure == kAcctUpdateError) {
      // Only a failed add shows the queued errors and the exception's text. The other failures
      // clear the errors and show one notice with the account number.
      messages().ShowErrors();
      messages().ShowErrorMsg("", kAcctUpdateError, Value(why));
    } else {
      messages().ClearErrors();
      messages().ShowInfoMsg("", failure, Value(account_));
    }
    // Gone: what is on screen can only be added again.
    if (failure == kAcctDeletedMeanwhile) SetState(RecordState::kNew);
    SetSaveEnabled(true);
    return false;
  }
  // Reads the record back so that the screen shows what was stored. From kStored on, RecordChanged
  // writes period amounts at once and the pending question is the one for saving, not for adding.
  account_ds_->Read();
  SetState(RecordState::kStored);
  ShowAccount();
  return true;
}

// The factory of the G/L Accounts screen's row in the screen table.
std::unique_ptr<host::desktop::HostedScreen> MakeGLAccountsScreen(
    const framework::ScreenRow& row, ui::Desktop& desktop,
    const host::services::LanguageLibraries& libraries) {
  return std::make_unique<GLAccountsScreen>(row, desktop, libraries);
}

}  // namespace screens::setup
