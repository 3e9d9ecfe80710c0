// The shell's session, its three resource objects, the shell captions, the
// help file, the localized layout and the window size.
#include "shell.h"

#include <cstdio>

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

std::string Utf8(const host::services::Localizer* library, std::int32_t id) {
  return library != nullptr ? host::core::Cp1252ToUtf8(library->GetResString(id)) : std::string();
}

}  // namespace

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
      if (ds->active()) ds->Set(ui::props::kActive, false);
    } catch (...) {
      errors().Clear();
    }
  }
  views_.Clear();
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
  // The desktop keeps the host controls' texts it was last given: another
  // screen on the same desktop may still show a finder or a meter.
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
  // The host's own controls (the finder's Select and Cancel, the meter's
  // Cancel) read their captions from the template library.
  desktop_.set_texts(std::make_shared<ui::LocalizerTexts>(template_res_));
  const auto* t = template_res_.get();
  const auto* s = screen_res_.get();
  auto quiet = [this](const std::function<void()>& step) { Step(Epilogue::kQuiet, step); };
  quiet([&] {
    ui_icon_ = s->GetResPicture(101, host::services::PictureKind::kIcon);
    const std::string title = Utf8(s, 101);
    if (!title.empty()) set_ui_name(title);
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
      control_.Item(m.item).Set(ui::props::kCaption, m.template_id != 0 ? Utf8(t, m.template_id)
                                                                : Utf8(message_res_.get(), 2007));
    });
  }
  quiet([&] { control_.Item(kClosedFrame).Set(ui::props::kCaption, ui_name_); });
  quiet([&] {
    control_.Item(kClosedLabel)
        .Set(ui::props::kCaption, Utf8(t, 1031) + kTwoLineBreaks + texts_.ReopenHint);
  });
  quiet([&] { control_.Item(kCloseButton).Set(ui::props::kCaption, Utf8(t, 1026)); });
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
  // Controls placed for the localized design size: their margins are
  // recorded again for it.
  if (ApplyPropertyList(screen_res_.get(), control_, property_list) && layout_ready_) {
    SaveLayoutMargins(design_width_, design_height_);
  }
  if (resized) {
    // The control takes the localized design size (its scale size follows
    // and the anchored controls with it).
    control_.Move(control_.Left(), control_.Top(), design_width_, design_height_);
    Raise(host::desktop::kOnUIForceSize,
          {Value(static_cast<double>(design_width_)), Value(static_cast<double>(design_height_)),
           Value(static_cast<double>(ui::kTwipsPerPixel)),
           Value(static_cast<double>(ui::kTwipsPerPixel))});
  }
}

void ScreenShell::ApplyLocalizedFont() {
  // The template library's font list changes the control's font; the
  // control then hands its font to its controls (the font-changed
  // notification).
  ui::Font before = Font();
  ApplyFontList(template_res_.get(), control_, false);
  if (!(Font() == before)) SetFont(Font());
}

void ScreenShell::RestoreUISize() {
  if (session_ == nullptr) return;
  bool taken = false;
  double size[2] = {control_.Get(ui::props::kScaleHeight).Number(), control_.Get(ui::props::kScaleWidth).Number()};
  const char* keys[2] = {"UI_HEIGHT", "UI_WIDTH"};
  for (int i = 0; i < 2; ++i) {
    std::string stored;
    if (session_->ReadUserPreference(row_.program_id, keys[i], &stored) != host::status::kOk) {
      continue;
    }
    const double value = Value(stored).is_numeric() ? Value(stored).Number() : 0;
    if (value > size[i]) {
      size[i] = value;
      taken = true;
    } else {
      session_->DeleteUserPreference(row_.program_id, keys[i]);
    }
  }
  if (taken) {
    // The control is resized (its scale size follows), then told.
    control_.Move(control_.Left(), control_.Top(), size[1], size[0]);
    Raise(host::desktop::kOnUIForceSize,
          {Value(size[1]), Value(size[0]), Value(static_cast<double>(ui::kTwipsPerPixel)),
           Value(static_cast<double>(ui::kTwipsPerPixel))});
  }
}

void ScreenShell::SaveUISize() {
  if (session_ == nullptr) return;
  // A maximised or minimised window keeps the size stored before.
  if (control_.window_state != ui::kWindowNormal) return;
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

namespace screens::framework {

ScreenServices ScreenShell::services() {
  ScreenServices s;
  s.desktop = &desktop_;
  const bool open = session_ != nullptr && session_->IsOpened();
  s.session = open ? session_.get() : nullptr;
  s.company_link = open ? db_link_.get() : nullptr;
  s.messages = &messages_;
  s.screen_resources = screen_res_;
  s.views = &views_;
  s.shared = &main_;
  s.deliverable = row_.deliverable;
  return s;
}

}  // namespace screens::framework
