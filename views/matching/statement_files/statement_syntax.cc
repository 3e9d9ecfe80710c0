/*
 * Splits a byte stream into lines or delimited fields through one fixed buffer. ReadLine and
 * ReadField look at bytes with Peek and PeekAhead and consume them with Take and TakeBreak, which
 * also keeps the line count; Fill refills the buffer when a look runs past it. A refused input
 * reads as -1, just like the end of the file, so a caller must check Failed() to tell them apart.
 * ReadLine resets line_ended_ itself, but ReadField only sets it, so the caller clears it between
 * records.
 */
#include "statement_syntax.h"

#include <cstring>

namespace qm::matching::statements {
namespace {

bool IsBreak(int c) { return c == '\r' || c == '\n'; }

// Blanks between a record's "/" and the next record on the same line.
constexpr std::size_t kMaxBlanksBetweenRecords = 256;

bool IsBai2RecordCode(int a, int b) {
  static constexpr const char* kCodes[] = {"01", "02", "03", "16", "49", "88", "98", "99"};
  for (const char* code : kCodes)
    if (a == code[0] && b == code[1]) return true;
  return false;
}

}  // namespace

bool StatementScanner::Fill() {
  if (source_done_ || !failed_.empty()) return false;
  // Moves the untaken bytes to the front, so an index into the buffer is stale after any look that
  // may refill.
  if (at_ > 0) {
    std::memmove(buffer_, buffer_ + at_, size_ - at_);
    size_ -= at_;
    at_ = 0;
  }
  // Without this stop a full buffer would ask the source for 0 bytes, and the 0 answered would
  // pass for the end of the file.
  if (size_ == sizeof buffer_) return false;
  std::uint8_t* fresh = buffer_ + size_;
  const std::size_t got = source_.Read(fresh, sizeof buffer_ - size_);
  if (got == 0) {
    source_done_ = true;
    return false;
  }
  total_ += got;
  if (total_ > limit_) {
    failed_ = "The statement file is larger than " + std::to_string(limit_) + " bytes.";
  } else if (const void* zero = std::memchr(fresh, 0, got); zero != nullptr) {
    // Text files hold no zero byte: a file that does is not a statement
    // file, and reading on would treat the byte as an end of text.
    failed_ = "The statement file holds a zero byte: it is not a text file.";
    failed_line_ = line_;
    for (const std::uint8_t* p = buffer_; p != zero; ++p)
      if (*p == '\n' || (*p == '\r' && (p + 1 == zero || p[1] != '\n'))) ++failed_line_;
  }
  if (!failed_.empty()) {
    // Dropping the buffered bytes makes the next Peek answer -1 at once.
    size_ = at_ = 0;
    return false;
  }
  size_ += got;
  return true;
}

int StatementScanner::Peek() {
  if (at_ >= size_ && !Fill()) return -1;
  return buffer_[at_];
}

int StatementScanner::PeekAhead(std::size_t ahead) {
  // Loops because one read may bring too few bytes; at_ is read afresh each time since Fill resets
  // it.
  while (at_ + ahead >= size_)
    if (!Fill()) return -1;
  return buffer_[at_ + ahead];
}

// One or more blanks, a BAI2 record code and a comma come next.
bool StatementScanner::NextBai2Record(std::size_t* blanks) {
  // Only looks, and hands the count of blanks to the caller to take. "/ 16," starts a new record,
  // "/16," does not.
  std::size_t k = 0;
  while (k < kMaxBlanksBetweenRecords && PeekAhead(k) == ' ') ++k;
  if (k == 0 || PeekAhead(k + 2) != ',' || !IsBai2RecordCode(PeekAhead(k), PeekAhead(k + 1)))
    return false;
  *blanks = k;
  return true;
}

bool StatementScanner::AtCdata() {
  static constexpr char kOpen[] = "<![CDATA[";
  for (std::size_t i = 0; i + 1 < sizeof kOpen; ++i)
    if (PeekAhead(i) != kOpen[i]) return false;
  return true;
}

// The content of a CDATA section up to its "]]>" (or the end of the file
// or of the line's room), without the markers.
void StatementScanner::TakeCdata(std::string* line) {
  for (int i = 0; i < 9; ++i) Take();
  int c;
  while ((c = Peek()) >= 0 && static_cast<int>(line->size()) < kMaxLine) {
    if (c == ']' && PeekAhead(1) == ']' && PeekAhead(2) == '>') {
      Take();
      Take();
      Take();
      return;
    }
    // TakeBreak consumes a CR LF pair whole, so it yields one blank, not two.
    line->push_back(IsBreak(c) ? ' ' : static_cast<char>(c));
    if (IsBreak(c))
      TakeBreak();
    else
      Take();
  }
}

void StatementScanner::ConsumeLineBreaks() {
  line_ended_ = true;
  while (IsBreak(Peek())) TakeBreak();
}

void StatementScanner::ReadLine(std::string* line, bool ofx_line_mode) {
  line->clear();
  line_ended_ = false;
  at_end_ = false;
  while (IsBreak(Peek())) TakeBreak();
  // Set after the empty lines are skipped, so it names the line where the text starts.
  record_line_ = line_;
  int c = Peek();
  if (c < 0) {
    at_end_ = true;
    return;
  }
  if (ofx_line_mode)
    while (c == ' ' || c == '\t') {
      Take();
      c = Peek();
    }
  while (c >= 0 && static_cast<int>(line->size()) < kMaxLine) {
    if (IsBreak(c)) {
      ConsumeLineBreaks();
      return;
    }
    if (ofx_line_mode && c == '<') {
      // Tested before the tag rule, so a CDATA section never splits a line. Any other "<" is left
      // untaken for the next call: "<A>1<B>2" reads as "<A>1", then "<B>2".
      if (AtCdata()) {
        TakeCdata(line);
        c = Peek();
        continue;
      }
      if (!line->empty()) return;
    }
    line->push_back(static_cast<char>(c));
    Take();
    c = Peek();
  }
  // A line of exactly kMaxLine characters still reports its end; a longer one leaves line_ended_
  // false.
  if (c >= 0 && IsBreak(c)) ConsumeLineBreaks();
}

bool StatementScanner::ReadField(std::string* field, bool first) {
  field->clear();
  at_end_ = false;
  if (first) {
    while (IsBreak(Peek())) TakeBreak();
    record_line_ = line_;
  }
  int c = Peek();
  if (c < 0) {
    at_end_ = true;
    return false;
  }
  if (c == '"') {
    Take();
    int previous = -1;
    while ((c = Peek()) >= 0 && c != '"') {
      // Characters beyond kMaxField are still taken, so the next field starts in the right place.
      if (static_cast<int>(field->size()) < kMaxField) field->push_back(static_cast<char>(c));
      Take();
      if (c == '\r' || (c == '\n' && previous != '\r')) ++line_;  // a line end inside quotes
      previous = c;
    }
    if (c == '"') {
      Take();
      const int after = Peek();
      if (IsBreak(after)) {
        TakeBreak();
        ConsumeLineBreaks();
      } else if (after >= 0) {
        Take();
      }
    }
  } else {
    while ((c = Peek()) >= 0) {
      if (IsBreak(c)) {
        TakeBreak();
        ConsumeLineBreaks();
        break;
      }
      Take();
      if (c == ',' || c == '\t') break;
      if (c == '\'') continue;
      if (static_cast<int>(field->size()) < kMaxField) field->push_back(static_cast<char>(c));
      std::size_t blanks = 0;
      // The "/" is already in the field: "100/ 16,5" gives "100/" and ends the record, and the
      // next field is "16".
      if (c == '/' && bai2_records_ && NextBai2Record(&blanks)) {
        while (blanks-- > 0) Take();
        line_ended_ = true;
        break;
      }
    }
  }
  // Leading blanks go only after the kMaxField cut, so they use up room: 10 blanks before 250
  // characters leave 245.
  const std::size_t lead = field->find_first_not_of(' ');
  field->erase(0, lead == std::string::npos ? field->size() : lead);
  if (static_cast<int>(field->size()) > kFieldKept) field->resize(kFieldKept);
  return true;
}

}  // namespace qm::matching::statements
