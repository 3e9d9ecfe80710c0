#include "host/services/catalogue_file.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <set>
#include <system_error>
#include <utility>

#include "error_text.h"

namespace host::services {

using internal::SetError;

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
  std::set<std::int32_t> seen;
  int line_number = 0;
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
      SetError(error, "line " + std::to_string(line_number) + ": expected number<TAB>text");
      return status::kInvalidValue;
    }
    if (!seen.insert(number).second) {
      SetError(error, "line " + std::to_string(line_number) + ": number " +
                          std::to_string(number) + " given twice");
      return status::kInvalidValue;
    }
    entries.push_back({line_number, number, std::string(line.substr(tab + 1))});
  }
  *out = std::move(entries);
  return status::kOk;
}

Status ReadCatalogueFile(const std::string& path, std::vector<CatalogueEntry>* out,
                         std::string* error) {
  std::ifstream file(path, std::ios::binary);
  std::string content;
  if (file.is_open()) content.assign(std::istreambuf_iterator<char>(file), {});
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
