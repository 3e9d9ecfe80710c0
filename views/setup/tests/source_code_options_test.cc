// The source code view against the options' default tax group: a view script
// run on the sample company with the options stand-in (doubles/) serving
// QM0001 through a registry written for the run, since the script runner of
// scripts/ uses the product's registry alone.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "host/testing/company.h"
#include "host/testing/company_template.h"
#include "host/testing/shell.h"
#include "host/testing/temp_dir.h"

namespace {

using host::testing::Shell;
using host::testing::ShellQuote;

TEST(SourceCodeOptions, TaxClassesFollowTheDefaultTaxGroup) {
  ::unsetenv("QM_COMPANY");
  ::unsetenv("QM_VIEW_REGISTRY");
  host::testing::TempDir dir("qm-source-codes");
  const std::string registry = (dir / "options.registry").string();
  std::ofstream(registry) << "QM0001 QM QMSTOPT " << QM_OPTIONS_DOUBLE << "\n";
  const std::string company = host::testing::CompanyNameFor((dir / "company.db").string());
  const std::string qm = ShellQuote(QM_PROGRAM);
  std::string error;
  ASSERT_EQ(host::testing::QmCreated(QM_PROGRAM, true)(company, &error), 0) << error;
  const auto run = Shell("QM_VIEW_REGISTRY=" + ShellQuote(registry) + " " + qm + " run " +
                         ShellQuote(QM_SCRIPT) + " --company " + ShellQuote(company));
  EXPECT_EQ(run.exit, 0) << run.output;
}

}  // namespace
