#include "desktop_app.h"

#include <filesystem>

#include "host/desktop/desktop_meter.h"
#include "host/report/report.h"
#include "host/ui/form.h"
#include "screen_table.h"

namespace qmdesk {

namespace ui = host::ui;
namespace desk = host::desktop;

namespace {
// The desktop list's geometry, in twips: one button a row.
constexpr double kListLeft = 120, kListTop = 120, kButtonWidth = 4800, kButtonHeight = 360,
                 kButtonGap = 60;
}  // namespace

std::vector<ScreenEntry> BuiltScreens(const host::services::LanguageLibraries& libraries) {
  std::vector<ScreenEntry> built;
  for (const screens::framework::ScreenRow& row : screens::framework::kScreens) {
    if (row.make == nullptr) continue;
    const screens::framework::ScreenRow* r = &row;
    const host::services::LanguageLibraries* l = &libraries;
    // A screen without a fallback title (its title is its own) is listed
    // with its language library's title, string 101.
    std::string title = row.fallback_title;
    host::services::LibraryName name;
    std::shared_ptr<const host::services::Localizer> own;
    if (title.empty() &&
        host::services::ScreenLibraryName(row.deliverable, "ENG", &name) == 0 &&
        libraries.Open(name, &own) == 0) {
      title = own->GetResString(101);
    }
    built.push_back({row.LaunchID(), title,
                     [r, l](ui::Desktop& desktop) { return r->make(*r, desktop, *l); }});
  }
  return built;
}

DesktopApp::DesktopApp(AppOptions options)
    : options_(std::move(options)),
      token_(options_.token.empty() ? NewToken() : options_.token),
      libraries_(options_.resources) {
  // A modal loop waits for the page's input until the run ends.
  ui_.set_idle([this] { return !stop_.load(); });
  ui_.set_answerer(&answerer_);
  // Report definitions travel with the language libraries; printed reports
  // go to the report folder, where the file dialogs may reach them.
  host::report::SetReportFolder((std::filesystem::path(options_.resources) / "reports").string());
  // The program folder given (the product update download's) may be
  // browsed too: its Download History shows a download's folder there.
  std::vector<std::string> folders{host::report::DefaultDirectory()};
  if (!options_.settings.program_folder.empty()) folders.push_back(options_.settings.program_folder);
  ui_.set_file_folders(std::move(folders));
  // The help books ship with the language libraries: resources/help.
  const std::string help = (std::filesystem::path(options_.resources) / "help").string();
  if (options_.settings.help_path.empty()) options_.settings.help_path = help + "/";
  ui_.set_help_folder(options_.settings.help_path);
}

DesktopApp::~DesktopApp() {
  RequestStop();
  if (server_ != nullptr) server_->Stop();
  // Screens go before the sign-on they were opened on.
  host_.reset();
  sign_on_.reset();
}

bool DesktopApp::Start(std::string* error) { return Start(BuiltScreens(libraries_), error); }

bool DesktopApp::Start(std::vector<ScreenEntry> screens, std::string* error) {
  // Views' long Processes (the statement format catalogue's reload) run
  // under the desktop's progress meter.
  if (!options_.settings.meters) options_.settings.meters = host::meter::DesktopMeters(ui_);
  if (desk::DesktopSignOn::Open(options_.settings, &sign_on_, error) != 0) return false;
  host_ = std::make_unique<desk::DesktopHost>(ui_, *sign_on_);
  for (ScreenEntry& s : screens) host_->Register(s.program_id, s.factory);
  BuildDesktopList(screens);
  if (!options_.open.empty()) {
    if (!host_->Registered(options_.open)) {
      *error = "no screen " + options_.open + " is built";
      return false;
    }
    host_->Open(options_.open, options_.key);
  }
  server_ = std::make_unique<WebServer>(ui_, answerer_, token_);
  if (!server_->Start(options_.port)) {
    *error = "cannot listen on 127.0.0.1:" + std::to_string(options_.port);
    return false;
  }
  ui_.Publish();
  return true;
}

void DesktopApp::BuildDesktopList(const std::vector<ScreenEntry>& screens) {
  ui::Form& list = ui_.NewForm(kDesktopForm);
  list.Set(ui::props::kCaption, "Quillmark desktop");
  double top = kListTop;
  int index = 0;
  for (const ScreenEntry& s : screens) {
    ui::Control& b = list.Add(ui::ControlKind::kCommandButton, kScreenButton, index++);
    b.Move(kListLeft, top, kButtonWidth, kButtonHeight);
    b.Set(ui::props::kCaption, s.program_id + "  " + s.title);
    const std::string program = s.program_id;
    b.On(ui::events::kClick, [this, program](ui::Event&) { host_->Open(program); });
    top += kButtonHeight + kButtonGap;
  }
  list.Move(0, 0, kButtonWidth + 2 * kListLeft, top + kListTop);
  list.Show();
}

void DesktopApp::Run() {
  while (!stop_.load()) ui_.WaitEvents(250);
}

void DesktopApp::RequestStop() {
  stop_ = true;
  answerer_.Stop();
  ui::Input wake;
  wake.kind = ui::Input::Kind::kCall;
  ui_.Post(std::move(wake));
}

}  // namespace qmdesk
