// The roto-ID index (views/libraries/README.md) against the shipped registry
// that qm_view_library writes: every registered roto ID stands in the index
// with its library and a folder that holds code, and the index holds nothing
// else. The checker is tried on broken indexes first, then on the real files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace qm::framework {
namespace {

namespace fs = std::filesystem;

// Parses two texts into comparable sets and lists where they differ. IndexRows and RegistryPairs
// both key their result by roto ID and library, and IndexProblems walks the two results in turn,
// asking a caller's predicate whether a row's folder holds code. Since that predicate is passed
// in, the first test can run on literal strings with no disk access, while the second reads the
// real files with Slurp and looks into the source tree. Problems are plain strings in a fixed
// order, so a test can compare the whole list at once.
std::string Trim(const std::string& s) {
  const auto first = s.find_first_not_of(" \t`");
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(" \t`") - first + 1);
}

// (roto ID, library) -> code folder, from the index's table lines
// "| ROTO | LIB | `folder/` |". Header and rule lines are skipped; any other
// table line that is not three cells, or repeats a pair, is a problem.
std::map<std::pair<std::string, std::string>, std::string> IndexRows(
    const std::string& text, std::vector<std::string>* problems) {
  std::map<std::pair<std::string, std::string>, std::string> rows;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    // Prose between tables is passed over here, and so is a table line that is indented, since
    // only the first character is looked at.
    if (line.empty() || line[0] != '|') continue;
    std::vector<std::string> cells;
    // Dropping the leading bar keeps the first cell from being an empty one: "| A | B | `c/` |"
    // splits into A, B and c/.
    std::istringstream cells_in(line.substr(1));
    for (std::string cell; std::getline(cells_in, cell, '|');) cells.push_back(Trim(cell));
    // Blanks after the closing bar would make a fourth, empty cell, which goes away here. An empty
    // third cell is dropped too, so such a row has two cells left and is reported as malformed.
    if (!cells.empty() && cells.back().empty()) cells.pop_back();
    if (!cells.empty() && (cells[0] == "Roto ID" || cells[0].starts_with("-"))) continue;
    if (cells.size() != 3 || cells[0].empty() || cells[1].empty() || cells[2].empty()) {
      problems->push_back("malformed row: " + line);
      continue;
    }
    // emplace keeps the first row of a pair; the folder of a repeated one is dropped and never
    // checked for code.
    if (!rows.emplace(std::pair{cells[0], cells[1]}, cells[2]).second) {
      problems->push_back(cells[0] + " " + cells[1] + ": listed twice");
    }
  }
  return rows;
}

// The (roto ID, library) pairs of a registry: "ROTO APP LIB FILE [layer]".
std::set<std::pair<std::string, std::string>> RegistryPairs(const std::string& text) {
  std::set<std::pair<std::string, std::string>> pairs;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string roto, application, library;
    // Blank lines and lines of fewer than three words fail the extraction; the test for "#" is for
    // longer comments, whose first three words would otherwise pass as a pair.
    if (!(words >> roto >> application >> library) || roto.starts_with("#")) continue;
    pairs.emplace(roto, library);
  }
  return pairs;
}

// The order of the result is part of what the tests compare: row problems in line order, then
// registered pairs the index lacks, then problems of the index's own rows, the last two sorted by
// roto ID and library.
std::vector<std::string> IndexProblems(const std::string& index, const std::string& registry,
                                       const std::function<bool(const std::string&)>& holds_code) {
  std::vector<std::string> problems;
  const auto rows = IndexRows(index, &problems);
  const auto registered = RegistryPairs(registry);
  for (const auto& [roto, library] : registered) {
    if (!rows.contains({roto, library})) {
      problems.push_back(roto + " " + library + ": registered, not in the index");
    }
  }
  for (const auto& [key, folder] : rows) {
    if (!registered.contains(key)) {
      problems.push_back(key.first + " " + key.second + ": in the index, not registered");
    }
    // Asked for unregistered rows as well, so one row can give two problems.
    if (!holds_code(folder)) {
      problems.push_back(key.first + " " + key.second + ": no code in " + folder);
    }
  }
  return problems;
}

