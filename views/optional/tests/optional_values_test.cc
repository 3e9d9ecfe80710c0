// The optional-field value views through the runtime: every script of
// scripts/ runs on a fresh company (qm company create, made once per build
// and copied; on a server run a database of its own) after
// fixtures/location_setup.qms, with
// the location tables and the entry header QM0010 served by stand-ins
// (doubles/), which the product's registry does not have.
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

class OptionalValuesScript : public ::testing::TestWithParam<std::string> {};

TEST_P(OptionalValuesScript, RunsAsItsExpectLinesSay) {
  ::unsetenv("QM_COMPANY");
  host::testing::TempDir dir("qm-optional");
  const std::string registry = (dir / "doubles.registry").string();
  std::ofstream(registry) << QM_REGISTRY_LINES;
  const std::string qm = ShellQuote(QM_PROGRAM);
  const std::string company = host::testing::CompanyNameFor((dir / "company.db").string());
  std::string error;
  ASSERT_EQ(host::testing::QmCreated(QM_PROGRAM)(company, &error), 0) << error;
  const fs::path script = fs::path(QM_SCRIPTS_DIR) / (GetParam() + ".qms");
  for (const std::string& file : {std::string(QM_SETUP_SCRIPT), script.string()}) {
    const auto run = Shell("QM_VIEW_REGISTRY=" + ShellQuote(registry) + " " + qm + " run " +
                           ShellQuote(file) + " --company " + ShellQuote(company));
    ASSERT_EQ(run.exit, 0) << file << "\n" << run.output;
  }
}

INSTANTIATE_TEST_SUITE_P(Scripts, OptionalValuesScript, ::testing::ValuesIn(Scripts()),
                         [](const auto& info) { return info.param; });

}  // namespace
