// EFT payment file: naming, folders, temporaries, finishing, signing and
// delivery (eft_file.h).
#include "eft_file.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "diagnostics.h"
#include "host/services/files.h"

namespace qm::posting::eft {

namespace files = host::services::files;

namespace {

// Carries a payment file from its name to its delivery, passing state between the steps only as
// paths and Pending entries. CreateTemporary opens a partial file beside the final path; once the
// caller has written and closed it, FinishFile settles its last bytes. SignFile must come after
// that, since it computes the signature over the bytes it finds on disk. Deliver then flushes and
// renames the pending files, or Discard deletes them.
constexpr Status kFailed = 1000;
constexpr std::size_t kNameSize = 26;

std::string Cut(std::string_view text, std::size_t n) {
  // The result is exactly n characters, cut or blank-padded, so the parts that follow it in a file
  // name keep their positions.
  std::string out(text.substr(0, n));
  out.resize(n, ' ');
  return out;
}

std::string WithoutLeadingZeros(std::string_view batch) {
  std::string t = host::core::TrimmedTrailingBlanksAndNuls(batch);
  const auto first = t.find_first_not_of('0');
  // "000120" gives "120"; a batch of zeros alone, or a blank one, gives "0" so that the name still
  // has a batch part.
  return first == std::string::npos ? std::string("0") : t.substr(first);
}

std::string TwoDigits(int n) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", n % 100);
  return text;
}

std::string FolderOf(const std::string& path) {
  return std::filesystem::path(path).parent_path().string();
}

Status SyncFolder(const std::string& folder) {
  // A rename is a change to the folder, so the folder itself has to be flushed for the new name to
  // survive a crash.
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return host::status::kHostFailure;
  const int rc = ::fsync(fd);
  ::close(fd);
  return rc == 0 ? 0 : host::status::kHostFailure;
}

}  // namespace

std::string FileName(const NameParts& p) {
  const std::string ext = "." + host::core::TrimmedTrailingBlanksAndNuls(Cut(p.extension, 3));
  const Date d = p.session_date;
  const std::string ymd = host::core::DateDigits(d);
  std::string name;
  if (p.bank_format == "AFRICANBANK") {
    char seq[16];
    // Six digits are formatted and the first three skipped: sequence 1234567 becomes "234567" and
    // then "567".
    std::snprintf(seq, sizeof seq, "%06d", static_cast<int>(p.sequence % 1000000));
    name = Cut(p.text_desc, 5) + ymd + Cut(p.option2, 2) + std::string(seq + 3) + ext;
  } else if (p.bank_format == "UNITEDOVSBAN") {
    name = "UIBI" + TwoDigits(d.day()) + TwoDigits(d.month()) + Cut(p.option3, 2) + ext;
  } else if (p.bank_format == "BANKBOTSWANA") {
    name = host::core::TrimmedTrailingBlanksAndNuls(p.bank_code) + Cut(p.sort_code, 2) + TwoDigits(d.day()) +
           TwoDigits(d.month()) + TwoDigits(d.year()) + ext;
  } else if (p.bank_format == "COMMERCIALAF") {
    const std::string batch = host::core::TrimmedTrailingBlanksAndNuls(p.batch_id);
    // The date goes in without its century, followed by the last three characters of the batch:
    // "001234" contributes "234", and a shorter batch goes in whole.
    name = "S2SCUSNO" + ymd.substr(2) + (batch.size() > 3 ? batch.substr(batch.size() - 3) : batch) +
           ext;
  } else if (p.bank_format == "CITIGABON") {
    name = Cut(p.text_desc, 6) + DayFirstDateDigits(d) + host::core::TimeDigits(p.now).substr(0, 6) +
           ext;
  } else {
    name =
        "YP" + host::core::TrimmedTrailingBlanksAndNuls(p.bank_code) + WithoutLeadingZeros(p.batch_id) + ext;
  }
  if (name.size() > kNameSize) name.resize(kNameSize);
  return name;
}

bool PlainFileName(std::string_view name) {
  if (host::core::TrimmedTrailingBlanksAndNuls(name).empty() || name == "." || name == "..") return false;
  // The bytes are compared as unsigned; as signed characters, those from 128 up would be negative
  // and be refused as control bytes.
  for (unsigned char ch : name)
    if (ch < 32 || ch == 127 || ch == '/' || ch == '\\' || ch == ':') return false;
  return true;
}