// A file that cannot be opened gives an empty string, not an error, so callers must check for that
// themselves.
std::string Slurp(const fs::path& path) {
  std::ifstream in(path);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

TEST(LibraryIndex, TheCheckerFindsEachKindOfMismatch) {
  const std::string header = "| Roto ID | Library | Code folder |\n|---|---|---|\n";
  // Stands in for the disk: a folder counts as holding code when its path begins with setup/.
  const auto only_setup = [](const std::string& folder) { return folder.starts_with("setup/"); };
  struct Case {
    const char* what;
    std::string index;
    std::string registry;
    std::vector<std::string> problems;
  };
  for (const Case& c : std::vector<Case>{
           {"agreeing, layer line and comment included",
            header + "| QM0003 | QMBANK | `setup/QMBANK/` |\n| QM0003 | QMBANKL | `setup/L/` |\n",
            "# comment\nQM0003 QM QMBANK libQMBANK.so\nQM0003 QM QMBANKL libQMBANKL.so layer\n",
            {}},
           {"registered, not indexed", header,
            "QM0003 QM QMBANK libQMBANK.so\n",
            {"QM0003 QMBANK: registered, not in the index"}},
           {"indexed, not registered",
            header + "| QM0003 | QMBANK | `setup/QMBANK/` |\n", "",
            {"QM0003 QMBANK: in the index, not registered"}},
           {"another library than the registry's",
            header + "| QM0003 | QMBNK | `setup/QMBNK/` |\n",
            "QM0003 QM QMBANK libQMBANK.so\n",
            {"QM0003 QMBANK: registered, not in the index",
             "QM0003 QMBNK: in the index, not registered"}},
           {"a folder without code",
            header + "| QM0003 | QMBANK | `gone/QMBANK/` |\n",
            "QM0003 QM QMBANK libQMBANK.so\n",
            {"QM0003 QMBANK: no code in gone/QMBANK/"}},
           {"a row twice and a row short of a cell",
            header + "| QM0003 | QMBANK | `setup/QMBANK/` |\n| QM0003 | QMBANK | `setup/QMBANK/` |\n"
                     "| QM0004 | QMSRCE |\n",
            "QM0003 QM QMBANK libQMBANK.so\n",
            {"QM0003 QMBANK: listed twice", "malformed row: | QM0004 | QMSRCE |"}},
       }) {
    EXPECT_EQ(IndexProblems(c.index, c.registry, only_setup), c.problems) << c.what;
  }
}

TEST(LibraryIndex, EveryRegisteredLibraryIsIndexedWithItsCodeFolderAndNothingElse) {
  const fs::path source = QM_SOURCE_DIR;
  const std::string registry = Slurp(QM_SHIP_REGISTRY);
  // A missing or empty registry must stop the test here, because against an empty index it would
  // otherwise agree.
  ASSERT_FALSE(RegistryPairs(registry).empty()) << QM_SHIP_REGISTRY;
  // Looks only at the folder itself, not below it: a .cc file in a subfolder does not count.
  const auto holds_code = [&](const std::string& folder) {
    if (folder.empty() || !fs::is_directory(source / folder)) return false;
    for (const auto& entry : fs::directory_iterator(source / folder)) {
      if (entry.is_regular_file() && entry.path().extension() == ".cc") return true;
    }
    return false;
  };
  const std::vector<std::string> problems =
      IndexProblems(Slurp(source / "views/libraries/README.md"), registry, holds_code);
  // Joined into one text so that a single failure shows the whole list of mismatches.
  std::string listed;
  for (const std::string& p : problems) listed += "\n  " + p;
  EXPECT_TRUE(problems.empty()) << "views/libraries/README.md:" << listed;
}

}  // namespace
}  // namespace qm::framework
