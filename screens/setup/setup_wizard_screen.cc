/*
 * Builds the wizard's form and runs the ticked commands through one data source, wizard_, then
 * closes the screen. Create goes through the shell's SaveButton, and the work is in qmDoSave:
 * CreateWizardDefaults calls RunCommand for each ticked box and, after a good bank run, ShowTips.
 * The tips dialog is reachable through tips_ only while it is open, and PrintTips reads its texts
 * from there. OpenDataSources must have activated wizard_ before a command can run.
 */
#include "setup_wizard_screen.h"

#include <cctype>
#include <cstdio>

#include "QMOPTIO/layout.h"
#include "QMSETW/layout.h"
#include "screens/framework/field_names.h"
#include "host/core/date_time.h"
#include "host/report/report.h"
#include "host/services/localizer.h"
#include "host/ui/names.h"
#include "screens/framework/print.h"

namespace screens::setup {

namespace ui = host::ui;
namespace QMSETW = qm::setup::QMSETW;
namespace QMOPTIO = qm::setup::QMOPTIO;
using ui::Value;

namespace {

// Geometry in twips.
constexpr double kWizWidth = 8700, kWizHalf = kWizWidth / 2, kWizLeft = 120;
// Each top follows from the part above it: the tip starts at 120 + 1500 + 120 = 1740 and the
// buttons at 1740 + 600 + 120 = 2460.
constexpr double kWizFrameHeight = 1500, kWizTipTop = kWizLeft + kWizFrameHeight + 120;
constexpr double kWizTipHeight = 600;
constexpr double kWizButtonTop = kWizTipTop + kWizTipHeight + 120;
constexpr double kWizButtonWidth = 1200, kWizButtonHeight = 360;

// Texts of the screen's language library.
constexpr std::int32_t kWizFrame = 1210, kWizTip = 1211, kWizBanks = 1212, kWizCodes = 1213;
constexpr std::int32_t kWizCreate = 1028;
constexpr std::int32_t kWizTips[3] = {1215, 1216, 1217};
// Messages.
constexpr std::int32_t kWizNothingTicked = 27000;
constexpr std::int32_t kWizFailed = 27006;
// The template's Save caption, which the Create button takes before its own.
constexpr std::int32_t kWizTemplateSave = 1028;

// The File items the screen does without (menu and popup).
constexpr const char* kWizHiddenItems[] = {
    "mnuFile_Print", "mnuFile_PrintSetup", "mnuFile_s1", "mnuFile_Customize", "mnuFile_s2",
    "mnuFile_Import", "mnuFile_Export", "mnuFile_s3", "popmnuFile_Print", "popmnuFile_PrintSetup",
    "popmnuFile_s1", "popmnuFile_Customize", "popmnuFile_s2", "popmnuFile_Import",
    "popmnuFile_Export", "popmnuFile_s3"};

// The tips dialog's geometry.
constexpr double kTipsWidth = 9000, kTipsLabel = 1500, kTipsInset = 120;

// Splits a date held as one number: 20240305 gives 2024, 3 and 5, written as "2024-03-05". The
// buffer fits these ten characters and the terminator.
std::string IsoDate(host::core::Date d) {
  char text[11];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.ymd / 10000, d.ymd / 100 % 100, d.ymd % 100);
  return text;
}

}  // namespace

SetupWizardScreen::SetupWizardScreen(const framework::ScreenRow& row, ui::Desktop& desktop,
                                     const host::services::LanguageLibraries& libraries)
    : ScreenShell(row, desktop, libraries) {
  // Build goes first: the hooks below find the controls by name and reach the data source through
  // wizard_.
  Build();
  Initialize();
}

