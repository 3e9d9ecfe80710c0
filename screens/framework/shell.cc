// The screen shell's life cycle: initialise, show and open, close, hide,
// terminate, the failure displays and the epilogues.
#include "shell.h"

#include "host/services/session.h"
#include "host/ui/data_source.h"

namespace screens::framework {

namespace ui = host::ui;
using ui::Value;

namespace {

// The shell's menu items and their sources (LoadShellCaptions): template
// numbers, or 0 for the message library's 2007.
struct MenuCaption {
  const char* item;
  std::int32_t template_id;
};
constexpr MenuCaption kMenuCaptions[] = {
    {"mnuFile", 1003},           {"mnuFile_Customize", 1006},  {"mnuFile_Close", 1009},
    {"mnuHelp", 1010},           {"mnuHelp_Contents", 1011},   {"mnuHelp_UsingHelp", 0},
    {"mnuHelp_About", 1013},     {"popmnuTopLevel", 1014},     {"popmnuFile", 1015},
    {"popmnuFile_Customize", 1018}, {"popmnuFile_Close", 1021}, {"popmnuHelp", 1022},
    {"popmnuHelp_Contents", 1023}, {"popmnuHelp_UsingHelp", 0}, {"popmnuHelp_About", 1025},
};

// The shell's own controls every screen carries: its menus and the Close
// button (the closed-screen frame and label are made at initialise).
}  // namespace

const std::vector<const char*> kShellMenuItems = {
    "mnuFile",        "mnuFile_Print",        "mnuFile_PrintSetup", "mnuFile_s1",
    "mnuFile_Customize", "mnuFile_s2",        "mnuFile_Import",     "mnuFile_Export",
    "mnuFile_s3",     "mnuFile_Close",        "mnuHelp",            "mnuHelp_Contents",
    "mnuHelp_UsingHelp", "mnuHelp_s1",        "mnuHelp_About",      "popmnuTopLevel",
    "popmnuFile",     "popmnuFile_Print",     "popmnuFile_PrintSetup", "popmnuFile_s1",
    "popmnuFile_Customize", "popmnuFile_s2",  "popmnuFile_Import",  "popmnuFile_Export",
    "popmnuFile_s3",  "popmnuFile_Close",     "popmnuS1",           "popmnuHelp",
    "popmnuHelp_Contents", "popmnuHelp_UsingHelp", "popmnuHelp_s1", "popmnuHelp_About",
};

namespace {

std::string Utf8(const host::services::Localizer* library, std::int32_t id) {
  return library != nullptr ? host::core::Cp1252ToUtf8(library->GetResString(id)) : std::string();
}

}  // namespace

ScreenShell::ScreenShell(const ScreenRow& row, ui::Desktop& desktop,
                         const host::services::LanguageLibraries& libraries)
    : row_(row),
      desktop_(desktop),
      libraries_(libraries),
      control_(desktop.NewForm(row.ControlName(), ui::ControlKind::kUserControl)),
      main_(row.application == std::string("YP") ? MainModule::kYP : MainModule::kQM, messages_,
            *this) {
  // The design size of every screen: the control's scale size.
  control_.Set("Width", 9600.0);
  control_.Set("Height", 6000.0);
  control_.Set("ScaleWidth", 9600.0);
  control_.Set("ScaleHeight", 6000.0);
  for (const char* menu : kShellMenuItems) control_.Add(ui::ControlKind::kMenu, menu);
  ui::Control& close = control_.Add(ui::ControlKind::kCommandButton, kCloseButton);
  close.On("Click", [this](ui::Event&) { CloseButton(); });
  control_.Item("mnuFile_Close").On("Click", [this](ui::Event&) {
    if (user_mode_ && ui_app_is_open_) CloseButton();
  });
  MessageBuild build;
  build.confirm_export_file = row.has(kReferenceForm);
  build.show_calculator = std::string(row.deliverable) == "AccpacQM6100";
  messages_.set_build(build);
  fallback_.BracketTitle = std::string("[") + row.fallback_title + "]";
  fallback_.InitFailedMessage =
      fallback_.BracketTitle + kTwoLineBreaks + fallback_.InitFailedText;
}

ScreenShell::~ScreenShell() {
  if (!terminated_) {
    try {
      Terminate();
    } catch (...) {
    }
  }
  desktop_.DestroyForm(control_);
}

// ---- Events

void ScreenShell::Raise(int event, std::vector<Value> args) {
  if (listener_ == nullptr) return;
  try {
    listener_->OnScreenEvent(event, args);
  } catch (...) {
    // A listener's failure is the desktop's: the screen goes on.
  }
}

void ScreenShell::FireAfterCtlClick(const std::string& form, const std::string& control) {
  Raise(host::desktop::kAfterCtlClick, {Value(form), Value(control)});
}

void ScreenShell::FireBeforeCtlClick(const std::string& form, const std::string& control,
                                     std::int32_t* status) {
  std::vector<Value> args{Value(form), Value(control), Value(*status)};
  if (listener_ != nullptr) {
    try {
      listener_->OnScreenEvent(host::desktop::kBeforeCtlClick, args);
    } catch (...) {
    }
  }
  *status = args[2].Int();
}

void ScreenShell::FireCloseSplashScreen() { Raise(host::desktop::kCloseSplashScreen); }

void ScreenShell::FireOnLaunchObject(const std::string& target_class, const std::string& code_base,
                                     const std::string& object_handle) {
  Raise(host::desktop::kOnLaunchObject,
        {Value(target_class), Value(code_base), Value(object_handle)});
}

void ScreenShell::FireOnLaunchURL(const std::string& url) {
  Raise(host::desktop::kOnLaunchURL, {Value(url)});
}

void ScreenShell::FireOnPopupClosed(const std::string& name) {
  Raise(host::desktop::kOnPopupClosed, {Value(name)});
}

void ScreenShell::RaiseUIAppClosed() {
  open_settled_ = true;
  Raise(host::desktop::kOnUIAppClosed);
}

// ---- Epilogues

void ScreenShell::ShellOnError(Epilogue form) {
  const bool loaded = template_res_ != nullptr;
  if (form == Epilogue::kAdaptive) form = loaded ? Epilogue::kStandard : Epilogue::kQuiet;
  host::services::ErrorList* list =
      form == Epilogue::kQuiet || session_ == nullptr || !session_->IsOpened()
          ? nullptr
          : &session_->Errors();
  const host::services::Localizer* resources =
      form == Epilogue::kQuiet ? nullptr : template_res_.get();
  StdACCPACErrorHandler(*this, list, resources, form == Epilogue::kStandard, true);
}

void ScreenShell::Step(Epilogue form, const std::function<void()>& step) {
  try {
    step();
  } catch (...) {
    errors().Catch(std::current_exception());
    ShellOnError(form);
  }
}

void ScreenShell::ErrorBox(const std::string& text, std::int32_t help_context,
                           const std::string& title, int icon) {
  ui::BoxRequest box;
  box.prompt = text;
  box.title = title;
  box.style = ui::kBoxOk | icon | ui::kBoxHelpButton;
  box.help_file = help_file_;
  box.help_context = help_context;
  desktop_.MsgBox(box);
}

// ---- Initialise

void ScreenShell::CreateClosedFrame() {
  const double width = control_.Get("ScaleWidth").Number();
  ui::Control& frame = control_.Add(ui::ControlKind::kFrame, kClosedFrame);
  frame.Set("Enabled", false);
  frame.Set("Visible", false);
  frame.Move(150, 150, width - 300, 1590);
  ui::Control& label = control_.Add(ui::ControlKind::kLabel, kClosedLabel, ui::kNoIndex, &frame);
  label.Set("Enabled", false);
  label.Set("Visible", false);
  label.Move(150, 300, frame.Width() - 300, frame.Height() - 600);
}

void ScreenShell::Initialize() {
  design_width_ = static_cast<float>(control_.Get("ScaleWidth").Number());
  design_height_ = static_cast<float>(control_.Get("ScaleHeight").Number());
  layout_ready_ = ui_app_is_open_ = open_settled_ = false;
  user_mode_ = true;
  ReleaseResources();
  resource_lib_name_.clear();
  texts_ = fallback_;
  CreateClosedFrame();
  SetHelpFile();
  Step(Epilogue::kQuiet, [this] { InitUIDefaults(); });
  Step(Epilogue::kQuiet, [this] { LinkFieldControls(); });
  db_links_.reset();
  ds_controls_.reset();
  app_controls_.reset();
  closed_controls_.reset();
  cust_controls_.reset();
  manager_.reset();
  session_.reset();
  db_link_.reset();
  Step(Epilogue::kQuiet, [this] { CloseDataSources(); });
  profile_name_.clear();
  company_id_.clear();
  ResetCustomizeState();
  Step(Epilogue::kQuiet, [this] { ResetScreenState(); });
  ObjectHandle.clear();
  ObjectKey.clear();
  return_value_.clear();
  ServerName.clear();
  SessionID = 0;
  Step(Epilogue::kQuiet, [this] { InitHook(); });
  Step(Epilogue::kQuiet, [this] { SetDataSourcePrograms(); });
}

// ---- Show: the open sequence

void ScreenShell::Show() {
  // The host shows the control: loaded, visible and the active form.
  control_.Show();
  RefreshUserControl();
  if (user_mode_ && !LoadLanguageResources()) {
    ShowResourceDllMissing();
    return;
  }
  try {
    BuildControlCollections();
  } catch (...) {
    errors().Catch(std::current_exception());
    ShellOnError(Epilogue::kQuiet);
    ShowUIFailed();
    return;
  }
  if (!layout_ready_ && !row_.has(kNoLayoutAtShow)) {
    Step(Epilogue::kQuiet, [this] { InitLayoutTable(); });
  }
  Raise(host::desktop::kBeforeUIAppOpened);
  try {
    OpenUI();
  } catch (...) {
    errors().Clear();
  }
  // A screen whose open failed is closed already (OnUIAppClosed raised);
  // its start-up would only add the "Critical error" box of a start-up
  // without session, so no hook runs after a failed open.
  if (ui_app_is_open_) Step(Epilogue::kStandard, [this] { StartUIApp(); });
}

void ScreenShell::OpenUI() {
  if (!user_mode_) {
    ShowUIAppControls(true);
    return;
  }
  if (ui_app_is_open_) return;
  Step(Epilogue::kAdaptive, [this] {
    SetTmplControlsState(*app_controls_, false);
    SetTmplControlsState(*closed_controls_, false);
  });
  OpenSession();
  if (!ui_app_is_open_) {
    FireCloseSplashScreen();
    desktop_.MsgBox(texts_.SessionFailedText, ui::kBoxOk, ui_name_);
    company_id_.clear();
    CloseSession();
    ShowUIAppControls(false);
    RaiseUIAppClosed();
    return;
  }
  company_id_ = session_->CompanyID();
  Step(Epilogue::kAdaptive, [this] { AfterSessionOpen(); });

  // The session's language may differ from the one loaded at show.
  auto kept_screen = screen_res_, kept_message = message_res_, kept_template = template_res_;
  const std::string kept_language = loaded_language_;
  if (!LoadLanguageResources()) {
    screen_res_ = kept_screen;
    message_res_ = kept_message;
    template_res_ = kept_template;
    loaded_language_ = kept_language;
    if (!screen_res_ || !message_res_ || !template_res_) {
      ReleaseResources();
      company_id_.clear();
      CloseSession();
      ui_app_is_open_ = false;
      ShowResourceDllMissing();
      return;
    }
    Step(Epilogue::kAdaptive, [this] {
      SetHelpFile();
      LoadShellCaptions();
      FireCloseSplashScreen();
      ErrorBox(texts_.ResourceWarningMessage + " " + resource_lib_name_ + ".dll",
               kHelpResourceWarning, texts_.WarningTitle, ui::kBoxExclamation);
    });
  }
  Step(Epilogue::kAdaptive, [this] { ApplyLocalizedLayout(); });
  Step(Epilogue::kAdaptive, [this] { RestoreUISize(); });
  if (OpenUIApp()) return;
  Step(Epilogue::kAdaptive, [this] { ShowUIAppControls(true); });
  Step(Epilogue::kAdaptive, [this] { AfterUIAppOpen(); });
  open_settled_ = true;
  Raise(host::desktop::kOnUIAppOpened);
}

void ScreenShell::OpenCompanyDBLink() {
  std::unique_ptr<host::desktop::DbLink> link = session_->OpenDBLink(1, 0);
  if (link == nullptr) {
    ui::Raise(ui::kErrViewBase + host::status::kHostFailure, "OpenCompanyDBLink",
              "The company database link could not be opened.");
  }
  db_link_ = std::move(link);
  db_links_->AddKeyed(db_link_, kCompanyLinkKey);
}

bool ScreenShell::OpenUIApp() {
  int stage = 0;  // the last stage that succeeded
  bool raised = false;
  try {
    OpenCompanyDBLink();
    stage = 1;
    main_.Attach(session_.get(), db_link_.get());
    messages_.Attach(&desktop_, &session_->Errors(), message_res_);
    OpenDataSources();
    stage = 2;
    if (!CheckUISecurity()) throw false;
    stage = 3;
    ResetControlFlags();
    return false;
  } catch (bool) {
    // CheckUISecurity answered False.
  } catch (...) {
    errors().Catch(std::current_exception());
    raised = true;
  }
  FireCloseSplashScreen();
  // The session's errors, if any, are shown; the error is then cleared.
  StdACCPACErrorHandler(*this, session_ ? &session_->Errors() : nullptr, template_res_.get(),
                        false, true);
  if (stage == 3) {
    ResetCustomizeState();
  } else if (stage == 2) {
    FireCloseSplashScreen();
    if (raised) {
      ErrorBox(texts_.SecurityErrorMessage, kHelpSecurityError, texts_.ErrorTitle,
               ui::kBoxCritical);
    } else {
      ErrorBox(texts_.SecurityRefusedMessage, kHelpSecurityRefused, texts_.ErrorTitle,
               ui::kBoxCritical);
    }
    ResetCustomizeState();
  }
  if (stage >= 2) {
    Step(Epilogue::kQuiet, [this] { ResetScreenState(); });
    Step(Epilogue::kQuiet, [this] { CloseDataSources(); });
  } else if (stage == 1) {
    ErrorBox(texts_.DataSourcesFailedMessage, kHelpDataSourcesFailed, texts_.ErrorTitle,
             ui::kBoxCritical);
  }
  if (stage >= 1) {
    CloseDBLinks();
  } else {
    ErrorBox(texts_.DBLinkFailedMessage, kHelpDBLinkFailed, texts_.ErrorTitle, ui::kBoxCritical);
    while (db_links_->Count() > 0) db_links_->Remove(Value(1));
    // A link opened but not added must not outlive the session it is on.
    db_link_.reset();
  }
  company_id_.clear();
  CloseSession();
  ui_app_is_open_ = false;
  SetHelpFile();
  ShowUIAppControls(false);
  RaiseUIAppClosed();
  return true;
}

void ScreenShell::ShowUIAppControls(bool open) {
  Step(Epilogue::kAdaptive, [&] {
    const bool run = user_mode_;
    if (app_controls_) SetTmplControlsState(*app_controls_, run ? open : true);
    if (closed_controls_) SetTmplControlsState(*closed_controls_, run ? !open : false);
  });
  RefreshUserControl();
}

void ScreenShell::FailureDisplay(const std::string& box, const std::string& title,
                                 const std::string& label) {
  for (ui::Control* c : control_.Controls()) {
    try {
      if (c->Has("Visible")) c->Set("Visible", false);
      if (c->Has("Enabled")) c->Set("Enabled", false);
    } catch (...) {
    }
  }
  FireCloseSplashScreen();
  desktop_.MsgBox(box, ui::kBoxOk | ui::kBoxCritical, title);
  if (ui::Control* frame = control_.Find(kClosedFrame); frame != nullptr) {
    ui::Control& lbl = control_.Item(kClosedLabel);
    frame->Set("Enabled", true);
    frame->Set("Visible", true);
    lbl.Set("Caption", label);
    lbl.Set("Enabled", true);
    lbl.Set("Visible", true);
  }
  RaiseUIAppClosed();
}

void ScreenShell::ShowUIFailed() {
  FailureDisplay(texts_.InitFailedMessage, texts_.ErrorTitle,
                 texts_.InitFailedText + kTwoLineBreaks + texts_.ReopenHint);
}

void ScreenShell::ShowResourceDllMissing() {
  const std::string missing = "Localized resource DLL missing: " + resource_lib_name_ + ".dll";
  FailureDisplay(fallback_.BracketTitle + kTwoLineBreaks + kNoResourcesText + kCrLf + missing,
                 "Error", missing + kTwoLineBreaks + fallback_.ReopenHint);
}

// ---- Close

void ScreenShell::CloseButton() {
  desktop_.DoEvents();
  try {
    if (row_.has(kCloseWithoutAsking) || QueryCloseUIApp()) CloseUIApp();
  } catch (...) {
    errors().Clear();
  }
}

bool ScreenShell::QueryCloseUIApp() {
  if (!open_settled_ || control_.Get("MousePointer").Int() == ui::kPointerHourglass ||
      desktop_.mouse_pointer == ui::kPointerHourglass) {
    return false;
  }
  try {
    return MayCloseCheck();
  } catch (...) {
    errors().Clear();
    return false;
  }
}

void ScreenShell::ResetUI() {
  profile_name_.clear();
  ClearFieldEditControls();
  ResetCustomizeState();
  Step(Epilogue::kStandard, [this] { CloseDataSources(); });
  CloseDBLinks();
}

void ScreenShell::CloseUIApp() {
  if (!user_mode_ || !ui_app_is_open_) {
    ui_app_is_open_ = false;
    return;
  }
  Step(Epilogue::kStandard, [this] { Raise(host::desktop::kBeforeUIAppClosed); });
  Step(Epilogue::kStandard, [this] { ResetUI(); });
  if (row_.resizable && !row_.has(kNoSizeSaved)) Step(Epilogue::kStandard, [this] { SaveUISize(); });
  Step(Epilogue::kStandard, [this] {
    company_id_.clear();
    CloseSession();
  });
  ui_app_is_open_ = false;
  Step(Epilogue::kStandard, [this] { SetHelpFile(); });
  ShowUIAppControls(false);
  RaiseUIAppClosed();
}

void ScreenShell::Hide() {
  try {
    CloseUIApp();
  } catch (...) {
    errors().Clear();
  }
  ClearLayoutTable();
  ReleaseControlCollections();
  ReleaseResources();
  InitUIIcon();
  if (row_.has(kHideRunsTerminate)) Terminate();
}

void ScreenShell::Terminate() {
  if (terminated_) return;
  terminated_ = true;
  auto ignore = [this](const std::function<void()>& step) {
    try {
      step();
    } catch (...) {
      errors().Clear();
    }
  };
  ignore([this] { CloseDataSources(); });
  db_links_.reset();
  ds_controls_.reset();
  app_controls_.reset();
  closed_controls_.reset();
  cust_controls_.reset();
  ReleaseResources();
  InitUIIcon();
  ignore([this] {
    if (control_.Find(kClosedFrame) != nullptr) {
      control_.Item(kClosedLabel).Set("Visible", false);
      control_.Item(kClosedFrame).Set("Visible", false);
    }
  });
  ignore([this] { ReleaseUIGlobals(); });
  main_.Attach(nullptr, nullptr);
  messages_.Attach(&desktop_, nullptr, nullptr);
  db_link_.reset();
  CloseSession();
}

bool ScreenShell::MayCloseCheck() {
  try {
    switch (row_.may_close) {
      case MayCloseForm::kAskToSave:
        return SavePending() ? !SaveChangesPrompt() : true;
      case MayCloseForm::kAlways:
        SavePending();
        return true;
      default:
        return !SavePending();
    }
  } catch (...) {
    errors().Catch(std::current_exception());
    ShellOnError(Epilogue::kStandard);
    return false;
  }
}

bool ScreenShell::RunDoSave() {
  if (!user_mode_ || !ui_app_is_open_) return true;
  const int pointer = desktop_.mouse_pointer;
  desktop_.mouse_pointer = ui::kPointerHourglass;
  try {
    qmDoSave();
    desktop_.mouse_pointer = pointer;
    return true;
  } catch (...) {
    desktop_.mouse_pointer = pointer;
    errors().Catch(std::current_exception());
    ShellOnError(Epilogue::kStandard);
    return false;
  }
}

bool ScreenShell::HasSecurity(std::string_view resource) {
  return db_link_ != nullptr && db_link_->HasSecurity(resource);
}

// ---- Session, resources, help

std::unique_ptr<host::desktop::SessionManager> ScreenShell::NewSessionManager() const {
  auto manager = std::make_unique<host::desktop::SessionManager>(libraries_);
  manager->application_id = row_.application;
  manager->version = kScreenVersion;
  manager->program_name = row_.program_id;
  manager->server_name = ServerName;
  return manager;
}

void ScreenShell::OpenSession() {
  if (!user_mode_) {
    ui_app_is_open_ = false;
    return;
  }
  try {
    if (manager_ == nullptr) manager_ = NewSessionManager();
    if (session_ == nullptr) session_ = manager_->CreateSession(ObjectHandle, SessionID);
    ui_app_is_open_ = session_ != nullptr && session_->IsOpened();
  } catch (...) {
    errors().Catch(std::current_exception());
    ShellOnError(Epilogue::kStandardNoShow);
    company_id_.clear();
    CloseSession();
    ui_app_is_open_ = false;
  }
}

void ScreenShell::CloseSession() {
  // No view may outlive the session it was opened on: whatever the hooks
  // left active is closed before the session goes.
  for (ui::DataSource* ds : DataSources()) {
    try {
      if (ds->active()) ds->Set("Active", false);
    } catch (...) {
      errors().Clear();
    }
  }
  main_.Attach(nullptr, nullptr);
  messages_.Attach(&desktop_, nullptr, message_res_);
  if (session_ != nullptr) session_->Close();
  session_.reset();
  manager_.reset();
}

std::string ScreenShell::RegistryLanguage() const {
  // In place of the desktop's registry value: the desktop's language
  // setting, checked before any name is built from it.
  host::desktop::DesktopSignOn* d = host::desktop::DesktopSignOn::Find(SessionID);
  return d != nullptr ? d->language() : std::string("ENG");
}

bool ScreenShell::LoadLanguageResources() {
  std::string language;
  if (ui_app_is_open_) {
    language = ui::Upper(session_->Language());
  } else {
    language = RegistryLanguage();
  }
  if (language == loaded_language_ && !language.empty() && screen_res_ && message_res_ &&
      template_res_) {
    SetHelpFile();
    return true;
  }
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      LoadResourceObjects(language);
      loaded_language_ = language;
      resource_lib_name_.clear();
      SetHelpFile();
      LoadShellCaptions();
      return true;
    } catch (...) {
      errors().Clear();
      if (language == "ENG") return false;
      language = "ENG";
    }
  }
  return false;
}

