// The statement catalogue views (QM0049, QM0062, QM0050) seeding from a
// catalogue file named by QM_STATEMENT_CATALOGUE (scripts cannot set the
// environment): the scripts of seeding/ on a fresh company each.
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "host/testing/company.h"
#include "host/testing/company_template.h"
#include "host/testing/shell.h"
#include "host/testing/temp_dir.h"

namespace qm::matching {
namespace {

using host::testing::Shell;
using host::testing::ShellQuote;

std::string Seeding(const std::string& name) { return std::string(QM_SEEDING_DIR) + "/" + name; }

// Runs `script` on a fresh company (the one qm company create makes, made
// once per build and copied; on a server run in a database of the test
// server) with QM_STATEMENT_CATALOGUE set to `catalogue`, on 1 March 2024.
host::testing::ShellResult RunWithCatalogue(const std::string& catalogue,
                                            const std::string& script) {
  ::unsetenv("QM_COMPANY");
  host::testing::TempDir dir("qm-statement-catalogue");
  const std::string company = host::testing::CompanyNameFor((dir / "company.db").string());
  const std::string qm = ShellQuote(QM_PROGRAM);
  static const host::testing::TestCompany::Maker fresh = host::testing::QmCreated(QM_PROGRAM);
  std::string error;
  if (fresh(company, &error) != 0) return {1, error};
  return Shell("QM_STATEMENT_CATALOGUE=" + ShellQuote(catalogue) + " " + qm + " run " +
               ShellQuote(script) + " --company " + ShellQuote(company) + " --date 2024-03-01");
}

class StatementSeeding : public testing::TestWithParam<const char*> {};

TEST_P(StatementSeeding, Script) {
  const auto run = RunWithCatalogue(Seeding("catalogue.tsv"), Seeding(GetParam()));
  EXPECT_EQ(run.exit, 0) << run.output;
}

INSTANTIATE_TEST_SUITE_P(Scripts, StatementSeeding,
                         testing::Values("formats.qms", "record_types.qms", "codes.qms"),
                         [](const auto& info) {
                           std::string name = info.param;
                           return name.substr(0, name.find('.'));
                         });

TEST(StatementSeeding, TheShippedCatalogue) {
  const auto run = RunWithCatalogue(QM_STATEMENT_CATALOGUE_SOURCE, Seeding("shipped.qms"));
  EXPECT_EQ(run.exit, 0) << run.output;
}

TEST(StatementSeeding, ADamagedCatalogueSeedsNothing) {
  host::testing::TempDir dir("qm-statement-bad");
  const std::string bad = (dir / "bad.tsv").string();
  std::ofstream(bad) << "F\t1\tFMTNAME=Good\nF\t2\tOFSREF=3\n";
  const std::string script = (dir / "seed.qms").string();
  std::ofstream(script)
      << "create QM0049\ncreate QM0050\ncreate QM0062\nopen f QM0049\n"
         "init f\nput f BANKNO 5\ninsert f\n"
         "process f\nexpect 1000\nexpect message 37394 \"The statement catalogue cannot be used: "
      << bad << ", line 2: unknown field OFSREF\"\n"
         "init f\nput f BANKNO 1\nread f\nexpect 1020\ninit f\nput f BANKNO 5\nread f\nexpect 0\n"
         "open t QM0050\nprocess t\nexpect 1000\nexpect message 37394\n"
         "open r QM0062\ninit r\nput r BANKNO 1\nprocess r\nexpect 1000\nexpect message 37394\n";
  const auto run = RunWithCatalogue(bad, script);
  EXPECT_EQ(run.exit, 0) << run.output;
  const auto missing = RunWithCatalogue((dir / "none.tsv").string(), script);
  EXPECT_NE(missing.exit, 0);  // the message names another reason
  EXPECT_NE(missing.output.find("cannot read"), std::string::npos) << missing.output;
}

}  // namespace
}  // namespace qm::matching
