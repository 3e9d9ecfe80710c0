/*
 * Reads items in sequence from a file, keeping one character of lookahead between calls. Opening
 * primes that character, and each read skips line breaks before scanning an item. The typed
 * readers consume the item before checking it, so after a refused item the next call moves on to
 * the following one.
 */
#include "host/services/csv_items.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

#include "host/core/text.h"

namespace host::services::csv {

Status ItemFile::Open(const std::string& path) {
  Close();
  struct stat st {};
  // The file type is checked first because fopen for reading can succeed on a directory.
  if (::stat(path.c_str(), &st) != 0) return status::kNotFound;
  if (!S_ISREG(st.st_mode)) return status::kInvalidValue;
  file_ = std::fopen(path.c_str(), "rb");
  if (file_ == nullptr) return status::kNotFound;
  ahead_ = std::fgetc(file_);
  return status::kOk;
}

void ItemFile::Close() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  ahead_ = EOF;
}

Status ItemFile::Next(std::string* text) {
  if (file_ == nullptr) return kItemMissing;
  while (LineBreak(ahead_)) ahead_ = std::fgetc(file_);
  if (ahead_ == EOF) return kItemMissing;
  ScanItem(&ahead_, [this] { return std::fgetc(file_); }, text);
  return status::kOk;
}

Status ItemFile::ReadText(std::size_t width, std::string* out) {
  std::string text;
  if (Status s = Next(&text)) return s;
  text = core::Trimmed(text);
  if (text.size() > width) return kItemTooLong;
  *out = std::move(text);
  return status::kOk;
}

Status ItemFile::ReadNumber(std::int32_t* out) {
  std::string text;
  if (Status s = Next(&text)) return s;
  const std::size_t b = text.find_first_not_of(' ');
  const std::size_t e = text.find_last_not_of(' ');
  if (b == std::string::npos) return kItemNoNumber;
  const std::string digits = text.substr(b, e - b + 1);
  char* end = nullptr;
  // strtol reports overflow only through errno, so it must be cleared first. The range test still
  // matters where long has 64 bits: 3000000000 parses but does not fit the result.
  errno = 0;
  const long v = std::strtol(digits.c_str(), &end, 10);
  if (errno != 0 || end != digits.c_str() + digits.size() || v < INT32_MIN || v > INT32_MAX)
    return kItemNoNumber;
  *out = static_cast<std::int32_t>(v);
  return status::kOk;
}

}  // namespace host::services::csv