void ScreenShell::LoadResourceObjects(const std::string& language) {
  try {
    host::services::LibraryName screen, module, tmpl;
    resource_lib_name_ = std::string(row_.deliverable) + language;
    // The language is checked before a name is built from it.
    if (host::services::ScreenLibraryName(row_.deliverable, language, &screen) ||
        host::services::ModuleLibraryName(row_.application, language, &module) ||
        host::services::TemplateLibraryName(language, &tmpl)) {
      ui::Raise(ui::kErrInvalidCall, "LoadResourceObjects", "No such language");
    }
    std::unique_ptr<host::desktop::SessionManager> own;
    host::desktop::SessionManager* manager = manager_.get();
    if (manager == nullptr) {
      // Before the session opens: a manager of its own for the resources.
      own = NewSessionManager();
      manager = own.get();
    }
    manager->set_language(screen.language);
    resource_lib_name_ = screen.name;
    screen_res_ = manager->ScreenResources("", screen.name);
    if (!screen_res_) ui::Raise(ui::kErrInvalidCall, "LoadResourceObjects");
    resource_lib_name_ = module.name;
    message_res_ = manager->MessageResources("", module.name);
    if (!message_res_) ui::Raise(ui::kErrInvalidCall, "LoadResourceObjects");
    resource_lib_name_ = tmpl.name;
    template_res_ = manager->TemplateResources();
    if (!template_res_) ui::Raise(ui::kErrInvalidCall, "LoadResourceObjects");
  } catch (...) {
    ReleaseResources();
    throw;
  }
}

