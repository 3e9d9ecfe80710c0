#include "host/impexp/record_file.h"

namespace host::impexp {

namespace {
bool NeedsQuotes(std::string_view value) {
  return value.find_first_of(",\"\r\n") != std::string_view::npos;
}
}  // namespace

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
      if (c == '"') line.push_back('"');
      line.push_back(c);
    }
    line.push_back('"');
  }
  line.push_back('\n');
  return line;
}

bool ParseRecords(std::string_view text, std::vector<Record>* out, std::string* error) {
  out->clear();
  std::size_t line = 1;
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    Record record;
    record.line = line;
    std::string value;
    bool ended = false;
    while (!ended) {
      value.clear();
      if (i < n && text[i] == '"') {
        const std::size_t opened = line;
        ++i;
        bool closed = false;
        while (i < n) {
          const char c = text[i++];
          if (c == '"') {
            if (i < n && text[i] == '"') {
              value.push_back('"');
              ++i;
              continue;
            }
            closed = true;
            break;
          }
          if (c == '\n') ++line;
          value.push_back(c);
        }
        if (!closed) {
          *error = "line " + std::to_string(opened) + " is cut short: a quoted value is not closed";
          return false;
        }
        if (i < n && text[i] != ',' && text[i] != '\n' &&
            !(text[i] == '\r' && i + 1 < n && text[i + 1] == '\n')) {
          *error = "line " + std::to_string(line) + " does not parse: text after a closing quote";
          return false;
        }
      } else {
        while (i < n && text[i] != ',' && text[i] != '\n') {
          if (text[i] == '"') {
            *error = "line " + std::to_string(line) + " does not parse: a quote inside a value";
            return false;
          }
          value.push_back(text[i++]);
        }
        if (i < n && text[i] == '\n' && !value.empty() && value.back() == '\r') value.pop_back();
      }
      record.values.push_back(value);
      if (i >= n) {
        *error = "line " + std::to_string(line) + " is cut short: it has no line end";
        return false;
      }
      if (text[i] == '\r') ++i;  // before a line feed (checked above)
      if (text[i] == '\n') {
        ++line;
        ended = true;
      }
      ++i;
    }
    out->push_back(std::move(record));
  }
  return true;
}

}  // namespace host::impexp
