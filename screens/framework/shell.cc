// The screen shell's life cycle: initialise, show and open, the failure
// displays and the epilogues, the popup menu, focus and the deferred open;
// close, hide and terminate apart (shell_close.cc).
#include "shell.h"

#include <cstring>

#include "host/services/session.h"
#include "host/ui/data_source.h"

namespace screens::framework {

namespace ui = host::ui;
using ui::Value;

// The shell's own controls every screen carries: its menus and the Close
// button (the closed-screen frame and label are made at initialise).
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

// The menu an item sits in: the text before its last "_" ("popmnuFile" for
// "popmnuFile_Close"); the popup's File, separator and Help sit in
// "popmnuTopLevel"; the top-level menus in none.
const char* MenuOf(const std::string& item) {
  // These three names hold no underscore, so the prefix rule below would give them no parent;
  // their parent is named outright.
  if (item == "popmnuFile" || item == "popmnuS1" || item == "popmnuHelp") return "popmnuTopLevel";
  const std::size_t at = item.rfind('_');
  if (at == std::string::npos) return nullptr;
  // The result points into the static table, not into item, so it stays valid after the caller's
  // temporary string is gone. A prefix that is not in the table gives null, which makes the item a
  // top-level menu.
  for (const char* menu : kShellMenuItems) {
    if (item.compare(0, at, menu) == 0 && std::strlen(menu) == at) return menu;
  }
  return nullptr;
}

}  // namespace


// The row decides the variant: application "YP" selects kYP and any other value kQM. The form
// comes from the desktop here and goes back to it in the destructor, so the desktop must outlive
// the shell.
ScreenShell::ScreenShell(const ScreenRow& row, ui::Desktop& desktop,
                         const host::services::LanguageLibraries& libraries)
    : row_(row),
      desktop_(desktop),
      libraries_(libraries),
      control_(desktop.NewForm(row.ControlName(), ui::ControlKind::kUserControl)),
      main_(row.application == std::string("YP") ? MainModule::kYP : MainModule::kQM, messages_,
            *this) {
  // The design size of every screen: the control's scale size.
  control_.Set(ui::props::kWidth, 9600.0);
  control_.Set(ui::props::kHeight, 6000.0);
  control_.Set(ui::props::kScaleWidth, 9600.0);
  control_.Set(ui::props::kScaleHeight, 6000.0);
  // Each parent is looked up by name while the loop is still adding, so a menu must stand before
  // its items in kShellMenuItems: "popmnuTopLevel" before "popmnuFile", and that before
  // "popmnuFile_Print".
  for (const char* item : kShellMenuItems) {
    const char* menu = MenuOf(item);
    control_.Add(ui::ControlKind::kMenu, item, ui::kNoIndex,
                 menu != nullptr ? &control_.Item(menu) : nullptr);
  }
  ui::Control& close = control_.Add(ui::ControlKind::kCommandButton, kCloseButton);
  close.On(ui::events::kClick, [this](ui::Event&) { CloseButton(); });
  control_.on_help = [this](std::int32_t context) { ContextHelp(context); };
  MessageBuild build;
  build.confirm_export_file = row.has(kReferenceForm);
  build.show_calculator = std::string(row.deliverable) == "AccpacQM6100";
  messages_.set_build(build);
  // These texts need no resource library. Initialize copies them into texts_, where they serve
  // until LoadShellCaptions replaces them, and ShowResourceDllMissing reads them directly.
  fallback_.BracketTitle = std::string("[") + row.fallback_title + "]";
  fallback_.InitFailedMessage =
      fallback_.BracketTitle + kTwoLineBreaks + fallback_.InitFailedText;
}

ScreenShell::~ScreenShell() {
  if (!terminated_) {
    try {
      // Terminate runs here only if the host has not already ended the screen. Its exceptions are
      // swallowed because one that left a destructor would end the process.
      Terminate();
    } catch (...) {
    }
  }
  // The form goes last, since control_ is a reference to it and must not be used after this call.
  desktop_.DestroyForm(control_);
}