void ScreenShell::ReleaseResources() {
  screen_res_.reset();
  message_res_.reset();
  template_res_.reset();
  loaded_language_.clear();
  messages_.Attach(&desktop_, session_ ? &session_->Errors() : nullptr, nullptr);
  desktop_.set_texts(nullptr);
}

void ScreenShell::LoadShellCaptions() {
  if (!screen_res_ || !message_res_ || !template_res_) {
    ReleaseResources();
    FireCloseSplashScreen();
    desktop_.MsgBox(fallback_.BracketTitle + kTwoLineBreaks + kNoResourcesText + kCrLf +
                        "Localized resource DLL missing:",
                    ui::kBoxOk | ui::kBoxCritical, "Error");
    return;
  }
  messages_.Attach(&desktop_, session_ ? &session_->Errors() : nullptr, message_res_);
  const auto* t = template_res_.get();
  const auto* s = screen_res_.get();
  auto quiet = [this](const std::function<void()>& step) { Step(Epilogue::kQuiet, step); };
  quiet([&] {
    ui_icon_ = s->GetResPicture(101, host::services::PictureKind::kIcon);
    const std::string title = Utf8(s, 101);
    if (!title.empty()) ui_name_ = title;
  });
  quiet([&] {
    texts_.BracketTitle = Utf8(t, 1001) + ui_name_ + Utf8(t, 1002);
    texts_.ErrorTitle = Utf8(t, 102);
    texts_.WarningTitle = Utf8(t, 101);
    texts_.ReopenHint = Utf8(t, 1030);
    texts_.InitFailedText = Utf8(t, 1032);
    texts_.InitFailedMessage = texts_.BracketTitle + kTwoLineBreaks + texts_.InitFailedText;
    auto bracketed = [&](std::int32_t id) {
      return texts_.BracketTitle + kTwoLineBreaks + Utf8(t, id);
    };
    texts_.SecurityRefusedMessage = bracketed(1033);
    texts_.DataSourcesFailedMessage = bracketed(1034);
    texts_.SecurityErrorMessage = bracketed(1035);
    texts_.DBLinkFailedMessage = bracketed(1036);
    texts_.LayoutFailedMessage = bracketed(1037);
    texts_.ResourceWarningMessage = bracketed(1038);
    texts_.SessionFailedText = Utf8(t, 1039);
    texts_.HelpMissingText = Utf8(t, 1040);
    texts_.Spare[0] = Utf8(t, 1041);
    texts_.Spare[1] = Utf8(t, 1049);
    texts_.Spare[2] = Utf8(t, 1047);
  });
  for (const MenuCaption& m : kMenuCaptions) {
    quiet([&] {
      control_.Item(m.item).Set("Caption", m.template_id != 0 ? Utf8(t, m.template_id)
                                                                : Utf8(message_res_.get(), 2007));
    });
  }
  quiet([&] { control_.Item(kClosedFrame).Set("Caption", ui_name_); });
  quiet([&] {
    control_.Item(kClosedLabel)
        .Set("Caption", Utf8(t, 1031) + kTwoLineBreaks + texts_.ReopenHint);
  });
  quiet([&] { control_.Item(kCloseButton).Set("Caption", Utf8(t, 1026)); });
  quiet([this] { LocalizeUIControls(); });
}

