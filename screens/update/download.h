// The download of one update file and the fetch of a text, without UI: what
// the update screen runs, reaching its progress bar, message loop, Cancel
// question and error display through a DownloadSite.
//
// DownloadUpdateFile's guarantees:
// - Only an https address is fetched (after UpdateAddress), and only into
//   a destination that lies inside the product folder once normalised
//   (symbolic links resolved); anything else is an "Error" record.
// - The bytes stream into a temporary file beside the destination; it is
//   renamed over the destination only when the whole body arrived and its
//   size is the expected one. A body running past the expected size is
//   stopped there ("File Size Error"). A request that names a SHA-256
//   digest is kept only when the bytes received have it ("Error" record
//   otherwise). On every failure, cancel or kill the file at the destination
//   stays as it was.
// - Every outcome appends its record to the log (and a completion record
//   after the last file of a run).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace screens::update {

// A server that sends nothing for this long has broken off.
inline constexpr long kStallSeconds = 60;
// A fetched text is at most this long unless the caller says less.
inline constexpr std::size_t kMaxText = 16u << 20;

// What the update check gives for each file.
struct DownloadRequest {
  std::string address;      // full address on the update service
  std::string destination;  // full local path where the file belongs
  std::string file_name;    // the last part of the destination
  std::int16_t install_type = 0;     // 1 product update, 2 hotfix
  std::int16_t install_process = 0;  // 1 manual, 2 automatic
  std::int16_t list_position = 0;    // in the automatic-install list
  bool last_file = false;
  std::int32_t update_revision = 0;
  std::int32_t hotfix_revision = 0;
  std::int32_t expected_size = 0;
  std::string new_file_date;
  // The digest the file must have, 64 hex digits (the update list's);
  // empty: none is checked.
  std::string sha256;
};

struct DownloadSettings {
  std::string product_folder;  // the folder "qm.ini" and the log lie in
  std::string ca_bundle;       // empty: the system's certificate store
  long stall_seconds = kStallSeconds;  // a server silent this long has broken off
};

// What the download asks of its screen.
class DownloadSite {
 public:
  virtual ~DownloadSite() = default;
  // After each block received: advance the progress bar, let the window
  // process its messages.
  virtual void BlockReceived() = 0;
  // Whether the user asked to cancel and confirmed it; a declined cancel
  // clears the request and answers false.
  virtual bool CancelConfirmed() = 0;
  // An error message through the screen's error display.
  virtual void ShowError(const std::string& text) = 0;
};

// The log's path in the product folder.
std::string LogPath(const DownloadSettings& settings);
// The settings file's path in the product folder.
std::string SettingsPath(const DownloadSettings& settings);

// Block sizes of the two reads.
inline constexpr std::size_t kTextBlock = 1000;
inline constexpr std::size_t kFileBlock = 10000;

// True when the file was received whole and saved. `auto_install` is the
// automatic-install list, grown to the list position an automatic install
// uses.
bool DownloadUpdateFile(const DownloadSettings& settings, const DownloadRequest& request,
                        DownloadSite& site, std::vector<std::string>* auto_install);

// `bytes` as lower-case hex digits, two a byte.
std::string HexText(std::string_view bytes);

// The whole body at the address, or an empty text on failure (with the
// error shown when `show_errors`); a body longer than `max_size` is a
// failure. *fetched (when given) tells an empty body from a failure.
std::string FetchUrlText(const DownloadSettings& settings, const std::string& address,
                         bool show_errors, DownloadSite& site, std::size_t max_size = kMaxText,
                         bool* fetched = nullptr);

}  // namespace screens::update
