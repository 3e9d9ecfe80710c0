/*
 * Fetches one update file or one text over HTTP, with the caller's DownloadSite showing progress
 * and errors. A file request first passes the address and destination checks, then its blocks go
 * from the HTTP callback into both a temporary file and a running digest. Only after the transfer
 * ends are size, digest and write errors weighed together, and a rename puts the file in place. A
 * single log record is filled in along the way and appended once the outcome is known. The text
 * fetch uses the same callback scheme but gathers the body in memory and writes no log.
 */
#include "download.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <openssl/evp.h>

#include "screens/framework/print.h"
#include "update_client.h"
#include "update_files.h"

namespace screens::update {

namespace fs = std::filesystem;

namespace {

// The saved file is readable by every user, as a copied file is.
constexpr mode_t kSavedMode = 0644;

// The path `destination` names once normalised, when it lies strictly
// inside `folder` (both with symbolic links resolved as far as they exist).
bool InsideFolder(const std::string& folder, const std::string& destination, fs::path* out) {
  std::error_code ec;
  if (folder.empty() || destination.empty()) return false;
  const fs::path root = fs::weakly_canonical(fs::absolute(folder, ec), ec);
  if (ec) return false;
  const fs::path target = fs::weakly_canonical(fs::absolute(destination, ec), ec);
  if (ec) return false;
  // The paths are compared part by part, not as strings: for the folder /opt/qm, the target
  // /opt/qm2/a stops at qm against qm2 and is refused. The folder itself is refused too, because
  // no part of the target is left over.
  const auto [r, t] = std::mismatch(root.begin(), root.end(), target.begin(), target.end());
  if (r != root.end() || t == target.end()) return false;
  *out = target;
  return true;
}

// The SHA-256 of a stream, as lower-case hex digits.
class Sha256 {
 public:
  Sha256() : ctx_(EVP_MD_CTX_new()) {
    // A failure here or in a later Add keeps ok_ false for good, so Hex answers an empty text
    // instead of the digest of only some of the bytes.
    ok_ = ctx_ != nullptr && EVP_DigestInit_ex(ctx_, EVP_sha256(), nullptr) == 1;
  }
  ~Sha256() { EVP_MD_CTX_free(ctx_); }
  // A copy would share ctx_ and free it a second time.
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;
  void Add(std::string_view bytes) {
    ok_ = ok_ && EVP_DigestUpdate(ctx_, bytes.data(), bytes.size()) == 1;
  }
  // Empty when the digest could not be made.
  std::string Hex() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    // This finishes the context, so Hex is called once, after the last Add.
    if (!ok_ || EVP_DigestFinal_ex(ctx_, digest, &n) != 1) return {};
    return HexText({reinterpret_cast<const char*>(digest), n});
  }

 private:
  EVP_MD_CTX* ctx_;
  bool ok_ = false;
};

}  // namespace

std::string HexText(std::string_view bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    // Where char is signed, a byte from 0x80 up would be negative and index outside kDigits. As
    // unsigned, 0xAF gives 10 and 15, thus "af".
    const auto b = static_cast<unsigned char>(c);
    hex += kDigits[b >> 4];
    hex += kDigits[b & 15];
  }
  return hex;
}

