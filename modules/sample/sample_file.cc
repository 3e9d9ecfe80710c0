/*
 * Splits the sample text into sections, column lines and rows, and checks nothing but their shape.
 * ReadSampleFile fetches the bytes and passes them to ParseSampleFile, which scans line by line
 * and goes on after a fault, so one run lists the faults of the whole text. The result is built in
 * a local SampleFile and moved to the caller only when the scan added no error.
 */
#include "sample_file.h"

#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace {

// Two tabs in a row, or one at the end, give an empty cell: A, tab, tab, B yields "A", "" and "B".
std::vector<std::string> SplitTabs(std::string_view line) {
  std::vector<std::string> cells;
  std::size_t start = 0;
  for (std::size_t tab; (tab = line.find('\t', start)) != std::string_view::npos; start = tab + 1)
    cells.emplace_back(line.substr(start, tab - start));
  cells.emplace_back(line.substr(start));
  return cells;
}

bool IsBlankLine(std::string_view line) {
  return line.find_first_not_of(" \t") == std::string_view::npos;
}

}  // namespace

std::size_t SampleFile::RowCount() const {
  std::size_t n = 0;
  for (const SampleSection& s : sections) n += s.rows.size();
  return n;
}

bool ParseSampleFile(const std::string& path, std::string_view text, SampleFile* out,
                     std::vector<std::string>* errors) {
  SampleFile file;
  file.path = path;
  // The caller's list may already hold errors, so success is judged by whether it grew.
  const std::size_t errors_before = errors->size();
  auto fault = [&](int line, const std::string& reason) {
    errors->push_back(path + ":" + std::to_string(line) + ": " + reason);
  };
  int number = 0;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++number;
    // Must come before the blank test, which knows only spaces and tabs; a lone carriage return
    // would otherwise be read as a column line or a row.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (IsBlankLine(line) || line.front() == '#') continue;

    if (line.front() == '[') {
      // A faulty section line still starts a section, so that its rows are
      // not reported as rows before any section.
      const bool closed = line.back() == ']' && line.size() >= 3;
      if (!closed) fault(number, "a section line is [ROTOID] or [host:NAME]");
      SampleSection section;
      section.line = number;
      // For a lone "[" the length wraps around to a huge value, which substr clips, leaving an
      // empty name.
      section.name = std::string(line.substr(1, line.size() - 2));
      if (section.name.rfind("host:", 0) == 0) {
        section.host = true;
        section.name.erase(0, 5);
      }
      if (closed && (section.name.empty() || section.name.find_first_of(" \t") != std::string::npos))
        fault(number, "a section line is [ROTOID] or [host:NAME]");
      file.sections.push_back(std::move(section));
      continue;
    }
    if (file.sections.empty()) {
      fault(number, "a row before the first section line");
      continue;
    }
    SampleSection& section = file.sections.back();
    std::vector<std::string> cells = SplitTabs(line);
    if (section.header_line == 0) {
      section.header_line = number;
      std::set<std::string> seen;
      for (const std::string& c : cells) {
        if (c.empty()) fault(number, "an empty column name");
        else if (!seen.insert(c).second) fault(number, "column " + c + " is named twice");
      }
      // Set even after a bad column name, so that the rows below are still checked against the
      // real width.
      section.columns = std::move(cells);
      continue;
    }
    if (cells.size() > section.columns.size()) {
      fault(number, std::to_string(cells.size()) + " values for " +
                        std::to_string(section.columns.size()) + " columns");
      continue;
    }
    // Pads a short row: 2 values under 5 columns gain 3 empty ones. Row::Value relies on values
    // and columns sharing an index.
    cells.resize(section.columns.size());
    section.rows.push_back({number, std::move(cells)});
  }
  for (const SampleSection& s : file.sections)
    if (s.header_line == 0) fault(s.line, "the section has no column line");
  if (errors->size() != errors_before) return false;
  *out = std::move(file);
  return true;
}

bool ReadSampleFile(const std::string& path, SampleFile* out, std::vector<std::string>* errors) {
  // A folder opens as a stream on Linux and fails only at the first read,
  // which the library reports by throwing: refused by name before that.
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    errors->push_back(path + ": is a folder, not a sample file");
    return false;
  }
  std::string content;
  bool read = false;
  try {
    std::ifstream in(path, std::ios::binary);
    content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // A failed open leaves failbit set, and then neither test holds. The iterators read the
    // stream's buffer directly, so an ordinary read to the end keeps good() true.
    read = in.good() || in.eof();
  } catch (const std::exception&) {
    read = false;
  }
  if (!read) {
    errors->push_back(path + ": cannot read the sample file");
    return false;
  }
  return ParseSampleFile(path, content, out, errors);
}
