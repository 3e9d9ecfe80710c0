/*
 * Prints one of four registers for a range of banks and then settles what was printed.
 * SelectRegisterType keeps the choice in option_, which indexes kRegisterKinds and steers the
 * later branches. DoPrint builds the selection from the range and the user's bank limits, asks the
 * bank passwords where security is on, and prints. After a successful print it calls
 * ClearPrintedRegister with the same bounds and bank filter, which runs the clearing view or, for
 * the EFT audit, deletes rows after a question. settled_ turns true only when that last step
 * succeeds.
 */
#include "register_reports_screen.h"

#include "QMBANK/layout.h"
#include "QMCLRE/layout.h"
#include "QMREGR/layout.h"
#include "QMRTRV/layout.h"
#include "QMYPAUDT/layout.h"
#include "screens/framework/field_names.h"
#include "screens/framework/filter_texts.h"
#include "host/core/text.h"
#include "host/report/formula.h"
#include "host/ui/dialogs.h"
#include "host/ui/field_edit.h"
#include "host/ui/names.h"
#include "screens/framework/screen_messages.h"
#include "screens/framework/startup.h"

namespace screens::reports {

namespace ui = host::ui;
namespace QMBANK = qm::setup::QMBANK;
namespace QMCLRE = qm::transactions::QMCLRE;
namespace QMREGR = qm::setup::QMREGR;
namespace QMRTRV = qm::transactions::QMRTRV;
namespace QMYPAUDT = qm::setup::QMYPAUDT;
using framework::ReportPrinter;
using ui::Value;

// The row order is a rule: the index is the number of the option button, kEftAudit points at row
// 2, and for rows 0 and 1 the index is also the REGTYPE value DoPrint selects. Moving a row means
// changing all of these.
const RegisterKind kRegisterKinds[kRegisterCount] = {
    {1200, "qmregc", QM_REPORT_FIELD(QMREGR, BANKCODE), 23203},
    {1201, "qmregr", QM_REPORT_FIELD(QMREGR, BANKCODE), 23204},
    {1204, "qmypaudt", QM_REPORT_FIELD(QMYPAUDT, BANKCODE), 23211},
    {1213, "qmregt", QM_REPORT_FIELD(QMRTRV, BANKCODE), 23214},
};

namespace {

constexpr char kBanks[] = "dsQMBANK";
constexpr char kClearing[] = "dsQMCLRE";
constexpr char kEftAuditRows[] = "dsYPAUDT";
constexpr char kRange[] = "fecQMPRREG_RANGE";
constexpr char kRegisterFrame[] = "frameRegister";
constexpr char kOptions[] = "optRegisterType";

// Messages of the module library.
constexpr std::int32_t kBanksPrefix = 23206, kClearEftAudit = 23215;
// Captions of the screen's library.
constexpr std::int32_t kFromCaption = 1205, kToCaption = 1206, kRangeCaption = 1211,
                       kRegisterCaption = 1212;
constexpr std::int16_t kCodeLength = 12;

// Geometry in twips.
constexpr double kDesignWidth = 5565, kDesignHeight = 3160;
// The frames leave equal margins: 120 at the left plus 5325 ends at 5445, which is 120 short of
// the design width of 5565.
constexpr double kLeft = 120, kFrameWidth = 5325, kRangeTop = 120, kRangeHeight = 1230;
constexpr double kRegisterTop = 1470, kRegisterHeight = 1020, kOptionWidth = 2400, kRowHeight = 300;
constexpr double kButtonTop = 2640, kButtonWidth = 1200, kButtonHeight = 360;

}  // namespace

RegisterReportsScreen::RegisterReportsScreen(const framework::ScreenRow& row, ui::Desktop& desktop,
                                             const host::services::LanguageLibraries& libraries)
    : ReportScreen(row, desktop, libraries) {
  ui::Form& f = control();
  f.Move(0, 0, kDesignWidth, kDesignHeight);
  set_design_size(static_cast<float>(kDesignWidth), static_cast<float>(kDesignHeight));
  // The shell activates the first two; the EFT audit only for its deletion.
  f.Make<ui::DataSource>(kBanks, ui::kNoIndex, nullptr).Set(ui::props::kViewID, QMBANK::kRotoId);
  f.Make<ui::DataSource>(kClearing, ui::kNoIndex, nullptr).Set(ui::props::kViewID, QMCLRE::kRotoId);
  AddRangeFrame(kRangeFrame, kRange, kLeft, kRangeTop, kFrameWidth, kRangeHeight, 2000,
                [this](int i, ui::Event& e) {
                  RangeFinder(e, static_cast<ui::FieldEditControl&>(control().Item(kRange, i)),
                              ds(kBanks), QMBANK::kRotoId, QM_FIELD(QMBANK, BANKCODE),
                              {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 59});
                });
  ui::Control& frame = f.Add(ui::ControlKind::kFrame, kRegisterFrame);
  frame.Move(kLeft, kRegisterTop, kFrameWidth, kRegisterHeight);
  for (int i = 0; i < kRegisterCount; ++i) {
    ui::Control& option = f.Add(ui::ControlKind::kOptionButton, kOptions, i, &frame);
    // The options fill two columns row by row. Option 3 lands in the second column of the second
    // row: left 120 + 180 + 2400 = 2700, top 1470 + 300 + 360 = 2130.
    option.Move(kLeft + 180 + (i % 2) * kOptionWidth, kRegisterTop + 300 + (i / 2) * 360,
                kOptionWidth - 120, kRowHeight);
    // The index is captured by value because the loop variable is gone when a click arrives.
    option.On(ui::events::kClick, [this, i](ui::Event&) { SelectRegisterType(i); });
  }
  control().Item(kOptions, 0).Set(ui::props::kValue, true);
  print_button().Move(kLeft, kButtonTop, kButtonWidth, kButtonHeight);
  close_button().Move(kLeft + kFrameWidth - kButtonWidth, kButtonTop, kButtonWidth, kButtonHeight);
  Initialize();
}

// A failed opening closes whatever source is already active, then hands the same exception on.
void RegisterReportsScreen::OpenDataSources() {
  try {
    ScreenShell::OpenDataSources();
  } catch (...) {
    CloseDataSources();
    throw;
  }
}

// The EFT audit source is listed although it exists only after a first deletion; CloseSources
// guards each name separately, so one that fails does not keep the others open.
void RegisterReportsScreen::CloseDataSources() { CloseSources({kBanks, kClearing, kEftAuditRows}); }

void RegisterReportsScreen::LocalizeUIControls() {
  ReportScreen::LocalizeUIControls();
  const auto s = screen_resources();
  if (s == nullptr) return;
  control().Item(kRangeFrame).Set(ui::props::kCaption, s->GetResString(kRangeCaption));
  control().Item(kRegisterFrame).Set(ui::props::kCaption, s->GetResString(kRegisterCaption));
  control().Item(kRange, 0).Set(ui::props::kCaption, s->GetResString(kFromCaption));
  control().Item(kRange, 1).Set(ui::props::kCaption, s->GetResString(kToCaption));
  for (int i = 0; i < kRegisterCount; ++i)
    control().Item(kOptions, i).Set(ui::props::kCaption, s->GetResString(kRegisterKinds[i].caption));
}

void RegisterReportsScreen::InitLayoutTable() {
  AnchorControl(close_button(), 15);
  AnchorControl(print_button(), 12);
  AnchorControl(control().Item(kRegisterFrame), 10);
  AnchorControl(control().Item(kRangeFrame), 2);
  set_layout_ready(true);
}

bool RegisterReportsScreen::Yarrowpay() { return main().applications().yp; }

void RegisterReportsScreen::ScreenStartUp() {
  control().Item(kOptions, kEftAudit).Set(ui::props::kVisible, Yarrowpay());
  // Without the EFT audit the retrieval register takes its place.
  if (!Yarrowpay()) {
    const ui::Control& eft = control().Item(kOptions, kEftAudit);
    ui::Control& retrieval = control().Item(kOptions, kEftAudit + 1);
    // Only the position is taken over. The retrieval option keeps index 3, and with it its row of
    // kRegisterKinds.
    retrieval.Move(eft.Left(), eft.Top(), retrieval.Width(), retrieval.Height());
  }
  SelectRegisterType(0);
  SetRegisterRangeDefaults();
}

// A refused number leaves the former choice in place. As option_ starts at 0 and changes only
// here, it is a valid index of kRegisterKinds whenever DoPrint uses it.
void RegisterReportsScreen::SelectRegisterType(int option) {
  if (option < 0 || option >= kRegisterCount) return;
  // The EFT audit is a register only with Yarrowpay.
  if (option == kEftAudit && !Yarrowpay()) return;
  option_ = option;
}

// Proposes the whole bank list, from the code of the first record to that of the last. A move that
// returns false leaves its box as it was, and an exception only clears the error list, so start-up
// goes on without defaults.
void RegisterReportsScreen::SetRegisterRangeDefaults() {
  ui::DataSource& banks = ds(kBanks);
  // Reads the record the source stands on at the moment of the call, so it must follow the move.
  const auto code = [&] {
    return host::core::Trimmed(banks.FieldValue(QM_FIELD(QMBANK, BANKCODE)).Text());
  };
  try {
    if (banks.GoTop()) control().Item(kRange, 0).Set(ui::props::kText, code());
    if (banks.GoBottom()) control().Item(kRange, 1).Set(ui::props::kText, code());
  } catch (...) {
    errors().Clear();
  }
}

// The banks the print reaches (the user's, when bank security limits him;
// else the range), each under password security asking its password.
bool RegisterReportsScreen::CheckRangePasswords(const std::string& from, const std::string& to,
                                                const framework::BankFilter& banks) {
  // With used_default the plain range decides. Otherwise the filter from BankSecurityFilter, which
  // was given the same bounds, replaces it.
  std::string filter = framework::TextRange(QM_FIELD(QMBANK, BANKCODE), from, to);
  if (!banks.used_default) {
    if (banks.banks.empty()) return true;  // no bank is printed
    filter = banks.bank_filter;
  }
  return AskBankPasswordsWhere(ds(kBanks), filter);
}

void RegisterReportsScreen::DoPrint() {
  // Reset before the first return, so that a refused, cancelled or failed print does not keep the
  // answer of the run before.
  settled_ = false;
  if (Printing()) return;
  const RegisterKind& kind = kRegisterKinds[option_];
  const auto bound = [&](int i) {
    return host::core::Trimmed(control().Item(kRange, i).Get(ui::props::kText).Text());
  };
  // The bounds are read once. Formula, passwords, range parameter and settling all work on these
  // copies, so a change in the boxes meanwhile cannot make the settling cover another range than
  // the print.
  const std::string from = bound(0), to = bound(1);
  const std::string field = kind.field;
  std::string formula = field + " >= " + host::report::FormulaText(from) + " AND " + field +
                        " <= " + host::report::FormulaText(to);
  std::string bank_field;
  const framework::BankFilter banks = framework::BankSecurityFilter(services(), from, to, &bank_field, "");
  // For a user limited to certain banks the range formula is replaced, not extended, by one over
  // the banks in the filter.
  if (!banks.used_default) formula = framework::PrintModule::BankSelection(field, banks);
  // A refused or cancelled password stops before the report is opened.
  if (main().applications().security_on && !CheckRangePasswords(from, to, banks)) {
    messages().ShowErrors();
    desktop().mouse_pointer = ui::kPointerDefault;
    return;
  }
  // Options 0 and 1 select on the same field of QMREGR, so REGTYPE has to keep their rows apart;
  // option 1 adds the condition that it equals 1. The other two registers have tables of their
  // own.
  if (option_ == 0 || option_ == 1)
    formula += " AND " + framework::Condition(QM_REPORT_FIELD(QMREGR, REGTYPE), "=", option_);
  // Stored before the print, so formula() shows it even when the report cannot be opened. A
  // refused password returns earlier and leaves the former text.
  formula_ = formula;
  const std::string title = messages().GetMsg(kind.title);
  // The callback may capture locals by reference because PrintReport calls it, if at all, before
  // it returns.
  const bool printed = PrintReport(kind.report, [&](ReportPrinter& printer) {
    framework::PrintModule::SetStdReportParams(printer, services(), title, main().company().multicurrency,
                                               "", host::core::Trimmed(main().user().user_id));
    // Parameters set through PrintModule do not pass SetParameter, so their names are noted by
    // hand; PrintReport reads the values back by these names.
    for (const char* name : {"USERNAME", "SYSTEMDATE", "SYSTEMTIME", "MCON"}) NoteParameter(name);
    std::string prefix = messages().GetMsg(kBanksPrefix);
    framework::PrintModule::SetRangeParam(printer, services(), Value(from), Value(to), kCodeLength,
                                          &prefix, "");
    NoteParameter("RANGEFROMTO");
    printer.SetSelectionCriteria(formula);
  });
  if (printed) ClearPrintedRegister(from, to, banks);
}

// Runs only after a successful print. Options 0, 1 and 3 are settled through the clearing view and
// return early; the rest of the method is for the EFT audit. Exceptions from the views are caught
// here, and the mouse pointer is put back on both paths.
void RegisterReportsScreen::ClearPrintedRegister(const std::string& from, const std::string& to,
                                                 const framework::BankFilter& banks) {
  const int pointer = desktop().mouse_pointer;
  desktop().mouse_pointer = ui::kPointerHourglass;
  if (option_ != kEftAudit) {
    ui::DataSource& clearing = ds(kClearing);
    try {
      clearing.Put(QM_FIELD(QMCLRE, BANKFROM), Value(from), false);
      clearing.Put(QM_FIELD(QMCLRE, BANKTO), Value(to), false);
      // Option 1 sends CLEARREG 1 with command 8. Option 3 sends command 9 and leaves CLEARREG
      // alone. All fields must be in place before Process.
      if (option_ != 3) clearing.Put(QM_FIELD(QMCLRE, CLEARREG), Value(option_), false);
      clearing.Put(QM_FIELD(QMCLRE, PROCESSCMD), Value(option_ == 3 ? 9 : 8), false);
      clearing.Process();
      // Ending without an exception is not enough: a return code other than 0 leaves settled_
      // false. That case and a caught exception both lead to ShowErrors below.
      settled_ = clearing.LastReturnCode() == 0;
    } catch (...) {
    }
    if (!settled_) messages().ShowErrors();
    desktop().mouse_pointer = pointer;
    return;
  }
  // The hourglass is lifted while the question is open and set again for the deletion.
  desktop().mouse_pointer = pointer;
  if (!Yarrowpay()) return;
  // The second button is the default, and an answer other than yes keeps the rows and leaves
  // settled_ false.
  if (messages().AskYesNo(messages().GetMsg(kClearEftAudit), {}, ui::kBoxDefaultButton2) != ui::kAnswerYes)
    return;
  // The rows of the range, of the banks the print covered.
  std::string filter = framework::TextRange(QM_FIELD(QMYPAUDT, BANKCODE), from, to);
  // For a limited user a row must lie in the range and belong to one of his banks. With no bank at
  // all the filter becomes empty, and the next test returns before FilterDelete could run without
  // a condition.
  if (!banks.used_default)
    filter = banks.banks.empty() ? std::string() : "(" + filter + ") AND (" + banks.bank_filter + ")";
  if (filter.empty()) return;
  desktop().mouse_pointer = ui::kPointerHourglass;
  ui::Form& f = control();
  // Made at the first deletion and found again by name at later ones, so the form never gets a
  // second source of this name.
  ui::DataSource* audit = static_cast<ui::DataSource*>(f.Find(kEftAuditRows));
  if (audit == nullptr) {
    audit = &f.Make<ui::DataSource>(kEftAuditRows, ui::kNoIndex, nullptr);
    audit->Set(ui::props::kViewID, QMYPAUDT::kRotoId);
  }
  try {
    // The shell does not open this source, so program name and session are set here before it is
    // made active.
    audit->Set(ui::props::kProgramName, row().program_id);
    if (UISession() != nullptr && company_link() != nullptr)
      audit->SetSession(&UISession()->session(), company_link()->handle());
    audit->Set(ui::props::kActive, true);
    audit->Init();
    audit->FilterDelete(filter, 1);
    audit->Set(ui::props::kActive, false);
    // Reached only when the deletion and the closing both went through; an exception in either
    // leaves it false.
    settled_ = true;
  } catch (...) {
    messages().ShowErrors();
    // The failed step may have left the source active. An error of this closing is ignored, as the
    // first one has been shown.
    try {
      audit->Set(ui::props::kActive, false);
    } catch (...) {
    }
  }
  desktop().mouse_pointer = pointer;
}

// The factory of the screen table's row.
std::unique_ptr<host::desktop::HostedScreen> MakeRegisterReportsScreen(
    const framework::ScreenRow& row, ui::Desktop& desktop,
    const host::services::LanguageLibraries& libraries) {
  return std::make_unique<RegisterReportsScreen>(row, desktop, libraries);
}

}  // namespace screens::reports
