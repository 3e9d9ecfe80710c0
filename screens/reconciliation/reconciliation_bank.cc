// The reconciliation screen's bank: the bank typed, emptied, picked or
// stepped to, opened with its password and the posting wait, refreshed
// with its balances, their labels and colours and the marked total, and
// closed; the enquiry launched on it.
#include "reconciliation_screen.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "QMBANKZQ/layout.h"
#include "QMTRHD/layout.h"
#include "screens/framework/defaults.h"
#include "screens/framework/field_names.h"
#include "host/ui/field_edit.h"
#include "host/ui/layout.h"
#include "host/ui/names.h"
#include "modules/cs_layout.h"
#include "screens/framework/resource_locks.h"
#include "screens/framework/small_forms.h"
#include "reconciliation_balances.h"

namespace screens::reconciliation {

namespace ui = host::ui;
namespace QMBANKZQ = qm::transactions::QMBANKZQ;
namespace QMTRHD = qm::transactions::QMTRHD;
namespace core = host::core;
using ui::Value;

namespace {

// A text that DateParse refuses, signalled by a nonzero return, gives a default Date instead of an
// error, so a blank period date from the bank record does not stop RefreshBank.
core::Date DateOf(const Value& value) {
  core::Date d;
  if (core::DateParse(value.Text(), &d) != 0) return {};
  return d;
}

core::Date SessionDate(const framework::CompanyProfileRecord& company) {
  return company.session_date;
}

}  // namespace

// The change handler of the bank code field. Blanks at both ends are dropped first, so a code of
// blanks alone counts as emptied and goes to BankEmptied, not to SelectBank.
void ReconciliationScreen::BankFieldChanged() {
  const std::string typed =
      host::core::TrimmedBlanksBothEnds(control().Item("fecQMBANK_BANKCODE").Get(ui::props::kText).Text());
  if (typed.empty()) {
    BankEmptied();
    return;
  }
  SelectBank();
}

// Lighter than CloseBank: the data source, bank_ and the balance amounts stay as they are, and
// only the grid and the commands that need a named bank go.
void ReconciliationScreen::BankEmptied() {
  grid().ClearRows();
  Enable("mnuFile_Print", false);
  Enable("popmnuFile_Print", false);
  Enable("fecQMBANK_EnquiryDD", false);
  Enable("APP_CloseBank_Button", false);
  Enable("APP_RefreshBank_Button", false);
  // With this left set, typing the code of the bank just emptied would match SelectBank's
  // same-bank test and open nothing.
  last_bank_.clear();
}

// Takes the code from the box, not from the caller, so whoever calls this must have put the code
// in the box first. An unchanged bank returns early; otherwise the view is brought to the code,
// read, and handed to OpenBank.
void ReconciliationScreen::SelectBank() {
  try {
    const std::string typed =
        host::core::TrimmedBlanksBothEnds(control().Item("fecQMBANK_BANKCODE").Get(ui::props::kText).Text());
    // The same bank again (in any letter case): nothing reloads or asks.
    if (!last_bank_.empty() && UpperCased(typed) == UpperCased(last_bank_)) return;
    ui::DataSource& bank = ds("dsQMBANKZQ");
    // After NavigateBank the view already stands on the shown bank, so the codes match and the Put
    // is skipped. After typing they differ and the Put moves the view.
    if (UpperCased(host::core::TrimmedBlanksBothEnds(bank.FieldValue(QM_FIELD(QMBANKZQ, BANKCODE)).Text())) !=
        UpperCased(typed)) {
      // A refused code returns before OpenBank, so last_bank_, bank_ and the grid still describe
      // the bank that was open.
      if (!bank.Put(QM_FIELD(QMBANKZQ, BANKCODE), Value(typed), true)) {
        messages().ShowErrors();
        return;
      }
    }
    bank.Read();
    OpenBank();
  } catch (const ui::UiException&) {
    errors().Clear();
    messages().ShowErrors();
  }
}

// Steps the view by putting op, 0 to 3 for first, previous, next and last, in DIROP. The code the
// view lands on is then copied to the box and opened as if it had been entered there.
void ReconciliationScreen::NavigateBank(std::int32_t op) {
  try {
    ui::DataSource& bank = ds("dsQMBANKZQ");
    bank.view().Put(QM_FIELD(QMBANKZQ, DIROP), std::to_string(op), true);
    auto& field = static_cast<ui::FieldEditControl&>(control().Item("fecQMBANK_BANKCODE"));
    field.RecordShown();
    // SelectBank reads its code from this text, so the box must hold the new bank before the call.
    // Should this Set raise the change event, BankFieldChanged opens the bank already and the call
    // below ends at the same-bank test.
    control()
        .Item("fecQMBANK_BANKCODE")
        .Set(ui::props::kText,
             host::core::TrimmedBlanksBothEnds(bank.FieldValue(QM_FIELD(QMBANKZQ, BANKCODE)).Text()));
    SelectBank();
    SetBankBalanceColours();
  } catch (const ui::UiException&) {
    errors().Clear();
  }
  messages().ShowErrors();
}

// Opens the bank the view stands on: old filters go, bank_ is filled, then password, posting wait,
// range and grid follow in that order. A refused password or posting wait undoes the opening
// through CloseBank.
void ReconciliationScreen::OpenBank() {
  ++banks_opened_;
  // Marks the opening as under way for the screen's other code. Each return below has to set it
  // back to false.
  loading_ = true;
  query_filter_.clear();
  filter_choices_ = QueryChoices{};
  filter_dates_active_ = false;
  control().Item("QM_FLTR").Set(ui::props::kValue, false);
  const std::string typed =
      host::core::TrimmedBlanksBothEnds(control().Item("fecQMBANK_BANKCODE").Get(ui::props::kText).Text());
  last_bank_ = host::core::TrimmedBlanksBothEnds(BankValue(QM_FIELD(QMBANKZQ, BANKCODE)).Text());
  // BankValue gives an empty value when the field can't be read, and the typed code then stands
  // in, so the bank still has a name for the same-bank test.
  if (last_bank_.empty()) last_bank_ = typed;
  for (const char* b : {"QM6_QUILLMARK", "QM7_BANKSTAT", "QM0_HISTORY", "QM5_DATE"}) Enable(b, true);
  bank_ = BankState{};
  bank_.sort_ascending = 1;
  bank_.view_mode = kCashBook;
  bank_.history_from = core::Date{19800101};
  bank_.history_to = SessionDate(main().company());
  bank_.bank_code = last_bank_;
  // Brings the code to exactly 12 characters: "AB" gets ten blanks, and a longer code would be
  // cut. WaitForPosting builds its lock name from this form.
  bank_.bank_code.resize(12, ' ');
  LoadSortKey();
  // Must run before the password question, because it fills password_required and bank_name, which
  // AskPasswordIfNeeded uses.
  RefreshBank();
  Enable("mnuFile_Export", rights_.do_export);
  Enable("popmnuFile_Export", rights_.do_export);
  if (!AskPasswordIfNeeded()) {
    CloseBank();
    loading_ = false;
    return;
  }
  RefreshBankBalances();
  SetShown("frameBalances", true);
  if (!WaitForPosting()) {
    CloseBank();
    loading_ = false;
    return;
  }
  // The bank opens on the range that holds what is left to reconcile.
  if (bank_.view_mode != kHistory && OpenOnUnreconciled()) {
    // The range has been chosen after the first refresh, so the dates in the labels and the
    // balances are read a second time.
    RefreshBank();
    RefreshBankBalances();
  }
  if (!LoadGrid()) {
    grid().ClearRows();
    loading_ = false;
    return;
  }
  SetColumnHeadings();
  Enable("avlcQMTRHD", true);
  messages().ShowErrors();
  const bool named = !last_bank_.empty();
  Enable("mnuFile_Print", named);
  Enable("popmnuFile_Print", named);
  Enable("fecQMBANK_EnquiryDD", named);
  bank_.sort_ascending = 1;
  view_only_ = BankValue(QM_FIELD(QMBANKZQ, SWBNKLOCK)).Int() == 0;
  bank_inactive_ = BankValue(QM_FIELD(QMBANKZQ, SWINACTIVE)).Int() != 0;
  // Rows can be marked only with the reconcile right on a bank that is neither view-only nor
  // inactive; one failing condition is enough to make the grid read-only.
  grid().Set(ui::props::kReadOnly, !rights_.reconcile || view_only_ || bank_inactive_);
  SetShown("lblInactive", bank_inactive_);
  Enable("frameSearch", true);
  Enable("APP_CloseBank_Button", true);
  Enable("APP_RefreshBank_Button", true);
  loading_ = false;
}

// True means the opening may go on. No question is asked when security is off or the bank has no
// active password.
bool ReconciliationScreen::AskPasswordIfNeeded() {
  if (!main().applications().security_on || !bank_.password_required) return true;
  return framework::BankPasswordGiven(services(), ds("dsQMBANKZQ"),
                                      host::core::TrimmedBlanksBothEnds(bank_.bank_name));
}

// False makes OpenBank close the bank again.
bool ReconciliationScreen::WaitForPosting() {
  return framework::PassBankPosting(services(), PostingLockName(bank_.bank_code), &control(),
                                    wait_pause);
}

// Copies the data source's current record into bank_ and the captions without reading it anew, so
// callers position and read it first. Failures end in message 22400 and are not returned to the
// caller.
void ReconciliationScreen::RefreshBank() {
  ui::DataSource& bank = ds("dsQMBANKZQ");
  try {
    if (!bank.Exists()) {
      messages().PutErrorMsg("", 22400, Value(""));
      return;
    }
    bank_.bank_code = bank.FieldValue(QM_FIELD(QMBANKZQ, BANKCODE)).Text();
    bank_.bank_code.resize(12, ' ');
    bank_.bank_name = bank.FieldValue(QM_FIELD(QMBANKZQ, BANKNAME)).Text();
    bank_.password_required = bank.FieldValue(QM_FIELD(QMBANKZQ, SWPWACTIVE)).Int() != 0;
    bank_decimals_ = bank.FieldValue(QM_FIELD(QMBANKZQ, BANKNODEC)).Int();
    if (bank_.view_mode != kHistory) {
      std::string start, end;
      bank.view().Get(QM_FIELD(QMBANKZQ, DATEPDSTRT), &start);
      bank.view().Get(QM_FIELD(QMBANKZQ, DATEPDEND), &end);
      bank_.period_start = DateOf(Value(start));
      bank_.period_end = DateOf(Value(end));
      // Built from the kept caption each time, not from the label's present text, so a second
      // refresh replaces the date instead of adding another.
      control().Item("lblBF").Set(ui::props::kCaption,
                                  caption_bf_ + " (" + core::DateDisplay(bank_.period_start) + ")");
      control().Item("lblCF").Set(ui::props::kCaption,
                                  caption_cf_ + " (" + core::DateDisplay(bank_.period_end) + ")");
    } else {
      control().Item("lblFrom").Set(ui::props::kCaption,
                                    caption_from_ + ":" + core::DateDisplay(bank_.history_from));
      control().Item("lblTo").Set(ui::props::kCaption,
                                  caption_to_ + " :" + core::DateDisplay(bank_.history_to));
    }
    bank_.duplicate_check = bank.FieldValue(QM_FIELD(QMBANKZQ, SWDUPCHECK)).Int() != 0;
    bank_.currency_code =
        host::core::TrimmedBlanksBothEnds(bank.FieldValue(QM_FIELD(QMBANKZQ, CODECURN)).Text());
    bank_.rate_type = host::core::TrimmedBlanksBothEnds(bank.FieldValue(QM_FIELD(QMBANKZQ, RATETYPE)).Text());
    bank_.bank_charges = bank.FieldValue(QM_FIELD(QMBANKZQ, SWBANKCHRG)).Int() != 0;
    bank_.tax_tracking = bank.FieldValue(QM_FIELD(QMBANKZQ, SWTAXTRACK)).Int() != 0;
    bank_.gl_source = host::core::TrimmedBlanksBothEnds(bank.FieldValue(QM_FIELD(QMBANKZQ, GLSOURCE)).Text());
    ShowViewModeCaption();
    // The labels of the mode in force: history keeps its From and To.
    ShowBalanceLabels(bank_.view_mode);
  } catch (const ui::UiException& e) {
    // The description comes from the exception itself, so it outlives this clearing of the error
    // list.
    errors().Clear();
    messages().PutErrorMsg("", 22400, Value(e.error().description));
  }
}

// Reads the bank again, lets each hidden control show its field, then has SetBankBalanceColours
// carry the texts to the visible boxes. That last step runs even when the read fails.
void ReconciliationScreen::RefreshBankBalances() {
  try {
    ds("dsQMBANKZQ").Read();
    for (const Balance& b : kBalances) {
      static_cast<ui::FieldEditControl&>(control().Item(b.control)).RecordShown();
    }
  } catch (const ui::UiException&) {
    errors().Clear();
  }
  SetBankBalanceColours();
}

// An amount that AmountText can't format is shown as it stands, and one whose sign can't be told
// is black.
void ReconciliationScreen::ShowMarkedTotal() {
  try {
    ui::Control& box = control().Item("lblMarkedAmt");
    const std::string shown = AmountText(marked_total_, bank_decimals_);
    box.Set(ui::props::kCaption, shown.empty() ? marked_total_ : shown);
    box.Set(ui::props::kForeColor, Negative(marked_total_).value_or(false) ? kRed : kBlack);
  } catch (const ui::UiException&) {
    errors().Clear();
  }
}

// Sets the amounts as well as their colours: each hidden control's text is formatted with
// bank_decimals_ and written to its box. The try is inside the loop, so one failing balance leaves
// the others to be shown.
void ReconciliationScreen::SetBankBalanceColours() {
  for (const Balance& b : kBalances) {
    try {
      ui::Control& box = control().Item(b.box);
      std::string text = control().Item(b.control).Get(ui::props::kText).Text();
      const std::string shown = AmountText(text, bank_decimals_);
      box.Set(ui::props::kCaption, shown.empty() ? text : shown);
      box.Set(ui::props::kForeColor, Negative(text).value_or(false) ? kRed : kBlack);
    } catch (const ui::UiException&) {
      errors().Clear();
    }
  }
}

// History's From and To lie on the same spot as the first two balances, so one set is hidden
// whenever the other shows. The mode is a parameter because CloseBank wants the cash book labels
// whatever bank_ still holds.
void ReconciliationScreen::ShowBalanceLabels(std::int16_t mode) {
  const bool history = mode == kHistory;
  SetShown("lblFrom", history);
  SetShown("lblTo", history);
  for (const Balance& b : kBalances) {
    SetShown(b.label, !history);
    SetShown(b.box, !history);
  }
}

// Serves both the Close Bank button and an opening that was refused, so it must work on a
// half-opened bank. A failing Init doesn't keep the rest from being reset.
void ReconciliationScreen::CloseBank() {
  try {
    ds("dsQMBANKZQ").Init();
  } catch (const ui::UiException&) {
    errors().Clear();
  }
  last_bank_.clear();
  Enable("mnuFile_Print", false);
  Enable("popmnuFile_Print", false);
  Enable("fecQMBANK_EnquiryDD", false);
  for (const Balance& b : kBalances) {
    control().Item(b.control).Set(ui::props::kText, std::string("0"));
  }
  // Set before the amounts are drawn, so that the zeros put in the hidden controls above are
  // formatted with two decimals and not with those of the bank being closed.
  bank_decimals_ = 2;
  SetBankBalanceColours();
  Enable("frameSearch", false);
  grid().ClearRows();
  Enable("avlcQMTRHD", false);
  for (const char* c : {"APP_CloseBank_Button", "APP_RefreshBank_Button", "mnuFile_Export",
                        "popmnuFile_Export"}) {
    Enable(c, false);
  }
  SetShown("lblInactive", false);
  control().Item("lblViewMode").Set(ui::props::kCaption, std::string());
  control().Item("lblBF").Set(ui::props::kCaption, caption_bf_);
  control().Item("lblCF").Set(ui::props::kCaption, caption_cf_);
  control().Item("lblBK").Set(ui::props::kCaption, caption_bk_);
  ShowBalanceLabels(kCashBook);
  bank_ = BankState{};
}

// Reloads rows and balances of the open bank without going through OpenBank, so neither the
// password nor the posting wait comes up again.
void ReconciliationScreen::RefreshBankButton() {
  RequeryGrid();
  RefreshBankBalances();
}

// The bank passed on is that of the current transaction record in dsQMTRHD, not the text of the
// bank code box.
void ReconciliationScreen::LaunchEnquiry() {
  try {
    LaunchProgram("QM6500",
                  "P_BANKZQ_" + ds("dsQMTRHD").FieldValue(QM_FIELD(QMTRHD, BANKCODE)).Text());
  } catch (const ui::UiException&) {
    errors().Clear();
  }
}

// Turns a failed read into an empty Value and clears the error, so OpenBank can test several
// fields without a try around each.
Value ReconciliationScreen::BankValue(const char* field) {
  try {
    return ds("dsQMBANKZQ").FieldValue(field);
  } catch (const ui::UiException&) {
    errors().Clear();
    return Value();
  }
}

// The factory of the screen's row in the screen table.

}  // namespace screens::reconciliation
