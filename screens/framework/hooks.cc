// The shell routines of the hook contract (control collections, control
// flags, the user's profile, template flags) and the generic hook bodies.
#include "shell.h"

#include <utility>

#include "host/ui/data_source.h"
#include "host/ui/field_edit.h"
#include "host/ui/grid.h"

namespace screens::framework {

namespace ui = host::ui;
using ui::ControlKind;
using ui::Value;

namespace {

// Kinds the set-up does not wrap at all.
bool Skipped(ControlKind k) {
  // These kinds get no wrapper, so SetShown and SetEnabledFlag reach such a control through its
  // own properties instead of flags.
  return k == ControlKind::kCommonDialog || k == ControlKind::kFieldGroup ||
         k == ControlKind::kTimer;
}

// Kinds the customization cannot hide.
bool NotCustomizable(const ui::Control& c) {
  switch (c.kind()) {
    case ControlKind::kMenu:
    case ControlKind::kTabControl:
    case ControlKind::kLine:
    case ControlKind::kHScrollBar:
    case ControlKind::kVScrollBar:
    case ControlKind::kImageList:
    case ControlKind::kShape:
    case ControlKind::kTabStrip:
      return true;
    default:
      // The Close button is ruled out by name, not by kind: other buttons stay customizable, but a
      // profile can never take away the way out of the screen.
      return c.name() == kCloseButton;
  }
}

bool IsCustomizeItem(const std::string& name) {
  return name == "mnuFile_Customize" || name == "mnuFile_s2" || name == "popmnuFile_Customize" ||
         name == "popmnuFile_s2";
}

// The File items a screen may not have, blanked before localisation.
constexpr const char* kOptionalFileItems[] = {
    "mnuFile_Print",    "mnuFile_PrintSetup",    "mnuFile_Import",    "mnuFile_Export",
    "popmnuFile_Print", "popmnuFile_PrintSetup", "popmnuFile_Import", "popmnuFile_Export"};

}  // namespace

// The pointers are borrowed from the control collection, in its order; the kind test is what makes
// the downcast valid.
std::vector<ui::DataSource*> ScreenShell::DataSources() const {
  std::vector<ui::DataSource*> out;
  for (ui::Control* c : control_.Controls()) {
    if (c->kind() == ControlKind::kDataSource) out.push_back(static_cast<ui::DataSource*>(c));
  }
  return out;
}

// Sorts each control into one place: data sources, the closed frame and label, or the application
// controls. A customizable control is entered twice, cust_controls_ being given the wrapper
// app_controls_ has just made, so the two collections speak of the same control.
void ScreenShell::BuildControlCollections() {
  db_links_ = std::make_unique<ACCPACDBLinks>("ACCPACDBLinks");
  ds_controls_ = std::make_unique<ACCPACDSControls>(errors());
  app_controls_ = std::make_unique<ACCPACControls>(errors());
  closed_controls_ = std::make_unique<ACCPACControls>(errors());
  cust_controls_ = std::make_unique<ACCPACCustCtls>(errors());
  // After each Add the current error is tested: a failed wrap fails the
  // set-up (ShowUIFailed).
  auto check = [this](const void* added) {
    if (added == nullptr) errors().Raise(errors().current());
  };
  for (ui::Control* c : control_.Controls()) {
    if (c->kind() == ControlKind::kDataSource) {
      check(ds_controls_->Add(static_cast<ui::DataSource*>(c)));
    } else if (c->name() == kClosedFrame || c->name() == kClosedLabel) {
      check(closed_controls_->Add(c));
    } else if (!Skipped(c->kind())) {
      ACCPACControl* w = app_controls_->Add(c);
      check(w);
      if (!NotCustomizable(*c)) check(cust_controls_->Add(w));
    }
  }
}

// Emptied in the reverse of the building order, so the customizable entries go before the wrappers
// they were made from. Count is read once and entry 1 removed that often: three entries give three
// removals of number 1. A collection never built is passed over.
void ScreenShell::ReleaseControlCollections() {
  Step(Epilogue::kQuiet, [this] {
    auto empty = [](auto& coll) {
      if (!coll) return;
      for (std::int32_t n = coll->Count(); n > 0; --n) coll->Remove(Value(1));
      coll.reset();
    };
    empty(cust_controls_);
    empty(app_controls_);
    empty(closed_controls_);
    empty(ds_controls_);
    empty(db_links_);
  });
}

// The link objects are removed before the link itself is closed. A second call finds no entries
// and a null db_link_, and does nothing.
void ScreenShell::CloseDBLinks() {
  Step(Epilogue::kStandardNoShow, [this] {
    if (db_links_) {
      for (std::int32_t n = db_links_->Count(); n > 0; --n) db_links_->Remove(Value(1));
    }
    if (db_link_ != nullptr) {
      db_link_->Close();
      db_link_.reset();
    }
  });
}

// The screen's state is reset before the fields are blanked and AfterClearFields runs last. Each
// control has its own Step, so one that refuses the empty text does not stop the rest.
void ScreenShell::ClearFieldEditControls() {
  Step(Epilogue::kQuiet, [this] { ResetScreenState(); });
  for (ui::Control* c : control_.Controls()) {
    Step(Epilogue::kQuiet, [c] {
      if (c->kind() == ControlKind::kFieldEdit) c->Set(ui::props::kText, "");
    });
  }
  Step(Epilogue::kQuiet, [this] { AfterClearFields(); });
}

// The order matters: all flags go on first, then the profile hides its controls, then the starting
// states are applied. Resetting later would undo both. The collections must have been built before
// this call.
void ScreenShell::ResetControlFlags() {
  try {
    for (ACCPACControl* w : app_controls_->Elements()) {
      w->SetMacroEnabledFlag(true);
      w->SetUIEnabledFlag(true);
      w->SetMacroVisibleFlag(true);
      w->SetUIVisibleFlag(true);
    }
    ApplyCustomProfile();
    InitControlStates();
  } catch (...) {
    errors().Clear();
  }
}

void ScreenShell::ApplyCustomProfile() {
  if (!cust_controls_ || session_ == nullptr) return;
  // On such screens the showing pass leaves Save and Delete as they are; the hiding pass below
  // still applies to them when the profile names them.
  const bool keep_save_delete = row_.has(kProfileLeavesSaveDelete);
  for (ACCPACCustCtl* c : cust_controls_->Elements()) {
    const std::string name = c->Name();
    if (keep_save_delete && (name == "APP_Save_Button" || name == "APP_Delete_Button")) continue;
    c->SetEnabledFlag(true);
    c->SetVisibleFlag(true);
  }
  // Everything was shown first, so a control no longer named in the profile comes back; the list
  // holds only what to hide.
  std::vector<std::string> hidden;
  if (session_->HiddenControlsOfUser(row_.ScreenKey(), &hidden) != host::status::kOk) {
    errors().Set({ui::kErrViewBase + host::status::kHostFailure, "ApplyCustomProfile",
                  "The customization profile could not be read.", {}, 0});
    ShellOnError(Epilogue::kStandard);
    return;
  }
  for (const std::string& name : hidden) {
    // A name that is not a customizable control of the screen is skipped.
    if (ACCPACCustCtl* c = cust_controls_->Find(name); c != nullptr) {
      c->SetVisibleFlag(false);
      c->SetEnabledFlag(false);
    }
  }
}

void ScreenShell::SetTmplControlsState(ACCPACCollection<ACCPACControl>& collection, bool on) {
  for (ACCPACControl* w : collection.Elements()) SetTmplControlState(*w, on);
}

// Sets only the template's share of the flags; what the macro, screen or profile side has set is
// left alone. A wrapper without a control is treated as an ordinary one.
void ScreenShell::SetTmplControlState(ACCPACControl& w, bool on) {
  Step(Epilogue::kAdaptive, [&] {
    ui::Control* c = w.WrappedControl();
    if (c != nullptr && IsCustomizeItem(c->name())) {
      // Only the administrator sees Customize.
      const bool shown = on && customize_allowed_;
      // customize_allowed_ comes from CheckUISecurity, which must have run before. For a user
      // without the right, on = True still gives both flags False.
      w.SetEnabledFlag(Party::kTmpl, shown);
      w.SetVisibleFlag(Party::kTmpl, shown);
    } else if (on) {
      w.SetEnabledFlag(Party::kTmpl, true);
      w.SetVisibleFlag(Party::kTmpl, true);
    } else {
      w.SetVisibleFlag(Party::kTmpl, false);
      w.SetEnabledFlag(Party::kTmpl, false);
    }
  });
}

namespace {
// The File menu items whose captions are the template's, with their numbers.
constexpr std::pair<const char*, std::int32_t> kFileMenuCaptions[] = {
    {"mnuFile_Print", 1004},         {"popmnuFile_Print", 1016},  {"mnuFile_PrintSetup", 1005},
    {"popmnuFile_PrintSetup", 1017}, {"mnuFile_Import", 1007},    {"popmnuFile_Import", 1019},
    {"mnuFile_Export", 1008},        {"popmnuFile_Export", 1020}};
}  // namespace

// Without a session or launch information no event is fired. The event takes the code base before
// the handle, the other way round from GetLaunchInfo.
void ScreenShell::HostLaunch(const std::string& program_id) {
  std::string target_class, handle, code_base;
  if (session_ == nullptr ||
      !session_->GetLaunchInfo(program_id, ObjectKey, &target_class, &handle, &code_base)) {
    return;
  }
  FireOnLaunchObject(target_class, code_base, handle);
}

// Does nothing without template resources, so the captions stay as they were. The items are taken
// by Item with no test for a missing one, unlike ClearScreenCaptions.
void ScreenShell::LocalizeFileMenuItems() {
  if (template_res_ == nullptr) return;
  for (const auto& [name, number] : kFileMenuCaptions) {
    control_.Item(name).Set(ui::props::kCaption, template_res_->GetResString(number));
  }
}

// Walks the same table as LocalizeFileMenuItems, so an item added there is both blanked and
// captioned.
void ScreenShell::ClearFileMenuItemCaptions() {
  for (const auto& [name, number] : kFileMenuCaptions) {
    control_.Item(name).Set(ui::props::kCaption, std::string());
  }
}

// A wrapped control is changed through its UI flag, so the other parties' flags still count;
// setting the property directly would pass them by. Only a control without a wrapper there, such
// as the closed label, has its property set. An unknown name is ignored.
void ScreenShell::SetShown(std::string_view name, bool shown) {
  try {
    if (ACCPACControl* w = app_controls_ ? app_controls_->Find(name) : nullptr; w != nullptr) {
      w->SetUIVisibleFlag(shown);
    } else if (ui::Control* c = control_.Find(name); c != nullptr) {
      c->Set(ui::props::kVisible, shown);
    }
  } catch (...) {
    // A control that refuses the change keeps its state; the screen goes on.
  }
}

void ScreenShell::SetEnabledFlag(std::string_view name, bool enabled) {
  try {
    if (ACCPACControl* w = app_controls_ ? app_controls_->Find(name) : nullptr; w != nullptr) {
      w->SetUIEnabledFlag(enabled);
    } else if (ui::Control* c = control_.Find(name); c != nullptr) {
      c->Set(ui::props::kEnabled, enabled);
    }
  } catch (...) {
    // As SetShown: the control keeps its state.
  }
}

// Outside user mode the data sources keep the program name they have.
void ScreenShell::SetDataSourcePrograms() {
  if (!user_mode_) return;
  for (ui::DataSource* ds : DataSources()) ds->Set(ui::props::kProgramName, row_.program_id);
}

// With layout_ready_ False the next show builds the table again.
void ScreenShell::ClearLayoutTable() {
  Step(Epilogue::kQuiet, [this] {
    layout_.clear();
    layout_ready_ = false;
  });
}

// Switching enabled off and on leaves the control enabled whatever it was before. DoEvents lets
// waiting events run, so handlers may be entered before this returns.
void ScreenShell::RefreshUserControl() {
  control_.Set(ui::props::kEnabled, false);
  control_.Set(ui::props::kEnabled, true);
  desktop_.Publish();
  desktop_.DoEvents();
}

void ScreenShell::BuildLayoutTable() {
  try {
    layout_.clear();
    InitLayoutTable();
    // The margins go into the same table as the anchors, measured at the size the control has now;
    // later resizing is worked out from that size.
    SaveLayoutMargins(control_.Get(ui::props::kScaleWidth).Number(), control_.Get(ui::props::kScaleHeight).Number());
    layout_ready_ = true;
  } catch (...) {
    // The exception must be stored in errors() first, since the epilogue works from the current
    // error. The half-built table is then emptied so that no part of it is used.
    errors().Catch(std::current_exception());
    ShellOnError(Epilogue::kQuiet);
    layout_.clear();
    LayoutFailed();
  }
}

void ScreenShell::SaveLayoutMargins(double width, double height) {
  ui::LayoutSaveMargins(0, static_cast<float>(width), 0, static_cast<float>(height), layout_);
}

void ScreenShell::LayoutFailed() {
  layout_ready_ = false;
  if (!user_mode_) return;
  // The splash screen is closed before the box comes up, so it cannot cover it.
  FireCloseSplashScreen();
  ErrorBox(texts_.LayoutFailedMessage, kHelpLayoutFailed, texts_.WarningTitle,
           ui::kBoxExclamation);
}

// ---- The generic hook bodies

void ScreenShell::InitUIDefaults() {
  ui_icon_.reset();
  set_ui_name(row_.fallback_title);
  // The fallback texts are in place before localisation, so a failure early in the opening still
  // has words to show.
  texts_ = fallback_;
  for (const char* item : kShellMenuItems) {
    if (ui::Control* c = control_.Find(item); c != nullptr) c->Set(ui::props::kCaption, "");
  }
  for (const std::string& b : OwnButtons()) {
    if (ui::Control* c = control_.Find(b); c != nullptr) c->Set(ui::props::kCaption, "");
  }
  // These three are taken by Item because every screen is expected to have them; the menu items
  // and own buttons above may be missing.
  control_.Item(kCloseButton).Set(ui::props::kCaption, "");
  control_.Item(kClosedFrame).Set(ui::props::kCaption, row_.fallback_title);
  control_.Item(kClosedLabel).Set(ui::props::kCaption, "");
  ClearScreenCaptions();
}

void ScreenShell::ClearScreenCaptions() {
  for (const char* item : kOptionalFileItems) {
    if (ui::Control* c = control_.Find(item); c != nullptr) c->Set(ui::props::kCaption, "");
  }
  if (ui::Control* c = control_.Find("APP_Save_Button"); c != nullptr) c->Set(ui::props::kCaption, "");
}

void ScreenShell::CloseDataSources() {
  for (ui::DataSource* ds : DataSources()) {
    if (ds->active()) ds->Set(ui::props::kActive, false);
  }
}

void ScreenShell::InitLayoutTable() {
  // The shell's own buttons: Close moves with the bottom-right corner, Save
  // with the bottom edge.
  AnchorControl(control_.Item(kCloseButton), ui::kLayoutKeepWidth | ui::kLayoutRightFollows |
                                                 ui::kLayoutKeepHeight |
                                                 ui::kLayoutBottomFollows);
  // Save is optional, Close is not.
  if (ui::Control* save = control_.Find(kSaveButton); save != nullptr) {
    AnchorControl(*save, ui::kLayoutKeepHeight | ui::kLayoutBottomFollows);
  }
}

// Errors are swallowed here because the open has already failed, and clean-up must not replace
// that failure with its own.
void ScreenShell::CleanUpFailedOpen() {
  try {
    ResetScreenState();
    CloseDataSources();
  } catch (...) {
  }
}

void ScreenShell::OpenDataSources() {
  if (session_ == nullptr || db_link_ == nullptr) {
    // Error 91 is Visual Basic's number for using an object that is not set; raised here, it fails
    // the open stage.
    ui::Raise(91, "OpenDataSources", "Object variable or With block variable not set");
  }
  for (ui::DataSource* ds : DataSources()) {
    ds->Set(ui::props::kProgramName, row_.program_id);
    // Program and session must be set before activation, which opens the view with them. The
    // fields are walked only afterwards, numbered from 1, and each is set to notify.
    ds->SetSession(&session_->session(), db_link_->handle());
    if (!ds->active()) ds->Set(ui::props::kActive, true);
    for (std::int32_t i = 1, n = ds->Fields().Count(); i <= n; ++i) {
      ds->Fields().Item(Value(i)).notify = true;
    }
  }
}

bool ScreenShell::CheckUISecurity() {
  // The administrator holds every right and alone may customize.
  customize_allowed_ = HasSecurity("**ADMIN**");
  if (customize_allowed_) return true;
  if (!HasSecurity(row_.program_id)) {
    messages_.ShowErrorMsg("", 10123);
    return false;
  }
  return true;
}

// Only the UI flag is cleared, for print setup in a remote session. ResetControlFlags calls this
// last, as its own reset would turn the flag on again.
void ScreenShell::InitControlStates() {
  if (session_ != nullptr && session_->IsRemote()) {
    for (const char* item : {"mnuFile_PrintSetup", "popmnuFile_PrintSetup"}) {
      if (ACCPACControl* w = app_controls_->Find(item); w != nullptr) w->SetUIEnabledFlag(false);
    }
  }
}

bool ScreenShell::SaveChangesPrompt() {
  ACCPACControl* save = app_controls_ ? app_controls_->Find("APP_Save_Button") : nullptr;
  // An enabled Save button is the sign of unsaved work: with none, or a disabled one, there is
  // nothing to ask and the screen may close.
  if (save == nullptr || !save->Enabled()) return false;
  switch (messages_.AskYesNoCancel(messages_.GetMsg(SaveQuestion()), "",
                                   ui::kBoxDefaultButton2)) {
    case ui::kAnswerCancel:
      return true;  // stay
    case ui::kAnswerYes:
      if (!RunDoSave()) return true;  // a failed save keeps the screen open
      break;
    default:
      break;
  }
  // Reached after No or a successful save. Disabling Save marks the work as settled, so a second
  // closing check does not ask again.
  save->SetUIEnabledFlag(false);
  return false;
}

void ScreenShell::StartUIApp() {
  // The shared start-up must run first, since startup_failed() reports its outcome. A failed
  // start-up or an open that did not succeed leaves by the Close button's path.
  main_.InitTarnwellBlocks();
  if (!main_.startup_failed() && ui_app_is_open_) {
    ScreenStartUp();
  } else {
    CloseButton();
  }
}

void ScreenShell::ReleaseUIGlobals() { main_.MainUnload(); }

// The test of StartUIApp for a screen that goes on with its own code. True means go on. False
// means stop: either not in user mode, where nothing was done, or CloseButton has already run.
bool ScreenShell::SharedStart() {
  if (!user_mode()) return false;
  main().InitTarnwellBlocks();
  if (main().startup_failed() || !UIAppIsOpen()) {
    CloseButton();
    return false;
  }
  return true;
}

}  // namespace screens::framework