bool ResolveFolder(std::string_view folder, std::string* resolved) {
  const std::string f = host::core::TrimmedTrailingBlanksAndNuls(folder);
  if (f.empty()) return false;
  // A drive-letter path ("C:", "C:\x") names another system's disk.
  if (f.size() >= 2 && f[1] == ':') return false;
  // The system calls stop at the first NUL, so they would check a shorter path than the string
  // holds.
  if (f.find('\0') != std::string::npos) return false;
  char buffer[PATH_MAX];
  if (::realpath(f.c_str(), buffer) == nullptr) return false;
  struct stat st {};
  if (::stat(buffer, &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  *resolved = buffer;
  return true;
}

bool InsideWebFolder(std::string_view folder) {
  const char* configured = std::getenv("QM_EFT_WEB_FOLDER");
  std::string web, target;
  if (configured == nullptr || !ResolveFolder(configured, &web) || !ResolveFolder(folder, &target))
    return false;
  // Both paths are resolved first, so links and ".." cannot distort the prefix comparison. The
  // added slash keeps "/srv/webold" from matching "/srv/web"; the root already ends in one.
  return target == web || target.starts_with(web == "/" ? web : web + "/");
}

Status CreateTemporary(const std::string& final_path, files::TextKind kind,
                       files::TextFile* file, std::string* temporary) {
  // A new random suffix is tried only when the name is already taken; other errors end the loop at
  // once. This relies on errno still being the one Create left.
  for (int attempt = 0; attempt < 8; ++attempt) {
    unsigned char random[6];
    if (RAND_bytes(random, sizeof random) != 1) return host::status::kHostFailure;
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "%02x%02x%02x%02x%02x%02x", random[0], random[1],
                  random[2], random[3], random[4], random[5]);
    // The temporary shares the final file's folder because a rename replaces in one step only
    // within one file system.
    const std::string path = final_path + "." + suffix + ".part";
    if (file->Create(path, kind) == 0) {
      *temporary = path;
      return 0;
    }
    if (errno != EEXIST) break;
  }
  return host::status::kHostFailure;
}

Status FinishFile(const std::string& path, const FormatHeader& format, Int128 file_total) {
  std::string content;
  if (!files::ReadAll(path, &content) || content.empty() || content.back() != files::kEndOfFile)
    return kFailed;
  // The byte 26 the service appended is the last one; a 26 inside a payee's
  // text is data and stays.
  const long long at = static_cast<long long>(content.size()) - 1;
  // The blank takes the place of the end byte, so the file keeps its length and nothing is cut.
  if (format.secure == 3) return files::Patch(path, at, " ");
  long long cut = at;
  // For a file of 100 bytes the end byte is at offset 99: the normal cut leaves 99 bytes, and this
  // one leaves 97, dropping the two-byte record end as well. A file too short for that becomes
  // empty.
  if (format.close_file == 3) cut = at >= 2 ? at - 2 : 0;
  Status s = files::Truncate(path, cut);
  if (s == 0 && format.secure == 6) {
    Int128 total = file_total < 0 ? -file_total : file_total;
    std::string digits(15, '0');
    // Filled from the last position backwards, so 123456 becomes "000000000123456", which takes up
    // offsets 37 to 51. The sign was removed above because the remainder of a negative total would
    // not give a digit.
    for (int i = 14; i >= 0; --i, total /= 10) digits[i] = static_cast<char>('0' + total % 10);
    s = files::Patch(path, 37, digits);
  }
  return s;
}

bool HmacSha256Hex(std::string_view key, std::string_view data, std::string* hex) {
  unsigned char mac[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
           reinterpret_cast<const unsigned char*>(data.data()), data.size(), mac,
           &length) == nullptr ||
      length != 32)
    return false;
  static constexpr char kHex[] = "0123456789abcdef";
  hex->clear();
  for (unsigned int i = 0; i < length; ++i) {
    *hex += kHex[mac[i] >> 4];
    *hex += kHex[mac[i] & 15];
  }
  // A plain memset before the return could be optimised away; this call is not.
  OPENSSL_cleanse(mac, sizeof mac);
  return true;
}

Status SignFile(const std::string& path, std::string_view key, const std::string& final_sig,
                std::string* temporary) {
  std::string content, hex;
  // The key must have exactly the seed key's length; a shorter or longer one fails before the file
  // is read.
  if (key.size() != static_cast<std::size_t>(kSeedKeySize) || !files::ReadAll(path, &content) ||
      !HmacSha256Hex(key, content, &hex))
    return kFailed;
  files::TextFile sig;
  if (CreateTemporary(final_sig, files::TextKind::kContinuous, &sig, temporary) != 0)
    return kFailed;
  // The write status is held back so that Abort still runs after a failed write; only then is the
  // temporary deleted and its path cleared, leaving the caller no name of a deleted file.
  Status s = sig.Write(hex);
  // The sidecar holds the digits alone: no end-of-file byte.
  if (sig.Abort() != 0 && s == 0) s = kFailed;
  if (s != 0) {
    files::FileDelete(*temporary);
    temporary->clear();
    return kFailed;
  }
  return 0;
}

Status Deliver(const std::vector<Pending>& pending, std::vector<Pending>* failed) {
  Status answer = 0;
  bool group_failed = false;
  for (std::size_t i = 0; i < pending.size(); ++i) {
    const Pending& p = pending[i];
    // The flag is reset when the group number changes, so entries of one group must stand next to
    // each other. With groups 1, 1, 2 and a failure on the first, the second is skipped and the
    // third is still tried.
    if (i == 0 || p.group != pending[i - 1].group) group_failed = false;
    if (group_failed) {
      if (failed != nullptr) failed->push_back(p);
      continue;
    }
    Status s = 0;
    const int fd = ::open(p.temporary.c_str(), O_RDONLY | O_CLOEXEC);
    // The contents are flushed before the rename, otherwise a crash could leave the final name on
    // incomplete data.
    if (fd < 0 || ::fsync(fd) != 0) s = host::status::kHostFailure;
    if (fd >= 0) ::close(fd);
    if (s == 0) s = files::Rename(p.temporary, p.final_path);
    if (s == 0) s = SyncFolder(FolderOf(p.final_path));
    if (s != 0) {
      // Later groups are still tried after a failure, but the first status is the one answered.
      if (answer == 0) answer = s;
      group_failed = true;
      if (failed != nullptr) failed->push_back(p);
    }
  }
  return answer;
}

void Discard(const std::vector<Pending>& pending) {
  for (const Pending& p : pending) files::FileDelete(p.temporary);
}

}  // namespace qm::posting::eft
