/*
 * Turns a text of "number<TAB>text" lines into a list of entries with their line numbers. Reading
 * a file loads it whole, passes the content to the parser, and puts the path in front of any error
 * the parser reports. The caller's list is assigned only after the full content has passed, so a
 * failed load leaves it as it was.
 */
#include "host/services/catalogue_file.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>
#include <utility>

#include "error_text.h"

namespace host::services {

using internal::SetError;

// The whole text must be one positive number: "12x" stops before the end, "+5" and " 5" do not
// start with a digit, and a value beyond 32 bits sets ec.
bool ParseCatalogueNumber(std::string_view text, std::int32_t* out) {
  std::int32_t number = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || number <= 0)
    return false;
  *out = number;
  return true;
}

Status ParseCatalogueText(std::string_view content, std::vector<CatalogueEntry>* out,
                          std::string* error) {
  std::vector<CatalogueEntry> entries;
  // One entry per newline, plus one for a last line without a newline, is an upper bound, so the
  // vector never regrows.
  entries.reserve(static_cast<std::size_t>(std::count(content.begin(), content.end(), '\n')) + 1);
  int line_number = 0;
  int malformed = 0;  // the first malformed line, if any
  while (!content.empty()) {
    std::size_t end = content.find('\n');
    std::string_view line = content.substr(0, end);
    content = end == std::string_view::npos ? std::string_view() : content.substr(end + 1);
    ++line_number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    std::size_t tab = line.find('\t');
    std::int32_t number = 0;
    if (tab == std::string_view::npos || !ParseCatalogueNumber(line.substr(0, tab), &number)) {
      malformed = line_number;
      break;
    }
    // Only the first tab separates; later tabs stay in the text, which may be empty.
    entries.push_back({line_number, number, std::string(line.substr(tab + 1))});
  }
  // A number given twice, found by sorting (a file holds thousands): the
  // first line that repeats an earlier number, if it comes before the first
  // malformed line, is the one named, as a line-by-line check would.
  std::vector<std::pair<std::int32_t, int>> numbers;  // number, line
  numbers.reserve(entries.size());
  for (const CatalogueEntry& e : entries) numbers.emplace_back(e.number, e.line);
  std::sort(numbers.begin(), numbers.end());
  const std::pair<std::int32_t, int>* repeat = nullptr;
  for (std::size_t i = 1; i < numbers.size(); ++i)
    if (numbers[i].first == numbers[i - 1].first &&
        (repeat == nullptr || numbers[i].second < repeat->second))
      repeat = &numbers[i];
  // The entries stop before the malformed line, so a repeat found here comes earlier in the file
  // and must be reported first.
  if (repeat != nullptr) {
    SetError(error, "line " + std::to_string(repeat->second) + ": number " +
                        std::to_string(repeat->first) + " given twice");
    return status::kInvalidValue;
  }
  if (malformed != 0) {
    SetError(error, "line " + std::to_string(malformed) + ": expected number<TAB>text");
    return status::kInvalidValue;
  }
  *out = std::move(entries);
  return status::kOk;
}

Status ReadCatalogueFile(const std::string& path, std::vector<CatalogueEntry>* out,
                         std::string* error) {
  std::ifstream file(path, std::ios::binary);
  std::string content;
  if (file.is_open()) {
    std::ostringstream whole;
    whole << file.rdbuf();
    content = std::move(whole).str();
  }
  // An empty file passes this test, because inserting no characters marks the string stream as
  // failed and not the file; it yields an empty list.
  if (!file.is_open() || file.bad()) {
    SetError(error, path + ": cannot be read");
    return status::kHostFailure;
  }
  std::string detail;
  Status s = ParseCatalogueText(content, out, &detail);
  if (s != status::kOk) SetError(error, path + " " + detail);
  return s;
}

}  // namespace host::services