void ScreenShell::SetHelpFile() {
  if (!screen_res_ || !message_res_ || !template_res_) {
    screen_res_.reset();
    message_res_.reset();
    template_res_.reset();
    loaded_language_.clear();
  }
  if (!ui_app_is_open_ || session_ == nullptr) {
    help_file_.clear();
    return;
  }
  const std::string prefix = session_->HelpPath() + row_.application + kScreenVersion;
  help_file_ = prefix + loaded_language_ + ".chm";
  if (loaded_language_ != "ENG") {
    if (std::FILE* f = std::fopen(help_file_.c_str(), "rb"); f != nullptr) {
      std::fclose(f);
    } else {
      help_file_ = prefix + "ENG.chm";
    }
  }
}

void ScreenShell::ApplyLocalizedLayout() {
  std::int32_t size_list = 0, property_list = 0;
  if (!GetLangLayoutIDs(row_.ControlName(), screen_res_.get(), &size_list, &property_list)) {
    return;
  }
  float height = design_height_, width = design_width_;
  const bool resized = ApplySizeList(screen_res_.get(), size_list, &height, &width);
  design_height_ = height;
  design_width_ = width;
  ApplyPropertyList(screen_res_.get(), control_, property_list);
  if (resized) {
    control_.Set("ScaleWidth", static_cast<double>(design_width_));
    control_.Set("ScaleHeight", static_cast<double>(design_height_));
    Raise(host::desktop::kOnUIForceSize,
          {Value(static_cast<double>(design_width_)), Value(static_cast<double>(design_height_)),
           Value(static_cast<double>(ui::kTwipsPerPixel)),
           Value(static_cast<double>(ui::kTwipsPerPixel))});
  }
}

