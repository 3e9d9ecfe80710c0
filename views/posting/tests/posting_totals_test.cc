// The setup totals a run moves, read back from real rows after runs on the
// sample company: the bank's balances, a payee's year-to-date total and,
// for a company that keeps its G/L accounts itself, the accounts' period
// totals.
#include <gtest/gtest.h>

#include <string>

#include "batch_scripts.h"
#include "sample_company.h"

namespace qm::posting {
namespace {

using testing::BatchPosting;

// Two receipts of 100.00 raise the bank's current balance by 200.00 at
// every run, its bank balance only when the run reconciles (SWRECON 2);
// the payee's year-to-date total moves only while it keeps totals.
TEST_F(BatchPosting, BankBalancesAndThePayeesTotalMoveWithTheRuns) {
  struct Case {
    const char* batch;
    const char* keep_totals;  // SWKEEPTOT of payee 1000 before the run
    const char* reconcile;    // SWRECON of the run
    const char* current;      // BALCURRENT after it
    const char* bank;         // BALBANK
    const char* year_to_date; // YTDAMT
  } cases[] = {{"000001", "0", "0", "200", "0", "0"},
               {"000002", "1", "2", "400", "200", "200"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.batch);
    Check(std::string("open m QM0005\nput m MISCCODE 1000\nread m\nput m SWKEEPTOT ") +
          c.keep_totals + "\nupdate m\nexpect 0\npost m\nexpect 0\n");
    const std::string r = std::string("R") + c.batch;
    Make({.entries = {{r + "-1", "100", "Sale", "4000", "1000"},
                      {r + "-2", "100", "Sale", "4000", "1000"}}});
    Post(c.batch, c.batch, std::string("put p SWRECON ") + c.reconcile + "\n",
         "expect 0\nexpect message 37965\n");
    Check(std::string("open b QM0003\nput b BANKCODE TDBANK\nread b\nexpect b BALCURRENT ") +
          c.current + "\nexpect b BALBANK " + c.bank +
          "\nopen m QM0005\nput m MISCCODE 1000\nread m\nexpect m YTDAMT " + c.year_to_date +
          "\n");
  }
}

// A reconciling run (SWRECON 2) adds what it posts on or before the end of
// the bank's statement period to the running reconciled balance, as it
// does to the running current balance; an entry after the end adds to
// neither, only to the balances themselves.
TEST_F(BatchPosting, AReconcilingRunMovesTheRunningReconciledBalance) {
  Check(R"(open b QM0003
put b BANKCODE TDBANK
read b
put b 999999997 10
put b DATEPDSTRT 2026-11-01
put b DATEPDEND 2026-11-30
put b BALRUNCURR 5
update b
expect 0
post b
expect 0
)");
  struct Case {
    const char* batch;
    const char* date;         // of the receipt of 100.00
    const char* bank;         // BALBANK after the run
    const char* running;      // BALRUNBANK
    const char* current;      // BALRUNCURR
  } cases[] = {{"000001", "2026-11-10", "100", "100", "105"},
               {"000002", "2026-12-01", "200", "100", "105"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date);
    Make({.entries = {{.reference = std::string("R") + c.batch, .amount = "100",
                       .payee = "1000", .date = c.date}}});
    Post(c.batch, c.batch, "put p SWRECON 2\n", "expect 0\n");
    Check(std::string("open b QM0003\nput b BANKCODE TDBANK\nread b\nexpect b BALBANK ") +
          c.bank + "\nexpect b BALRUNBANK " + c.running + "\nexpect b BALRUNCURR " + c.current +
          "\n");
  }
}

// A company whose G/L accounts are its own (G/L inactive): a receipt of
// 10.00 in period 3 raises the current-year PERIOD3 of the line's account
// and of the bank's account by its amount; last year's totals and period
// 13 stay.
TEST_F(BatchPosting, TheOwnAccountsTakeTheEntrysPeriod) {
  company_.Sql("UPDATE host_register SET active = 0 WHERE app_id = 'GL'");
  Check(R"(open a QM0046
init a
put a ACCTID 4000
put a TEXTDESC Sales
insert a
expect 0
init a
put a ACCTID 1020
put a TEXTDESC Bank
insert a
expect 0
post a
expect 0
)");
  Make({.entries = {{"R1", "10"}}});
  Post("000001", "000001", "", "expect 0\nexpect message 37965\n");
  std::string check = "open a QM0046\n";
  for (const char* account : {"4000", "1020"})
    check += std::string("put a ACCTID ") + account +
             "\nread a\nexpect a PERIOD3 10\nexpect a LYPERIOD3 0\nexpect a PERIOD13 0\n"
             "expect a LYPERIOD13 0\n";
  Check(check);
}

}  // namespace
}  // namespace qm::posting
