/*
 * Prints the statement lines of one bank, either its open lines or those of one import.
 * ParseMatchingReportKey splits the object key, ScreenStartUp keeps the parts in key_, shows them
 * and reads the bank into banks_. DoPrint takes the bank from the text box, as the user may have
 * typed another one, and picks the report and its selection from that bank and key_. ScreenStartUp
 * has to run before a print: with an empty key_ the rules template is blank and the open lines are
 * printed.
 */
#include "matching_report_screen.h"

#include <charconv>
#include <memory>

#include "QMBANK/layout.h"
#include "QMRIMP/layout.h"
#include "QMRIMPHD/layout.h"
#include "host/core/text.h"
#include "host/db/filter.h"
#include "host/report/formula.h"
#include "host/ui/field_edit.h"
#include "host/ui/names.h"
#include "screens/framework/field_names.h"
#include "screens/framework/filter_texts.h"
#include "screens/framework/screen_messages.h"

namespace screens::matching {

namespace ui = host::ui;
namespace Bank = qm::setup::QMBANK;
namespace QMRIMP = qm::matching::QMRIMP;
namespace QMRIMPHD = qm::matching::QMRIMPHD;
using framework::ReportPrinter;

namespace {

constexpr char kOpenLines[] = "qmplin";
constexpr char kImport[] = "qmrechd";
constexpr char kBanks[] = "dsQMBANK";
constexpr char kBankCode[] = "fecQMPLIN_BANKCODE";
constexpr char kBankName[] = "fecQMPLIN_BANKNAME";
constexpr char kRules[] = "lblRulesTemplate";
constexpr char kImportLabel[] = "lblImport";
constexpr char kLinesKey[] = "P_QMPLIN_", kImportKey[] = "P_QMRECHD_";
constexpr std::size_t kBankLength = 12;

// Geometry in twips.
constexpr double kDesignWidth = 6600, kDesignHeight = 1900;
constexpr double kLeft = 120, kRowHeight = 300, kLabelWidth = 1500, kCodeWidth = 1700;
constexpr double kRulesTop = 540, kImportTop = 900, kButtonTop = 1380, kButtonWidth = 1200,
                 kButtonHeight = 360;


// Cuts the part after the last underscore off `rest`; empty when it has none.
std::string LastPart(std::string* rest) {
  // The search runs from the right so that underscores inside a bank code survive: "B_1_STD" gives
  // "STD" and leaves "B_1".
  const std::size_t at = rest->rfind('_');
  if (at == std::string::npos) return {};
  std::string part = rest->substr(at + 1);
  rest->erase(at);
  return part;
}

}  // namespace

// Parts come off from the right. "P_QMRECHD_B_1_STD_42" loses its prefix, then 42 as the sequence,
// then STD as the rules template, and B_1 is left as the bank. A key with neither prefix is taken
// whole as a bank code, underscores included.
MatchingReportKey ParseMatchingReportKey(std::string_view key) {
  MatchingReportKey k;
  std::string rest(key);
  if (rest.rfind(kImportKey, 0) == 0) {
    // sizeof counts the terminating null of the array, hence the minus 1.
    rest.erase(0, sizeof kImportKey - 1);
    const std::string sequence = LastPart(&rest);
    std::int32_t n = 0;
    // from_chars does not throw: empty text and a number beyond 32 bits come back in ec, and the
    // test of `end` turns down trailing characters as in "42x".
    const auto [end, ec] = std::from_chars(sequence.data(), sequence.data() + sequence.size(), n);
    // A sequence that is no positive number names no import: the open lines.
    if (ec == std::errc() && end == sequence.data() + sequence.size() && n > 0) k.sequence = n;
    k.rules = LastPart(&rest);
  } else if (rest.rfind(kLinesKey, 0) == 0) {
    rest.erase(0, sizeof kLinesKey - 1);
    k.rules = LastPart(&rest);
  }
  k.bank = host::core::Trimmed(rest);
  return k;
}

MatchingReportScreen::MatchingReportScreen(const framework::ScreenRow& row, ui::Desktop& desktop,
                                           const host::services::LanguageLibraries& libraries)
    : ReportScreen(row, desktop, libraries) {
  ui::Form& f = control();
  f.Move(0, 0, kDesignWidth, kDesignHeight);
  set_design_size(static_cast<float>(kDesignWidth), static_cast<float>(kDesignHeight));
  banks_ = &f.Make<ui::DataSource>(kBanks, ui::kNoIndex, nullptr);
  banks_->Set(ui::props::kViewID, Bank::kRotoId);
  AddBankFields(kBankCode, kBankName, *banks_, kLeft, 120, kLabelWidth, kCodeWidth,
                kDesignWidth - kLeft, kRowHeight);
  f.Add(ui::ControlKind::kLabel, kRules).Move(kLeft, kRulesTop, kDesignWidth - 2 * kLeft, kRowHeight);
  f.Add(ui::ControlKind::kLabel, kImportLabel)
      .Move(kLeft, kImportTop, kDesignWidth - 2 * kLeft, kRowHeight);
  print_button().Move(kLeft, kButtonTop, kButtonWidth, kButtonHeight);
  close_button().Move(kDesignWidth - kLeft - kButtonWidth, kButtonTop, kButtonWidth, kButtonHeight);
  // Comes last, when the data source, the bank fields, the labels and the buttons are in place.
  Initialize();
}

void MatchingReportScreen::OpenDataSources() {
  try {
    ScreenShell::OpenDataSources();
  } catch (...) {
    // A failure halfway may leave the source open, so it is closed before the exception goes on to
    // the caller.
    CloseDataSources();
    throw;
  }
}

void MatchingReportScreen::CloseDataSources() { CloseSources({kBanks}); }

void MatchingReportScreen::LocalizeUIControls() {
  ReportScreen::LocalizeUIControls();
  const auto s = screen_resources();
  if (s == nullptr) return;
  control().Item(kBankCode).Set(ui::props::kCaption, s->GetResString(1200));
  // Without a rules template the whole label is blank, so no caption stands there without a value.
  // The import label below does the same for sequence 0.
  const std::string rules = key_.rules.empty() ? std::string() : s->GetResString(1201) + "  " + key_.rules;
  control().Item(kRules).Set(ui::props::kCaption, rules);
  const std::string import =
      key_.sequence == 0 ? std::string() : s->GetResString(1202) + "  " + std::to_string(key_.sequence);
  control().Item(kImportLabel).Set(ui::props::kCaption, import);
}

void MatchingReportScreen::InitLayoutTable() {
  AnchorControl(close_button(), 15);
  AnchorControl(print_button(), 12);
  set_layout_ready(true);
}

void MatchingReportScreen::ScreenStartUp() {
  // The session's key goes first; the screen's own ObjectKey counts only when the session is
  // missing or has no key.
  std::string key = UISession() != nullptr ? UISession()->ObjectKey() : std::string();
  if (key.empty()) key = ObjectKey;
  key_ = ParseMatchingReportKey(key);
  // The rules template and the import were not known when the captions
  // were set.
  LocalizeUIControls();
  // A code longer than 12 characters is neither looked up nor put into the box.
  if (key_.bank.size() > kBankLength) return;
  try {
    banks_->Put(std::to_string(Bank::BANKCODE), ui::Value(key_.bank), true);
    banks_->Read();
  } catch (const ui::UiException&) {
    // A failed lookup is not reported at this point, because DoPrint checks the bank again and
    // gives the message.
    errors().Clear();
  }
  // A bank the company has not stays in its box, so the print names it.
  if (BankCode().empty()) control().Item(kBankCode).Set(ui::props::kText, key_.bank);
}

std::string MatchingReportScreen::BankCode() const {
  return host::core::Trimmed(control().Item(kBankCode).Get(ui::props::kText).Text());
}

// Also moves banks_ to the record of `code`, and DoPrint hands that source on to the password
// question. A failed read counts as a bank that does not exist.
bool MatchingReportScreen::BankExists(const std::string& code) {
  if (code.empty() || code.size() > kBankLength || !banks_->active()) return false;
  try {
    banks_->Put(std::to_string(Bank::BANKCODE), ui::Value(code), false);
    return banks_->Read();
  } catch (const ui::UiException&) {
    errors().Clear();
    return false;
  }
}

void MatchingReportScreen::DoPrint() {
  if (printer() == nullptr || Printing()) return;
  const std::string bank = BankCode();
  // A bank the company has not is refused before anything is printed.
  if (!BankExists(bank)) {
    messages().ShowErrorMsg("The bank [" + bank + "] is not a bank of the company.");
    return;
  }
  if (!AskBankPasswordsWhere(*banks_, framework::TextCondition(QM_FIELD(Bank, BANKCODE), "=", bank)))
    return;
  // The sequence belongs to the key's bank. Once the user types another bank, the print falls back
  // to that bank's open lines. Both codes are trimmed, so a plain comparison is enough.
  const bool import = key_.sequence > 0 && bank == key_.bank;
  const std::string table = import ? QMRIMPHD::kTable : QMRIMP::kTable;
  PrintReport(import ? kImport : kOpenLines, [&](ReportPrinter& printer) {
    SetStandardParameters(printer);
    SetParameter(printer, "RULESTEMPLATE", key_.rules);
    // The BANKCODE name of QMRIMP serves both tables, so QMRIMPHD has to name that field alike.
    // For an import the sequence is joined with AND, which keeps the bank's other imports out.
    std::string selection = framework::Condition(
        framework::ReportField(table, QM_FIELD(QMRIMP, BANKCODE)), "=", host::report::FormulaText(bank));
    if (import) {
      SetParameter(printer, "SEQUENCENO", std::to_string(key_.sequence));
      selection += " AND " + framework::Condition(
                                 framework::ReportField(table, QM_FIELD(QMRIMPHD, SEQUENCENO)), "=",
                                 key_.sequence);
    }
    printer.SetSelectionCriteria(selection);
  });
}

std::unique_ptr<host::desktop::HostedScreen> MakeMatchingReportScreen(
    const framework::ScreenRow& row, ui::Desktop& desktop,
    const host::services::LanguageLibraries& libraries) {
  return std::make_unique<MatchingReportScreen>(row, desktop, libraries);
}

}  // namespace screens::matching
