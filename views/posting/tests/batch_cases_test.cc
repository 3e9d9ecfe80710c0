// More of the batch loop and the transaction writers on the sample company:
// a bank the posting user may not use, the document kind of a retrieved A/R
// batch, and an entry applying a document (ALLOCMODE 3).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batch_scripts.h"
#include "sample_company.h"

namespace qm::posting {
namespace {

using testing::BatchPosting;

// A bank closed by bank security to a user who may post: the run sees the
// bank's batch, refuses it with one posting-error row (kind 19, entry
// "00000", the text of 38041) and leaves it as it was (ready, not posted,
// nothing written of it, no error batch); it then posts whole for a user
// who may use the bank.
TEST_F(BatchPosting, ABankTheUserMayNotUseLeavesTheBatchUnchanged) {
  Make({.entries = {{"U1", "100"}}, .bank = "USBANK"});
  Check("open b QM0003\nput b BANKCODE USBANK\nread b\nput b SWPWACTIVE 1\nupdate b\n"
        "expect 0\npost b\nexpect 0\n");
  company_.Sql("INSERT INTO host_user_rights VALUES ('CLERK', 'QMPSTBL'), "
               "('CLERK', 'QMBTCHES')");
  company_.Text(testing::PostScript("000001", "000001") + "expect 0\n", "CLERK");
  Check(testing::Rows("QM0041", "",
                      {"BATCHID 000001;ENTRYNO 00000;DETAILNO 0000000000;ERRORNO 19;"
                       "BANKCODE USBANK;ERRDESC \"User CLERK may not use bank USBANK.\""}) +
        R"(open c QM0009
put c BATCHID 000001
read c
expect c STATUS 0
expect c ACTIVESW A
expect c SWTOPOST 1
expect c POSTSEQ 0
expect c CNTERROR 0
open t QM0018
browse t ""
fetch t
expect error
open j QM0028
browse j ""
fetch j
expect error
)" + testing::Rows("QM0009", "BATCHID > \"000001\"", {}));
  Post("000001", "000001", "", "expect 0\nexpect message 37965\n");
}

// Batch 000001 of one entry (reference R1) with a receipt line per amount
// on account 4000; `header` is put on the entry, `control` on the batch
// before it is marked ready.
std::string OneEntryBatch(const std::vector<std::string>& amounts, const std::string& header,
                          const std::string& control) {
  std::string s =
      "open c QM0009\nopen h QM0010\nopen d QM0011\ncompose c h\ncompose h c d - -\n"
      "compose d h - - -\nput c BATCHID 000000\ninit c\nupdate c\nexpect 0\ninit h\n"
      "put h REFERENCE R1\n" + header;
  for (const std::string& amount : amounts)
    s += "init d\nput d SRCECODE RC\nput d ACCTID 4000\nput d DTLAMOUNT " + amount + "\n" +
         (header.empty() ? "" : "put d ALLOCMODE 3 noverify\n") + "insert d\nexpect 0\n";
  return s + "insert h\nexpect 0\npost d\nexpect 0\n" + control +
         "put c SWTOPOST 1\nupdate c\nexpect 0\n";
}

// A batch retrieved from A/R (ENTRYTYPE 1, SRCELEDGER "AR"): only its first
// line carries the ledger's document kind (INTERTYPE 2).
TEST_F(BatchPosting, ARetrievedArBatchMarksOnlyItsFirstLine) {
  Check(OneEntryBatch({"10", "5"}, "",
                      "put c ENTRYTYPE 1 noverify\nput c SRCELEDGER AR noverify\n"));
  Post("000001", "000001", "", "expect 0\nexpect message 37965\n");
  Check(R"(open d QM0019
browse d ""
fetch d
expect d DETAILNO 0000000001
expect d INTERTYPE 2
expect d AMOUNT 10
fetch d
expect d DETAILNO 0000000002
expect d INTERTYPE 0
expect d AMOUNT 5
)");
}

// An entry applying a document (ALLOCMODE 3) moves no money: its line has
// no amounts, its journal line none, its G/L entry one zero detail line
// and a zero bank line, and the bank's balance stays.
TEST_F(BatchPosting, AnEntryApplyingADocumentWritesNoAmounts) {
  Check(OneEntryBatch({"10"}, "put h ALLOCMODE 3 noverify\n", ""));
  Post("000001", "000001", "", "expect 0\nexpect message 37965\n");
  Check(R"(open d QM0019
browse d ""
fetch d
expect d AMOUNT 0
expect d SRCEAMOUNT 0
expect d GLAMOUNT 0
fetch d
expect error
open k QM0029
browse k ""
fetch k
expect k AMOUNT 0
open g QM0035
browse g ""
fetch g
expect g ACCOUNT 4000
expect g TRANSAMT 0
expect g OPTTRTYPE 3
fetch g
expect g ACCOUNT 1020
expect g TRANSAMT 0
fetch g
expect error
open b QM0003
put b BANKCODE TDBANK
read b
expect b BALCURRENT 0
)");
}

// The posting rights as a script or screen meets them: a user allowed to
// reverse (QMREV) but not to post cannot post by putting SWREVBATCH itself;
// the pass for a reversal run belongs to the reversal view that starts it.
TEST_F(BatchPosting, OnlyAPostingRightLetsACallerPostABatch) {
  struct Case {
    const char* rights;  // besides QMBTCHES
    const char* puts;
    const char* expects;
  };
  const Case kCases[] = {
      {"'QMREV'", "put p SWREVBATCH 1\n", "expect 1000\nexpect message 10123\n"},
      {"'QMREV'", "", "expect 1000\nexpect message 10123\n"},
      {"'QMPSTBL'", "", "expect 0\nexpect message 37965\n"},
  };
  Make({.entries = {{"U1", "100"}}});
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.rights + std::string(" ") + c.puts);
    company_.Sql("DELETE FROM host_user_rights WHERE user_id = 'CLERK'");
    company_.Sql(std::string("INSERT INTO host_user_rights VALUES ('CLERK', 'QMBTCHES'), "
                             "('CLERK', ") + c.rights + ")");
    company_.Text(testing::PostScript("000001", "000001", c.puts) + c.expects, "CLERK");
  }
  Check("open t QM0018\nbrowse t \"\"\nfetch t\nexpect 0\nfetch t\nexpect error\n");
}

}  // namespace
}  // namespace qm::posting
