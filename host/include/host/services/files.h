// File services of the host that the views use for the files they hand to
// other programs (payment files): a sequential text file written record by
// record, byte access to a closed file, path join, exists.
//
// Texts are written as they are held (single-byte, Windows-1252): nothing is
// converted. Records end with carriage return and line feed; a text file's
// Close appends one end-of-file byte 26 after the last record.
//
// A text file is only ever created, never opened over an existing file:
// Create makes a new file exclusively (it fails when the path exists, even as
// a symbolic link) with permissions for its owner only. Callers that replace
// a file write a temporary one beside it and rename it into place.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/core/status.h"

namespace host::services::files {

inline constexpr int kRecordLimit = 1024;
inline constexpr char kEndOfFile = 26;
// A record that would pass its file's record limit: refused, never cut.
inline constexpr Status kRecordTooLong = 30021;

// "Continuous": each write is text as written. "CSV": each write is one
// field of the record, fields separated by ","; a field holding a comma, a
// double quote, a carriage return or a line feed is enclosed in double
// quotes with its double quotes doubled; any other field is written as is.
enum class TextKind { kContinuous, kCsv };

class TextFile {
 public:
  TextFile() = default;
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;
  // An open file is closed without its end-of-file byte.
  ~TextFile();

  // Creates `path` (mode 0600, O_EXCL, not following a final symbolic link).
  // kHostFailure when it exists or cannot be made.
  Status Create(const std::string& path, TextKind kind, int record_limit = kRecordLimit);
  // Adds to the current record. kRecordTooLong when the record would pass
  // the limit (nothing written then); kHostFailure on an I/O failure.
  Status Write(std::string_view text);
  // Ends the record: CR LF.
  Status EndRecord();
  // Writes the end-of-file byte, flushes to the disk and closes.
  Status Close();
  // Closes without the end-of-file byte (a failed file); what was written
  // before stays in it.
  Status Abort();

  bool open() const { return fd_ >= 0; }

 private:
  Status Put(std::string_view bytes);
  // Writes what is gathered. Records are gathered in memory and written in
  // blocks of kBlockSize bytes, at Close and at Abort: one system call per
  // block, not per field.
  Status Flush();
  static constexpr std::size_t kBlockSize = 65536;

  std::string pending_;

  int fd_ = -1;
  TextKind kind_ = TextKind::kContinuous;
  int limit_ = kRecordLimit;
  int record_length_ = 0;
  bool record_has_field_ = false;
};

// The whole content of a file (false when it cannot be read).
bool ReadAll(const std::string& path, std::string* out);
// Replaces the byte at `offset` (an existing byte) and cuts the file to
// `size` bytes when `size` is not negative, then flushes it to the disk.
Status Patch(const std::string& path, long long offset, std::string_view bytes,
             long long size = -1);
// Cuts the file to `size` bytes and flushes it.
Status Truncate(const std::string& path, long long size);

// `folder` + "/" + `name` (no second "/" when the folder ends in one).
// kInvalidValue for a blank folder or name.
Status PathJoin(std::string_view folder, std::string_view name, std::string* out);
// Renames `from` to `to` in one step, replacing a file of that name.
Status Rename(const std::string& from, const std::string& to);
bool FileExists(const std::string& path);
// True when `path` names a regular file (a symbolic link counts as what it
// names): the test of a file a view is to read, which a folder or a device
// does not pass.
bool RegularFileExists(const std::string& path);
// Removes a file; 0 also when there is none.
Status FileDelete(const std::string& path);

// Called before each change these services make to a file (a create, a
// write, a patch or truncate, a rename) with the file's path (empty for a
// write of an open file), so a crash test can stop the process there. The
// table store installs its write observer's note here
// (host/db/write_observer.h); null: none. Set it before the work starts.
using FileChangeNote = void (*)(std::string_view path);
void SetFileChangeNote(FileChangeNote note);

}  // namespace host::services::files
