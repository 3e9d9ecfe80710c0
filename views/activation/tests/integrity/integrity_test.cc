// The data integrity run through `qm integrity` on a company with faults
// injected by plain SQL: QM0099's and ZQ0099's report lines (number,
// priority, arguments), a check-only run that writes nothing, a fix run
// that repairs, and the run frame's refusals: the lock held, a company
// that is not activated, a file that is no company, a run killed midway.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "host/client/client.h"
#include "host/meter/scripted_meter.h"
#include "host/runtime/request.h"
#include "host/testing/company.h"
#include "host/testing/killed_writer.h"
#include "integrity_company.h"

namespace qm::activation::integrity_testing {
namespace {

const std::string kBatch2 = "\"BATCHID\" = " + Code("000002", 6);
const std::string kEntry1 = kBatch2 + " AND \"ENTRYNO\" = " + Code("00001", 5);
const std::string kEntry2 = kBatch2 + " AND \"ENTRYNO\" = " + Code("00002", 5);
const std::string kTdBank = "\"BANKCODE\" = " + Code("TDBANK", 12);
const std::string k1001 = kTdBank + " AND \"REFERENCE\" = " + Code("        1001", 12);
const std::string k1002 = kTdBank + " AND \"REFERENCE\" = " + Code("        1002", 12);
// Transaction 1001 itself (its reversal carries its reference too), and
// whether its header and line name the transaction whose line reverses
// that line.
const std::string kOriginal1001 =
    k1001 + " AND \"UNIQUIFIER\" = (SELECT MIN(\"UNIQUIFIER\") FROM \"QMTRHD\" WHERE " + k1001 + ")";
const std::string kReversing =
    "FROM \"QMTRDT\" WHERE \"SWREVERSED\" = 0 AND \"REVUNIQ\" = (SELECT MIN(\"UNIQUIFIER\") FROM \"QMTRHD\" WHERE " +
    k1001 + ")";
const std::string kReversalLinked =
    "SELECT (SELECT \"REVUNIQ\" FROM \"QMTRHD\" WHERE " + kOriginal1001 + ") = (SELECT \"UNIQUIFIER\" " +
    kReversing + "), (SELECT \"REVUNIQ\" FROM \"QMTRDT\" WHERE " + kOriginal1001 +
    ") = (SELECT \"UNIQUIFIER\" " + kReversing + ") AND (SELECT \"RVDETAILNO\" FROM \"QMTRDT\" WHERE " +
    kOriginal1001 + ") = (SELECT \"RVDETAILNO\" " + kReversing + ")";

struct Expected {
  std::string app;
  int number;
  int priority;
  std::vector<std::string> args;  // each found in the line's text
};

struct After {
  std::string query, rows;
};

struct Case {
  const char* name;
  std::function<void(const IntegrityCompany&)> inject;
  std::string fixes;  // the options' FIX flags; empty: none
  std::vector<Expected> expected;
  std::vector<After> repaired;  // empty: nothing to repair (a case without error)
  bool repairable = true;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Each expected line: one of that application, number and priority whose
// text holds every argument.
void ExpectLines(const Report& r, const std::vector<Expected>& expected) {
  for (const Expected& e : expected) {
    bool found = false;
    for (const Line& l : r.lines) {
      if (l.app != e.app || l.number != e.number || l.priority != e.priority) continue;
      bool all = true;
      for (const std::string& a : e.args) all = all && l.text.find(a) != std::string::npos;
      found = found || all;
    }
    EXPECT_TRUE(found) << e.app << " " << e.number << " (" << e.priority << ") missing in\n"
                       << r.output;
  }
}

// A statement line of TDBANK by plain SQL.
void InsertLine(const IntegrityCompany& c,
                const std::vector<std::pair<std::string, std::string>>& values) {
  std::vector<std::pair<std::string, std::string>> all = {{"BANKCODE", "TDBANK"}};
  all.insert(all.end(), values.begin(), values.end());
  testing::InsertRow(c.path(), "QMRIMP", all);
}

// A match group 4 of one line (counter 11, 250.00) and transaction 1001,
// consistent before `group_set` changes the group.
void GroupOfOne(const IntegrityCompany& c, const std::string& group_set) {
  testing::InsertRow(c.path(), "QMRIMPMM",
                     {{"BANKCODE", "TDBANK"}, {"UNIQUIFIER", "4"}, {"QMAMOUNT", "250000"},
                      {"CNTQM", "1"}, {"BKAMOUNT", "250000"}, {"CNTBANK", "1"}});
  InsertLine(c, {{"REFERENCE", "STMT1"}, {"COUNTER", "11"}, {"AMOUNT", "250000"},
                 {"IMPSTATUS", "8"}, {"MTMUNIQ", "4"}});
  c.Sql("UPDATE \"QMTRHD\" SET \"ZQMTMUNIQ\" = 4, \"SWUSED\" = 1, \"SWPLIN\" = 1, \"ZQIMPSTAT\" = 8 WHERE " + k1001 +
        "; UPDATE \"QMBANK\" SET \"PLINIMP\" = 250000, \"PLINMATCH\" = 250000 WHERE " + kTdBank);
  if (!group_set.empty()) c.Sql("UPDATE \"QMRIMPMM\" SET " + group_set);
}

// Transaction 1001 reversed through the reversal view (a view script), its
// reversal then left unlinked as a run stopped between its commit and its
// links left it: the reversed header and line name nothing.
void UnlinkedReversalOf1001(const IntegrityCompany& c) {
  const std::string u = c.Rows("SELECT \"UNIQUIFIER\" FROM \"QMTRHD\" WHERE " + k1001);
  const std::string script = c.File("reverse.qms");
  std::ofstream(script) << "open r QM0054\nput r BANKCODE TDBANK\nput r REFERENCE \"        1001\"\n"
                           "put r UNIQUIFIER " << u << "put r PROCESSCMD 1\nprocess r\nexpect 0\n"
                           "put r REASON Returned\nput r PROCESSCMD 4\nprocess r\nexpect 0\n";
  const auto run = Shell(Qm() + " run " + ShellQuote(script) + " --company " +
                         ShellQuote(c.path()) + " --date 2026-03-02");
  ASSERT_EQ(run.exit, 0) << run.output;
  ASSERT_EQ(c.Rows(kReversalLinked), "1|1\n");
  c.Sql("UPDATE \"QMTRDT\" SET \"REVUNIQ\" = 0, \"RVDETAILNO\" = " + Code("", 10) + " WHERE " +
        kOriginal1001 + "; UPDATE \"QMTRHD\" SET \"REVUNIQ\" = 0 WHERE " + kOriginal1001);
}

const Case kCases[] = {
    // ---- QM0099 ----
    {"EntryWithoutDetails",
     [](const IntegrityCompany& c) { c.Sql("DELETE FROM \"QMBTDT\" WHERE " + kEntry2); },
     "\"FIXBATCH\" = 1",
     {{"QM", 37632, 3, {"000002", "00002"}}},
     {{"SELECT count(*) FROM \"QMBTHD\" WHERE " + kBatch2, "1\n"},
      // Deleted, the entry is out of the batch totals of the same run.
      {"SELECT \"TOTDEBIT\", \"TOTCREDIT\", \"CNTENTRY\" FROM \"QMBCTL\" WHERE " + kBatch2, "250000|0|1\n"}}},
    {"EntryTotals",
     [](const IntegrityCompany& c) {
       c.Sql("UPDATE \"QMBTHD\" SET \"TOTAMOUNT\" = 300000, \"NODETAILS\" = 2 WHERE " + kEntry1);
     },
     "\"FIXBATCH\" = 1",
     {{"QM", 37614, 3, {"000002", "00001"}},
      {"QM", 37610, 99, {"2", "1"}},
      {"QM", 37617, 99, {"300.00", "250.00"}}},
     {{"SELECT \"TOTAMOUNT\", \"NODETAILS\" FROM \"QMBTHD\" WHERE " + kEntry1, "250000|1\n"}}},
    {"BatchTotals",
     [](const IntegrityCompany& c) {
       c.Sql("UPDATE \"QMBCTL\" SET \"TOTDEBIT\" = 100000, \"CNTENTRY\" = 5 WHERE " + kBatch2);
     },
     "\"FIXBATCH\" = 1",
     {{"QM", 37613, 3, {"000002"}},
      {"QM", 37610, 99, {"5", "2"}},
      {"QM", 37615, 99, {"100.00", "250.00"}},
      {"QM", 37616, 99, {"75.50", "75.50"}}},
     {{"SELECT \"TOTDEBIT\", \"TOTCREDIT\", \"CNTENTRY\", \"NEXTENTRY\" FROM \"QMBCTL\" WHERE " + kBatch2,
       "250000|75500|2|3\n"}}},
    {"BatchLeftInPosting",
     [](const IntegrityCompany& c) { c.Sql("UPDATE \"QMBCTL\" SET \"STATUS\" = 5 WHERE " + kBatch2); },
     "\"FIXBATCH\" = 1",
     {{"QM", 37630, 3, {"000002"}}},
     {{"SELECT \"STATUS\" FROM \"QMBCTL\" WHERE " + kBatch2, "1\n"}}},
    {"PartlyPostedBatchOfApplyDocumentEntries",
     [](const IntegrityCompany& c) {
       c.Sql("UPDATE \"QMBCTL\" SET \"STATUS\" = 4 WHERE " + kBatch2 +
             "; UPDATE \"QMBTHD\" SET \"ALLOCMODE\" = 3 WHERE " + kBatch2);
     },
     "\"FIXBATCH\" = 1",
     {{"QM", 37625, 3, {"000002"}}},
     {{"SELECT \"STATUS\", \"ACTIVESW\" FROM \"QMBCTL\" WHERE " + kBatch2, "2|I\n"}}},
    // Posted sub-details left unposted have no line of their own; the
    // batch check's summary counts them and the fix sets them through the
    // sub-detail view: an applied document of the first line, an empty row,
    // and a row of the entry's second line, which is not looked at.
    {"PostedSubDetailsLeftUnposted",
     [](const IntegrityCompany& c) {
       c.Sql("UPDATE \"QMBTHD\" SET \"ENTRYTYPE\" = 1 WHERE \"BATCHID\" = " + Code("000001", 6));
       for (const auto& [detail, document, amount] :
            {std::tuple{"0000000200", "INV-1", "25000"}, std::tuple{"0000000200", "", "0"},
             std::tuple{"0000000300", "INV-2", "100"}})
         testing::InsertRow(c.path(), "QMBTSD",
                            {{"BATCHID", "000001"}, {"ENTRYNO", "00001"}, {"DETAILNO", detail},
                             {"DOCNUMBER", document}, {"APPLAMOUNT", amount},
                             {"SUBDETNO", "1"}});
     },
     "\"FIXBATCH\" = 1",
     {{"QM", 37609, 99, {"Errors found: 2 (Checking batch entries)"}}},
     {{"SELECT \"DETAILNO\", RTRIM(\"DOCNUMBER\", " + Code(" ", 1) + "), \"APPLAMOUNT\", \"SWPOSTED\" FROM "
       "\"QMBTSD\" ORDER BY 1, 2",
       "0000000200||0|1\n0000000200|INV-1|25000|1\n0000000300|INV-2|100|0\n"}}},
    {"MissingGlControlRow",
     [](const IntegrityCompany& c) { c.Sql("DELETE FROM \"QMGLCO\""); },
     "\"FIXBATCH\" = 1",
     {{"QM", 37659, 3, {"QMGLCO", "1"}}},
     {{"SELECT \"BSEQUENCE\", \"NENTRIES\", \"NEXTENTRY\", \"SOURCEAPP\" FROM \"QMGLCO\"",
       "1|2|3|QM\n"}}},
    {"NextBatchNumber",
     [](const IntegrityCompany& c) { c.Sql("UPDATE \"QMOPTIO\" SET \"NBTCHNUM\" = 7"); },
     "\"FIXOPTION\" = 1",
     {{"QM", 37627, 3, {"000007", "000003"}}},
     {{"SELECT \"NBTCHNUM\" FROM \"QMOPTIO\"", "3\n"}}},
    {"PostingSequenceBelowTheJournal",
     [](const IntegrityCompany& c) { c.Sql("UPDATE \"QMOPTIO\" SET \"NPSTSEQN\" = 1"); },
     "\"FIXOPTION\" = 1",
     {{"QM", 37628, 3, {"000001", "000002"}}},
     {{"SELECT \"NPSTSEQN\" FROM \"QMOPTIO\"", "2\n"}}},
    {"PostingSequenceBelowTheGlTables",
     [](const IntegrityCompany& c) {
       c.Sql("UPDATE \"QMGLCO\" SET \"BSEQUENCE\" = 5; UPDATE \"QMGLEN\" SET \"BSEQUENCE\" = 5; "
             "UPDATE \"QMGLDT\" SET \"BSEQUENCE\" = 5");
     },
     "\"FIXOPTION\" = 1",
     {{"QM", 37629, 3, {"000002", "000006"}}},
     {{"SELECT \"NPSTSEQN\" FROM \"QMOPTIO\"", "6\n"}}},
    {"PostingSequenceAboveIsNoError",
     [](const IntegrityCompany& c) { c.Sql("UPDATE \"QMOPTIO\" SET \"NPSTSEQN\" = 9"); },
     "\"FIXOPTION\" = 1", {}, {}},
    {"BankBalancesRepairedWithFixTransAlone",
     [](const IntegrityCompany& c) {
       c.Sql("UPDATE \"QMBANK\" SET \"BALCURRENT\" = 1000000, \"BALBANK\" = 5000 WHERE " + kTdBank);
     },
     "\"FIXTRANS\" = 1",
     {{"QM", 37619, 99, {"TDBANK"}},
      {"QM", 37622, 99, {"174.50", "1000.00"}},
      {"QM", 37623, 99, {"0.00", "5.00"}}},
     {{"SELECT \"BALCURRENT\", \"BALBANK\" FROM \"QMBANK\" WHERE " + kTdBank, "174500|0\n"}}},
    {"DepositBatchCountsOneDetail",
     [](const IntegrityCompany& c) {
       c.Sql("UPDATE \"QMTRHD\" SET \"SWDEPBTCH\" = 1 WHERE " + k1001);
       c.CopyRow("QMTRDT", k1001,
                 {{"DETAILNO", Code("0000000002", 10)}, {"AMOUNT", "0"}, {"GLAMOUNT", "0"}});
     },
     "\"FIXTRANS\" = 1", {}, {}},
    {"BankLineOfAMissingMiscellaneousCode",
     [](const IntegrityCompany& c) {
       testing::InsertRow(c.path(), "QMMSCBK", {{"MISCCODE", "NOSUCH"}, {"BANKNAME", "TDBANK"}});
     },
     "\"FIXOPTION\" = 1",
     {{"QM", 37638, 3, {"TDBANK", "NOSUCH"}}},
     {{"SELECT count(*) FROM \"QMMSCBK\"", "0\n"}}},
    {"ReversalLeftUnlinked", UnlinkedReversalOf1001, "\"FIXTRANS\" = 1",
     {{"QM", 37707, 3, {"TDBANK", "1001"}}},
     {{kReversalLinked, "1|1\n"}}},
    {"CurrencyAgainstBankServices",
     [](const IntegrityCompany& c) {
       c.Sql("UPDATE \"BKACCT\" SET \"CURNSTMT\" = " + Code("USD", 3) + " WHERE \"BANK\" = " + Code("TDBANK", 8));
     },
     "\"FIXOPTION\" = 1",
     {{"QM", 37653, 3, {"TDBANK"}}, {"QM", 37654, 99, {"CAD", "USD"}}},
     {{"SELECT \"CURNSTMT\" FROM \"BKACCT\" WHERE \"BANK\" = " + Code("TDBANK", 8), "USD\n"}},
     false},
    // ---- ZQ0099 ----
    {"LineOfAMissingGroup",
     [](const IntegrityCompany& c) {
       InsertLine(c, {{"REFERENCE", "STMT1"}, {"COUNTER", "11"}, {"AMOUNT", "250000"},
                      {"IMPSTATUS", "8"}, {"MTMUNIQ", "7"}});
       c.Sql("UPDATE \"QMBANK\" SET \"PLINIMP\" = 250000 WHERE " + kTdBank);
     },
     "",
     {{"ZQ", 37628, 3, {"TDBANK", "000007"}}, {"ZQ", 37622, 99, {"1", "0"}}},
     {{"SELECT \"IMPSTATUS\", \"MTMUNIQ\" FROM \"QMRIMP\"", "5|0\n"}}},
    {"GroupTotalAndCount",
     [](const IntegrityCompany& c) {
       GroupOfOne(c, "\"QMAMOUNT\" = 300000, \"CNTQM\" = 2, \"BKAMOUNT\" = 1000, \"CNTBANK\" = 3");
     },
     "",
     {{"ZQ", 37625, 3, {"TDBANK", "000004"}},
      {"ZQ", 37621, 99, {"250.00", "300.00"}},
      {"ZQ", 37627, 3, {"TDBANK", "000004"}},
      {"ZQ", 37626, 3, {"TDBANK", "000004"}},
      {"ZQ", 37622, 99, {"250.00", "1.00"}},
      {"ZQ", 37628, 3, {"TDBANK", "000004"}}},
     // The first difference dissolves the group: its line, its transaction
     // and the bank's matched total.
     {{"SELECT count(*) FROM \"QMRIMPMM\"", "0\n"},
      {"SELECT \"IMPSTATUS\", \"MTMUNIQ\" FROM \"QMRIMP\"", "5|0\n"},
      {"SELECT \"SWUSED\", \"ZQMTMUNIQ\", \"SWPLIN\" FROM \"QMTRHD\" WHERE " + k1001, "0|0|0\n"},
      {"SELECT \"PLINIMP\", \"PLINMATCH\" FROM \"QMBANK\" WHERE " + kTdBank, "250000|0\n"}}},
    {"LineWithoutItsTransaction",
     [](const IntegrityCompany& c) {
       InsertLine(c, {{"REFERENCE", "LINE2"}, {"COUNTER", "12"}, {"AMOUNT", "1000"},
                      {"IMPSTATUS", "0"}, {"UNIQUIFIER", "99"}});
       c.Sql("UPDATE \"QMBANK\" SET \"PLINIMP\" = 1000, \"PLINMATCH\" = 1000 WHERE " + kTdBank);
     },
     "",
     {{"ZQ", 37612, 3, {"TDBANK", "LINE2"}}},
     {{"SELECT \"IMPSTATUS\", \"UNIQUIFIER\" FROM \"QMRIMP\"", "5|0\n"},
      {"SELECT \"PLINIMP\", \"PLINMATCH\" FROM \"QMBANK\" WHERE " + kTdBank, "1000|0\n"}}},
    {"UnmatchedLineWithoutTransactionIsNoError",
     [](const IntegrityCompany& c) {
       InsertLine(c, {{"REFERENCE", "LINE2"}, {"COUNTER", "12"}, {"AMOUNT", "1000"},
                      {"IMPSTATUS", "5"}});
       c.Sql("UPDATE \"QMBANK\" SET \"PLINIMP\" = 1000 WHERE " + kTdBank);
     },
     "", {}, {}},
    // A consistent group: its line (status 8) names no transaction by
    // PLINUNIQ, which is no error.
    {"GroupLineWithoutTransactionIsNoError",
     [](const IntegrityCompany& c) { GroupOfOne(c, ""); },
     "", {}, {}},
    {"UnmatchedLineLinked",
     [](const IntegrityCompany& c) {
       InsertLine(c, {{"REFERENCE", "LINE3"}, {"COUNTER", "13"}, {"AMOUNT", "-75500"},
                      {"IMPSTATUS", "5"}});
       c.Sql("UPDATE \"QMTRHD\" SET \"PLINUNIQ\" = 13 WHERE " + k1002 +
             "; UPDATE \"QMBANK\" SET \"PLINIMP\" = -75500 WHERE " + kTdBank);
     },
     "",
     {{"ZQ", 37619, 3, {"TDBANK", "LINE3"}}},
     {{"SELECT \"PLINUNIQ\", \"SWPLIN\" FROM \"QMTRHD\" WHERE " + k1002, "1|0\n"}}},
    {"TransactionLinkedToAMissingLine",
     [](const IntegrityCompany& c) {
       c.Sql("UPDATE \"QMTRHD\" SET \"SWPLIN\" = 1, \"PLINUNIQ\" = 55 WHERE " + k1002);
     },
     "",
     {{"ZQ", 37618, 3, {"TDBANK"}}},
     {{"SELECT \"SWPLIN\", \"PLINUNIQ\" FROM \"QMTRHD\" WHERE " + k1002, "0|1\n"}}},
    // An open transaction left in a match group that no match uses.
    {"GroupedTransactionNotUsed",
     [](const IntegrityCompany& c) { c.Sql("UPDATE \"QMTRHD\" SET \"ZQMTMUNIQ\" = 4 WHERE " + k1002); },
     "",
     {{"ZQ", 37618, 3, {"TDBANK"}}},
     {{"SELECT \"SWPLIN\", \"ZQMTMUNIQ\" FROM \"QMTRHD\" WHERE " + k1002, "0|0\n"}}},
    // A reconciled one-to-many transaction whose balance its lines (none)
    // do not give. The cash book's balance check finds the reconciled
    // amount as well, which no fix flag of these options repairs.
    {"ReconciledOneToManyBalance",
     [](const IntegrityCompany& c) {
       c.Sql("UPDATE \"QMTRHD\" SET \"RECONCILED\" = 1, \"SWPLIN\" = 1, \"ZQIMPSTAT\" = 7, \"ZQMTONEBAL\" = 5000 "
             "WHERE " + k1002);
     },
     "",
     {{"ZQ", 37620, 3, {"TDBANK"}}, {"ZQ", 37623, 99, {"0.00", "5.00"}}},
     {{"SELECT \"ZQMTONEBAL\" FROM \"QMTRHD\" WHERE " + k1002, "0\n"}},
     false},
    {"BankStatementTotals",
     [](const IntegrityCompany& c) {
       c.Sql("UPDATE \"QMBANK\" SET \"PLINIMP\" = 5000, \"PLINMATCH\" = 1000, \"PLINPREV\" = 2000 WHERE " +
             kTdBank);
     },
     "",
     {{"ZQ", 37613, 3, {"TDBANK"}},
      {"ZQ", 37614, 99, {"0.00", "5.00"}},
      {"ZQ", 37615, 99, {"0.00", "1.00"}},
      {"ZQ", 37616, 99, {"0.00", "2.00"}}},
     {{"SELECT \"PLINIMP\", \"PLINMATCH\", \"PLINPREV\" FROM \"QMBANK\" WHERE " + kTdBank, "0|0|0\n"}}},
};

class IntegrityCase : public ::testing::TestWithParam<Case> {};

// Check only: the lines, exit 1, no byte changed. Then a fix run repairs
// the rows, and a check-only run after it finds nothing.
TEST_P(IntegrityCase, CheckOnlyReportsAndWritesNothingThenTheFixRepairs) {
  const Case& c = GetParam();
  IntegrityCompany company;
  company.Options(c.fixes);
  c.inject(company);
  const std::string before = company.Dump();
  const Report checked = company.Check();
  EXPECT_EQ(checked.exit, c.repaired.empty() ? 0 : 1) << checked.output;
  ExpectLines(checked, c.expected);
  EXPECT_EQ(company.Dump(), before);
  if (c.repaired.empty()) {
    EXPECT_EQ(checked.Errors(), 0) << checked.output;
    return;
  }
  const Report fixed = company.Check(true);
  EXPECT_EQ(fixed.exit, c.repairable ? 0 : 1) << fixed.output;
  for (const After& a : c.repaired) EXPECT_EQ(company.Rows(a.query), a.rows) << a.query;
  const Report again = company.Check();
  EXPECT_EQ(again.exit, c.repairable ? 0 : 1) << again.output;
}

INSTANTIATE_TEST_SUITE_P(Faults, IntegrityCase, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A transaction linked to a missing line and left in a match group: the
// check reports it under both, the fix unlinks it once and reports it once.
TEST(Integrity, AnUnlinkedTransactionIsNotReportedAgainAsGrouped) {
  IntegrityCompany company;
  company.Sql("UPDATE \"QMTRHD\" SET \"SWPLIN\" = 1, \"PLINUNIQ\" = 55, \"ZQMTMUNIQ\" = 4 WHERE " + k1002);
  const auto reported = [](const Report& r) {
    int n = 0;
    for (const Line& l : r.lines) n += l.app == "ZQ" && l.number == 37618 ? 1 : 0;
    return n;
  };
  EXPECT_EQ(reported(company.Check()), 2);
  const Report fixed = company.Check(true);
  EXPECT_EQ(reported(fixed), 1) << fixed.output;
  EXPECT_EQ(company.Rows("SELECT \"SWPLIN\", \"PLINUNIQ\", \"ZQMTMUNIQ\" FROM \"QMTRHD\" WHERE " + k1002),
            "0|1|0\n");
  EXPECT_EQ(company.Check().exit, 0);
}

// Without an options record: batches, transactions, history, balances and
// options are checked, nothing is repaired even with --fix, and the
// balance-by-query check has no bank (its range is blank).
TEST(Integrity, WithoutOptionsRecordChecksAndRepairsNothing) {
  IntegrityCompany company;
  company.Sql("DELETE FROM \"QMINTCHK\"; UPDATE \"QMBCTL\" SET \"STATUS\" = 5 WHERE " + kBatch2);
  const std::string before = company.Dump();
  const Report r = company.Check(true);
  EXPECT_EQ(r.exit, 1) << r.output;
  ExpectLines(r, {{"QM", 37703, 99, {"Yes"}},
                  {"QM", 37671, 99, {"No"}},
                  {"QM", 37630, 3, {"000002"}}});
  EXPECT_EQ(company.Dump(), before);
  // The summary after the balance-by-query header counts nothing: no bank.
  bool after_header = false;
  for (const Line& l : r.lines) {
    if (l.app == "QM" && l.number == 37705) after_header = true;
    if (after_header && l.app == "QM" && l.number == 37609) {
      EXPECT_NE(l.text.find("Errors found: 0"), std::string::npos) << l.text;
      break;
    }
  }
  EXPECT_TRUE(after_header);
}

// Another session holds the application lock: 37657, exit 3, nothing
// written, and ZQ0099 is refused as well.
TEST(Integrity, ALockHeldElsewhereStopsTheRun) {
  IntegrityCompany company;
  company.Options("\"FIXBATCH\" = 1");
  company.Sql("UPDATE \"QMBCTL\" SET \"STATUS\" = 5 WHERE " + kBatch2);
  const std::string before = company.Dump();
  auto holder = host::testing::SignOnTo(company.path(), "ADMIN");
  auto& session = holder->on->session();
  ASSERT_EQ(session.locks()->ApplicationLock(session.company_id(), "QM", 1), 0);
  const Report r = company.Check(true);
  EXPECT_EQ(r.exit, 3) << r.output;
  ExpectLines(r, {{"QM", 37657, 55, {}}, {"ZQ", 37610, 55, {}}});
  EXPECT_EQ(r.Find("QM", 37626), nullptr);
  EXPECT_EQ(company.Dump(), before);
}

// Bank codes with a quote and a backslash select only themselves in the
// ranges of the transaction, history and balance checks.
TEST(Integrity, BankRangesMatchOnlyTheBankNamed) {
  IntegrityCompany company;
  const std::string odd = "O'B\\K";
  const std::string odd_sql = Code(odd, 12);
  company.Options("", odd, odd);
  for (const char* table : {"QMBANK", "QMTRHD", "QMTRDT"})
    company.CopyRow(table, kTdBank, {{"BANKCODE", odd_sql}});
  company.Sql("UPDATE \"QMTRHD\" SET \"BANKAMOUNT\" = 1 WHERE " + k1001 +
              "; UPDATE \"QMTRHD\" SET \"BANKAMOUNT\" = 2 WHERE \"BANKCODE\" = " + odd_sql +
              " AND \"REFERENCE\" = " + Code("        1002", 12));
  // The same transactions in history too, for check 7.
  for (const auto& [from, to] : {std::pair{"QMTRHD", "QMHSHD"}, std::pair{"QMTRDT", "QMHSDT"}}) {
    const std::string columns = company.Columns(to);
    company.Sql(std::string("INSERT INTO \"") + to + "\" (" + columns + ") SELECT " + columns +
                " FROM \"" + from + "\"");
  }
  // History's entry numbers are a digit longer.
  for (const std::string entry : {"00001", "00002"})
    company.Sql("UPDATE \"QMHSHD\" SET \"ENTRYNO\" = " + Code("0" + entry, 6) +
                " WHERE \"ENTRYNO\" = " + Code(entry, 5));
  const Report r = company.Check();
  EXPECT_EQ(r.exit, 1) << r.output;
  // Checks 5 and 7 find the odd bank's transaction, check 8 its balances;
  // the changed transaction of TDBANK is outside all three ranges.
  for (const auto& [section, number, text] :
       {std::tuple{37601, 37614, "1002"}, std::tuple{37602, 37614, "1002"},
        std::tuple{37705, 37619, ""}}) {
    int current = 0;
    bool found = false;
    for (const Line& l : r.lines) {
      if (l.priority == 55 && l.number != 0) current = l.number;
      found = found || (current == section && l.app == "QM" && l.number == number &&
                        l.text.find(odd) != std::string::npos &&
                        l.text.find(text) != std::string::npos);
    }
    EXPECT_TRUE(found) << section << " " << number << "\n" << r.output;
  }
  for (const Line& l : r.lines) {
    const bool bank_line = l.app == "QM" && (l.number == 37614 || l.number == 37619);
    EXPECT_FALSE(bank_line && l.text.find("TDBANK") != std::string::npos) << l.text;
  }
}

// A record the store cannot read in the middle of a check's walk: the run
// did not check everything, so it exits 3 ("could not run"), never 0 with
// the rest of the walk passed over as if the table had ended there.
TEST(Integrity, AWalkTheStoreBreaksOffIsNoCleanRun) {
  IntegrityCompany company;
  // A transaction header whose reference is no longer of its stored form.
  company.Sql("UPDATE \"QMTRHD\" SET \"REFERENCE\" = " + Code("X", 1) + " WHERE " + k1001);
  const Report r = company.Check();
  EXPECT_EQ(r.exit, 3) << r.output;
}

// A company without the cash book's tables: the missing view's message,
// exit 3, nothing written.
TEST(Integrity, ACompanyNotActivatedIsRefused) {
  IntegrityCompany company;
  company.Sql("DROP TABLE \"QMOPTIO\"; DROP TABLE \"QMBANK\"; DROP TABLE \"QMRIMP\"; "
              "DELETE FROM host_register WHERE app_id IN ('QM', 'ZQ')");
  const std::string before = company.Dump();
  const Report r = company.Check(true);
  EXPECT_EQ(r.exit, 3) << r.output;
  ExpectLines(r, {{"QM", 37608, 0, {"QMOPTIO"}}, {"QM", 37681, 55, {}}});
  EXPECT_EQ(company.Dump(), before);
}

TEST(Integrity, AFileThatIsNoCompanyAndWrongUsage) {
  host::testing::TempDir dir("qm-integrity");
  const std::string file = (dir / "notes.txt").string();
  ASSERT_EQ(Shell("echo hello > " + ShellQuote(file)).exit, 0);
  const auto r = Shell(Qm() + " integrity --company " + ShellQuote(file));
  EXPECT_EQ(r.exit, 3) << r.output;
  EXPECT_NE(r.output.find(file), std::string::npos) << r.output;
  EXPECT_EQ(Shell(Qm() + " integrity --company " + ShellQuote(file) + " --repair").exit, 2);
}

// A fix run of the integrity view `roto_id` on the company at `path`, as
// `qm integrity --fix` runs it, for a child process to run (and be killed).
std::function<bool()> FixRun(const std::string& roto_id, const std::string& path) {
  return [roto_id, path] {
    auto on = host::testing::SignOnTo(
        path, "ADMIN", true,
        host::meter::ScriptedMeterFactory(std::make_shared<host::meter::MeterScript>()));
    on->on->session().set_run_parameter("integrity fix", "yes");
    host::client::View view;
    if (!on->client.Open(roto_id, &view).ok()) return false;
    return view.Run(QM_OP_PROCESS).ok();
  };
}

// Every write from the first to the `writes`-th, or on a server run (where
// each costs a company and a run on the server) `on_server` of them spread
// over those.
std::vector<int> KillPoints(int writes, std::size_t on_server) {
  std::vector<int> all;
  for (int n = 1; n <= writes; ++n) all.push_back(n);
  return host::testing::SampledOnServer(all, on_server);
}

// A fix run of ZQ0099 killed at each of its writes: the process-log entry
// it leaves is not taken for a live run by the next run, and the group it
// was dissolving is dissolved whole or not at all.
TEST(Integrity, AFixRunKilledAtAnyWriteLeavesEveryRepairWhole) {
  IntegrityCompany original;
  original.Options("");
  GroupOfOne(original, "\"QMAMOUNT\" = 300000");
  const auto work_on = [](const std::string& path) { return FixRun("ZQ0099", path); };
  const int writes = host::testing::CountWrites(work_on(original.path()));
  ASSERT_GT(writes, 0);
  const std::string state =
      "SELECT (SELECT count(*) FROM \"QMRIMPMM\"), (SELECT \"IMPSTATUS\" FROM \"QMRIMP\"), "
      "(SELECT CAST(\"SWUSED\" AS TEXT) || CAST(\"ZQMTMUNIQ\" AS TEXT) FROM \"QMTRHD\" WHERE " + k1001 + "), "
      "(SELECT \"PLINMATCH\" FROM \"QMBANK\" WHERE " + kTdBank + ")";
  for (const int n : KillPoints(writes, 3)) {
    IntegrityCompany company;
    company.Options("");
    GroupOfOne(company, "\"QMAMOUNT\" = 300000");
    const std::string before = company.Rows(state);
    const auto outcome = host::testing::RunKilledAtWrite(n, work_on(company.path()));
    EXPECT_NE(outcome, host::testing::KilledOutcome::kFailed) << n;
    const std::string after = company.Rows(state);
    EXPECT_TRUE(after == before || after == "0|5|00|0\n") << n << ": " << after;
    const Report next = company.Check();
    EXPECT_EQ(next.Find("ZQ", 37606), nullptr) << n << "\n" << next.output;
    EXPECT_NE(next.Find("ZQ", 37604), nullptr) << n;
  }
}

// A view script repairs as `qm integrity --fix` does once a fix line sets
// the run parameter "integrity fix": QM0099 links a reversal again, ZQ0099
// unlinks a transaction from a missing statement line. Without the line (or
// with "fix no") both only report.
TEST(Integrity, AViewScriptRepairsAfterAFixLine) {
  const std::string missing_line =
      "SELECT \"SWPLIN\", \"PLINUNIQ\" FROM \"QMTRHD\" WHERE " + k1002;
  for (const char* fix : {"", "fix no\n", "fix yes\n"}) {
    SCOPED_TRACE(fix);
    IntegrityCompany company;
    company.Options("\"FIXTRANS\" = 1");
    UnlinkedReversalOf1001(company);
    company.Sql("UPDATE \"QMTRHD\" SET \"SWPLIN\" = 1, \"PLINUNIQ\" = 55 WHERE " + k1002);
    const std::string script = company.File("check.qms");
    std::ofstream(script) << fix
                          << "open q QM0099\nprocess q\nexpect 0\nexpect message 37707\n"
                             "open z ZQ0099\nprocess z\nexpect 0\nexpect message 37618\n";
    const auto run = Shell(Qm() + " run " + ShellQuote(script) + " --company " +
                           ShellQuote(company.path()));
    EXPECT_EQ(run.exit, 0) << run.output;
    const bool repaired = std::string(fix) == "fix yes\n";
    EXPECT_EQ(company.Rows(kReversalLinked), repaired ? "1|1\n" : "0|0\n");
    EXPECT_EQ(company.Rows(missing_line), repaired ? "0|1\n" : "1|55\n");
  }
}

// A QM0099 fix run repairing in two checks (the next batch number, a batch
// left in posting), killed at each of its writes: both repairs or neither,
// never the first check's alone; its process-log entry shows as ended
// without finishing, and the next run repairs what is left.
TEST(Integrity, AFixRunKilledAtAnyWriteRepairsAllOrNothing) {
  const auto inject = [](const IntegrityCompany& c) {
    c.Options("\"FIXOPTION\" = 1, \"FIXBATCH\" = 1");
    c.Sql("UPDATE \"QMOPTIO\" SET \"NBTCHNUM\" = 7; UPDATE \"QMBCTL\" SET \"STATUS\" = 5 WHERE " + kBatch2);
  };
  const auto work_on = [](const std::string& path) { return FixRun("QM0099", path); };
  const std::string state =
      "SELECT (SELECT \"NBTCHNUM\" FROM \"QMOPTIO\"), (SELECT \"STATUS\" FROM \"QMBCTL\" WHERE " + kBatch2 + ")";
  int writes = 0;
  {
    IntegrityCompany counted;
    inject(counted);
    writes = host::testing::CountWrites(work_on(counted.path()));
    ASSERT_GT(writes, 1);
    ASSERT_EQ(counted.Rows(state), "3|1\n");
  }
  for (const int n : KillPoints(writes, 3)) {
    SCOPED_TRACE(n);
    IntegrityCompany company;
    inject(company);
    ASSERT_EQ(host::testing::RunKilledAtWrite(n, work_on(company.path())),
              host::testing::KilledOutcome::kKilled);
    const std::string after = company.Rows(state);
    EXPECT_TRUE(after == "7|5\n" || after == "3|1\n") << after;
    const auto log = Shell(Qm() + " log --company " + ShellQuote(company.path()));
    EXPECT_NE(log.output.find("\tQMINTCK\t"), std::string::npos) << log.output;
    EXPECT_EQ(log.output.find("\trunning\t"), std::string::npos) << log.output;
    EXPECT_NE(log.output.find("\tended without finishing\t"), std::string::npos) << log.output;
    const Report next = company.Check(true);
    EXPECT_EQ(next.Find("QM", 37691), nullptr) << next.output;
    EXPECT_EQ(next.exit, 0) << next.output;
    EXPECT_EQ(company.Rows(state), "3|1\n");
  }
}

// `qm log` (another process) shows the entry of a run whose session lives
// as running, and the same entry as ended without finishing once the
// session is gone without ending it.
TEST(Integrity, ALogEntryOfAGoneRunIsShownEndedWithoutFinishing) {
  IntegrityCompany company;
  const auto log = [&] {
    return Shell(Qm() + " log --company " + ShellQuote(company.path())).output;
  };
  {
    auto on = host::testing::SignOnTo(company.path(), "ADMIN");
    std::int32_t entry = 0;
    ASSERT_EQ(on->on->session().process_log().Add({"Left running", "SAMLTD", "QMTEST  ", 0, 0},
                                                  &entry),
              0);
    EXPECT_NE(log().find("\tQMTEST\tSAMLTD\trunning\tLeft running"), std::string::npos)
        << log();
  }
  EXPECT_NE(log().find("\tQMTEST\tSAMLTD\tended without finishing\tLeft running"),
            std::string::npos)
      << log();
}

}  // namespace
}  // namespace qm::activation::integrity_testing
