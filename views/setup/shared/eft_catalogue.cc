#include "eft_catalogue.h"

#include "host/core/catalogue_file.h"
#include "host/core/text.h"

namespace qm::setup::eft {
namespace {

std::vector<std::string> SplitTabs(std::string_view line) {
  std::vector<std::string> cells;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', start);
    cells.emplace_back(line.substr(start, tab == std::string_view::npos ? tab : tab - start));
    if (tab == std::string_view::npos) return cells;
    start = tab + 1;
  }
}

template <std::size_t N>
bool FillRow(const std::vector<std::string>& cells, std::array<std::string, N>* row,
             std::string* error) {
  if (cells.size() - 1 > N) {
    *error = "more than " + std::to_string(N) + " cells";
    return false;
  }
  for (std::size_t i = 1; i < cells.size(); ++i)
    if (host::core::Utf8ToCp1252(cells[i], &(*row)[i - 1]) != 0) {
      *error = "cell " + std::to_string(i - 1) + " is not UTF-8";
      return false;
    }
  return true;
}

std::string Upper(std::string_view code) {
  std::string s = StoredCode(code);
  for (char& c : s) c = static_cast<char>(host::core::UpperCase1252(static_cast<std::uint8_t>(c)));
  return s;
}

}  // namespace

bool CatalogueParse(std::string_view text, Catalogue* out, std::string* error) {
  Catalogue c;
  std::size_t number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    const std::vector<std::string> cells = SplitTabs(line);
    std::string reason;
    bool ok = false;
    if (cells[0] == "F") {
      ok = FillRow(cells, &c.formats.emplace_back(), &reason);
    } else if (cells[0] == "L") {
      ok = FillRow(cells, &c.lines.emplace_back(), &reason);
    } else {
      reason = "a row starts with F (format) or L (line)";
    }
    if (!ok) {
      *error = "line " + std::to_string(number) + ": " + reason;
      *out = Catalogue{};
      return false;
    }
  }
  *out = std::move(c);
  return true;
}

std::string CataloguePath() {
  return host::core::CatalogueFilePath("QM_EFT_CATALOGUE", reinterpret_cast<void*>(&CataloguePath),
                                       "eft", QM_EFT_CATALOGUE_SOURCE);
}

bool CatalogueLoad(Catalogue* out, std::string* error) {
  const std::string path = CataloguePath();
  std::string text;
  if (!host::core::ReadCatalogueFile(path, &text)) {
    *error = path + ": cannot read the EFT format catalogue";
    return false;
  }
  if (!CatalogueParse(text, out, error)) {
    *error = path + ": " + *error;
    return false;
  }
  return true;
}

std::string StoredCode(std::string_view code) {
  code = code.substr(0, kCodeSize);
  while (!code.empty() && code.back() == ' ') code.remove_suffix(1);
  return std::string(code);
}

bool SameCode(std::string_view a, std::string_view b) { return Upper(a) == Upper(b); }

short CellNumber(std::string_view cell) {
  return static_cast<short>(std::strtol(std::string(cell).c_str(), nullptr, 10));
}

}  // namespace qm::setup::eft