void SetupWizardScreen::Build() {
  ui::Form& f = control();
  f.Move(0, 0, kWizWidth + 2 * kWizLeft, kWizButtonTop + kWizButtonHeight + kWizLeft);
  wizard_ = &f.Make<ui::DataSource>("dsQMSETW", ui::kNoIndex, nullptr);
  wizard_->Set(ui::props::kViewID, QMSETW::kRotoId);
  // Placed on the form and not used.
  f.Make<ui::DataSource>("dsTXGRP", ui::kNoIndex, nullptr).Set(ui::props::kViewID, "TX0003");
  f.Make<ui::DataSource>("dsQMOPTS", ui::kNoIndex, nullptr)
      .Set(ui::props::kViewID, QMOPTIO::kRotoId);

  ui::Control& picture = f.Add(ui::ControlKind::kPictureBox, "Picture1");
  picture.Move(kWizLeft, kWizLeft, kWizHalf - 2 * kWizLeft, kWizFrameHeight);
  ui::Control& frame = f.Add(ui::ControlKind::kFrame, "frameSetup");
  frame.Move(kWizHalf, kWizLeft, kWizHalf, kWizFrameHeight);
  for (int box = 0; box < 2; ++box) {
    // Item 0 (source codes) above item 1 (bank accounts).
    ui::Control& c = f.Add(ui::ControlKind::kCheckBox, kCreateBoxes, box, &frame);
    // The box index sets the height: item 0 at 120 + 400 = 520, item 1 at 1000. The same index is
    // what Ticked takes and the command number RunCommand is given.
    c.Move(kWizHalf + 240, kWizLeft + 400 + box * 480, kWizHalf - 480, 300);
    c.Set(ui::props::kValue, 1);
  }
  ui::Control& tip = f.Add(ui::ControlKind::kLabel, "lblTip");
  tip.Move(kWizLeft, kWizTipTop, kWizWidth, kWizTipHeight);
  ui::Control& create = f.Add(ui::ControlKind::kCommandButton, kCreateButton);
  create.Move(kWizLeft, kWizButtonTop, kWizButtonWidth, kWizButtonHeight);
  create.On(ui::events::kClick, [this](ui::Event&) { SaveButton(); });
  f.Item(framework::kCloseButton)
      .Move(kWizLeft + kWizWidth - kWizButtonWidth, kWizButtonTop, kWizButtonWidth,
            kWizButtonHeight);
}

// ---- Hooks

void SetupWizardScreen::OpenDataSources() {
  try {
    // Checked inside the try, so a missing session takes the same way out as a failed activation:
    // close, then rethrow.
    if (UISession() == nullptr || company_link() == nullptr) {
      ui::Raise(91, "OpenDataSources", "Object variable or With block variable not set");
    }
    wizard_->Set(ui::props::kProgramName, "QM4911");
    // The session and company link must be in place before the source is activated.
    wizard_->SetSession(&UISession()->session(), company_link()->handle());
    if (!wizard_->active()) wizard_->Set(ui::props::kActive, true);
  } catch (...) {
    CloseDataSources();
    throw;
  }
}

void SetupWizardScreen::InitControlStates() {
  ScreenShell::InitControlStates();
  // Done after the shell has set its own states, so that hiding these items has the last word.
  for (const char* item : kWizHiddenItems) SetShown(item, false);
}

void SetupWizardScreen::StartUIApp() { SharedStart(); }

void SetupWizardScreen::LocalizeUIControls() {
  const auto s = screen_resources();
  // Without the screen's language library the captions stay as they are.
  if (s == nullptr) return;
  control().Item("frameSetup").Set(ui::props::kCaption, s->GetResString(kWizFrame));
  control().Item(kCreateBoxes, 0).Set(ui::props::kCaption, s->GetResString(kWizCodes));
  control().Item(kCreateBoxes, 1).Set(ui::props::kCaption, s->GetResString(kWizBanks));
  control().Item("lblTip").Set(ui::props::kCaption, s->GetResString(kWizTip));
  ui::Control& create = control().Item(kCreateButton);
  if (const auto t = template_resources(); t != nullptr) {
    create.Set(ui::props::kCaption, t->GetResString(kWizTemplateSave));
  }
  create.Set(ui::props::kCaption, s->GetResString(kWizCreate));
  LocalizeFileMenuItems();
}

void SetupWizardScreen::ClearScreenCaptions() {
  control().Item(kCreateButton).Set(ui::props::kCaption, "");
  ClearFileMenuItemCaptions();
}

