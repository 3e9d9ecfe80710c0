// Comma-separated item files: records of items separated by "," and ended
// by a line break (CR, LF or both); an item is a text in double quotes
// (inner quotes doubled) or a bare value up to the next separator. The one
// scanner (ScanItem) serves the host's item reader below and the screens'
// comma-separated import files (screens/framework/imp_exp.h).
//
// ItemFile reads typed items one at a time, as a settings file is read: a
// text no longer than its width, a whole number. An item that is not there
// (end of file), too long or no number is refused and what was read before
// stays read; the file is never changed.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "host/core/status.h"

namespace host::services::csv {

inline bool LineBreak(int c) { return c == '\r' || c == '\n'; }

// Scans one item. `*ahead` is the item's first byte (EOF at the end);
// `next()` gives the following bytes (EOF at the end). The item's text,
// unquoted, goes to *text; *ahead is left on the first byte of the next item
// (after the separator), or on the line break that ends the record, or EOF.
// Answers true when the record ends with this item.
template <class Next>
bool ScanItem(int* ahead, Next&& next, std::string* text, bool* quoted = nullptr) {
  text->clear();
  if (quoted != nullptr) *quoted = *ahead == '"';
  if (*ahead == '"') {
    for (;;) {
      int c = next();
      if (c == EOF) {
        *ahead = EOF;
        return false;
      }
      if (c != '"') {
        *text += static_cast<char>(c);
        continue;
      }
      c = next();
      if (c == '"') {
        *text += '"';
        continue;
      }
      // The closing quote.
      if (c == ',') {
        *ahead = next();
        return false;
      }
      *ahead = c;
      return LineBreak(c);
    }
  }
  int c = *ahead;
  for (;;) {
    if (c == EOF) {
      *ahead = EOF;
      return false;
    }
    if (c == ',') {
      *ahead = next();
      return false;
    }
    if (LineBreak(c)) {
      *ahead = c;
      return true;
    }
    *text += static_cast<char>(c);
    c = next();
  }
}

// Statuses of ItemFile.
inline constexpr Status kItemMissing = 30030;  // the file ended before the item
inline constexpr Status kItemTooLong = 30031;  // a text longer than its width
inline constexpr Status kItemNoNumber = 30032; // not a whole number

class ItemFile {
 public:
  ItemFile() = default;
  ItemFile(const ItemFile&) = delete;
  ItemFile& operator=(const ItemFile&) = delete;
  ~ItemFile() { Close(); }

  // Opens `path` for reading: 0; kInvalidValue when it is no regular file
  // (a folder, a device, a pipe; a symbolic link counts as what it names),
  // kNotFound when it does not exist or cannot be read.
  Status Open(const std::string& path);
  // The next item as a text of at most `width` characters (trailing blanks
  // do not count).
  Status ReadText(std::size_t width, std::string* out);
  // The next item as a whole number (blanks around it allowed).
  Status ReadNumber(std::int32_t* out);
  void Close();
  bool open() const { return file_ != nullptr; }

 private:
  Status Next(std::string* text);
  std::FILE* file_ = nullptr;
  int ahead_ = EOF;
};

}  // namespace host::services::csv
