#include "desktop_app.h"

#include <algorithm>
#include <filesystem>

#include "host/db/company_address.h"
#include "host/desktop/desktop_meter.h"
#include "host/report/report.h"
#include "host/ui/form.h"
#include "screens/framework/screen_table.h"

namespace qmdesk {

namespace ui = host::ui;
namespace desk = host::desktop;

namespace {
// The desktop list's geometry, in twips: one button a row, a heading over
// each group.
constexpr double kListLeft = 120, kListTop = 120, kButtonWidth = 4800, kButtonHeight = 360,
                 kButtonGap = 60, kHeadingHeight = 300;

// The desktop list's groups by task, in the list's order.
constexpr const char* kTaskGroups[] = {"Batches", "Reconciliation", "Statement matching", "Setup",
                                      "Reports"};

// The task of a screen by its program ID: what it is opened for.
int TaskGroup(const std::string& id) {
  static const char* const kReconciliation[] = {"QM3100", "QM3200", "QM6100", "QM6500",
                                                "QM6600"};
  static const char* const kReports[] = {"QM2100", "QM2200", "QM2400", "QM4920", "QM5100",
                                         "QM5200", "QM5300", "QM6400", "QM6410", "QM7100",
                                         "QM7300", "QM7400", "YP4100"};
  for (const char* r : kReconciliation) if (id == r) return 1;
  for (const char* r : kReports) if (id == r) return 4;
  if (id.starts_with("QM1") || id == "QM2300" || id == "QM3300") return 0;
  if (id.starts_with("QM62") || id.starts_with("QM64")) return 2;
  return 3;
}
}  // namespace

std::vector<ScreenEntry> BuiltScreens(const host::services::LanguageLibraries& libraries) {
  std::vector<ScreenEntry> built;
  std::vector<const screens::framework::ScreenRow*> rows;
  for (const screens::framework::ScreenRow& row : screens::framework::kScreens) {
    if (row.make == nullptr) continue;
    const screens::framework::ScreenRow* r = &row;
    const host::services::LanguageLibraries* l = &libraries;
    built.push_back({row.LaunchID(), row.fallback_title,
                     [r, l](ui::Desktop& desktop) { return r->make(*r, desktop, *l); }});
    rows.push_back(r);
  }
  // A screen is listed by its fallback title; where that is empty or shared
  // with another screen (two clearing screens, the two bank-type screens),
  // by its window's own title, string 101 of its language library.
  std::vector<bool> own_title(built.size());
  for (std::size_t i = 0; i < built.size(); ++i) {
    const std::string& title = built[i].title;
    own_title[i] = title.empty() || std::count_if(built.begin(), built.end(), [&](const ScreenEntry& e) {
                                      return e.title == title;
                                    }) > 1;
  }
  for (std::size_t i = 0; i < built.size(); ++i) {
    if (!own_title[i]) continue;
    host::services::LibraryName name;
    std::shared_ptr<const host::services::Localizer> own;
    if (host::services::ScreenLibraryName(rows[i]->deliverable, "ENG", &name) == 0 &&
        libraries.Open(name, &own) == 0 && !own->GetResString(101).empty())
      built[i].title = own->GetResString(101);
  }
  // Listed by task, in program-ID order within each.
  std::stable_sort(built.begin(), built.end(), [](const ScreenEntry& a, const ScreenEntry& b) {
    const int ga = TaskGroup(a.program_id), gb = TaskGroup(b.program_id);
    return ga != gb ? ga < gb : a.program_id < b.program_id;
  });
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
  // The company's folder too (the statement files a user imports lie
  // beside it): file dialogs naming no folder open there. A company on a
  // server lies in no folder.
  const std::string& company = options_.settings.company;
  const bool in_folder =
      !company.empty() && host::db::EngineOf(company) != host::db::CompanyEngine::kPostgres;
  const std::string company_folder =
      in_folder ? std::filesystem::absolute(company).parent_path().string() : std::string();
  if (in_folder) {
    folders.push_back(company_folder);
    answerer_.set_home_folder(company_folder);
  }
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
  if (!options_.open.empty() && !host_->Registered(options_.open)) {
    *error = "no screen " + options_.open + " is built";
    return false;
  }
  // The page is served before the screen opens: a box the screen asks while
  // it starts waits for the page, which can only answer once it is served.
  server_ = std::make_unique<WebServer>(ui_, answerer_, token_);
  if (!server_->Start(options_.port)) {
    *error = "cannot listen on 127.0.0.1:" + std::to_string(options_.port);
    return false;
  }
  ui_.Publish();
  if (options_.serving) options_.serving(server_->Url());
  if (!options_.open.empty() && !stop_.load()) {
    host_->Open(options_.open, options_.key);
    ui_.Publish();
  }
  return true;
}

void DesktopApp::BuildDesktopList(const std::vector<ScreenEntry>& screens) {
  ui::Form& list = ui_.NewForm(kDesktopForm);
  list.Set(ui::props::kCaption, "Quillmark desktop");
  double top = kListTop;
  int index = 0, group = -1, headings = 0;
  for (const ScreenEntry& s : screens) {
    // A heading where the task changes (the screens come grouped).
    if (const int g = TaskGroup(s.program_id); g != group && screens.size() > 1) {
      group = g;
      ui::Control& heading = list.Add(ui::ControlKind::kLabel, kGroupHeading, headings++);
      heading.Set(ui::props::kCaption, kTaskGroups[g]);
      heading.Move(kListLeft, top + kButtonGap, kButtonWidth, kHeadingHeight);
      top += kHeadingHeight + 2 * kButtonGap;
    }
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