void ScreenShell::RestoreUISize() {
  if (session_ == nullptr) return;
  bool taken = false;
  for (const char* key : {"UI_HEIGHT", "UI_WIDTH"}) {
    const char* scale = key == std::string("UI_HEIGHT") ? "ScaleHeight" : "ScaleWidth";
    std::string stored;
    if (session_->ReadUserPreference(row_.program_id, key, &stored) != host::status::kOk) continue;
    const double value = Value(stored).is_numeric() ? Value(stored).Number() : 0;
    if (value > control_.Get(scale).Number()) {
      control_.Set(scale, value);
      taken = true;
    } else {
      session_->DeleteUserPreference(row_.program_id, key);
    }
  }
  if (taken) {
    Raise(host::desktop::kOnUIForceSize,
          {control_.Get("ScaleWidth"), control_.Get("ScaleHeight"),
           Value(static_cast<double>(ui::kTwipsPerPixel)),
           Value(static_cast<double>(ui::kTwipsPerPixel))});
  }
}

void ScreenShell::SaveUISize() {
  if (session_ == nullptr) return;
  const std::pair<const char*, float> sizes[] = {{"UI_HEIGHT", design_height_},
                                                 {"UI_WIDTH", design_width_}};
  for (const auto& [key, design] : sizes) {
    const double current =
        control_.Get(key == std::string("UI_HEIGHT") ? "ScaleHeight" : "ScaleWidth").Number();
    if (design >= current) {
      session_->DeleteUserPreference(row_.program_id, key);
    } else {
      session_->WriteUserPreference(row_.program_id, key, Value(current).Text());
    }
  }
}

}  // namespace screens::framework
