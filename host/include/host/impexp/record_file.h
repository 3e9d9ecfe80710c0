// The record file of the import and export object: a plain text file, UTF-8,
// one record a line (docs/host.md, "Import and export").
//
//   QMIMPEXP,1                          the first line
//   VIEW,QM0009,,BATCHID,BTCHDATE,...   one line a view: roto ID, parent, fields
//   VIEW,QM0010,QM0009,BATCHID,...
//   ROW,QM0009,000001,2026-03-02,...    one line a row: roto ID, then its values
//
// Values are separated by commas. A value holding a comma, a double quote,
// a carriage return or a line feed is written in double quotes with each
// inner double quote doubled; a quoted value may run over several lines.
// Every line ends with a line feed, the last one too: a file that does not is
// cut short.
#pragma once

#include <cstddef>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

namespace host::impexp {

inline constexpr std::string_view kFileMark = "QMIMPEXP";
inline constexpr std::string_view kFileVersion = "1";
inline constexpr std::string_view kViewLine = "VIEW";
inline constexpr std::string_view kRowLine = "ROW";

// One line of values as written: the values joined by commas, each quoted
// where it must be, and the line feed.
std::string RecordLine(const std::vector<std::string>& values);

// One record as read: its values and the line it starts on (from 1).
struct Record {
  std::size_t line = 0;
  std::vector<std::string> values;
};

// Every record of `text`. False with *error naming the line when a quoted
// value is not closed, a closing quote is followed by anything but a comma
// or the line's end, or the text does not end with a line feed.
bool ParseRecords(std::string_view text, std::vector<Record>* out, std::string* error);

// The records of a stream, one at a time, read as ParseRecords reads a text:
// a file of any length is read holding one record.
class RecordReader {
 public:
  explicit RecordReader(std::istream& in) : in_(in) {}
  // The next record: true; false at the end of the stream (error() empty)
  // or at a record that does not parse (error() names its line, as
  // ParseRecords does, and every later call answers false).
  bool Next(Record* out);
  const std::string& error() const { return error_; }

 private:
  std::istream& in_;
  std::size_t line_ = 1;
  std::string error_;
};

}  // namespace host::impexp
