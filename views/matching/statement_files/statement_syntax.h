// The statement file syntax: lines of fixed-width files and fields of
// delimited files, read from a byte source (docs/statement_files.md).
//
// A line holds at most kMaxLine characters: the rest of a longer line is
// read as the next line. A field keeps at most kMaxField characters. A zero
// byte anywhere, or more bytes than the size limit, stops the reading with
// Failed() set: the reader then refuses the whole file.
//
// The scanner counts the file's lines (a CR, an LF or a CR LF pair ends
// one) so that a record can be named by the line it starts on.
#pragma once

#include <cstdint>
#include <string>

#include "byte_source.h"

namespace qm::matching::statements {

inline constexpr int kMaxLine = 4000;
inline constexpr int kMaxField = 255;
inline constexpr int kFieldKept = 254;  // a field's text is cut to this

class StatementScanner {
 public:
  StatementScanner(ByteSource& source, std::uint64_t limit) : source_(source), limit_(limit) {}

  // Reads one line into `line` (its characters, no CR or LF). CR and LF at
  // the start are skipped; a CR or LF ends the line and the whole CR/LF run
  // after it is consumed. In OFX line mode a "<" that is not the line's
  // first non-blank character ends the line before it, and the line is
  // left-trimmed, and a CDATA section ("<![CDATA[" to "]]>") is text: its
  // content goes into the line (a line end as a blank), its markers do not.
  // Sets AtEnd() when no character was delivered.
  void ReadLine(std::string* line, bool ofx_line_mode);

  // Reads one field of a delimited record (a double-quoted field runs to
  // the next double quote, the character after it consumed; any other runs
  // to the next comma or tab, apostrophes dropped; CR or LF ends the field
  // and the record). `first` skips CR and LF before the record's first
  // field. Answers false, with AtEnd() set, when no character was there.
  // With BAI2 records set, a "/" followed by blanks, a record code and a
  // comma ends the record too (a line holding several records): the "/"
  // stays in the field, the blanks are consumed.
  bool ReadField(std::string* field, bool first);
  void SetBai2Records(bool on) { bai2_records_ = on; }

  // The line the last line or record read started on (1: the first line).
  int RecordLine() const { return record_line_; }
  // The line of a zero byte that failed the input (0: none).
  int FailedLine() const { return failed_line_; }

  bool AtEnd() const { return at_end_; }
  bool LineEnded() const { return line_ended_; }
  void ClearLineEnded() { line_ended_ = false; }
  // The reason the input was refused (zero byte, too large), or empty.
  const std::string& Failed() const { return failed_; }

 private:
  int Peek();  // next byte without taking it; -1 at the end or on failure
  // The byte `ahead` bytes after the next one (PeekAhead(0) is Peek()); -1
  // at the end, on failure or beyond the buffer.
  int PeekAhead(std::size_t ahead);
  void Take() { ++at_; }
  // Takes the CR or LF that comes next, and the LF of a CR LF pair: one
  // line ended.
  void TakeBreak() {
    ++line_;
    if (buffer_[at_++] == '\r' && Peek() == '\n') ++at_;
  }
  void ConsumeLineBreaks();
  bool Fill();  // keeps the bytes not taken yet and reads more after them
  bool NextBai2Record(std::size_t* blanks);
  bool AtCdata();
  void TakeCdata(std::string* line);

  ByteSource& source_;
  std::uint64_t limit_;
  std::uint64_t total_ = 0;
  std::uint8_t buffer_[16 * 1024];
  std::size_t at_ = 0, size_ = 0;
  bool source_done_ = false;
  bool at_end_ = false;
  bool line_ended_ = false;
  bool bai2_records_ = false;
  int line_ = 1;  // the line of the next byte
  int record_line_ = 0;
  int failed_line_ = 0;
  std::string failed_;
};

}  // namespace qm::matching::statements
