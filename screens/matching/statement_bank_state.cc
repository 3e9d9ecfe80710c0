// The statement matching screen's bank and its state: a field of the
// process view changed, the bank chosen and its access, its format and
// import state, the Clear option, the bank's dates and totals shown, the
// statement date and a new bank.
#include "statement_matching_screen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "screens/framework/defaults.h"
#include "screens/framework/field_names.h"
#include "host/core/date_time.h"
#include "host/ui/field_edit.h"
#include "host/ui/layout.h"
#include "host/ui/names.h"
#include "matching_editor.h"
#include "matching_rules.h"
#include "matching_texts.h"
#include "screens/framework/small_forms.h"
#include "statement_matching_controls.h"

namespace screens::matching {


namespace ui = host::ui;
namespace P = qm::matching::QMPLIN;
namespace B = qm::setup::QMBANK;
using framework::kCloseButton;
using framework::kSaveButton;
using ui::Value;
using namespace statement_controls;

namespace {

// An amount text as a number (0 when it is none).
double AmountOf(const Value& v) {
  // Blank text returns 0 before std::stod, which throws on text that has no leading number or is
  // out of range; the catch turns those cases into 0 too. "inf" and "nan" do parse, so isfinite
  // catches them.
  try {
    const std::string text = v.Text();
    if (text.empty()) return 0;
    std::size_t used = 0;
    const double d = std::stod(text, &used);
    return std::isfinite(d) ? d : 0;
  } catch (...) {
    return 0;
  }
}

// An amount with thousands separators and `decimals` places.
std::string AmountText(double amount, int decimals) {
  // The digits are made from the magnitude and the sign is added at the end, so a minus is not
  // counted as a digit when the separators are placed.
  char digits[64];
  std::snprintf(digits, sizeof digits, "%.*f", std::clamp(decimals, 0, 6), std::fabs(amount));
  std::string text = digits;
  const std::size_t point = text.find('.');
  std::size_t whole = point == std::string::npos ? text.size() : point;
  // Works leftwards from the decimal point. For "1234567.50" whole starts at 7: a comma goes in at
  // 4, then at 1, giving "1,234,567.50". Stopping at 3 keeps "123.00" from becoming ",123.00".
  while (whole > 3) {
    whole -= 3;
    text.insert(whole, ",");
  }
  // An amount that rounds to zero gets no minus: -0.004 with 2 decimals is shown as "0.00".
  const bool negative = amount < 0 && text.find_first_not_of("0.,") != std::string::npos;
  return negative ? "-" + text : text;
}

// Text that is not a date gives an empty Date, which the methods below read as "no statement
// date".
host::core::Date DateOf(const Value& v) {
  host::core::Date d{};
  if (host::core::DateParse(v.Text(), &d) != 0) return {};
  return d;
}

}  // namespace

// ---- Field changes

void StatementMatchingScreen::PlinFieldChanged(std::int32_t field) {
  // Held up while this handler puts fields itself, and lowered on the error path as well, before
  // ShowRecord runs.
  guard_ = true;
  try {
    switch (field) {
      case P::BANKCODE:
        BankChosen();
        break;
      case P::DFAULTCODE:
        ApplyBankFormat();
        break;
      case P::SWPURGE:
        SyncClearOption();
        break;
      case P::SWAMOUNTS:
        if (PlinInt(P::SWAMOUNTS) != 0) {
          ShowControl("fecQMPLIN_SWLATRSTDT", true);
        } else {
          ShowControl("fecQMPLIN_SWLATRSTDT", false);
          // The hidden option is put back to 0, so a choice made earlier does not go on working
          // unseen.
          PutPlin(P::SWLATRSTDT, Value(0));
        }
        break;
      default:
        break;
    }
  } catch (const ui::UiException&) {
    messages().ShowErrors();
  }
  guard_ = false;
  ShowRecord();
}

void StatementMatchingScreen::BankChosen() {
  // After a refusal CheckBankAccess has already emptied the views and the totals, so nothing more
  // is set here.
  if (!CheckBankAccess()) return;
  messages().ShowErrors();
  state_.Inactive = PlinInt(P::SWINACTIVE) != 0;
  // An inactive bank is read-only even when it is not locked; ApplyBankState turns this into
  // disabled controls.
  state_.ReadOnly = PlinInt(P::SWBKLOCKED) != 0 || state_.Inactive;
  // Must come before SyncClearOption: it may enable the purge box, whose enabled flag
  // SyncClearOption copies to SWCLEAR.
  RefreshImportState();
  ApplyBankFormat();
  SyncClearOption();
  // Two places stand when no bank is named or its record cannot be read.
  state_.AmountDecimals = 2;
  const std::string bank = PlinText(P::BANKCODE);
  if (bank.empty()) return;
  bank_->Put(FieldId(B::BANKCODE), Value(bank), false);
  if (bank_->Read()) state_.AmountDecimals = bank_->FieldValue(FieldId(B::BANKNODEC)).Int();
  // Kept as the earliest date that StatementDateChanged accepts for this bank.
  bank_statement_date_ = DateOf(bank_->FieldValue(FieldId(B::CURSTMTDTE)));
  messages().ShowErrors();
  ShowBankTotals();
  // Runs last, because RefreshImportState enables the Clear button by the data alone and the
  // read-only state has to narrow that.
  ApplyBankState();
}

bool StatementMatchingScreen::CheckBankAccess() {
  if (!main().applications().security_on || PlinInt(P::SWPWACTIVE) == 0) return true;
  bool asked = false;
  framework::GetBankPassword(services(), plin_, &asked);
  if (!asked) return true;
  if (framework::CheckBankPassword(services(), *plin_, PlinText(P::BANKNAME))) return true;
  // Refused or cancelled: no bank.
  try {
    // Both views are emptied so that nothing of the refused bank stays behind; an error here is
    // passed over and the totals are still zeroed.
    plin_->Init();
    bank_->Init();
  } catch (const ui::UiException&) {
  }
  bank_statement_date_ = {};
  ZeroTotals();
  Enable(kClearButton, false);
  Enable(kPairlineButton, false);
  return false;
}

void StatementMatchingScreen::ApplyBankFormat() {
  const std::int16_t format = PlinInt(P::BANKNO);
  state_.ScriptFormat = format == kScriptFormat;
  state_.BankServicesFormat = format == kBankServicesFormat;
  // The usual look is set first and then changed by format. Without this, a bank chosen after one
  // of the bank services format would keep the hidden frame and the E-Statement caption.
  ShowControl("frameZQ(1)", true);
  control().Item(kSaveButton).Set(ui::props::kCaption, Text(1028, "&Import"));
  ui::Control& file = control().Item("fecQMPLIN_IMPORTFILE");
  ui::Control& frame = control().Item(kOptionsFrame, 1);
  if (state_.ScriptFormat) {
    frame.Set(ui::props::kCaption, messages().GetMsg(kScriptFramePath));
    file.Set(ui::props::kCaption, messages().GetMsg(kScriptFileName));
  } else if (state_.BankServicesFormat) {
    control().Item(kSaveButton).Set(ui::props::kCaption, Text(1238, "E-Statement"));
    // The bank services format hides this frame, so a file name left from another bank is emptied,
    // and put only when there is one.
    if (!PlinText(P::IMPORTFILE).empty()) PutPlin(P::IMPORTFILE, Value(""));
    ShowControl("frameZQ(1)", false);
  } else {
    frame.Set(ui::props::kCaption, messages().GetMsg(kImportFramePath));
    file.Set(ui::props::kCaption, Text(1233, "Import File Name"));
  }
  // Must be set before HasBankCode and HasCAMSInterface, which both decide from StatementFormatNo.
  state_.StatementFormatNo = format;
  state_.RulesTemplate = PlinText(P::DFAULTCODE);
  state_.TaxTracking = PlinInt(P::SWTAXTRACK) != 0;
  HasBankCode();
  HasCAMSInterface();
}

void StatementMatchingScreen::HasBankCode() {
  const bool shown = FormatNamesBank(state_.StatementFormatNo);
  ShowControl("fecQMPLIN_BANKINFILE", shown);
  // A field that is no longer shown must not keep a value the user cannot see.
  if (!shown && !PlinText(P::BANKINFILE).empty()) PutPlin(P::BANKINFILE, Value(""));
}

void StatementMatchingScreen::HasCAMSInterface() {
  ShowControl("fecQMPLIN_SWREVERSE", FormatReversesAmounts(state_.StatementFormatNo));
}

bool StatementMatchingScreen::RefreshImportState() {
  // The view answers a put of SWBANKDATA by recomputing it.
  PutPlin(P::SWBANKDATA, Value(PlinInt(P::SWBANKDATA) == 0 ? 1 : 0), false);
  // The value put above is the opposite of the one held (0 gives 1, anything else gives 0), so the
  // put is a real change. The view's own answer is then read back here.
  const bool data = PlinInt(P::SWBANKDATA) == 1;
  for (const char* item : {"mnuFile_Print", "popmnuFile_Print", "fecQMPLIN_SWCLEAR", kClearButton,
                           kPairlineButton}) {
    Enable(item, data);
  }
  // Export needs both lines to export and the right to do so; Import below needs neither.
  for (const char* item : {"mnuFile_Export", "popmnuFile_Export"}) Enable(item, data && state_.ExportRight);
  for (const char* item : {"mnuFile_Import", "popmnuFile_Import"}) Enable(item, true);
  if (data) Enable("fecQMPLIN_SWPURGE", true);
  return data;
}

void StatementMatchingScreen::SyncClearOption() {
  if (PlinInt(P::SWPURGE) == 0) {
    // PlinFieldChanged calls this with the guard already up. Putting the old value back, instead
    // of false, keeps the guard up for the rest of that handler.
    const bool guarded = guard_;
    guard_ = true;
    PutPlin(P::SWCLEAR, Value(0));
    guard_ = guarded;
    Enable("fecQMPLIN_SWCLEAR", false);
  } else {
    const framework::ACCPACControl* purge = UIAppControls().Find("fecQMPLIN_SWPURGE");
    // SWCLEAR follows the purge box: disabled with it, and enabled when that control is not found.
    Enable("fecQMPLIN_SWCLEAR", purge == nullptr || purge->UIEnabledFlag());
  }
}

void StatementMatchingScreen::ApplyBankState() {
  ui::Form& f = control();
  ShowControl(kInactive, state_.Inactive);
  const bool writable = !state_.ReadOnly;
  f.Item(kOptionsFrame, 0).Set(ui::props::kEnabled, writable);
  f.Item(kOptionsFrame, 1).Set(ui::props::kEnabled, writable);
  f.Item(kSaveButton).Set(ui::props::kEnabled, writable);
  f.Item(kClearButton).Set(ui::props::kEnabled, PlinInt(P::SWBANKDATA) == 1 && writable);
  // With no statement date on record the box is closed, which matches StatementDateChanged, where
  // there is then nothing to compare with.
  f.Item("fecQMBANK_CURSTMTDTE")
      .Set(ui::props::kEnabled, bank_statement_date_ != host::core::Date{});
}

void StatementMatchingScreen::ShowBankTotals() {
  try {
    // The bank is read afresh, so the totals include what an import or a clear has just stored.
    // When the read fails the captions stay as they were.
    bank_->Put(FieldId(B::BANKCODE), Value(PlinText(P::BANKCODE)), false);
    if (!bank_->Read() || bank_->LastReturnCode() != 0) return;
  } catch (const ui::UiException&) {
    return;
  }
  auto amount = [&](std::int32_t field) {
    // An amount that cannot be read counts as 0 and does not stop the others.
    try {
      return AmountOf(bank_->FieldValue(FieldId(field)));
    } catch (const ui::UiException&) {
      return 0.0;
    }
  };
  const int decimals = bank_->FieldValue(FieldId(B::BANKNODEC)).Int();
  const double imported = amount(B::PLINIMP);
  // With 1,000 imported, 600 in PLINMATCH and 150 in WRKBANKBAL, 250 is unmatched.
  const double unmatched = imported - amount(B::PLINMATCH) - amount(B::WRKBANKBAL);
  // With 5,000 in BALRUNBANK, 200 in PLINPREV and 1,000 imported, the balance shown is 5,800.
  const double balance = amount(B::BALRUNBANK) - amount(B::PLINPREV) + imported;
  control().Item(kUnmatched).Set(ui::props::kCaption, AmountText(unmatched, decimals));
  control().Item(kBankBalance).Set(ui::props::kCaption, AmountText(balance, decimals));
  for (const PlacedField& t : kTotals) {
    auto& fe = static_cast<ui::FieldEditControl&>(control().Item(t.control));
    // The two dates among the totals take no decimals.
    if (t.field != B::CURSTMTDTE && t.field != B::LSTSTMTDTE) fe.SetDecimals(decimals);
    fe.RecordShown();
  }
}

void StatementMatchingScreen::ZeroTotals() {
  control().Item(kUnmatched).Set(ui::props::kCaption, AmountText(0, state_.AmountDecimals));
  control().Item(kBankBalance).Set(ui::props::kCaption, AmountText(0, state_.AmountDecimals));
}

std::string StatementMatchingScreen::UnmatchedText() const {
  return control().Item(kUnmatched).Get(ui::props::kCaption).Text();
}

std::string StatementMatchingScreen::BankBalanceText() const {
  return control().Item(kBankBalance).Get(ui::props::kCaption).Text();
}

void StatementMatchingScreen::StatementDateChanged() {
  if (bank_statement_date_ == host::core::Date{}) return;
  const host::core::Date typed = DateOf(bank_->FieldValue(FieldId(B::CURSTMTDTE)));
  // The same day or a later one passes. With 31 March remembered, 30 March is refused and 31 March
  // is put back.
  if (!(typed < bank_statement_date_)) return;
  messages().PutErrorMsg("", kStatementDateEarly);
  guard_ = true;
  try {
    bank_->Put(FieldId(B::CURSTMTDTE), Value(host::core::DateDigits(bank_statement_date_)), false);
  } catch (const ui::UiException&) {
  }
  guard_ = false;
  // The put goes to the view, so the control is told to show the record again; otherwise the
  // refused date would stay on the screen.
  static_cast<ui::FieldEditControl&>(control().Item("fecQMBANK_CURSTMTDTE")).RecordShown();
  messages().ShowErrors();
}

void StatementMatchingScreen::NewBank() {
  // Import stays closed until a bank is chosen; RefreshImportState opens it again.
  for (const char* item : {"mnuFile_Import", "popmnuFile_Import", "mnuFile_Export",
                           "popmnuFile_Export"}) {
    Enable(item, false);
  }
  guard_ = true;
  try {
    plin_->Put(FieldId(P::BANKCODE), Value(""), false);
    bank_->Init();
  } catch (const ui::UiException&) {
    messages().ShowErrors();
  }
  guard_ = false;
  bank_statement_date_ = {};
  ZeroTotals();
  // Shown only after the guard is down and the totals are zeroed.
  ShowRecord();
}

}  // namespace screens::matching