namespace {

// `hex` is lower case; the expected digest may be in either case.
bool SameDigest(const std::string& hex, std::string expected) {
  std::transform(expected.begin(), expected.end(), expected.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // An empty hex means the digest could not be made; it matches nothing, so such a file is
  // refused.
  return !hex.empty() && hex == expected;
}

// The name is joined to the destination's folder for an automatic install, so a slash in it could
// lead to another folder.
bool PlainFileName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

// A short write goes on with the bytes that remain, and an interrupted one is tried again. On
// false, errno still holds the cause for the caller.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Makes the rename itself last through a power loss. It is best effort: the file is already in
// place, so a failure here does not fail the download.
void SyncFolder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

std::string LogPath(const DownloadSettings& settings) {
  return (fs::path(settings.product_folder) / "QMUPDATE.LOG").string();
}

std::string SettingsPath(const DownloadSettings& settings) {
  return (fs::path(settings.product_folder) / "qm.ini").string();
}

bool DownloadUpdateFile(const DownloadSettings& settings, const DownloadRequest& request,
                        DownloadSite& site, std::vector<std::string>* auto_install) {
  LogRecord record;
  record.start = LocalNow();
  record.destination = request.destination;
  record.install_process = std::to_string(request.install_process);
  record.new_file_date = request.new_file_date;
  record.update_revision = request.update_revision;
  record.hotfix_revision = request.hotfix_revision;
  std::int64_t received = 0;
  const std::string log = LogPath(settings);
  // Size and time are taken at the moment of the call, so a cancelled or broken transfer is logged
  // with the bytes that did arrive.
  const auto append = [&](const std::string& kind) {
    record.kind = kind;
    record.size_kb = KilobytesText(received);
    record.written = LocalNow();
    AppendLogRecord(log, record);
  };
  // Shows and logs the error, then returns false so that a caller can leave with "return
  // failed(...)". The two dates are cleared because a failed rename comes after they were set.
  const auto failed = [&](const std::string& description) {
    site.ShowError("Cannot copy to file [" + framework::PrintModule::ReportBaseName(request.destination) +
                   "]. " + description + ".");
    record.original_date = {};
    record.finish = {};
    append(kError + description);
    return false;
  };

  const std::string address = UpdateAddress(request.address);
  if (!IsHttpsAddress(address)) return failed("Only https addresses are allowed");
  fs::path target;
  if (!InsideFolder(settings.product_folder, request.destination, &target) ||
      !PlainFileName(request.file_name)) {
    return failed("The destination is outside the product folder");
  }
  const bool automatic = request.install_process == 2;
  const fs::path folder = target.parent_path();
  // An automatic install leaves the file at the destination alone: for app.exe the download is
  // saved beside it as DL_app.exe. A manual one replaces the destination.
  const fs::path saved = automatic ? folder / ("DL_" + request.file_name) : target;

  std::error_code ec;
  fs::create_directories(folder, ec);
  // Being in the same folder keeps the rename within one file system, where it replaces the old
  // file in one step. mkostemp writes the real name over the X's in temp, which the later unlink
  // and rename use.
  std::string temp = (folder / ("." + saved.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  // A folder that could not be created above also ends here, as the temporary file cannot be made
  // in it.
  if (fd < 0) return failed(std::strerror(errno));

  bool cancelled = false, too_long = false;
  int write_error = 0;
  Sha256 digest;
  const HttpResult result = HttpGet(
      address, {kFileBlock, settings.ca_bundle, settings.stall_seconds}, [&](std::string_view block) {
        if (block.empty()) return true;
        // Tested before writing: with 20000 of 25000 bytes received, a block of 6000 is refused
        // whole and received stays at 20000.
        if (received + static_cast<std::int64_t>(block.size()) > request.expected_size) {
          too_long = true;
          return false;
        }
        if (!WriteAll(fd, block)) {
          write_error = errno;
          return false;
        }
        received += static_cast<std::int64_t>(block.size());
        digest.Add(block);
        site.BlockReceived();
        if (site.CancelConfirmed()) {
          cancelled = true;
          return false;
        }
        return true;
      });
  bool whole = result.outcome == HttpOutcome::kDone && received == request.expected_size;
  // A file the list names a digest for is kept only with that digest.
  const bool mismatch = whole && !request.sha256.empty() && !SameDigest(digest.Hex(), request.sha256);
  if (mismatch) whole = false;
  // mkostemp creates the file for its owner only, so the mode is widened here. The fsync comes
  // before the rename so that the final name cannot end up on a file whose data never reached the
  // disk.
  if (whole && (::fchmod(fd, kSavedMode) != 0 || ::fsync(fd) != 0)) write_error = errno;
  ::close(fd);
  if (!whole || write_error != 0) ::unlink(temp.c_str());

  if (cancelled) {
    append(kCancelled);
    return false;
  }
  if (write_error != 0) return failed(std::strerror(write_error));
  if (mismatch) return failed("The file does not match its update list");
  // A body stopped for its length is left out here, so that it is reported as a size error below
  // and not as a failed transfer.
  if (!too_long && result.outcome == HttpOutcome::kFailed) return failed(result.error);
  if (!whole) {
    site.ShowError("Cannot download file [" + request.file_name + "]. File Size Error.");
    append(kSizeError);
    return false;
  }

  record.finish = LocalNow();
  // Read before the rename, which for a manual install replaces this file and its date.
  if (!FileTime(target.string(), &record.original_date)) record.original_date = {};
  if (::rename(temp.c_str(), saved.c_str()) != 0) {
    // Saved first, since unlink may change errno.
    const int error = errno;
    ::unlink(temp.c_str());
    return failed(std::strerror(error));
  }
  SyncFolder(folder);
  if (automatic && auto_install != nullptr && request.list_position >= 0) {
    const auto at = static_cast<std::size_t>(request.list_position);
    // Position 3 in an empty list grows it to four entries, the first three being empty texts.
    if (auto_install->size() <= at) auto_install->resize(at + 1);
    (*auto_install)[at] = saved.string();
  }
  // The completion record reuses the same record with its destination cleared, so the file's own
  // record has to be appended first.
  append(std::to_string(request.install_type));
  if (request.last_file) {
    record.destination.clear();
    append(kComplete);
  }
  return true;
}

std::string FetchUrlText(const DownloadSettings& settings, const std::string& address,
                         bool show_errors, DownloadSite& site, std::size_t max_size,
                         bool* fetched) {
  std::string text;
  bool too_large = false;
  if (fetched != nullptr) *fetched = false;
  const HttpResult result = HttpGet(
      address, {kTextBlock, settings.ca_bundle, settings.stall_seconds}, [&](std::string_view block) {
        // The test comes before the append, so text never exceeds max_size; a body of exactly that
        // size is accepted.
        if (text.size() + block.size() > max_size) {
          too_large = true;
          return false;
        }
        text.append(block);
        return true;
      });
  if (result.outcome == HttpOutcome::kDone) {
    if (fetched != nullptr) *fetched = true;
    return text;
  }
  if (show_errors) {
    if (result.code != 0) {
      site.ShowError("Cannot connect to the Internet.  (" + std::to_string(result.code) + ") ");
    } else {
      site.ShowError("An unexpected error occurred. " +
                     (too_large ? std::string("The answer is too large") : result.error));
    }
  }
  // Text received before a failure is dropped, never returned as if it were whole.
  return {};
}

}  // namespace screens::update