void SetupWizardScreen::CloseDataSources() {
  // Can be called when nothing was opened or a second time: a source that is not active is left
  // alone.
  if (wizard_ != nullptr && wizard_->active()) wizard_->Set(ui::props::kActive, false);
}

void SetupWizardScreen::InitLayoutTable() {
  ui::Form& f = control();
  AnchorControl(f.Item(framework::kCloseButton), 15);
  AnchorControl(f.Item(kCreateButton), 12);
  AnchorControl(f.Item("frameSetup"), 2);
  set_layout_ready(true);
}

void SetupWizardScreen::ReleaseUIGlobals() {
  // An error from unloading is swallowed here and does not reach the caller.
  try {
    main().MainUnload();
  } catch (...) {
  }
}

// ---- Create

bool SetupWizardScreen::Ticked(int box) const {
  return control().Item(kCreateBoxes, box).Get(ui::props::kValue).Int() != 0;
}

void SetupWizardScreen::qmDoSave() {
  // Cleared first, so that the messages of this run can appear.
  messages().SuppressMessages = false;
  if (!Ticked(0) && !Ticked(1)) {
    messages().ShowInfoMsg("", kWizNothingTicked);
    return;
  }
  // The result is not needed here, since the screen closes in both cases and CreateWizardDefaults
  // has already told the user of a failure.
  CreateWizardDefaults();
  desktop().mouse_pointer = ui::kPointerDefault;
  // Succeeded or failed, the run is over: the screen closes.
  CloseButton();
}

bool SetupWizardScreen::RunCommand(std::int16_t command, std::string* why) {
  // Noted before the run, so a command that fails is in the log as well.
  if (command_log_ != nullptr) command_log_->push_back(command);
  try {
    wizard_->Put(QM_FIELD(QMSETW, PROCESSCMD), Value(command), true);
    wizard_->Process();
    // There are two ways to fail. An exception puts its description into why; a return code other
    // than 0 gives false and leaves why as it was.
    return wizard_->LastReturnCode() == 0;
  } catch (const ui::UiException& e) {
    *why = e.error().description;
    return false;
  }
}

// Returns true when every ticked run succeeded. A box that is not ticked counts as done, so with
// only box 1 ticked command 0 is skipped and command 1 still runs.
bool SetupWizardScreen::CreateWizardDefaults() {
  desktop().DoEvents();
  std::string why;
  // The banks take the source codes the first run makes: a failed first
  // run stops before the second.
  const bool done = (!Ticked(0) || RunCommand(0, &why)) && (!Ticked(1) || RunCommand(1, &why));
  // Shown after good runs too, and before the summary message, so that the view's own reasons come
  // first.
  messages().ShowErrors();
  if (!done) {
    messages().ShowErrorMsg("", kWizFailed, Value(why));
    return false;
  }
  // Reached only when the bank run, if ticked, has succeeded; source codes alone bring no tips.
  if (Ticked(1)) ShowTips();
  return true;
}

// ---- The tips

