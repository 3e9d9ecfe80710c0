/*
 * Prints the list of banks for a range of codes typed into two boxes. The constructor makes the
 * data source and the boxes and calls Initialize last, when the controls that the overrides look
 * up exist. Start-up fills both boxes, and DoPrint hands PrintReport a callback that turns their
 * text into the report's parameters and, while selection_on_ is set, into its selection formula.
 * The data source serves the finder of the two boxes; the print itself does not read it.
 */
#include "print_banks_screen.h"

#include <string>

#include "QMYPBANK/layout.h"
#include "screens/framework/field_names.h"
#include "host/report/formula.h"
#include "host/ui/field_edit.h"
#include "host/ui/names.h"

namespace screens::reports {

namespace ui = host::ui;
namespace QMYPBANK = qm::setup::QMYPBANK;
using framework::ReportPrinter;

namespace {

// The frame is as wide as the screen less this.
constexpr double kResizeMargin = 9000;

constexpr char kBankRange[] = "fecYPBANK_BANKCODE";
constexpr char kReport[] = "ypprbank";
constexpr const char* kBankView = qm::setup::QMYPBANK::kRotoId;
// One field under two names: the finder looks it up by the view's name, the selection formula uses
// the report's.
constexpr const char* kBankKeyField = QM_FIELD(qm::setup::QMYPBANK, BANKCODE);
constexpr const char* kReportField = QM_REPORT_FIELD(QMYPBANK, BANKCODE);
constexpr std::int16_t kCodeLength = 12;

}  // namespace

PrintBanksScreen::PrintBanksScreen(const framework::ScreenRow& row, ui::Desktop& desktop,
                                   const host::services::LanguageLibraries& libraries)
    : ReportScreen(row, desktop, libraries) {
  banks_ = &control().Make<ui::DataSource>("dsYPBANK", ui::kNoIndex, nullptr);
  banks_->Set(ui::props::kViewID, kBankView);
  // The boxes keep this function, so it looks its box up by index at each click.
  BuildRangeScreen(kBankRange, [this](int i, ui::Event& e) {
    RangeFinder(e, static_cast<ui::FieldEditControl&>(control().Item(kBankRange, i)), *banks_,
                kBankView, kBankKeyField, {});
  });
  Initialize();
}

// When the shell's opening fails, sources already open are closed before the same exception goes
// on to the caller.
void PrintBanksScreen::OpenDataSources() {
  try {
    ScreenShell::OpenDataSources();
  } catch (...) {
    CloseDataSources();
    throw;
  }
}

// Also runs on the failure path of OpenDataSources, where the source may not be active. A
// UiException is swallowed so that it cannot replace the one about to be rethrown.
void PrintBanksScreen::CloseDataSources() {
  try {
    if (banks_ != nullptr && banks_->active()) banks_->Set(ui::props::kActive, false);
  } catch (const ui::UiException&) {
  }
}

void PrintBanksScreen::LocalizeUIControls() {
  ReportScreen::LocalizeUIControls();
  const auto s = screen_resources();
  if (s == nullptr) return;
  control().Item(kRangeFrame).Set(ui::props::kCaption, s->GetResString(1210));
  control().Item(kBankRange, 0).Set(ui::props::kCaption, s->GetResString(1201));
  control().Item(kBankRange, 1).Set(ui::props::kCaption, s->GetResString(1202));
}

void PrintBanksScreen::InitLayoutTable() {
  AnchorControl(close_button(), 15);
  set_layout_ready(true);
}

void PrintBanksScreen::AfterResize() {
  // The frame takes the screen's width less the margin; a width that is
  // not positive is refused and the frame keeps its own.
  ui::Control& frame = control().Item(kRangeFrame);
  // A screen 12000 wide gives a frame of 3000. At 9000 or less the Close button stays where it is
  // too.
  const double width = control().Get(ui::props::kScaleWidth).Number() - kResizeMargin;
  if (width <= 0) return;
  frame.Move(frame.Left(), frame.Top(), width, frame.Height());
  ui::Control& close = close_button();
  // Keeps the right edges of button and frame together: frame left 120, width 3000 and a button of
  // 1200 give 1920.
  close.Move(frame.Left() + width - close.Width(), close.Top(), close.Width(), close.Height());
}

void PrintBanksScreen::ScreenStartUp() {
  selection_on_ = true;
  control().Item(kBankRange, 0).Set(ui::props::kText, std::string());
  control().Item(kBankRange, 1).Set(ui::props::kText, std::string(kCodeLength, 'Z'));
}

void PrintBanksScreen::DoPrint() {
  PrintReport(kReport, [this](ReportPrinter& printer) {
    SetStandardParameters(printer);
    std::string prefix;
    framework::PrintModule::SetRangeParam(printer, services(), ui::Value(From()), ui::Value(To()),
                                          kCodeLength, &prefix, "");
    // The range goes into the report's parameters either way; switching the selection off only
    // drops the filter. Both bounds are included.
    if (selection_on_) {
      printer.SetSelectionCriteria(std::string(kReportField) + " >= " +
                                   host::report::FormulaText(From()) + " AND " + kReportField +
                                   " <= " + host::report::FormulaText(To()));
    }
  });
}

std::unique_ptr<host::desktop::HostedScreen> MakePrintBanksScreen(
    const framework::ScreenRow& row, ui::Desktop& desktop,
    const host::services::LanguageLibraries& libraries) {
  return std::make_unique<PrintBanksScreen>(row, desktop, libraries);
}

}  // namespace screens::reports
