// Cheque numbering under stress: two processes numbering void cheques on
// one form location at once never issue a number twice; a numbering
// command or an acceptance of printed cheques killed at any write leaves
// the location's next number, its register rows, its transactions and the
// entries, batch and bank it marks all or none.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/db/database.h"
#include "host/db/query.h"
#include "host/db/sql_access.h"
#include "host/meter/scripted_meter.h"
#include "host/testing/company.h"
#include "host/testing/killed_writer.h"
#include "sample_company.h"

namespace qm::posting::cheque_stress {
namespace {


// What the company holds of the numbering.
struct Numbers {
  std::int64_t next = -1, registers = -1, distinct_registers = -1, transactions = -1,
               distinct_references = -1, lines = -1, uniquifier = -1, printed = -1,
               batch_status = -1, balance = -1;
  std::string integrity;
  bool operator==(const Numbers&) const = default;
};

Numbers Read(const std::string& path) {
  Numbers n;
  std::unique_ptr<host::db::Database> db;
  if (host::db::Database::Open(path, &db) != 0) return n;
  // A number, or a stored text of digits (its bytes).
  const auto value = [&](const char* sql,
                         const std::vector<host::db::SqlValue>& params = {}) -> std::int64_t {
    host::db::QueryValue v;
    if (host::db::QueryFirstValue(*db, sql, params, &v) != 0) return -1;
    if (const auto* i = std::get_if<std::int64_t>(&v)) return *i;
    if (const auto* t = std::get_if<std::string>(&v)) return std::stoll(*t);
    if (const auto* b = std::get_if<std::vector<std::uint8_t>>(&v))
      return std::stoll(std::string(b->begin(), b->end()));
    return -1;
  };
  // The engine's own check of the database: "ok", or its first problem.
  std::vector<std::string> problems;
  if (host::db::CheckStoreStructure(*db, &problems) == 0)
    n.integrity = problems.empty() ? "ok" : problems[0];
  n.next = value(R"(SELECT TRIM("NEXTNO", ' ') FROM "QMFORM"
                    WHERE ("RECORDTYPE" || '') LIKE 'C%')");
  n.registers = value(R"(SELECT COUNT(*) FROM "QMREGR")");
  n.distinct_registers = value(R"(SELECT COUNT(DISTINCT "REFERENCE") FROM "QMREGR")");
  n.transactions = value(R"(SELECT COUNT(*) FROM "QMTRHD")");
  n.distinct_references = value(R"(SELECT COUNT(DISTINCT "REFERENCE") FROM "QMTRHD")");
  n.lines = value(R"(SELECT COUNT(*) FROM "QMTRDT")");
  const std::vector<host::db::SqlValue> bank = {host::db::SqlBytes("TDBANK      ")};
  n.uniquifier = value(R"(SELECT "UNIQUIFIER" FROM "QMBANK" WHERE "BANKCODE" = ?)", bank);
  n.printed = value(R"(SELECT COUNT(*) FROM "QMBTHD" WHERE "SWCHQPRN" = 1)");
  n.batch_status = value(R"(SELECT "STATUS" FROM "QMBCTL")");
  n.balance = value(R"(SELECT CASE WHEN "BALCURRENT" <> 0 THEN 1 ELSE 0 END FROM "QMBANK"
                       WHERE "BANKCODE" = ?)",
                    bank);
  return n;
}

// A batch of cheques of `lines` lines each (batch 000001, ready to post
// when `ready`), and the bank's void account.
std::string ChequeBatch(int lines, int cheques = 1, bool ready = false) {
  std::string s =
      "open b QM0003\nput b BANKCODE TDBANK\nread b\nput b ACCTVD 6100\nupdate b\nexpect 0\n"
      "post b\nexpect 0\n"
      "open c QM0009\nopen h QM0010\nopen d QM0011\ncompose c h\ncompose h c d - -\n"
      "compose d h - - -\nput c BATCHID 000000\ninit c\nupdate c\nexpect 0\n"
      "";
  for (int c = 0; c < cheques; ++c) {
    s += "init h\nput h REFERENCE X\n";
    for (int i = 0; i < lines; ++i)
      s += "init d\nput d SRCECODE PY\nput d ACCTID 6100\nput d CREDITAMT 1\ninsert d\n"
           "expect 0\n";
    s += "insert h\nexpect 0\npost d\nexpect 0\n";
  }
  return s + (ready ? "put c SWTOPOST 1\nupdate c\nexpect 0\n" : "");
}

// The puts of the void cheques of entry 1 of batch 000001.
constexpr const char* kVoidPuts[][2] = {
    {"POSTTYPE", "2"}, {"CHKSTATUS", "0"}, {"BANKCODEFR", "TDBANK"}, {"BATCHIDFR", "000001"},
    {"BATCHIDTO", "000001"}, {"ENTRYNO", "00001"}, {"UNIQUIFIER", "1"}, {"CHKSTYLE", "1"},
    {"CHKLINES", "10"},
};

TEST(ChequeNumbering, TwoProcessesAtOnceNeverIssueANumberTwice) {
  const testing::SampleCompany company;
  company.Text(ChequeBatch(1));
  constexpr int kCommands = 15;
  std::string script = "open p QM0095\n";
  for (const auto& [field, value] : kVoidPuts)
    script += std::string("put p ") + field + " " + value + "\n";
  for (int i = 0; i < kCommands; ++i) script += "process p\nexpect 0\n";
  const std::string first = company.Write("first.qms", script);
  const std::string second = company.Write("second.qms", script);
  host::testing::ShellResult a, b;
  std::thread one([&] { a = company.Run(first, "ADMIN"); });
  std::thread two([&] { b = company.Run(second, "ADMIN"); });
  one.join();
  two.join();
  EXPECT_EQ(a.exit, 0) << a.output;
  EXPECT_EQ(b.exit, 0) << b.output;
  const Numbers n = Read(company.path());
  EXPECT_EQ(n.integrity, "ok");
  EXPECT_EQ(n.next, 1001 + 2 * kCommands);
  EXPECT_EQ(n.registers, 2 * kCommands);
  EXPECT_EQ(n.distinct_registers, 2 * kCommands);
  EXPECT_EQ(n.transactions, 2 * kCommands);
  EXPECT_EQ(n.distinct_references, 2 * kCommands);
  EXPECT_EQ(n.uniquifier, 1 + 2 * kCommands);
}

// The puts of accepting batch 000001's cheques with the last good number
// 1001 (the first accepted, the others spoiled).
constexpr const char* kAcceptPuts[][2] = {
    {"POSTTYPE", "2"}, {"CHKSTATUS", "2"}, {"BANKCODEFR", "TDBANK"}, {"BANKCODETO", "TDBANK"},
    {"BATCHIDFR", "000001"}, {"BATCHIDTO", "000001"}, {"UNIQUIFIER", "1"}, {"SWGETRANGE", "1"},
    {"CHKENDNO", "1003"}, {"CHKLASTVAL", "1001"},
};

// One command of QM0095 with `puts` in a session of its own: true when it
// answered 0.
template <std::size_t N>
bool Command(const std::string& path, const char* const (&puts)[N][2]) {
  auto on = host::testing::SignOnTo(
      path, "ADMIN", true,
      host::meter::ScriptedMeterFactory(std::make_shared<host::meter::MeterScript>()));
  if (on == nullptr) return false;
  host::client::View command;
  if (!on->client.Open("QM0095", &command).ok()) return false;
  for (const auto& [field, value] : puts) command.Put(field, value);
  const bool done = command.Run(QM_OP_PROCESS).status == 0;
  command.Close();
  return done;
}

// Killed at any write, a command leaves all of its work or none: a
// cheque of 25 lines on ten-line forms voided (three void transactions,
// three register rows, NEXTNO three further), and three cheques accepted
// with the last good number 1001 (one cheque transaction, its entry
// printed, two void ones, the batch's status 4, the bank's balance).
TEST(ChequeNumbering, ACommandKilledAtAnyWriteLeavesAllOrNone) {
  for (const bool accept : {false, true}) {
    SCOPED_TRACE(accept ? "acceptance" : "void cheques");
    const testing::SampleCompany company;
    company.Text(accept ? ChequeBatch(1, 3, true) : ChequeBatch(25));
    const std::string& path = company.path();
    const Numbers none = Read(path);
    ASSERT_EQ(none.integrity, "ok");
    ASSERT_EQ(none.next, 1001);
    Numbers all = none;
    all.next = 1004;
    all.registers = all.distinct_registers = 3;
    all.transactions = all.distinct_references = 3;
    all.lines = 3;
    all.uniquifier = none.uniquifier + 3;
    if (accept) {
      all.printed = 1;
      all.batch_status = 4;
      all.balance = 1;
    }
    const host::testing::CompanySnapshot saved(path);
    const auto work = [&] {
      return accept ? Command(path, kAcceptPuts) : Command(path, kVoidPuts);
    };
    const int writes = host::testing::CountWrites(work);
    ASSERT_GT(writes, 9) << "three headers, lines, register rows and numbers";
    ASSERT_EQ(Read(path), all);
    for (int k : host::testing::SampledOnServer(
             std::vector<int>{1, 2, writes / 4, writes / 2, 3 * writes / 4, writes - 1, writes,
                              writes + 1},
             5)) {
      SCOPED_TRACE(k);
      saved.Restore();
      const auto outcome = host::testing::RunKilledAtWrite(k, work);
      ASSERT_EQ(outcome, k <= writes ? host::testing::KilledOutcome::kKilled
                                     : host::testing::KilledOutcome::kFinished);
      const Numbers after = Read(path);
      EXPECT_EQ(after.integrity, "ok");
      EXPECT_TRUE(after == none || after == all) << after.next << " " << after.registers;
    }
  }
}

}  // namespace
}  // namespace qm::posting::cheque_stress
