// The host's file services (files.h).
#include "host/services/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace host::services::files {

namespace {

std::atomic<FileChangeNote> g_change_note{nullptr};

// The acquire load pairs with the release store in SetFileChangeNote, so a thread that sees the
// note also sees what was written before it was set.
void NoteChange(std::string_view path) {
  if (const FileChangeNote note = g_change_note.load(std::memory_order_acquire)) note(path);
}

Status WriteFully(int fd, std::string_view bytes) {
  // Only the descriptor is known here, so the note gets an empty path.
  NoteChange({});
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return status::kHostFailure;
    }
    // write may accept fewer bytes than asked: if it takes 4 of 10, the loop goes on with the
    // remaining 6.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

// Quotes a field only if it holds a comma, quote or line break, and doubles inner quotes: a"b,c
// becomes "a""b,c".
std::string CsvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

}  // namespace

void SetFileChangeNote(FileChangeNote note) {
  g_change_note.store(note, std::memory_order_release);
}

TextFile::~TextFile() { Abort(); }

Status TextFile::Create(const std::string& path, TextKind kind, int record_limit) {
  if (open()) return status::kHostFailure;
  NoteChange(path);
  // O_EXCL makes creation fail if the path already exists, and mode 0600 grants access to the
  // owner alone.
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd_ < 0) return status::kHostFailure;
  kind_ = kind;
  limit_ = record_limit;
  record_length_ = 0;
  record_has_field_ = false;
  return 0;
}

Status TextFile::Put(std::string_view bytes) {
  if (!open()) return status::kHostFailure;
  // Checked before anything is appended, so a refused piece leaves the record unchanged. With a
  // limit of 10 and 8 bytes used, 2 more fit and 3 do not.
  if (record_length_ + static_cast<long long>(bytes.size()) > limit_) return kRecordTooLong;
  pending_.append(bytes);
  record_length_ += static_cast<int>(bytes.size());
  return pending_.size() >= kBlockSize ? Flush() : 0;
}

Status TextFile::Flush() {
  const Status s = pending_.empty() ? 0 : WriteFully(fd_, pending_);
  // Cleared even after a failed write, so a later flush does not repeat bytes that were partly
  // written.
  pending_.clear();
  return s;
}

Status TextFile::Write(std::string_view text) {
  if (kind_ == TextKind::kContinuous) return Put(text);
  // The comma and any quotes are part of what Put counts against the record limit.
  std::string field = record_has_field_ ? "," : "";
  field += CsvField(text);
  const Status s = Put(field);
  // Set only on success: if the first field is refused, the next one still starts the record
  // without a comma.
  if (s == 0) record_has_field_ = true;
  return s;
}

Status TextFile::EndRecord() {
  if (!open()) return status::kHostFailure;
  // The line end bypasses Put, so it does not count towards the limit.
  pending_ += "\r\n";
  record_length_ = 0;
  record_has_field_ = false;
  return pending_.size() >= kBlockSize ? Flush() : 0;
}

Status TextFile::Close() {
  if (!open()) return status::kHostFailure;
  pending_ += kEndOfFile;
  Status s = Flush();
  // Syncs before closing and keeps the first error. The descriptor is given up in either case, so
  // the object can create another file.
  if (s == 0 && ::fsync(fd_) != 0) s = status::kHostFailure;
  if (::close(fd_) != 0 && s == 0) s = status::kHostFailure;
  fd_ = -1;
  return s;
}

// Writes out what is pending but, unlike Close, adds no end mark and does not sync. It does
// nothing on a file that is not open, which lets the destructor call it after Close.
Status TextFile::Abort() {
  if (!open()) return 0;
  const Status s = Flush();
  const int rc = ::close(fd_);
  fd_ = -1;
  return s != 0 ? s : rc == 0 ? 0 : status::kHostFailure;
}

// If opening fails, the output is untouched; if a read fails midway, it holds the part read so
// far.
bool ReadAll(const std::string& path, std::string* out) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  out->clear();
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    out->append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return true;
}

// Overwrites bytes in place, then sets the file length unless size is negative. The bytes must lie
// inside the current file: in a file of 100 bytes, 4 bytes at offset 96 fit and 5 are refused
// before anything is written.
Status Patch(const std::string& path, long long offset, std::string_view bytes, long long size) {
  NoteChange(path);
  const int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return status::kHostFailure;
  Status s = 0;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || offset < 0 || offset + static_cast<long long>(bytes.size()) > st.st_size)
    s = status::kInvalidValue;
  if (s == 0 && !bytes.empty() &&
      ::pwrite(fd, bytes.data(), bytes.size(), offset) != static_cast<ssize_t>(bytes.size()))
    s = status::kHostFailure;
  if (s == 0 && size >= 0 && ::ftruncate(fd, size) != 0) s = status::kHostFailure;
  if (s == 0 && ::fsync(fd) != 0) s = status::kHostFailure;
  ::close(fd);
  return s;
}

Status Truncate(const std::string& path, long long size) { return Patch(path, 0, {}, size); }

Status PathJoin(std::string_view folder, std::string_view name, std::string* out) {
  // An empty or all-blank part is refused, which also guarantees that back() below has a character
  // to read.
  if (folder.find_first_not_of(' ') == std::string_view::npos ||
      name.find_first_not_of(' ') == std::string_view::npos)
    return status::kInvalidValue;
  std::string path(folder);
  if (path.back() != '/') path += '/';
  path += name;
  *out = path;
  return 0;
}

Status Rename(const std::string& from, const std::string& to) {
  // Only the target path is noted; rename replaces a file already there.
  NoteChange(to);
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : status::kHostFailure;
}

bool FileExists(const std::string& path) {
  struct stat st {};
  // lstat does not follow links, so a dangling link counts as existing, whereas RegularFileExists
  // looks at the link's target.
  return ::lstat(path.c_str(), &st) == 0;
}

bool RegularFileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

Status FileDelete(const std::string& path) {
  // A file that is already gone counts as deleted.
  if (::unlink(path.c_str()) == 0 || errno == ENOENT) return 0;
  return status::kHostFailure;
}

}  // namespace host::services::files
