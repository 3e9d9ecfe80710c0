// The product update download QM8920: Check for Product Updates, the
// download of each file the check picks with a progress bar and Cancel,
// and File > History (the Download History window over "QMUPDATE.LOG").
//
// The product folder is the desktop's program folder (DesktopSettings::
// program_folder, else the shared data folder) followed by "QM67A"; "qm.ini"
// and the log lie in it, and a download may write only inside it.
//
// The check (update_check.h) asks the update service the desktop's settings
// name for its signed list of updates, lists what is new in `lstUpdates` and
// downloads it; without a service the button says none is configured, and
// without a signing key it refuses to check. Nothing downloaded is ever loaded, run or installed by this
// system.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "download.h"
#include "update_check.h"
#include "host/ui/form.h"
#include "host/ui/grid.h"
#include "screens/framework/shell.h"

namespace screens::update {

inline constexpr char kCheckButton[] = "APP_Update_Program_Button";
inline constexpr char kCancelButton[] = "App_Download_Cancel_Button";
inline constexpr char kProgressBar[] = "pgBar";
inline constexpr char kProductSubfolder[] = "QM67A";
inline constexpr char kUpdateList[] = "lstUpdates";
inline constexpr const char* kUpdateColumns[] = {"Program",  "Install Type",  "Revision",
                                                 "Size(kb)", "New File Date", "Status"};

class HistoryForm;

class UpdateDownloadScreen final : public framework::ScreenShell, private DownloadSite {
 public:
  UpdateDownloadScreen(const framework::ScreenRow& row, host::ui::Desktop& desktop,
                       const host::services::LanguageLibraries& libraries);
  ~UpdateDownloadScreen() override;

  // The product folder and the download's settings (empty while no session).
  std::string ProductFolder() const;
  DownloadSettings Settings() const;

  // Reads the two revisions of "qm.ini" into the fields below.
  void ReadInstalledRevisions();
  const std::string& product_update_revision() const { return product_update_; }
  const std::string& hotfix_revision() const { return hotfix_; }

  std::string FetchUrlText(const std::string& address, bool show_errors);
  // A run of downloads: the cancel request cleared, the progress bar set to
  // 0..`bar_max` and shown with Cancel; EndDownloads hides both again.
  void BeginDownloads(std::int32_t bar_max);
  void EndDownloads();
  bool DownloadUpdateFile(const DownloadRequest& request);
  const std::vector<std::string>& auto_install_list() const { return auto_install_; }
  bool cancel_requested() const { return cancel_requested_; }

  // The button: the check, the new files listed, then downloaded one after
  // another until one fails or is cancelled.
  void CheckForUpdates();
  CheckSettings Check() const;
  host::ui::ItemView& updates() const { return *updates_; }
  // File > History: the Download History window, modally.
  void ShowHistory();
  // The window while it is shown, else null.
  HistoryForm* history() const { return history_.get(); }

 protected:
  void InitControlStates() override;
  void StartUIApp() override;
  void LocalizeUIControls() override;
  void InitLayoutTable() override;
  void ReleaseUIGlobals() override;
  std::vector<std::string> OwnButtons() const override { return {kCheckButton, kCancelButton}; }

 private:
  void Build();
  // DownloadSite.
  void BlockReceived() override;
  bool CancelConfirmed() override;
  void ShowError(const std::string& text) override;

  std::string product_update_ = "0     ";
  std::string hotfix_ = "      ";
  std::vector<std::string> auto_install_;
  bool cancel_requested_ = false;
  std::unique_ptr<HistoryForm> history_;
  host::ui::ItemView* updates_ = nullptr;
};

}  // namespace screens::update
