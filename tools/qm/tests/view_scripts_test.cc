// Views as a user drives them: each view script of one directory (given at
// build time) runs through the qm program on a fresh company and must go as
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

namespace {

namespace fs = std::filesystem;
using host::testing::Shell;
using host::testing::ShellQuote;

std::vector<std::string> Scripts() {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(QM_SCRIPTS_DIR))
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

class ViewScript : public ::testing::TestWithParam<std::string> {};

TEST_P(ViewScript, RunsAsItsExpectLinesSay) {
  ::unsetenv("QM_COMPANY");
  ::unsetenv("QM_VIEW_REGISTRY");
  host::testing::TempDir dir("qm-scripts");
  const fs::path script = fs::path(QM_SCRIPTS_DIR) / (GetParam() + ".qms");
  const std::string company = (dir / "company.db").string();
  const std::string qm = ShellQuote(QM_PROGRAM);
  const auto made = Shell(qm + " company create " + ShellQuote(company) +
                          (WantsSample(script) ? " --sample" : ""));
  ASSERT_EQ(made.exit, 0) << made.output;
  const auto run = Shell(qm + " run " + ShellQuote(script.string()) + " --company " +
                         ShellQuote(company));
  EXPECT_EQ(run.exit, 0) << run.output;
}

INSTANTIATE_TEST_SUITE_P(QM_SCRIPTS_SUITE, ViewScript, ::testing::ValuesIn(Scripts()),
                         [](const auto& info) { return info.param; });

}  // namespace
