// QM0100, the cash book activation, through `qm company activate` and
// through its entry points: the modes, the tables it makes (their
// dictionary against the views' own Create), the register entries, the
// options records, the old distribution codes made into sets, and the
// all-or-nothing rule under a refused step, kills at its writes and two
// processes at once. And QM0093's new record.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "qminit_test_support.h"
#include "host/db/table_def.h"
#include "host/testing/company.h"
#include "host/testing/killed_writer.h"
#include "host/testing/shell.h"
#include "host/testing/temp_dir.h"

namespace qm::activation::qminit_tests {
namespace {

using host::testing::Shell;
using host::testing::ShellQuote;
using namespace qm::activation::testing;

// Three old distribution rows, two of code A and one of code B, in the
// table of QM0033 made before the activation.
void OldDistributionCodes(const std::string& path) {
  {
    auto on = host::testing::SignOnTo(path, "ADMIN");
    ASSERT_EQ(on->client.Create("QM0033").status, 0);
  }
  InsertRow(path, "QMDIST", {{"DISTCODE", "A"}, {"UNIQUIFIER", "1"}, {"DISTDESC", "Rent"},
                             {"DFCOMMENTS", "first"}});
  InsertRow(path, "QMDIST", {{"DISTCODE", "A"}, {"UNIQUIFIER", "2"}, {"DISTDESC", "Rent"},
                             {"DFCOMMENTS", "second"}});
  InsertRow(path, "QMDIST", {{"DISTCODE", "B"}, {"UNIQUIFIER", "1"}, {"DISTDESC", "Fees"},
                             {"DFCOMMENTS", "third"}});
}

// ---- Through the command line ----

TEST(QmActivation, ModesThroughTheCommandLine) {
  struct Case {
    const char* name;
    const char* before;  // SQL run on an activated company; null: an empty company
    int exit;
    const char* says;
    std::vector<std::string> entries;  // the register after
    bool statement_line = false;       // an imported statement line added before
  };
  const Case cases[] = {
      {"empty company: first activation", nullptr, 0,
       "first activation (ACTIVE 1, VERSION 67A, LEVEL 1)", kActivated},
      {"run again: the subclass entries only",
       "DELETE FROM host_register WHERE app_id = 'AR'", 0, "nothing to do", kActivated},
      {"67A inactive: the web reversals' table when missing",
       "UPDATE host_register SET active = 0 WHERE app_id = 'QM'; DROP TABLE \"QMTRANRW\"; "
       "DELETE FROM host_tables WHERE name = 'QMTRANRW'; "
       "DELETE FROM host_fields WHERE table_name = 'QMTRANRW'; "
       "DELETE FROM host_keys WHERE table_name = 'QMTRANRW'; "
       "DELETE FROM host_key_segments WHERE table_name = 'QMTRANRW'",
       0, "upgraded (ACTIVE 1, VERSION 67A, LEVEL 1)", kActivated},
      {"68A: newer", "UPDATE host_register SET version = '68A' WHERE app_id = 'QM'", 1,
       "its data is at version 68A, newer than 67A",
       {"AP 11 QM 67A 1", "AR 11 QM 67A 1", "BK 11 QM 67A 1", "QM 00 QM 68A 1"}},
      {"55A: too old", "UPDATE host_register SET version = '55A' WHERE app_id = 'QM'", 1,
       "Data at version 55A is too old",
       {"AP 11 QM 67A 1", "AR 11 QM 67A 1", "BK 11 QM 67A 1", "QM 00 QM 55A 1"}},
      {"56A accepted: the ladder finds its work done",
       "UPDATE host_register SET version = '56A' WHERE app_id = 'QM'", 0,
       "upgraded (ACTIVE 1, VERSION 67A, LEVEL 1)", kActivated},
      {"62A with imported statement lines: 37274",
       "UPDATE host_register SET version = '62A' WHERE app_id = 'QM'",
       1, "imported statement lines must be processed",
       {"AP 11 QM 67A 1", "AR 11 QM 67A 1", "BK 11 QM 67A 1", "QM 00 QM 62A 1"}, true},
  };
  // One company, put back before each case as it was before and after its
  // first activation.
  EmptyCompany company;
  const std::string& path = company.path();
  const host::testing::CompanySnapshot empty(path);
  ASSERT_TRUE(empty.clean());
  ASSERT_EQ(ActivateQm(path).exit, 0);
  const host::testing::CompanySnapshot activated(path);
  ASSERT_TRUE(activated.clean());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.before == nullptr) {
      empty.Restore();
    } else {
      activated.Restore();
      Sql(path, c.before);
      if (c.statement_line) InsertRow(path, "QMRIMP");
    }
    const auto dictionary = Dictionary(path);
    const auto r = ActivateQm(path);
    EXPECT_EQ(r.exit, c.exit) << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
    EXPECT_EQ(Register(path), c.entries);
    if (c.exit != 0) EXPECT_EQ(Dictionary(path), dictionary);
    if (c.exit == 0) EXPECT_EQ(Dictionary(path), Expected());
  }
}

