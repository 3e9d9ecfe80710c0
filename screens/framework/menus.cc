// The shell's menus and commands every screen carries (File, Help, the
// popup menu, the Save button), and the window size forced back to the
// design size.
#include <filesystem>

#include "customize_box.h"
#include "host/ui/common_dialog.h"
#include "print.h"
#include "shell.h"

namespace screens::framework {

namespace ui = host::ui;
using ui::Value;

namespace {

// `item` is matched against what Command returns, so it holds only the part after the last
// underscore.
struct MenuHelp {
  const char* item;
  std::int32_t context;
};
// The help contexts of the File and Help items; each popup twin has its
// item's.
constexpr MenuHelp kMenuHelp[] = {
    {"Print", 120},    {"PrintSetup", 130}, {"Customize", 150}, {"Import", 110},
    {"Export", 111},   {"Close", 140},      {"Contents", 601},  {"UsingHelp", 613},
    {"About", 621},
};

// "mnuFile_Print" and "popmnuFile_Print" are one command.
std::string Command(const std::string& item) {
  const std::size_t at = item.rfind('_');
  // A name without an underscore gives an empty command, which matches no row of kMenuHelp.
  return at == std::string::npos ? std::string() : item.substr(at + 1);
}

}  // namespace

void ScreenShell::SetMenuHelpIds() {
  for (const char* item : kShellMenuItems) {
    const std::string command = Command(item);
    for (const MenuHelp& m : kMenuHelp) {
      if (command == m.item) control_.Item(item).Set(ui::props::kHelpContextID, m.context);
    }
  }
  // The Close button first, then every control of the screen with the
  // screen's topic, then the Save button.
  if (ui::Control* c = control_.Find(kCloseButton); c != nullptr && c->Has(ui::props::kHelpContextID)) {
    // The same context as the Close row of kMenuHelp, so the button and the menu item open one
    // topic.
    c->Set(ui::props::kHelpContextID, 140);
  }
  SetControlHelpIds(row_.topic_id);
  if (ui::Control* c = control_.Find(kSaveButton); c != nullptr && c->Has(ui::props::kHelpContextID)) {
    c->Set(ui::props::kHelpContextID, 10080);
  }
}

// Passes over menus and the Close and Save buttons, whose contexts SetMenuHelpIds sets itself;
// without these exceptions the screen's topic would replace the one just given to Close.
void ScreenShell::SetControlHelpIds(std::int32_t help_context) {
  for (ui::Control* c : control_.Controls()) {
    if (c->kind() == ui::ControlKind::kMenu || c->name() == kCloseButton ||
        c->name() == kSaveButton || !c->Has(ui::props::kHelpContextID)) {
      continue;
    }
    c->Set(ui::props::kHelpContextID, help_context);
  }
}

void ScreenShell::WireShellCommands() {
  // A screen that handles an item itself keeps its own handler.
  auto on = [this](const char* item, std::function<void()> command) {
    ui::Control* c = control_.Find(item);
    // Handles is asked once, at wiring, so a screen must attach its own click handlers before this
    // runs. A control the screen lacks is skipped.
    if (c == nullptr || c->Handles(ui::events::kClick)) return;
    c->On(ui::events::kClick, [command = std::move(command)](ui::Event&) { command(); });
  };
  for (const char* prefix : {"mnuFile_", "popmnuFile_"}) {
    const std::string p = prefix;
    // The temporary string lives until the call returns, which is enough because the name serves
    // only to find the control.
    on((p + "Print").c_str(), [this] { PrintCommand(); });
    on((p + "PrintSetup").c_str(), [this] { PrintSetupCommand(); });
    on((p + "Customize").c_str(), [this] {
      if (RunningOpen() && customize_allowed_) Guarded([this] { ShowCustomizeBox(); });
    });
    on((p + "Import").c_str(), [this] {
      if (RunningOpen()) Guarded([this] { mnuFile_Import(); });
    });
    on((p + "Export").c_str(), [this] {
      if (RunningOpen()) Guarded([this] { mnuFile_Export(); });
    });
    on((p + "Close").c_str(), [this] {
      if (RunningOpen()) CloseButton();
    });
  }
  for (const char* prefix : {"mnuHelp_", "popmnuHelp_"}) {
    const std::string p = prefix;
    on((p + "Contents").c_str(), [this] { HelpContents(); });
    on((p + "UsingHelp").c_str(), [this] { UsingHelp(); });
    on((p + "About").c_str(), [this] { About(); });
  }
  on(kSaveButton, [this] { SaveButton(); });
  // The popup menu on the context-menu key, wherever the focus is (a
  // listener, so a screen's own key handler stays).
  auto popup_key = [this](ui::Event& e) {
    if (!e.args.empty() && e.args[0].Int() == kContextMenuKey) ShowMenus();
  };
  control_.Listen(ui::events::kKeyDown, popup_key);
  // Only controls that exist now get the listener; one added later won't open the popup menu by
  // key.
  for (ui::Control* c : control_.Controls()) {
    if (c->kind() != ui::ControlKind::kMenu) c->Listen(ui::events::kKeyDown, popup_key);
  }
  if (!row_.has(kOwnResize)) control_.Listen(ui::events::kResize, [this](ui::Event&) { Resize(); });
  Step(Epilogue::kQuiet, [this] { SetMenuHelpIds(); });
}

// Asked at each click rather than at wiring, so the handlers can be attached before the
// application is open and do nothing until then.
bool ScreenShell::RunningOpen() const { return user_mode_ && ui_app_is_open_; }

// Stops every exception of the command here and reports it after recording it, so code after a
// Guarded call still runs. Callers rely on that to restore state, such as the mouse pointer and
// resizing_. A nested call hides its failure from the outer one.
void ScreenShell::Guarded(const std::function<void()>& command) {
  try {
    command();
  } catch (...) {
    errors().Catch(std::current_exception());
    ShellOnError(Epilogue::kStandard);
  }
}

void ScreenShell::PrintCommand() {
  if (!RunningOpen()) return;
  Guarded([this] {
    if (!MayCloseCheck()) return;
    std::int32_t status = 0;
    // The handler of the before event can set the status to 1 to cancel; then neither the print
    // nor the after event happens.
    FireBeforeCtlClick("", "mnuFile_Print", &status);
    if (status == 1) return;
    // Has a guard of its own, so an error in DoPrint is reported there and the after event still
    // fires.
    RunDoPrint();
    FireAfterCtlClick("", "mnuFile_Print");
  });
}

void ScreenShell::ShowCustomizeBox() {
  // Remembered before the box opens, since showing it can take the focus away.
  ui::Control* active = control_.active_control();
  {
    // The inner block destroys the box before the focus is given back below.
    CustomizeBox box(desktop_, help_file_);
    CustomizeTarget target{this, row_.ScreenKey(), ServerName};
    if (box.InitCustomizeBox(cust_controls_.get(), session_.get(), std::move(target),
                             template_res_, profile_name_)) {
      box.Show(&control_);
      // Nothing here asks how the box was left: its working profile is taken over and applied once
      // Show returns. When InitCustomizeBox fails, the present profile stays.
      profile_name_ = box.WorkingProfile();
      ApplyCustomProfile();
    }
  }
  // The focus goes back where it was, or to the Close button.
  auto can_focus = [](ui::Control* c) {
    return c != nullptr && c->EffectiveEnabled() && c->EffectiveVisible();
  };
  if (can_focus(active)) {
    control_.SetFocus(*active);
  } else if (ui::Control* close = control_.Find(kCloseButton); can_focus(close)) {
    control_.SetFocus(*close);
  }
}

void ScreenShell::RunDoPrint() { Guarded([this] { DoPrint(); }); }

void ScreenShell::PrintScreenReport() {
  const int pointer = desktop_.mouse_pointer;
  desktop_.mouse_pointer = ui::kPointerHourglass;
  Guarded([this] {
    ReportPrinter printer(services());
    const std::string report = GetReportName();
    if (!printer.OpenReport(report, GetPrintSetupId(), row_.program_id, &control_)) {
      // Cancelled at the destination dialog (nothing to show) or not opened:
      // the reason is in the session's error list.
      messages_.ShowErrors();
      return;
    }
    // Belongs between opening and printing: the printer must have its report open, and the report
    // needs its parameters before it runs.
    SetScreenReportParams(printer);
    // A printed report has shown the session's messages already; a failed
    // one leaves its reason in the list.
    if (!printer.PrintReport(report, {}, {}, &control_)) messages_.ShowErrors();
  });
  // Reached after an error too, because Guarded lets none through.
  desktop_.mouse_pointer = pointer;
}

void ScreenShell::PrintSetupCommand() {
  if (!RunningOpen() || session_ == nullptr || session_->IsRemote()) return;
  Guarded([this] {
    std::int32_t status = 0;
    FireBeforeCtlClick("", "mnuFile_PrintSetup", &status);
    if (status == 1) return;
    // The print setup of (setup ID, program ID): the printer dialog, its
    // choice kept as the user's preference.
    const std::string key = "PRINTSETUP " + GetPrintSetupId();
    ui::DialogRequest request;
    request.kind = ui::DialogKind::kPrinter;
    request.title = ui_name_;
    const ui::DialogAnswer answer = desktop_.Dialog(request);
    // Three copies are stored as "COPIES=3". A cancelled dialog leaves the old preference in
    // place, yet the after event fires either way.
    if (answer.confirmed) {
      session_->WriteUserPreference(row_.program_id, key,
                                    "COPIES=" + std::to_string(answer.copies));
    }
    FireAfterCtlClick("", "mnuFile_PrintSetup");
  });
}

std::string ScreenShell::PrintSetupChoice() const {
  std::string value;
  if (session_ == nullptr) return value;
  // Casts const away so that this const method can call GetPrintSetupId. Without a session the
  // answer is empty text.
  ScreenShell& self = const_cast<ScreenShell&>(*this);
  session_->ReadUserPreference(row_.program_id, "PRINTSETUP " + self.GetPrintSetupId(), &value);
  return value;
}

void ScreenShell::HelpContents() {
  if (!RunningOpen()) return;
  Guarded([this] { ShowHelpPage(ui::kHelpContents, 0); });
}

void ScreenShell::ContextHelp(std::int32_t help_context) {
  if (!RunningOpen()) return;
  Guarded([this, help_context] { ShowHelpPage(ui::kHelpContext, help_context); });
}

void ScreenShell::ShowHelpPage(std::int32_t command, std::int32_t help_context) {
  ui::clsCommonDialog help(desktop_);
  help.HelpFile = help_file_;
  help.HelpCommand = command;
  help.HelpContext = std::to_string(help_context);
  help.HelpKey = row_.LaunchID();
  help.hWnd = control_.window();
  help.ShowHelp();
  // A return of 0 counts as help that did not open, and the user gets the message instead.
  if (help.APIReturn() == 0) desktop_.MsgBox(texts_.HelpMissingText, ui::kBoxOk, ui_name_);
}

void ScreenShell::UsingHelp() {
  if (!RunningOpen()) return;
  Guarded([this] {
    const std::string url = session_ != nullptr ? session_->HelpUrl() : std::string();
    // rfind with position 0 tests only the start of the text, and in lower case. No session, an
    // empty address or another scheme such as "file:" ends in the message below.
    const bool web = url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
    if (help_file_.empty() || !web) {
      desktop_.MsgBox(texts_.HelpMissingText, ui::kBoxOk, ui_name_);
      return;
    }
    FireOnLaunchURL(url);
  });
}

void ScreenShell::About() {
  if (!RunningOpen()) return;
  Guarded([this] {
    // One missing resource object is enough for the error box, since the about box reads names
    // from all three.
    if (screen_res_ == nullptr || message_res_ == nullptr || template_res_ == nullptr) {
      ui::BoxRequest box;
      box.prompt = std::string("[About ") + row_.fallback_title + "]" + kTwoLineBreaks +
                   "Localized resources aren't available.";
      box.title = "Error";
      box.style = ui::kBoxCritical | ui::kBoxHelpButton;
      box.help_file = help_file_;
      box.help_context = kHelpResourceWarning;
      desktop_.MsgBox(box);
      return;
    }
    // The about box: a modal form over the three resource objects.
    ui::Form& about = desktop_.NewForm("frmAbout");
    about.Set(ui::props::kCaption, "About " + ui_name_);
    about.Move(0, 0, 5400, 2700);
    const std::pair<const char*, std::string> lines[] = {
        {"lblName", ui_name_},
        {"lblScreen", screen_res_->name()},
        {"lblMessages", message_res_->name()},
        {"lblTemplate", template_res_->name()},
        {"lblVersion", std::string("Version ") + kScreenVersion},
    };
    // The five labels stand 360 apart, at 150, 510, 870, 1230 and 1590. The loop leaves `top` at
    // 1950 for the button, which ends at 2310 inside the form's 2700.
    double top = 150;
    for (const auto& [name, text] : lines) {
      ui::Control& l = about.Add(ui::ControlKind::kLabel, name);
      l.Move(150, top, 5100, 300);
      l.Set(ui::props::kCaption, text);
      top += 360;
    }
    ui::Control& ok = about.Add(ui::ControlKind::kCommandButton, "cmdOK");
    ok.Move(3900, top, 1200, 360);
    ok.Set(ui::props::kCaption, "OK");
    // The form is captured by reference, which holds because it is destroyed only after the modal
    // Show has returned; hiding it is what ends Show.
    ok.On(ui::events::kClick, [&about](ui::Event&) { about.Hide(); });
    about.Show(true, &control_);
    desktop_.DestroyForm(about);
  });
}

void ScreenShell::SaveButton() {
  if (!RunningOpen()) return;
  // Lets events already waiting run first, so the save sees what their handlers changed.
  desktop_.DoEvents();
  RunDoSave();
}

void ScreenShell::Resize() {
  // The Move below can raise another resize event; the flag makes that inner call return at once
  // instead of recursing.
  if (resizing_) return;
  resizing_ = true;
  Guarded([this] {
    const double width = control_.Get(ui::props::kScaleWidth).Number();
    const double height = control_.Get(ui::props::kScaleHeight).Number();
    // The anchored controls follow the larger of the present and the
    // design size.
    auto apply = [this](double w, double h) {
      // Until the layout is ready no control is moved, but the design size is still enforced.
      if (layout_ready_) {
        ui::LayoutApply(0, static_cast<float>(w), 0, static_cast<float>(h), layout_,
                        row_.has(kOlderLayout) ? ui::LayoutBuild::kOlder : ui::LayoutBuild::kCurrent);
      }
    };
    if (width >= design_width_ && height >= design_height_) {
      apply(width, height);
    } else {
      // One side that is too small is enough to get here, and each side is corrected by itself:
      // with a design of 9000 by 6000, a window of 8000 by 7000 becomes 9000 by 7000.
      const double w = std::max<double>(width, design_width_);
      const double h = std::max<double>(height, design_height_);
      control_.Move(control_.Left(), control_.Top(), w, h);
      apply(w, h);
      Raise(host::desktop::kOnUIForceSize,
            {Value(w), Value(h), Value(static_cast<double>(ui::kTwipsPerPixel)),
             Value(static_cast<double>(ui::kTwipsPerPixel))});
    }
    // The closed-screen frame and label follow the width.
    const double frame_width = control_.Get(ui::props::kScaleWidth).Number() - 300;
    if (ui::Control* f = control_.Find(kClosedFrame); f != nullptr && frame_width > 0) {
      f->Set(ui::props::kWidth, frame_width);
      if (ui::Control* l = control_.Find(kClosedLabel); l != nullptr && frame_width > 300) {
        l->Move(150, 300, frame_width - 300, std::max(0.0, f->Height() - 600));
      }
    }
    // Runs while resizing_ is still set, so a size change made there doesn't start this method
    // again.
    AfterResize();
  });
  resizing_ = false;
}

}  // namespace screens::framework
