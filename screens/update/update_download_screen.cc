/*
 * Runs the update window: it lays out the controls, asks for the list of new files, shows them as
 * rows and downloads them one after another. A click on the check button starts the whole run
 * inside CheckForUpdates, which returns only when the run has ended. The screen passes itself to
 * the check and the downloads as their site, so progress, errors and the cancel question come back
 * to it through BlockReceived, ShowError and CancelConfirmed. Cancel works through a shared flag:
 * its click sets the flag while BlockReceived lets events run, and CancelConfirmed reads it later.
 */
#include "update_download_screen.h"

#include <algorithm>
#include <filesystem>
#include <limits>

#include "history_form.h"
#include "host/ui/names.h"
#include "update_files.h"

namespace screens::update {

namespace ui = host::ui;

namespace {

// The screen's geometry, in twips.
constexpr double kLeft = 240, kWidth = 8400, kButtonTop = 240, kButtonHeight = 375;
constexpr double kCheckWidth = 3300, kSmallButton = 1200, kBarTop = 840, kBarHeight = 300;
constexpr double kUpdatesTop = 1260, kUpdatesHeight = 1800;
constexpr double kCloseTop = kUpdatesTop + kUpdatesHeight + 240;
// What each block advances the bar by.
constexpr std::int32_t kBarStep = 9;

// Each item stands here twice, once for the File menu and once for its popup twin, so that both
// menus hide the same things.
constexpr const char* kHiddenItems[] = {
    "mnuFile_Print",   "mnuFile_PrintSetup",   "mnuFile_s1",        "mnuFile_Customize",
    "mnuFile_s2",      "mnuFile_Import",       "mnuFile_Export",    "popmnuFile_Print",
    "popmnuFile_PrintSetup", "popmnuFile_s1",  "popmnuFile_Customize", "popmnuFile_s2",
    "popmnuFile_Import", "popmnuFile_Export"};

constexpr char kNoService[] =
    "No update service is configured. Product updates and hotfixes are installed by your "
    "administrator.";
constexpr char kUpToDate[] = "No new product updates or hotfixes are available.";

// HistoryRowOf uses the same three words for logged files; change them together, or the list and
// the history will disagree.
std::string InstallTypeText(std::int16_t type) {
  return type == 1 ? "Product Update" : type == 2 ? "Hotfix" : "Other";
}

}  // namespace

// Build comes first because InitControlStates and LocalizeUIControls look up by name the controls
// it adds.
UpdateDownloadScreen::UpdateDownloadScreen(const framework::ScreenRow& row, ui::Desktop& desktop,
                                           const host::services::LanguageLibraries& libraries)
    : ScreenShell(row, desktop, libraries) {
  Build();
  Initialize();
}

// Defined here, where HistoryForm is a complete type; the header only declares it, and the
// unique_ptr needs the full type to delete it.
UpdateDownloadScreen::~UpdateDownloadScreen() = default;

void UpdateDownloadScreen::Build() {
  ui::Form& f = control();
  // The size follows from the layout: 8400 + 2 * 240 = 8880 wide, and 3300 + 375 + 240 = 3915
  // high, where 3300 is the top of the close button.
  f.Move(0, 0, kWidth + 2 * kLeft, kCloseTop + kButtonHeight + kLeft);
  ui::Control& check = f.Add(ui::ControlKind::kCommandButton, kCheckButton);
  check.Move(kLeft, kButtonTop, kCheckWidth, kButtonHeight);
  check.On(ui::events::kClick, [this](ui::Event&) { CheckForUpdates(); });
  ui::Control& cancel = f.Add(ui::ControlKind::kCommandButton, kCancelButton);
  cancel.Move(kLeft + kWidth - kSmallButton, kButtonTop, kSmallButton, kButtonHeight);
  // The click only leaves a request. The question to the user is asked in CancelConfirmed, outside
  // this handler.
  cancel.On(ui::events::kClick, [this](ui::Event&) { cancel_requested_ = true; });
  ui::Control& bar = f.Add(ui::ControlKind::kProgressBar, kProgressBar);
  bar.Move(kLeft, kBarTop, kWidth, kBarHeight);
  updates_ = &f.Make<ui::ItemView>(kUpdateList, ui::kNoIndex, nullptr, ui::ControlKind::kListView);
  updates_->Move(kLeft, kUpdatesTop, kWidth, kUpdatesHeight);
  for (const char* column : kUpdateColumns) updates_->AddColumn(column);
  f.Item(framework::kCloseButton)
      .Move(kLeft + kWidth - kSmallButton, kCloseTop, kSmallButton, kButtonHeight);
  // The close button above and these two menus are not added here; they must already be on the
  // form.
  for (const char* menu : {"mnuFile", "popmnuFile"}) {
    const std::string name = std::string(menu) == "mnuFile" ? "mnuHistory" : "popmnuFile_History";
    f.Add(ui::ControlKind::kMenu, name, ui::kNoIndex, &f.Item(menu))
        .On(ui::events::kClick, [this](ui::Event&) {
          if (user_mode() && UIAppIsOpen()) ShowHistory();
        });
  }
}

// ---- Hooks

void UpdateDownloadScreen::InitControlStates() {
  ScreenShell::InitControlStates();
  for (const char* item : kHiddenItems) SetShown(item, false);
  // Cancel and the bar are visible only between BeginDownloads and EndDownloads.
  SetShown(kCancelButton, false);
  SetShown(kProgressBar, false);
}

void UpdateDownloadScreen::StartUIApp() {
  if (SharedStart()) ReadInstalledRevisions();
}

void UpdateDownloadScreen::LocalizeUIControls() {
  control().Item(kCheckButton).Set(ui::props::kCaption, std::string("Check for Product Updates"));
  control().Item(kCancelButton).Set(ui::props::kCaption, std::string("Cancel"));
  for (const char* item : {"mnuHistory", "popmnuFile_History"})
    control().Item(item).Set(ui::props::kCaption, std::string("&History"));
  LocalizeFileMenuItems();
}

void UpdateDownloadScreen::InitLayoutTable() { set_layout_ready(true); }

// An exception from the unload is swallowed, so it cannot break off the closing of the screen.
void UpdateDownloadScreen::ReleaseUIGlobals() {
  try {
    main().MainUnload();
  } catch (...) {
  }
}

// ---- Operations

std::string UpdateDownloadScreen::ProductFolder() const {
  if (UISession() == nullptr) return {};
  const std::string root = UISession()->ProgramFolder();
  // Without this test an empty root would give the relative path "QM67A", a folder below the
  // current directory.
  if (root.empty()) return {};
  return (std::filesystem::path(root) / kProductSubfolder).string();
}

DownloadSettings UpdateDownloadScreen::Settings() const {
  DownloadSettings s;
  s.product_folder = ProductFolder();
  if (UISession() != nullptr) s.ca_bundle = UISession()->UpdateCaBundle();
  return s;
}

void UpdateDownloadScreen::ReadInstalledRevisions() {
  // The update:: prefix is needed: inside the class the plain name would find the member function
  // of the same name.
  const InstalledRevisions r = update::ReadInstalledRevisions(SettingsPath(Settings()));
  product_update_ = r.product_update;
  hotfix_ = r.hotfix;
}

std::string UpdateDownloadScreen::FetchUrlText(const std::string& address, bool show_errors) {
  return update::FetchUrlText(Settings(), address, show_errors, *this);
}

void UpdateDownloadScreen::BeginDownloads(std::int32_t bar_max) {
  // A click left over from an earlier run must not stop this one.
  cancel_requested_ = false;
  ui::Control& bar = control().Item(kProgressBar);
  bar.Set(ui::props::kMin, 0);
  bar.Set(ui::props::kMax, bar_max);
  bar.Set(ui::props::kValue, 0);
  SetShown(kProgressBar, true);
  SetShown(kCancelButton, true);
}

void UpdateDownloadScreen::EndDownloads() {
  SetShown(kProgressBar, false);
  SetShown(kCancelButton, false);
  cancel_requested_ = false;
}

bool UpdateDownloadScreen::DownloadUpdateFile(const DownloadRequest& request) {
  return update::DownloadUpdateFile(Settings(), request, *this, &auto_install_);
}

// Without a session both fields stay empty, and CheckForUpdates then answers that no service is
// configured.
CheckSettings UpdateDownloadScreen::Check() const {
  CheckSettings s;
  if (UISession() != nullptr) {
    s.service = UISession()->UpdateService();
    s.signing_key = UISession()->UpdateSigningKey();
  }
  return s;
}

void UpdateDownloadScreen::CheckForUpdates() {
  const CheckSettings check = Check();
  if (check.service.empty()) {
    messages().ShowInfoMsg(kNoService);
    return;
  }
  // Read again at each check, so that revisions changed since the screen opened count.
  ReadInstalledRevisions();
  updates_->Clear();
  const DownloadSettings settings = Settings();
  const auto found = update::CheckForUpdates(
      settings, check, {product_update_, hotfix_}, *this);
  if (!found) return;
  if (found->empty()) {
    messages().ShowInfoMsg(kUpToDate);
    return;
  }
  // Rows get the keys "K1", "K2" and so on in list order. The download loop below counts the same
  // way, so the requests must come in the order of the files found.
  int n = 0;
  std::int64_t blocks = 0;
  for (const OfferedFile& f : *found) {
    ui::ItemView::Item& item =
        updates_->AddItem("K" + std::to_string(++n), FileNameOfPath(f.destination));
    // The revision shown is the one that fits the type. The last, empty cell is Status, which the
    // download loop fills through back().
    item.sub_items = {InstallTypeText(f.install_type),
                      std::to_string(f.install_type == 2 ? f.hotfix_revision : f.update_revision),
                      KilobytesText(f.size), f.new_file_date, ""};
    // Rounds up, so a file one byte longer than a block counts as two. The sum is 64-bit and cut
    // to the bar's 32-bit range only at the end.
    blocks += (f.size + static_cast<std::int64_t>(kFileBlock) - 1) / kFileBlock;
  }
  // The bar advances 9 a block; its range covers every block of the run.
  BeginDownloads(static_cast<std::int32_t>(std::min<std::int64_t>(
      (blocks + 1) * kBarStep, std::numeric_limits<std::int32_t>::max())));
  n = 0;
  // The row is looked up again after each download, because events are handled meanwhile; a row no
  // longer there is passed over.
  for (const DownloadRequest& r : DownloadRequests(*found, settings.product_folder)) {
    const bool saved = DownloadUpdateFile(r);
    if (ui::ItemView::Item* item = updates_->FindItem("K" + std::to_string(++n)); item != nullptr)
      item->sub_items.back() = saved ? "Downloaded" : "Not downloaded";
    // A cancel or a failure ends the run: the files after it wait for the
    // next check.
    if (!saved) break;
  }
  EndDownloads();
}

void UpdateDownloadScreen::ShowHistory() {
  history_ = std::make_unique<HistoryForm>(desktop(), messages(), LogPath(Settings()));
  history_->Show(&control());
  history_.reset();
}

// ---- The download's site

void UpdateDownloadScreen::BlockReceived() {
  ui::Control& bar = control().Item(kProgressBar);
  const std::int32_t value = bar.Get(ui::props::kValue).Int();
  // The bar stops short of its maximum. With 3 blocks the range is (3 + 1) * 9 = 36, and the value
  // goes 9, 18, 27; a further block would reach 36 and is not shown.
  if (bar.Get(ui::props::kMax).Int() > value + kBarStep) bar.Set(ui::props::kValue, value + kBarStep);
  // Lets a click on Cancel be handled during the download; without it the flag could not be set
  // until the run was over.
  desktop().DoEvents();
}

bool UpdateDownloadScreen::CancelConfirmed() {
  if (!cancel_requested_) return false;
  if (messages().AskYesNo("Are you sure you want to cancel the download?") == ui::kAnswerYes)
    return true;
  // A "No" takes the request back, so the question returns only after another click. After a "Yes"
  // the flag stays set until EndDownloads.
  cancel_requested_ = false;
  return false;
}

void UpdateDownloadScreen::ShowError(const std::string& text) { messages().ShowErrorMsg(text); }

std::unique_ptr<host::desktop::HostedScreen> MakeUpdateDownloadScreen(
    const framework::ScreenRow& row, ui::Desktop& desktop,
    const host::services::LanguageLibraries& libraries) {
  return std::make_unique<UpdateDownloadScreen>(row, desktop, libraries);
}

}  // namespace screens::update
