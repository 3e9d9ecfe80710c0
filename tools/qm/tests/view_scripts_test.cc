// Views as a user drives them: each view script of one directory (given at
// build time) runs through the qm program on a fresh company and must go as
// its expect lines say. A script whose first line is "# sample" runs on the
// sample company (qm company create --sample); any other on a new company
// (qm company create: the cash book, EFT and statement matching activated),
// creating the tables of the module stand-ins it needs itself. Each company
// is made by the qm program once per build and copied for each script
// (host/testing/company_template.h); on a server run, copied to a database
// of its own (host/testing/company.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/testing/company.h"
#include "host/testing/company_template.h"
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
  const std::string company = host::testing::CompanyNameFor((dir / "company.db").string());
  const std::string qm = ShellQuote(QM_PROGRAM);
  std::string error;
  ASSERT_EQ(host::testing::QmCreated(QM_PROGRAM, WantsSample(script))(company, &error), 0)
      << error;
  const auto run = Shell(qm + " run " + ShellQuote(script.string()) + " --company " +
                         ShellQuote(company));
  EXPECT_EQ(run.exit, 0) << run.output;
}

INSTANTIATE_TEST_SUITE_P(QM_SCRIPTS_SUITE, ViewScript, ::testing::ValuesIn(Scripts()),
                         [](const auto& info) { return info.param; });

}  // namespace
