/*
 * Carries the printing work the report screens share: the Print button, the printer, range boxes,
 * finders, bank passwords and the run of one report. StartUIApp makes printer_ after the screen's
 * own start-up, and ReleaseUIGlobals ends it. In between, a screen's DoPrint calls PrintReport
 * with a callback that sets the parameters once the report is open. The names noted by that
 * callback are used to read the values back from the report into parameters_. Printing() guards
 * the shared printer: while it is true, neither a second print nor closing the screen is allowed.
 */
#include "report_screen.h"

#include "QMBANK/layout.h"
#include "QMTRHD/layout.h"
#include "screens/framework/defaults.h"
#include "screens/framework/field_names.h"
#include "host/core/text.h"
#include "host/ui/names.h"
#include "screens/framework/resource_locks.h"
#include "screens/framework/small_forms.h"

namespace screens::reports {

namespace ui = host::ui;
using framework::ReportPrinter;

namespace {

// The File menu items (and their popup twins) no report screen offers.
constexpr const char* kNeverOffered[] = {
    "mnuFile_Customize",    "mnuFile_s2",    "mnuFile_Import",    "mnuFile_Export",
    "mnuFile_s3",           "popmnuFile_Customize", "popmnuFile_s2", "popmnuFile_Import",
    "popmnuFile_Export",    "popmnuFile_s3"};
// Kept apart from the list above because these depend on whether the session is remote.
constexpr const char* kPrintSetupItems[] = {"mnuFile_PrintSetup", "popmnuFile_PrintSetup"};

// Template library captions: File > Print, Print Setup, Import, Export and
// their popup twins; the Print button.
constexpr std::pair<const char*, std::int32_t> kTemplateCaptions[] = {
    {"mnuFile_Print", 1004},       {"mnuFile_PrintSetup", 1005},    {"mnuFile_Import", 1007},
    {"mnuFile_Export", 1008},      {"popmnuFile_Print", 1016},      {"popmnuFile_PrintSetup", 1017},
    {"popmnuFile_Import", 1019},   {"popmnuFile_Export", 1020},     {kPrintButton, 1029}};

// The range boxes within their frame, in twips.
constexpr double kBoxLeft = 150, kFirstBoxTop = 330, kBoxGap = 420, kBoxHeight = 300;
// The label's share of a range box. It is added to the box width wherever a box is sized, so a
// caller passes the width without the label.
constexpr double kLabelWidth = 900;

}  // namespace

ReportScreen::ReportScreen(const framework::ScreenRow& row, ui::Desktop& desktop,
                           const host::services::LanguageLibraries& libraries)
    : ScreenShell(row, desktop, libraries) {
  // Added in the base constructor so that a derived constructor finds the button when it lays out
  // its controls.
  ui::Control& print = control().Add(ui::ControlKind::kCommandButton, kPrintButton);
  print.On(ui::events::kClick, [this](ui::Event&) { PrintButton(); });
}

// Having no printer counts as not printing, so callers that need one test the pointer as well.
bool ReportScreen::Printing() const {
  return printer_ != nullptr && !framework::PrintModule::PrintOk(*printer_);
}

// Returns the text untrimmed. From and To need BuildRangeScreen to have run, which sets
// range_boxes_; AddRangeFrame alone does not.
std::string ReportScreen::From() const {
  return control().Item(range_boxes_, 0).Get(ui::props::kText).Text();
}
std::string ReportScreen::To() const {
  return control().Item(range_boxes_, 1).Get(ui::props::kText).Text();
}

bool ReportScreen::QueryCloseUIApp() {
  if (Printing()) return false;
  return ScreenShell::QueryCloseUIApp();
}

void ReportScreen::PrintButton() {
  // Waiting events run first. They may change the state of the application, so the tests come
  // after them.
  desktop().DoEvents();
  if (!user_mode() || !UIAppIsOpen()) return;
  PrintCommand();
}

void ReportScreen::InitControlStates() {
  for (const char* item : kNeverOffered) {
    if (framework::ACCPACControl* w = UIAppControls().Find(item); w != nullptr)
      w->SetUIVisibleFlag(false);
  }
  const bool remote = UISession() != nullptr && UISession()->IsRemote();
  for (const char* item : kPrintSetupItems) {
    framework::ACCPACControl* w = UIAppControls().Find(item);
    if (w == nullptr) continue;
    // A remote session disables Print Setup on all report screens, but hides it only on those that
    // ask for it through HidePrintSetupWhenRemote.
    w->SetUIEnabledFlag(!remote);
    if (HidePrintSetupWhenRemote()) w->SetUIVisibleFlag(!remote);
  }
}

// The order matters: the shared start may refuse, then the screen fills its controls, and only
// then is the printer made. If no usable printer results, the screen shows its StartupMessage and
// closes.
void ReportScreen::StartUIApp() {
  if (!SharedStart()) return;
  ScreenStartUp();
  // The screen's own start-up may have closed the application, in which case no printer is made.
  if (!UIAppIsOpen()) return;
  if (printer_ == nullptr) {
    // A factory, when set, replaces the standard printer. It may return null, which the next test
    // catches.
    printer_ = printer_factory_ ? printer_factory_(services())
                                : std::make_unique<ReportPrinter>(services());
  }
  if (printer_ == nullptr || Printing()) {
    messages().ShowErrorMsg("", StartupMessage());
    CloseButton();
    return;
  }
  // File > Print and the separator under Print Setup are the screen's.
  for (const char* item : {"mnuFile_Print", "mnuFile_s1", "popmnuFile_Print", "popmnuFile_s1"}) {
    if (framework::ACCPACControl* w = UIAppControls().Find(item); w != nullptr)
      w->SetUIVisibleFlag(true);
  }
}

// Derived screens call this first and then set their own captions. Without the template library
// the captions stay as they are.
void ReportScreen::LocalizeUIControls() {
  const auto t = template_resources();
  if (t == nullptr) return;
  for (const auto& [item, number] : kTemplateCaptions)
    control().Item(item).Set(ui::props::kCaption, t->GetResString(number));
}

// Walks the same table as LocalizeUIControls, so an entry added there is both filled and cleared.
void ReportScreen::ClearScreenCaptions() {
  for (const auto& [item, number] : kTemplateCaptions) control().Item(item).Set(ui::props::kCaption, "");
}

void ReportScreen::ReleaseUIGlobals() {
  try {
    if (printer_ != nullptr) framework::PrintModule::PrintDone(*printer_);
    main().MainUnload();
  } catch (...) {
  }
  // Stands outside the try, so the printer is dropped even when ending the print or unloading
  // throws. PrintDone still needs the object and therefore comes first.
  printer_.reset();
}

ui::Control& ReportScreen::AddRangeFrame(const char* frame_name, const char* boxes, double left,
                                         double top, double width, double height,
                                         double box_width,
                                         std::function<void(int, ui::Event&)> finder) {
  ui::Form& f = control();
  ui::Control& frame = f.Add(ui::ControlKind::kFrame, frame_name);
  frame.Move(left, top, width, height);
  for (int i = 0; i < 2; ++i) {
    auto& box = f.Make<ui::FieldEditControl>(boxes, i, &frame);
    box.set_label_width(kLabelWidth);
    box.ShowButtons(true, false);
    // Positions count from the form, not from the frame. With a frame at 120, 120 the second box
    // lies at left 120 + 150 = 270 and top 120 + 330 + 420 = 870; a box width of 2000 makes the
    // control 2900 wide.
    box.Move(left + kBoxLeft, top + kFirstBoxTop + i * kBoxGap, kLabelWidth + box_width,
             kBoxHeight);
    box.On(ui::events::kError, [this](ui::Event&) { messages().ShowErrors(); });
    // Each box keeps its own copy of the finder function and its index, since the parameter is
    // gone once this method returns.
    box.On(ui::events::kButtonClick, [i, finder](ui::Event& e) { finder(i, e); });
  }
  return frame;
}

void ReportScreen::BuildRangeScreen(const char* boxes,
                                    std::function<void(int, ui::Event&)> finder) {
  using namespace range_screen;
  range_boxes_ = boxes;
  control().Move(0, 0, kDesignWidth, kDesignHeight);
  AddRangeFrame(kRangeFrame, boxes, kFrameLeft, kFrameTop, kFrameWidth, kFrameHeight, kBoxWidth,
                std::move(finder));
  print_button().Move(kFrameLeft, kButtonTop, kButtonWidth, kButtonHeight);
  close_button().Move(kFrameLeft + kFrameWidth - kButtonWidth, kButtonTop, kButtonWidth,
                      kButtonHeight);
}

// Takes the width without the label, as AddRangeFrame does: 2000 gives a control of 2900. Position
// and height stay.
void ReportScreen::SetRangeBoxWidth(const char* boxes, double box_width) {
  for (int i = 0; i < 2; ++i) {
    ui::Control& box = control().Item(boxes, i);
    box.Move(box.Left(), box.Top(), kLabelWidth + box_width, box.Height());
  }
}

// Shows the finder of one range box and types the picked key into it. Another button, an inactive
// source, an unknown key field or a cancelled finder leaves the box unchanged.
void ReportScreen::RangeFinder(ui::Event& e, ui::FieldEditControl& box, ui::DataSource& source,
                               const std::string& view, const std::string& key_field,
                               const std::vector<std::int32_t>& columns) {
  if (e.args.size() > 1) e.args[1] = 1;  // the screen's finder, not the control's
  if (e.args.empty() || e.args[0].Int() != ui::kButtonFinder) return;
  if (!source.active() || source.client() == nullptr) return;
  ui::Finder& finder = box.finder();
  finder.ViewID = view;
  finder.DisplayFieldIDs = columns;
  try {
    // The finder wants the field's number, which is looked up by name in the open source. If that
    // fails, the click ends without a message.
    finder.ReturnFieldIDs = {source.Field(key_field).id};
  } catch (const ui::UiException&) {
    return;
  }
  if (finder.Show(desktop(), *source.client(), view) && !finder.returned().empty())
    box.Type(finder.returned().front());
}

// Makes the code field with its finder and, beside it, a disabled field for the name. Both are
// bound to the same source, so they show the same bank. The code field is returned for the screen
// to add its own handlers.
ui::FieldEditControl& ReportScreen::AddBankFields(const char* code_name, const char* name_name,
                                                 ui::DataSource& banks, double left, double top,
                                                 double label_width, double box_width,
                                                 double right, double height) {
  namespace Bank = qm::setup::QMBANK;
  ui::Form& f = control();
  auto& code = f.Make<ui::FieldEditControl>(code_name, ui::kNoIndex, nullptr);
  code.Bind(&banks, std::to_string(Bank::BANKCODE));
  code.set_label_width(label_width);
  code.ShowButtons(true, false);
  code.Move(left, top, label_width + box_width, height);
  code.finder().ViewID = Bank::kRotoId;
  code.finder().DisplayFieldIDs = {Bank::BANKCODE, Bank::BANKNAME, 14, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 59};
  code.On(ui::events::kError, [this](ui::Event&) { messages().ShowErrors(); });
  auto& name = f.Make<ui::FieldEditControl>(name_name, ui::kNoIndex, nullptr);
  name.Bind(&banks, std::to_string(Bank::BANKNAME));
  name.set_label_width(0);
  name.ShowButtons(false, false);
  const double name_left = left + label_width + box_width + 120;
  // The name takes the room up to the right limit. With left 120, label 900, box 1500 and right
  // 6000 it starts at 2640 and is 3360 wide.
  name.Move(name_left, top, right - name_left, height);
  name.Set(ui::props::kEnabled, false);
  return code;
}

// Offers the transaction headers of one bank only and types the picked reference into the box. The
// same conditions as in RangeFinder end the click without a change.
void ReportScreen::BankReferenceFinder(ui::Event& e, ui::FieldEditControl& box,
                                       ui::DataSource& headers, const std::string& bank,
                                       const std::vector<std::int32_t>& columns) {
  namespace Trhd = qm::transactions::QMTRHD;
  if (e.args.size() > 1) e.args[1] = 1;  // the screen's finder, not the control's
  if (e.args.empty() || e.args[0].Int() != ui::kButtonFinder) return;
  if (!headers.active() || headers.client() == nullptr) return;
  ui::Finder& finder = box.finder();
  finder.ViewID = Trhd::kRotoId;
  finder.DisplayFieldIDs = columns;
  finder.ReturnFieldIDs = {Trhd::REFERENCE};
  // The finder belongs to the box and is used again at each click, so the filter of an earlier
  // bank must go before the new one is set.
  finder.Filter.clear();
  finder.FilterOn(QM_FIELD(Trhd, BANKCODE), bank);
  finder.InitKeyType = 7;
  finder.Order = 0;
  // The start key is the bank followed by the text now in the box, in that order.
  finder.InitKeyValue = {ui::Value(bank), ui::Value(box.Get(ui::props::kText).Text())};
  if (!finder.Show(desktop(), *headers.client(), Trhd::kRotoId) || finder.returned().empty()) return;
  // References are stored right-aligned.
  const std::string& picked = finder.returned().front();
  const std::size_t first = picked.find_first_not_of(' ');
  // Strips the padding: blanks followed by 123 are typed as 123, and a reference of blanks only as
  // an empty text.
  box.Type(first == std::string::npos ? std::string() : host::core::Trimmed(picked.substr(first)));
}

// Narrows the source to the filter, so the walk that follows meets only those banks. A filter the
// source rejects is reported and counts as a refusal.
bool ReportScreen::AskBankPasswordsWhere(ui::DataSource& banks, const std::string& filter) {
  try {
    banks.Browse(filter, true);
  } catch (const ui::UiException&) {
    messages().ShowErrorMsg("", 10145, ui::Value(errors().current().description));
    errors().Clear();
    return false;
  }
  return AskBankPasswords(banks);
}

// Walks the source from its first record and returns true only if no bank on the way refuses. The
// first failed password, reported error or UiException ends the walk with false. A source without
// records returns true, as there is nothing to ask. An include function, when given, can leave
// banks out.
bool ReportScreen::AskBankPasswords(ui::DataSource& banks,
                                    const std::function<bool(ui::DataSource&)>& include) {
  namespace Bank = qm::setup::QMBANK;
  const auto text = [&](std::int32_t field) {
    return host::core::Trimmed(banks.FieldValue(std::to_string(field)).Text());
  };
  try {
    if (!banks.GoTop()) return true;
    do {
      // In this loop continue jumps to the GoNext condition, so a skipped bank still moves the
      // walk on.
      if (banks.FieldValue(std::to_string(Bank::SWPWACTIVE)).Int() == 0) continue;
      if (include && !include(banks)) continue;
      bool asked = false;
      framework::GetBankPassword(services(), &banks, &asked);
      // Errors reported while getting the password count as a refusal; the asked flag is looked at
      // only when there were none.
      if (messages().ShowErrors() > 0) return false;
      if (!asked) continue;
      // The prompt names the bank, or shows its code when the name is blank.
      std::string name = text(Bank::BANKNAME);
      if (name.empty()) name = text(Bank::BANKCODE);
      if (!framework::CheckBankPassword(services(), banks, name)) return false;
    } while (banks.GoNext());
  } catch (const ui::UiException&) {
    errors().Clear();
    messages().ShowErrors();
    return false;
  }
  return true;
}

// Each source is closed in a try of its own, so one failure does not keep the rest open. The lock
// goes last, after the closing attempts, and only if a name was given. The names must belong to
// data sources, because the cast does not check.
void ReportScreen::CloseSources(std::initializer_list<const char*> names, std::string_view lock) {
  for (const char* name : names) {
    try {
      auto& source = static_cast<ui::DataSource&>(control().Item(name));
      if (source.active()) source.Set(ui::props::kActive, false);
    } catch (...) {
    }
  }
  if (lock.empty()) return;
  try {
    framework::ResourceLocks(services()).ReleaseLock(2, lock);
  } catch (...) {
  }
}

void ReportScreen::SetStandardParameters(ReportPrinter& printer) {
  framework::PrintModule::SetStdReportParams(printer, services(), UIName(),
                                             main().company().multicurrency, "",
                                             host::core::Trimmed(main().user().user_id));
  // The call above sets its values without SetParameter, so the names are noted here for the
  // read-back in PrintReport.
  for (const char* name : {"USERNAME", "SYSTEMDATE", "SYSTEMTIME", "MCON"}) NoteParameter(name);
}

void ReportScreen::SetParameter(ReportPrinter& printer, const std::string& name,
                                const std::string& value) {
  NoteParameter(name);
  printer.SetReportParam(name, value);
}

// Opens the report, lets the callback set its parameters, and prints. Returns true only for a
// completed print. Without a printer, or while another print runs, it returns false at once, shows
// no message and keeps the parameters of the run before. Callers such as the register screen rely
// on the result to decide whether to settle.
bool ReportScreen::PrintReport(std::string_view report,
                               const std::function<void(ReportPrinter&)>& parameters,
                               std::string_view setup_id) {
  if (printer_ == nullptr || Printing()) return false;
  noted_.clear();
  parameters_.clear();
  const int pointer = desktop().mouse_pointer;
  desktop().mouse_pointer = ui::kPointerHourglass;
  bool printed = false;
  // A setup id from the caller wins; an empty one means the screen's own.
  const std::string setup = setup_id.empty() ? GetPrintSetupId() : std::string(setup_id);
  if (printer_->OpenReport(report, setup, row().program_id, &control())) {
    parameters(*printer_);
    // What the report holds now, in the order set.
    for (const std::string& name : noted_) {
      std::string value;
      // A name the report does not answer for is left out, so parameters_ can be shorter than the
      // list of noted names.
      if (printer_->report() != nullptr && printer_->report()->Parameter(name, &value))
        parameters_.emplace_back(name, value);
    }
    // The values were read back before this call, so parameters_ is filled even if the print
    // fails.
    printed = printer_->PrintReport(report, {}, {}, &control());
  }
  // A report not opened (cancelled at the destination dialog, or its
  // reason in the list) or not printed: the session's errors.
  if (!printed) messages().ShowErrors();
  desktop().mouse_pointer = pointer;
  return printed;
}

}  // namespace screens::reports
