// The activation protocol: ZQ0100 through `qm company activate` and through
// its entry points in the test's own processes, and QT7100 (a test
// activation of three table views) for the creation loop, the one-table
// routine, progress and the all-or-nothing rule.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "activation/activation.h"
#include "activation_test_support.h"
#include "host/db/database.h"
#include "host/db/table_def.h"
#include "host/runtime/registry.h"
#include "host/testing/company.h"
#include "host/testing/killed_writer.h"
#include "host/testing/shell.h"

namespace qm::activation::protocol_tests {
namespace {

using host::testing::Shell;
using host::testing::ShellQuote;

using namespace qm::activation::testing;

// The test activation's tables that exist, with their row counts.
std::vector<std::string> TestTables(const std::string& path) {
  std::vector<std::string> out;
  for (const char* t : {"QMTRANRW", "QMRIMPHH", "QMRIMPMM"}) {
    const auto there = Rows(path, std::string("SELECT count(*) FROM host_tables WHERE name = '") +
                                      t + "'");
    if (there.empty() || there[0] == "0") continue;
    const auto n = Rows(path, std::string("SELECT count(*) FROM \"") + t + "\"");
    out.push_back(std::string(t) + " " + (n.empty() ? "?" : n[0]));
  }
  return out;
}

// ---- ZQ0100 through the command line ----

TEST(ZqActivation, ThroughTheCommandLine) {
  struct Case {
    const char* name;
    const char* version;  // the ZQ entry before; null: none
    int active;
    int exit;
    const char* says;
    const char* entry;    // the ZQ entry after
  };
  const Case cases[] = {
      {"no entry: first activation", nullptr, 0, 0, "first activation (ACTIVE 1, VERSION 67A, LEVEL 1)",
       "ZQ 00 ZQ 67A 1"},
      {"53A: activated afresh", "53A", 1, 0, "first activation", "ZQ 00 ZQ 67A 1"},
      {"54A: upgraded", "54A", 1, 0, "upgraded (ACTIVE 1", "ZQ 00 ZQ 67A 1"},
      {"67A inactive: upgraded", "67A", 0, 0, "upgraded", "ZQ 00 ZQ 67A 1"},
      {"67A active: nothing to do", "67A", 1, 0, "nothing to do", "ZQ 00 ZQ 67A 1"},
      {"68A: refused", "68A", 1, 1, "its data is at version 68A, newer than 67A", "ZQ 00 ZQ 68A 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host::testing::TestCompany company;
    if (c.version != nullptr) SetEntry(company.path(), "ZQ", c.version, c.active);
    const auto r = Shell(Qm() + " company activate " + ShellQuote(company.path()) + " --app ZQ");
    EXPECT_EQ(r.exit, c.exit) << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
    EXPECT_EQ(Register(company.path()),
              (std::vector<std::string>{"QM 00 QM 67A 1", c.entry}));
  }
}

TEST(ZqActivation, BadInputIsRefusedAndWritesNothing) {
  host::testing::TestCompany company;
  const std::string path = ShellQuote(company.path());
  const auto before = Register(company.path());
  struct Case {
    std::string arguments;
    int exit;
    const char* says;
  };
  const Case cases[] = {
      {path + " --app XX", 2, "unknown application 'XX'"},
      {path + " --app", 2, "usage: qm company activate"},
      {"", 2, "usage: qm company activate"},
      {ShellQuote(company.path() + ".none") + " --app ZQ", 1, ".none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const auto r = Shell(Qm() + " company activate " + c.arguments);
    EXPECT_EQ(r.exit, c.exit) << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
  }
  EXPECT_EQ(Register(company.path()), before);
}

// ---- ZQ0100 through its entry points ----

TEST(ZqActivation, ModesAsTheEntryPointsDecideThem) {
  struct Case {
    const char* name;
    const char* version;  // null: no entry
    int active;
    bool check;
    int mode, invoke;
    const char* entry;  // the ZQ entry after; null: none
  };
  const Case cases[] = {
      {"first", nullptr, 0, true, 1, 0, "ZQ 00 ZQ 67A 1"},
      {"again", "67A", 1, true, 3, 0, "ZQ 00 ZQ 67A 1"},
      {"53A", "53A", 1, true, 1, 0, "ZQ 00 ZQ 67A 1"},
      {"60A", "60A", 0, true, 2, 0, "ZQ 00 ZQ 67A 1"},
      {"no check, no entry", nullptr, 0, false, -1, 1, nullptr},
      {"no check, 67A inactive", "67A", 0, false, 2, 0, "ZQ 00 ZQ 67A 1"},
      {"no check, 53A: nothing", "53A", 1, false, 0, 0, "ZQ 00 ZQ 53A 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host::testing::TestCompany company;
    if (c.version != nullptr) SetEntry(company.path(), "ZQ", c.version, c.active);
    const Activated a = Activate(company.path(), "ZQ0100", c.check);
    EXPECT_EQ(a.setup, 0);
    EXPECT_EQ(a.check, kProceed);
    EXPECT_EQ(a.invoke, c.invoke);
    EXPECT_EQ(a.mode, c.mode);
    EXPECT_TRUE(a.values.empty());  // ZQ0100 shows no progress
    std::vector<std::string> expected{"QM 00 QM 67A 1"};
    if (c.entry != nullptr) expected.push_back(c.entry);
    EXPECT_EQ(Register(company.path()), expected);
  }
}

// The register refuses the new entry after the old one was removed: the
// old entry is back, and once the register takes it the next run succeeds.
TEST(ZqActivation, AFailedRegisterStepLeavesTheOldEntry) {
  host::testing::TestCompany company;
  const std::string& path = company.path();
  SetEntry(path, "ZQ", "60A", 1);
  ASSERT_EQ(host::testing::RefuseWrites(path, "refuse_zq", "host_register", "BEFORE INSERT",
                                        "NEW.app_id = 'ZQ'"),
            "");
  const Activated failed = Activate(path, "ZQ0100");
  EXPECT_EQ(failed.invoke, 1);
  EXPECT_FALSE(failed.posted.empty());
  EXPECT_EQ(Register(path), (std::vector<std::string>{"QM 00 QM 67A 1", "ZQ 00 ZQ 60A 1"}));
  ASSERT_EQ(host::testing::RemoveRefusal(path, "refuse_zq", "host_register"), "");
  EXPECT_EQ(Activate(path, "ZQ0100").invoke, 0);
  EXPECT_EQ(Register(path), (std::vector<std::string>{"QM 00 QM 67A 1", "ZQ 00 ZQ 67A 1"}));
}

// Every write from the first to the `writes`-th and a run not killed (n
// past the last), or on a server run, where each costs a run there, three
// of them spread over those.
std::vector<int> KillPoints(int writes) {
  std::vector<int> all;
  for (int n = 1; n <= writes + 1; ++n) all.push_back(n);
  return host::testing::SampledOnServer(all, 3);
}

TEST(ZqActivation, KilledAtAnyWriteLeavesTheEntryOldOrNew) {
  host::testing::TestCompany company;
  const std::string& path = company.path();
  SetEntry(path, "ZQ", "53A", 1);
  const auto old = Register(path);
  const auto work = [&] { return Activate(path, "ZQ0100").invoke == 0; };
  const int writes = host::testing::CountWrites(work);
  ASSERT_GT(writes, 0);
  const std::vector<std::string> done{"QM 00 QM 67A 1", "ZQ 00 ZQ 67A 1"};
  for (const int n : KillPoints(writes)) {
    SCOPED_TRACE(n);
    SetEntry(path, "ZQ", "53A", 1);
    host::testing::RunKilledAtWrite(n, work);
    const auto left = Register(path);
    EXPECT_TRUE(left == old || left == done) << left.back();
    EXPECT_EQ(Activate(path, "ZQ0100").invoke, 0);
    EXPECT_EQ(Register(path), done);
  }
}

// Two processes activate one company while a third holds its write lock:
// both wait; the one that goes first activates, the other then finds the
// entry at 67A and active and changes nothing.
TEST(ZqActivation, TwoProcessesAtOnceActivateOnce) {
  host::testing::TestCompany company;
  const std::string& path = company.path();
  const std::string outputs = ActivateTwiceAtOnce(path, "ZQ");
  EXPECT_EQ(Occurrences(outputs, "first activation"), 1u) << outputs;
  EXPECT_EQ(Occurrences(outputs, "nothing to do"), 1u) << outputs;
  EXPECT_EQ(Register(path), (std::vector<std::string>{"QM 00 QM 67A 1", "ZQ 00 ZQ 67A 1"}));
}

// ---- The protocol's table routines (QT7100) ----

TEST(ActivationProtocol, FirstActivationCreatesTheTablesAndShowsProgress) {
  host::testing::TestCompany company;
  const Activated a = Activate(company.path(), "QT7100");
  ASSERT_EQ(a.invoke, 0);
  EXPECT_EQ(a.mode, 1);
  EXPECT_EQ(TestTables(company.path()),
            (std::vector<std::string>{"QMTRANRW 0", "QMRIMPHH 0", "QMRIMPMM 0"}));
  // The loop: 0, one a table, 100 at its end; then steps from 95, 96, 99
  // and 200 (a step from 96 or more shows 97); the one-table routine's step.
  EXPECT_EQ(a.values, (std::vector<int>{0, 1, 2, 100, 96, 97, 97, 97, 97}));
  EXPECT_EQ(a.lines.size(), 3u);  // two from the loop, one from the one-table routine
  EXPECT_EQ(Register(company.path()), (std::vector<std::string>{"QM 00 QM 67A 1", "QT 00 QT 67A 1"}));
}

TEST(ActivationProtocol, AFailedFirstActivationLeavesTheCompanyAsItWas) {
  host::testing::TestCompany company;
  const std::string& path = company.path();
  // A table that was there before with its definition's layout keeps its rows.
  {
    auto on = host::testing::SignOnTo(path, "ADMIN");
    ASSERT_EQ(on->client.Create("QM0072").status, 0);
  }
  InsertRow(path, "QMTRANRW");
  ::setenv("QM_ACTIVATION_TEST_FAIL", "1", 1);
  const Activated failed = Activate(path, "QT7100");
  ::unsetenv("QM_ACTIVATION_TEST_FAIL");
  EXPECT_EQ(failed.invoke, 1);
  EXPECT_TRUE(Has(failed.posted, 37277));
  EXPECT_EQ(TestTables(path), std::vector<std::string>{"QMTRANRW 1"});
  EXPECT_EQ(Register(path), std::vector<std::string>{"QM 00 QM 67A 1"});
  const Activated next = Activate(path, "QT7100");
  EXPECT_EQ(next.invoke, 0);
  EXPECT_EQ(TestTables(path),
            (std::vector<std::string>{"QMTRANRW 1", "QMRIMPHH 0", "QMRIMPMM 0"}));
}

TEST(ActivationProtocol, ATableInTheWayWithAnotherLayoutFailsTheRun) {
  host::testing::TestCompany company;
  const std::string& path = company.path();
  {
    auto on = host::testing::SignOnTo(path, "ADMIN");
    host::db::TableDef other{"QMRIMPHH", 4, {{"CODE", 0, 4, host::core::FieldType::kText, 0}},
                             {{0, {0}}}};
    ASSERT_EQ(on->on->database().CreateTable(other), 0);
  }
  const auto before = Rows(path, "SELECT name FROM host_tables ORDER BY name");
  const Activated a = Activate(path, "QT7100");
  EXPECT_EQ(a.invoke, 1);
  EXPECT_TRUE(Has(a.posted, 37280));
  EXPECT_EQ(Rows(path, "SELECT name FROM host_tables ORDER BY name"), before);
  EXPECT_EQ(Register(path), std::vector<std::string>{"QM 00 QM 67A 1"});
}

TEST(ActivationProtocol, KilledAtAnyWriteLeavesAllOrNothing) {
  host::testing::TestCompany company;
  const std::string& path = company.path();
  const auto work = [&] { return Activate(path, "QT7100").invoke == 0; };
  const int writes = host::testing::CountWrites(work);
  ASSERT_GT(writes, 0);
  const std::vector<std::string> all{"QMTRANRW 0", "QMRIMPHH 0", "QMRIMPMM 0"};
  for (const int n : KillPoints(writes)) {
    SCOPED_TRACE(n);
    host::testing::TestCompany fresh;
    const auto w = [&] { return Activate(fresh.path(), "QT7100").invoke == 0; };
    host::testing::RunKilledAtWrite(n, w);
    const auto tables = TestTables(fresh.path());
    const auto entries = Register(fresh.path());
    if (tables.empty()) {
      EXPECT_EQ(entries, std::vector<std::string>{"QM 00 QM 67A 1"});
    } else {
      EXPECT_EQ(tables, all);
      EXPECT_EQ(entries, (std::vector<std::string>{"QM 00 QM 67A 1", "QT 00 QT 67A 1"}));
    }
    EXPECT_EQ(Activate(fresh.path(), "QT7100").invoke, 0);
  }
}

}  // namespace
}  // namespace qm::activation::protocol_tests