void SetupWizardScreen::ShowTips() {
  const auto s = screen_resources();
  // Without a language library the dialog still opens, with empty labels.
  auto text = [&](std::int32_t id) { return s != nullptr ? s->GetResString(id) : std::string(); };
  ui::Form& form = desktop().NewForm("frmMsg");
  // Set before the dialog is shown, because the click on Print reaches PrintTips, which works on
  // tips_.
  tips_ = &form;
  form.Set(ui::props::kCaption, "Wizard Setup Tips");
  ui::Control& box = form.Add(ui::ControlKind::kFrame, "lblMsg");
  const double inner = kTipsWidth - 4 * kTipsInset;
  double y = 2 * kTipsInset;
  for (int n = 0; n < 3; ++n) {
    // PrintTips looks the texts up by these names, "Label1" and so on, so they must change
    // together.
    ui::Control& label = form.Add(ui::ControlKind::kLabel, "Label" + std::to_string(n + 1),
                                  ui::kNoIndex, &box);
    label.Move(2 * kTipsInset, y, inner, kTipsLabel);
    label.Set(ui::props::kCaption, text(kWizTips[n]));
    // Each label takes 1500 + 120, so y goes from 240 through 1860 and 3480 to 5100, which is then
    // the height of the frame. The buttons follow at 5100 + 240 = 5340.
    y += kTipsLabel + kTipsInset;
  }
  box.Move(kTipsInset, kTipsInset, kTipsWidth - 2 * kTipsInset, y);
  const double buttons = y + 2 * kTipsInset;
  ui::Control& print = form.Add(ui::ControlKind::kCommandButton, "APP_Print_Button");
  print.Set(ui::props::kCaption, "&Print");
  print.Move(kTipsInset, buttons, kWizButtonWidth, kWizButtonHeight);
  print.On(ui::events::kClick, [this](ui::Event&) { PrintTips(); });
  ui::Control& close = form.Add(ui::ControlKind::kCommandButton, framework::kCloseButton);
  close.Set(ui::props::kCaption, "Close");
  close.Move(kTipsWidth - kTipsInset - kWizButtonWidth, buttons, kWizButtonWidth, kWizButtonHeight);
  close.On(ui::events::kClick, [&form](ui::Event&) { form.Unload(); });
  form.Move(0, 0, kTipsWidth, buttons + kWizButtonHeight + 3 * kTipsInset);
  // This call has to last until the dialog is closed, because the next lines forget the form and
  // destroy it. The reference held by the Close handler is good for the same time.
  form.Show(true, &control());
  tips_ = nullptr;
  desktop().DestroyForm(form);
}

void SetupWizardScreen::PrintTips() {
  // The texts come from the dialog's labels, so without the dialog there is nothing to print.
  if (tips_ == nullptr) return;
  // Kept so that the pointer the user had is put back whether or not printing succeeds.
  const int pointer = desktop().mouse_pointer;
  desktop().mouse_pointer = ui::kPointerHourglass;
  // Fixed positions on the page, printed without the destination dialog.
  host::report::ReportDefinition declared;
  // The report is declared under this id before OpenReport asks for it, and the three parameters
  // named here are the ones set below.
  declared.id = kTipsReport;
  declared.name = std::string(kTipsReport) + ".rpt";
  declared.parameters = {"TITLE", "LABEL1", "LABEL2"};
  declared.prompt_destination = false;
  declared.takes_selection = false;
  host::report::Declare(declared);
  framework::ReportPrinter printer(services());
  printer.SetPrintDestination(host::report::kToPrinter);
  bool printed = false;
  // If the report cannot be opened, printed stays false and the error is shown below.
  if (printer.OpenReport(kTipsReport, "QM4911", row().program_id, tips_)) {
    printer.SetReportParam("TITLE", "Quillmark Wizard Setup Tips (" +
                                        IsoDate(main().company().session_date) + ")");
    for (const char* label : {"Label1", "Label2"}) {
      std::string upper = label;
      // Turns the control's name into the parameter's: "Label1" becomes "LABEL1". The cast is
      // needed because toupper is undefined for negative char values.
      for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      printer.SetReportParam(upper, tips_->Item(label).Get(ui::props::kCaption).Text());
    }
    printed = printer.PrintReport(kTipsReport, {}, {}, tips_);
  }
  // Put back before the error or the viewer is shown, so neither appears under the hourglass.
  desktop().mouse_pointer = pointer;
  if (!printed) {
    // The error's text, as an error.
    messages().ShowErrors();
    return;
  }
  // Reached only after a good print, so a failed one leaves the path of the last good output in
  // place.
  tips_output_ = printer.ReportOutputText();
  // No printer here: the page is in the print directory and shown.
  host::report::ShowViewer(desktop(), tips_output_, 1);
}

// The factory of the Setup Wizard screen's row in the screen table.
std::unique_ptr<host::desktop::HostedScreen> MakeSetupWizardScreen(
    const framework::ScreenRow& row, ui::Desktop& desktop,
    const host::services::LanguageLibraries& libraries) {
  return std::make_unique<SetupWizardScreen>(row, desktop, libraries);
}

}  // namespace screens::setup