TEST(QmActivation, FirstActivationMakesTheTablesAndTheOptionsRecords) {
  EmptyCompany company;
  const std::string& path = company.path();
  const auto r = ActivateQm(path);
  ASSERT_EQ(r.exit, 0) << r.output;
  EXPECT_EQ(Dictionary(path), Expected());
  EXPECT_EQ(TableCount(path, "QMOPTIO"), "1");
  EXPECT_EQ(TableCount(path, "QMZQOPTI"), "1");
  EXPECT_EQ(TableCount(path, "QMINTCHK"), "0");
  EXPECT_EQ(TableCount(path, "QMDIST"), "none");
  EXPECT_EQ(TableCount(path, "QMDISTH"), "0");
  // One log line a table, each naming it.
  EXPECT_NE(r.output.find("Created Options\n"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("Created Import History Matches\n"), std::string::npos);
  // The options record is the options view's own new record.
  auto on = host::testing::SignOnTo(path, "ADMIN");
  host::client::View options;
  ASSERT_EQ(on->client.Open("QM0001", &options).status, 0);
  ASSERT_TRUE(options.Browse("", true).ok());
  EXPECT_TRUE(options.Run(QM_OP_FETCH).ok());
}

TEST(QmActivation, OldDistributionCodesBecomeDistributionSets) {
  EmptyCompany company;
  const std::string& path = company.path();
  OldDistributionCodes(path);
  ASSERT_EQ(TableCount(path, "QMDIST"), "3");
  const auto r = ActivateQm(path);
  ASSERT_EQ(r.exit, 0) << r.output;
  EXPECT_EQ(TableCount(path, "QMDIST"), "none");
  EXPECT_EQ(Rows(path, "SELECT " + Trimmed("DISTCODE") + ", " + Trimmed("DISTDESC") +
                           " FROM \"QMDISTH\" ORDER BY \"DISTCODE\""),
            (std::vector<std::string>{"A Rent", "B Fees"}));
  EXPECT_EQ(Rows(path, "SELECT " + Trimmed("DISTCODE") + ", " + Trimmed("DFCOMMENTS") +
                           " FROM \"QMDISTD\" ORDER BY \"DISTCODE\", \"CNTLINE\""),
            (std::vector<std::string>{"A first", "A second", "B third"}));
  EXPECT_EQ(Dictionary(path), Expected());
}

// A step refused midway (the register refuses the A/R subclass entry,
// after every table was made): the company is as it was, the old
// distribution codes' table with its rows included; once the register
// takes the entry the next run succeeds.
TEST(QmActivation, ARefusedStepLeavesTheCompanyAsItWas) {
  EmptyCompany company;
  const std::string& path = company.path();
  OldDistributionCodes(path);
  ASSERT_EQ(host::testing::RefuseWrites(path, "refuse_ar", "host_register", "BEFORE INSERT",
                                        "NEW.app_id = 'AR'"),
            "");
  const auto dictionary = Dictionary(path);
  const auto register_before = Register(path);
  const auto r = ActivateQm(path);
  EXPECT_EQ(r.exit, 1) << r.output;
  EXPECT_NE(r.output.find("the activation of QM failed; nothing was changed"), std::string::npos);
  EXPECT_EQ(Dictionary(path), dictionary);
  EXPECT_EQ(Register(path), register_before);
  EXPECT_EQ(TableCount(path, "QMDIST"), "3");
  ASSERT_EQ(host::testing::RemoveRefusal(path, "refuse_ar", "host_register"), "");
  ASSERT_EQ(ActivateQm(path).exit, 0);
  EXPECT_EQ(Register(path), kActivated);
  EXPECT_EQ(Rows(path, "SELECT count(*) FROM \"QMDISTD\""), std::vector<std::string>{"3"});
}

// A table of the cash book's name with another layout stops the run with
// 37280 naming its view; nothing is written.
TEST(QmActivation, ATableInTheWayIsNamedAndNothingIsWritten) {
  EmptyCompany company;
  const std::string& path = company.path();
  {
    auto on = host::testing::SignOnTo(path, "ADMIN");
    host::db::TableDef other{"QMBANK", 4, {{"CODE", 0, 4, host::core::FieldType::kText, 0}},
                             {{0, {0}}}};
    ASSERT_EQ(on->on->database().CreateTable(other), 0);
  }
  const auto dictionary = Dictionary(path);
  const auto r = ActivateQm(path);
  EXPECT_EQ(r.exit, 1) << r.output;
  EXPECT_NE(r.output.find("The table of QM0003 could not be created"), std::string::npos)
      << r.output;
  EXPECT_EQ(Dictionary(path), dictionary);
  EXPECT_EQ(Register(path), std::vector<std::string>{});
}

// Cash book tables with rows but no register entry (their views' very
// layouts): a first activation keeps them with their rows, and an options
// record already there is kept rather than written again.
TEST(QmActivation, TablesWithRowsButNoEntryKeepTheirRows) {
  EmptyCompany company;
  const std::string& path = company.path();
  {
    auto on = host::testing::SignOnTo(path, "ADMIN");
    for (const char* id : {"QM0001", "QM0003"}) ASSERT_EQ(on->client.Create(id).status, 0);
  }
  InsertRow(path, "QMBANK", {{"BANKCODE", "KEPT"}});
  InsertRow(path, "QMOPTIO", {{"OPTIONID", "QM01"}, {"DEFBANK", "KEPT"}});
  const auto options = Rows(path, "SELECT * FROM \"QMOPTIO\"");
  const auto r = ActivateQm(path);
  ASSERT_EQ(r.exit, 0) << r.output;
  EXPECT_EQ(Register(path), kActivated);
  EXPECT_EQ(Rows(path, "SELECT " + Trimmed("BANKCODE") + " FROM \"QMBANK\""),
            std::vector<std::string>{"KEPT"});
  EXPECT_EQ(Rows(path, "SELECT * FROM \"QMOPTIO\""), options);
  EXPECT_EQ(Dictionary(path), Expected());
}

// qm company create activates the cash book, then EFT and statement
// matching, in the company it builds beside the path (the EFT tables are
// qm_qmypinit_test's).
TEST(QmActivation, CompanyCreateActivatesTheCashBookAndStatementMatching) {
  host::testing::TempDir dir{"qm-create"};
  const std::string path = host::testing::CompanyNameFor((dir / "company.db").string());
  const auto r = Shell(Qm() + " company create " + ShellQuote(path));
  ASSERT_EQ(r.exit, 0) << r.output;
  EXPECT_EQ(r.output.find("Created"), std::string::npos) << r.output;  // no log lines
  EXPECT_EQ(Register(path), (std::vector<std::string>{"AP 11 QM 67A 1", "AR 11 QM 67A 1",
                                                      "BK 11 QM 67A 1", "QM 00 QM 67A 1",
                                                      "YP 00 YP 67A 1", "ZQ 00 ZQ 67A 1"}));
  auto cash_book = Dictionary(path);
  std::erase_if(cash_book, [](const std::string& row) {
    return row.find(" QMYP") != std::string::npos;
  });
  EXPECT_EQ(cash_book, Expected());
  EXPECT_EQ(TableCount(path, "QMOPTIO"), "1");
}

// ---- Through the entry points ----

TEST(QmActivation, EntryPoints) {
  {
    SCOPED_TRACE("invoke without the check, no entry: the data level check fails");
    EmptyCompany company;
    const Activated a = Activate(company.path(), "QM0100", false);
    EXPECT_EQ(a.setup, 0);
    EXPECT_EQ(a.invoke, 1);
    EXPECT_EQ(Register(company.path()), std::vector<std::string>{});
  }
  {
    SCOPED_TRACE("first activation: progress from 0 to 100, one log line a table");
    EmptyCompany company;
    const Activated a = Activate(company.path(), "QM0100");
    EXPECT_EQ(a.invoke, 0);
    EXPECT_EQ(a.mode, 1);
    ASSERT_FALSE(a.values.empty());
    EXPECT_EQ(a.values.front(), 0);
    EXPECT_EQ(a.values.back(), 100);
    // One value a table (the loop's steps double past 38), then 100.
    EXPECT_EQ(a.values.size(), TableViews().size() + 2);
    EXPECT_EQ(a.lines.size(), TableViews().size());
  }
}

// Killed at writes spread over a first activation (each table's first
// write among them), the company holds all of it or none; the next run
// completes it.
TEST(QmActivation, KilledAtItsWritesLeavesAllOrNothing) {
  EmptyCompany counted;
  const auto log = host::testing::WriteLog(
      [&] { return Activate(counted.path(), "QM0100").invoke == 0; });
  ASSERT_FALSE(log.empty());
  std::vector<int> at;
  for (std::size_t i = 0; i < log.size(); i += std::max<std::size_t>(1, log.size() / 24))
    at.push_back(static_cast<int>(i) + 1);
  at.push_back(static_cast<int>(log.size()));  // the final commit
  for (int n : host::testing::SampledOnServer(at, 3)) {
    SCOPED_TRACE(n);
    EmptyCompany fresh;
    const auto dictionary = Dictionary(fresh.path());
    const auto outcome = host::testing::RunKilledAtWrite(
        n, [&] { return Activate(fresh.path(), "QM0100").invoke == 0; });
    EXPECT_EQ(outcome, host::testing::KilledOutcome::kKilled);
    const auto entries = Register(fresh.path());
    if (entries.empty()) {
      EXPECT_EQ(Dictionary(fresh.path()), dictionary);
    } else {
      EXPECT_EQ(entries, kActivated);
      EXPECT_EQ(Dictionary(fresh.path()), Expected());
    }
    EXPECT_EQ(Activate(fresh.path(), "QM0100").invoke, 0);
    EXPECT_EQ(Register(fresh.path()), kActivated);
  }
}

// Two processes activate one company while a third holds its write lock:
// one activates, the other then finds the work done and changes nothing.
TEST(QmActivation, TwoProcessesAtOnceActivateOnce) {
  EmptyCompany company;
  const std::string& path = company.path();
  const std::string outputs = ActivateTwiceAtOnce(path, "QM");
  EXPECT_EQ(Occurrences(outputs, "first activation"), 1u) << outputs;
  EXPECT_EQ(Occurrences(outputs, "nothing to do"), 1u) << outputs;
  EXPECT_EQ(Register(path), kActivated);
  EXPECT_EQ(Dictionary(path), Expected());
  EXPECT_EQ(TableCount(path, "QMOPTIO"), "1");
}

// ---- QM0093 ----

TEST(IntegrityOptions, ANewRecordAsksForEveryCheckButBalancesAndNoRepair) {
  host::testing::TestCompany company;
  auto on = host::testing::SignOnTo(company.path(), "ADMIN");
  ASSERT_EQ(on->client.Create("QM0093").status, 0);
  host::client::View options;
  ASSERT_EQ(on->client.Open("QM0093", &options).status, 0);
  ASSERT_TRUE(options.Run(QM_OP_INIT).ok());
  std::string got;
  for (const auto& [name, number] : options.Fields()) {
    std::string value;
    ASSERT_TRUE(options.Get(name, &value).ok()) << name;
    got += name + "=" + value + " ";
  }
  EXPECT_EQ(got,
            "RECID=0 CHKBATCH=1 FIXBATCH=0 CHKTRANS=1 FIXTRANS=0 CHKHIST=1 FIXHIST=0 "
            "CHKOPTION=1 FIXOPTION=0 CHKORPHAN=1 FIXORPHAN=0 CHKPOSTBT=0 FIXPOSTBT=0 "
            "BANKCODEFR= BANKCODETO= CHKBALS=0 FIXBALS=0 ");
  ASSERT_TRUE(options.Run(QM_OP_INSERT).ok());
  options.Close();
  EXPECT_EQ(Rows(company.path(), "SELECT \"RECID\", \"CHKBATCH\", \"CHKBALS\" FROM \"QMINTCHK\""),
            std::vector<std::string>{"0 1 0"});
}

}  // namespace
}  // namespace qm::activation::qminit_tests