ui::DataSource& ScreenShell::ds(const char* name) const {
  // The cast is unchecked: name must be that of a data source control, as another kind of control
  // would give undefined behaviour.
  return static_cast<ui::DataSource&>(control().Item(name));
}

// ---- Events

void ScreenShell::Raise(int event, std::vector<Value> args) {
  // Without a listener the event is dropped. The arguments are the shell's own copy and are not
  // read afterwards, so events that bring answers back (FireBeforeCtlClick, FireOnPopupOpened)
  // call the listener themselves.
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
  // The status travels in and out through args[2]. With no listener the caller's value comes back
  // unchanged; if the listener throws, whatever it had written to args[2] by then still counts.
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

void ScreenShell::FireOnPopupOpened(const std::string& name, std::string* data_sources,
                                    std::string* controls, std::string* caption,
                                    std::string* icon) {
  // Only entries 1 to 4 are read back; the name in entry 0 is input alone. The caller must pass
  // valid pointers, already filled with the values to use when nobody answers.
  std::vector<Value> args{Value(name), Value(*data_sources), Value(*controls), Value(*caption),
                          Value(*icon)};
  if (listener_ != nullptr) {
    try {
      listener_->OnScreenEvent(host::desktop::kOnPopupOpened, args);
    } catch (...) {
    }
  }
  *data_sources = args[1].Text();
  *controls = args[2].Text();
  *caption = args[3].Text();
  *icon = args[4].Text();
}

void ScreenShell::RaiseUIAppClosed() {
  // A failed or ended open counts as settled just as a successful one does. The flag is set before
  // the event, so a listener that calls back into the screen finds it settled.
  open_settled_ = true;
  Raise(host::desktop::kOnUIAppClosed);
}

// ---- Epilogues

void ScreenShell::ShellOnError(Epilogue form) {
  // kAdaptive becomes kStandard once the template library is loaded and kQuiet before that. kQuiet
  // passes neither error list nor resources. The other forms pass the resources, and the list only
  // while the session is open: kStandard with a closed session passes null for the list.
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

// A failing step is handled here and not passed on, so the steps after it still run. The caller
// gets no result; where the outcome matters it must test state afterwards, as OpenUI does with
// ui_app_is_open_ after StartUIApp.
void ScreenShell::Step(Epilogue form, const std::function<void()>& step) {
  try {
    step();
  } catch (...) {
    // The exception has to be recorded inside the handler, because current_exception is empty once
    // the handler is left.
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
  // The help file is read when the box is built. SetHelpFile empties it once the screen no longer
  // counts as open, so a failure box must come before that call, as in OpenUIApp.
  box.help_file = help_file_;
  box.help_context = help_context;
  desktop_.MsgBox(box);
}

// ---- Initialise

void ScreenShell::CreateClosedFrame() {
  // Sizes follow the scale width at this moment: 9600 gives a frame 9300 wide and 1590 high, and a
  // label inside it of 9000 by 990. Both start hidden and disabled; FailureDisplay turns them on.
  const double width = control_.Get(ui::props::kScaleWidth).Number();
  ui::Control& frame = control_.Add(ui::ControlKind::kFrame, kClosedFrame);
  frame.Set(ui::props::kEnabled, false);
  frame.Set(ui::props::kVisible, false);
  frame.Move(150, 150, width - 300, 1590);
  ui::Control& label = control_.Add(ui::ControlKind::kLabel, kClosedLabel, ui::kNoIndex, &frame);
  label.Set(ui::props::kEnabled, false);
  label.Set(ui::props::kVisible, false);
  label.Move(150, 300, frame.Width() - 300, frame.Height() - 600);
}

void ScreenShell::Initialize() {
  // The design size is taken from the control before any localized layout changes it.
  // ApplyLocalizedLayout starts from these values, and SaveUISize compares the current size with
  // them.
  design_width_ = static_cast<float>(control_.Get(ui::props::kScaleWidth).Number());
  design_height_ = static_cast<float>(control_.Get(ui::props::kScaleHeight).Number());
  layout_ready_ = ui_app_is_open_ = open_settled_ = false;
  user_mode_ = true;
  ReleaseResources();
  resource_lib_name_.clear();
  texts_ = fallback_;
  CreateClosedFrame();
  // The design-time appearance (ReadProperties replaces what the host kept).
  control_.Set(ui::props::kBackColor, kSystemButtonFace);
  control_.Set(ui::props::kForeColor, kSystemButtonText);
  control_.Set(ui::props::kMaskColor, kSystemButtonText);
  control_.Set(ui::props::kBackStyle, 1);
  control_.Set(ui::props::kBorderStyle, 0);
  picture_.reset();
  mask_picture_.reset();
  control_.SetFont(host::ui::Font{});
  // With ui_app_is_open_ already false, this call empties the help file name.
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
  // The hook runs after the handles, keys and session number have been cleared, so what it sets
  // there is kept.
  Step(Epilogue::kQuiet, [this] { InitHook(); });
  Step(Epilogue::kQuiet, [this] { SetDataSourcePrograms(); });
  WireShellCommands();
}

// ---- Show: the open sequence

void ScreenShell::Show() {
  // The host shows the control: loaded, visible and the active form.
  control_.Show();
  RefreshUserControl();
  if (tab_manager_ == nullptr) {
    host::ui::TabManagerInputs inputs;
    inputs.tab_and_shift_down = [] { return false; };
    inputs.foreground_window = [this] { return control_.window(); };
    tab_manager_ = std::make_unique<host::ui::TabManager>(std::move(inputs));
    tab_controls_ = control_.Controls();
    // The tab manager is given the address of tab_controls_, so the list is a member and not a
    // local. It is filled once, at the first show.
    tab_manager_->ClassConstruct(&tab_controls_);
  }
  // LoadLanguageResources has already retried in English when it answers false, so there is
  // nothing left to fall back on and the screen does not open.
  if (user_mode_ && !LoadLanguageResources()) {
    ShowResourceDllMissing();
    return;
  }
  try {
    // OpenUI dereferences app_controls_ and closed_controls_ without a test, so a failure to build
    // the collections has to end the show here.
    BuildControlCollections();
  } catch (...) {
    errors().Catch(std::current_exception());
    ShellOnError(Epilogue::kQuiet);
    ShowUIFailed();
    return;
  }
  if (!layout_ready_ && !row_.has(kNoLayoutAtShow)) BuildLayoutTable();
  Raise(host::desktop::kBeforeUIAppOpened);
  try {
    OpenUI();
  } catch (...) {
    // OpenUI returns no result. An exception that escapes it is dropped, and the flag tested next
    // decides whether the screen goes on.
    errors().Clear();
  }
  // A screen whose open failed is closed already (OnUIAppClosed raised);
  // its start-up would only add the "Critical error" box of a start-up
  // without session, so no hook runs after a failed open. The older shell
  // revision started the screen inside OpenUI already.
  if (!ui_app_is_open_) return;
  if (row_.has(kOlderShell)) {
    Step(Epilogue::kQuiet, [this] { AfterOlderShellOpen(); });
  } else {
    Step(Epilogue::kStandard, [this] { StartUIApp(); });
  }
}

void ScreenShell::OpenUI() {
  // Outside user mode the controls are shown as if open, with no session and no opened event.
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
  // OpenSession closes up by itself only when it catches an exception. This branch also covers a
  // session that came back unopened, so CloseSession is called again; it tests for a missing
  // session.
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
  // A failed load releases all three libraries and the language. These copies keep the earlier set
  // alive so that it can be put back.
  const std::string kept_language = loaded_language_;
  if (!LoadLanguageResources()) {
    screen_res_ = kept_screen;
    message_res_ = kept_message;
    template_res_ = kept_template;
    loaded_language_ = kept_language;
    // Without a complete earlier set the open ends here. The box names resource_lib_name_, which
    // LoadResourceObjects sets before each library it tries, so it holds the one that failed last.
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
  // This must follow the localized layout, because a stored size is taken only if it exceeds the
  // current one. At a current width of 9600 a stored 12000 is applied, while a stored 9000 is
  // deleted from the preferences.
  Step(Epilogue::kAdaptive, [this] { RestoreUISize(); });
  Step(Epilogue::kAdaptive, [this] { ApplyLocalizedFont(); });
  // True means the open failed and everything has been closed and reported already; false means it
  // succeeded.
  if (OpenUIApp()) return;
  // The older revision starts the screen before its controls are shown.
  if (row_.has(kOlderShell)) {
    Step(Epilogue::kAdaptive, [this] { StartUIApp(); });
    // A start-up that failed has closed the screen: nothing is shown.
    if (!ui_app_is_open_) return;
  }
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
  // The link is kept in db_link_ before it is added to the collection. If adding throws, the
  // caller is still at stage 0 and releases the link through this member.
  db_link_ = std::move(link);
  db_links_->AddKeyed(db_link_, kCompanyLinkKey);
}

bool ScreenShell::OpenUIApp() {
  // Stage 1 means the link is open, 2 the data sources as well, 3 that security has passed. The
  // failure path uses it to choose the box and what to undo. If CheckUISecurity answers false,
  // stage is 2 and raised is false: the refusal box is shown, then data sources, links and session
  // are closed in that order.
  int stage = 0;  // the last stage that succeeded
  bool raised = false;
  bool own_refusal = false;
  try {
    OpenCompanyDBLink();
    stage = 1;
    main_.Attach(session_.get(), db_link_.get());
    messages_.Attach(&desktop_, &session_->Errors(), message_res_);
    // A refusal here has shown its own box: the open fails without the
    // data sources' box.
    if (!CheckBeforeDataSources()) {
      own_refusal = true;
      throw false;
    }
    OpenDataSources();
    stage = 2;
    // A refusal is thrown as a bool so that it reaches the shared clean-up below without setting
    // raised or being recorded as an error.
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
    // raised tells a security check that broke off with an error from one that ran and refused;
    // each has its own text and help topic.
    if (raised) {
      ErrorBox(texts_.SecurityErrorMessage, kHelpSecurityError, texts_.ErrorTitle,
               ui::kBoxCritical);
    } else {
      ErrorBox(texts_.SecurityRefusedMessage, kHelpSecurityRefused, texts_.ErrorTitle,
               ui::kBoxCritical);
    }
    ResetCustomizeState();
  }
  // If OpenDataSources fails part way, stage is still 1 and CloseDataSources is not called here;
  // sources already active are closed by CloseSession.
  if (stage >= 2) {
    Step(Epilogue::kQuiet, [this] { ResetScreenState(); });
    Step(Epilogue::kQuiet, [this] { CloseDataSources(); });
  } else if (stage == 1 && !own_refusal) {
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
  // The flag must be false before SetHelpFile, which empties the name only for a screen that is
  // not open. The closed event comes last, when the session is gone and the closed display is up.
  ui_app_is_open_ = false;
  SetHelpFile();
  ShowUIAppControls(false);
  RaiseUIAppClosed();
  return true;
}

void ScreenShell::ShowUIAppControls(bool open) {
  Step(Epilogue::kAdaptive, [&] {
    // In user mode exactly one of the two sets is on: open shows the application's controls,
    // otherwise the closed ones. Outside user mode the application's controls are always on.
    // Either collection may still be null.
    const bool run = user_mode_;
    if (app_controls_) SetTmplControlsState(*app_controls_, run ? open : true);
    if (closed_controls_) SetTmplControlsState(*closed_controls_, run ? !open : false);
  });
  RefreshUserControl();
}

void ScreenShell::FailureDisplay(const std::string& box, const std::string& title,
                                 const std::string& label) {
  // Everything is hidden first, the closed frame included, and only the frame and its label are
  // brought back afterwards. Not every kind of control has both properties, hence the tests, and
  // one failing control does not stop the rest.
  for (ui::Control* c : control_.Controls()) {
    try {
      if (c->Has(ui::props::kVisible)) c->Set(ui::props::kVisible, false);
      if (c->Has(ui::props::kEnabled)) c->Set(ui::props::kEnabled, false);
    } catch (...) {
    }
  }
  FireCloseSplashScreen();
  desktop_.MsgBox(box, ui::kBoxOk | ui::kBoxCritical, title);
  // The frame and label are created together, so finding the frame is enough to ask for the label
  // by name.
  if (ui::Control* frame = control_.Find(kClosedFrame); frame != nullptr) {
    ui::Control& lbl = control_.Item(kClosedLabel);
    frame->Set(ui::props::kEnabled, true);
    frame->Set(ui::props::kVisible, true);
    lbl.Set(ui::props::kCaption, label);
    lbl.Set(ui::props::kEnabled, true);
    lbl.Set(ui::props::kVisible, true);
  }
  RaiseUIAppClosed();
}

void ScreenShell::ShowUIFailed() {
  // These texts come from texts_, which is localized once the libraries are loaded;
  // ShowResourceDllMissing cannot count on that and uses fallback_.
  FailureDisplay(texts_.InitFailedMessage, texts_.ErrorTitle,
                 texts_.InitFailedText + kTwoLineBreaks + texts_.ReopenHint);
}

void ScreenShell::ShowResourceDllMissing() {
  const std::string missing = "Localized resource DLL missing: " + resource_lib_name_ + ".dll";
  FailureDisplay(fallback_.BracketTitle + kTwoLineBreaks + kNoResourcesText + kCrLf + missing,
                 "Error", missing + kTwoLineBreaks + fallback_.ReopenHint);
}

// ---- The popup menu, focus and the deferred open

ui::Control* ScreenShell::ShowMenus() {
  // Null is returned when the menu is not allowed, and also when showing it fails.
  if (!user_mode_ || !ui_app_is_open_ || row_.has(kNoPopupMenu)) return nullptr;
  try {
    return desktop_.PopupMenu(control_.Item("popmnuTopLevel"));
  } catch (...) {
    errors().Catch(std::current_exception());
    ShellOnError(Epilogue::kStandard);
    return nullptr;
  }
}

void ScreenShell::EnterFocus() {
  // Before the first show there is no tab manager, and focus changes are ignored.
  if (tab_manager_ != nullptr) tab_manager_->ProcessEnterFocus();
}

void ScreenShell::ExitFocus() {
  if (tab_manager_ != nullptr) tab_manager_->ProcessExitFocus();
}

void ScreenShell::DeferredOpen() {
  // Pending events run first and may close the screen, so its state is tested after them and not
  // before.
  desktop_.DoEvents();
  if (!user_mode_ || !ui_app_is_open_) return;
  try {
    DeferredOpenHook();
    desktop_.mouse_pointer = ui::kPointerDefault;
  } catch (...) {
    // The pointer is reset before the error is handled, so that a message box does not appear
    // under a busy pointer.
    desktop_.mouse_pointer = ui::kPointerDefault;
    errors().Catch(std::current_exception());
    ShellOnError(Epilogue::kStandard);
  }
}

bool ScreenShell::HasSecurity(std::string_view resource) {
  // Without a company link the answer is false, so a permission asked for before the link is
  // opened counts as refused.
  return db_link_ != nullptr && db_link_->HasSecurity(resource);
}

}  // namespace screens::framework
