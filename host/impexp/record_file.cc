/*
 * Writes and reads records of comma-separated values, one record to a line, with double quotes
 * around values that hold a separator. RecordLine builds one line; ReadRecord takes one apart byte
 * by byte, and ParseRecords and RecordReader::Next both run on it, so text in memory and a stream
 * follow the same grammar. The caller's line counter carries over from record to record, and every
 * record must end in a line feed, the last one too.
 */
#include "host/impexp/record_file.h"

#include <streambuf>
#include <string>

namespace host::impexp {

namespace {
bool NeedsQuotes(std::string_view value) {
  return value.find_first_of(",\"\r\n") != std::string_view::npos;
}
}  // namespace

// An empty list gives a bare line feed, just as a single empty value does, and that line reads
// back as one empty value.
std::string RecordLine(const std::vector<std::string>& values) {
  std::string line;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) line.push_back(',');
    const std::string& v = values[i];
    if (!NeedsQuotes(v)) {
      line += v;
      continue;
    }
    line.push_back('"');
    for (char c : v) {
      // A quote inside is doubled: a"b is written as "a""b".
      if (c == '"') line.push_back('"');
      line.push_back(c);
    }
    line.push_back('"');
  }
  line.push_back('\n');
  return line;
}

namespace {

// The bytes a record is read from: a text in memory, or a stream read a
// buffer at a time. Peek and Get answer a byte (0-255), or -1 at the end.
struct TextBytes {
  std::string_view text;
  std::size_t at = 0;
  // Without the cast, byte 0xFF could come out as -1 where char is signed and pass for the end.
  int Peek() const { return at < text.size() ? static_cast<unsigned char>(text[at]) : -1; }
  int Get() { return at < text.size() ? static_cast<unsigned char>(text[at++]) : -1; }
};

struct StreamBytes {
  std::streambuf* buffer;
  int Peek() const {
    const int c = buffer->sgetc();
    return c == std::char_traits<char>::eof() ? -1 : c;
  }
  int Get() {
    const int c = buffer->sbumpc();
    return c == std::char_traits<char>::eof() ? -1 : c;
  }
};

// The next record from `bytes`, its first line counted from *line: 1 read,
// 0 at the end of the bytes, -1 with *error naming the line that does not
// parse.
template <class Bytes>
int ReadRecord(Bytes& bytes, std::size_t* line, Record* record, std::string* error) {
  // Only here, before a record's first byte, is the end no error; after "a," it is caught below as
  // a missing line end.
  if (bytes.Peek() < 0) return 0;
  record->line = *line;
  record->values.clear();
  std::string value;
  for (;;) {
    value.clear();
    if (bytes.Peek() == '"') {
      // Line feeds inside the quotes advance *line, so the opening line is kept for the error.
      const std::size_t opened = *line;
      bytes.Get();
      bool closed = false;
      for (int c = bytes.Get(); c >= 0; c = bytes.Get()) {
        if (c == '"') {
          if (bytes.Peek() == '"') {
            value.push_back('"');
            bytes.Get();
            continue;
          }
          closed = true;
          break;
        }
        if (c == '\n') ++*line;
        value.push_back(static_cast<char>(c));
      }
      if (!closed) {
        *error = "line " + std::to_string(opened) + " is cut short: a quoted value is not closed";
        return -1;
      }
      const int next = bytes.Peek();
      bool ends = next < 0 || next == ',' || next == '\n';
      if (next == '\r') {
        bytes.Get();  // before a line feed, which must follow
        ends = bytes.Peek() == '\n';
      }
      if (!ends) {
        *error = "line " + std::to_string(*line) + " does not parse: text after a closing quote";
        return -1;
      }
    } else {
      for (int c = bytes.Peek(); c >= 0 && c != ',' && c != '\n'; c = bytes.Peek()) {
        if (c == '"') {
          *error = "line " + std::to_string(*line) + " does not parse: a quote inside a value";
          return -1;
        }
        value.push_back(static_cast<char>(bytes.Get()));
      }
      // The carriage return of a CRLF ending is not data; one elsewhere in an unquoted value
      // stays.
      if (bytes.Peek() == '\n' && !value.empty() && value.back() == '\r') value.pop_back();
    }
    record->values.push_back(value);
    const int end = bytes.Get();
    if (end < 0) {
      *error = "line " + std::to_string(*line) + " is cut short: it has no line end";
      return -1;
    }
    if (end == '\n') {
      ++*line;
      return 1;
    }
  }
}

}  // namespace

bool ParseRecords(std::string_view text, std::vector<Record>* out, std::string* error) {
  out->clear();
  TextBytes bytes{text};
  std::size_t line = 1;
  Record record;
  for (int read; (read = ReadRecord(bytes, &line, &record, error)) != 0;) {
    // Records read before the bad one stay in *out.
    if (read < 0) return false;
    // The moved-from record can be reused because ReadRecord sets its line and clears its values
    // first.
    out->push_back(std::move(record));
  }
  return true;
}

bool RecordReader::Next(Record* out) {
  // An error is final, since the stream is left partway through a record.
  if (!error_.empty()) return false;
  StreamBytes bytes{in_.rdbuf()};
  return ReadRecord(bytes, &line_, out, &error_) > 0;
}

}  // namespace host::impexp
