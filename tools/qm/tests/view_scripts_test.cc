// The module stand-ins as the cash book's views meet them: each view script
// of scripts/ runs through the qm program on a fresh company and must go as
// its expect lines say. A script whose first line is "# sample" runs on the
// sample company (qm company create --sample); any other on an empty company,
// creating the tables it needs itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/testing/shell.h"
#include "host/testing/temp_dir.h"

namespace host::modules {
namespace {

namespace fs = std::filesystem;
using host::testing::Shell;
using host::testing::ShellQuote;

std::vector<std::string> Scripts() {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(QM_MODULE_SCRIPTS_DIR))
    if (e.path().extension() == ".qms") names.push_back(e.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

bool WantsSample(const fs::path& script) {
  std::ifstream in(script);
  std::string first;
  std::getline(in, first);
  return first.rfind("# sample", 0) == 0;
}

class ModuleScript : public ::testing::TestWithParam<std::string> {};

TEST_P(ModuleScript, RunsAsItsExpectLinesSay) {
  ::unsetenv("QM_COMPANY");
  ::unsetenv("QM_VIEW_REGISTRY");
  host::testing::TempDir dir("qm-modules");
  const fs::path script = fs::path(QM_MODULE_SCRIPTS_DIR) / (GetParam() + ".qms");
  const std::string company = (dir / "company.db").string();
  const std::string qm = ShellQuote(QM_PROGRAM);
  const auto made = Shell(qm + " company create " + ShellQuote(company) +
                          (WantsSample(script) ? " --sample" : ""));
  ASSERT_EQ(made.exit, 0) << made.output;
  const auto run = Shell(qm + " run " + ShellQuote(script.string()) + " --company " +
                         ShellQuote(company));
  EXPECT_EQ(run.exit, 0) << run.output;
}

INSTANTIATE_TEST_SUITE_P(Scripts, ModuleScript, ::testing::ValuesIn(Scripts()),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace host::modules
