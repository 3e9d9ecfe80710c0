// Posting batches through QM0095 on the sample company: batches made
// through the batch views, posted by a run, and what the run wrote read back
// through the transaction, journal, posting-error, G/L entry, bank and batch
// views, every one of them served. And the text forms of references and
// deposit numbers as a table.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "views/posting/engine/batch_posting.h"
#include "batch_scripts.h"
#include "sample_company.h"

namespace qm::posting {
namespace {

using testing::Batch;
using testing::BatchPosting;
using testing::kNothingPosted;

TEST(References, TextFormsOfEntriesAndDeposits) {
  // The entry reference: trimmed, right-aligned in 12, never a number.
  struct Case {
    std::string typed, reference;
  } references[] = {
      {"1001", "        1001"},
      {"000123", "      000123"},
      {"  A-17 ", "        A-17"},
      {"ABCDEFGHIJKL", "ABCDEFGHIJKL"},
      {"", "            "},
  };
  for (const Case& c : references) EXPECT_EQ(EntryReference(c.typed), c.reference) << c.typed;
  // The deposit number: blank-padded, or zero-filled under a prefix.
  EXPECT_EQ(DepositNumberText(42, "AB"), "AB0000000042");
  EXPECT_EQ(DepositNumberText(42, "  "), std::string(10, ' ') + "42");
  EXPECT_EQ(DepositNumberText(7, "A"), "A 0000000007");
  // An entry without a reference in a deposit batch: the whole batch and
  // entry numbers for an entry of type 1, else batch "-" entry.
  EXPECT_EQ(DepositEntryReference("000012", "00003", 1), " 00001200003");
  EXPECT_EQ(DepositEntryReference("000012", "00003", 0), "000012-00003");
  EXPECT_EQ(DepositEntryReference("12    ", "00003", 2), "    12-00003");
  // A bank's posting lock: its code and "_P" in 12 characters at most, so
  // that a code of 12 characters locks under itself.
  EXPECT_EQ(BankLockName("TDBANK      "), "TDBANK_P");
  EXPECT_EQ(BankLockName("ABCDEFGHIJ"), "ABCDEFGHIJ_P");
  EXPECT_EQ(BankLockName("ABCDEFGHIJK "), "ABCDEFGHIJK_");
  EXPECT_EQ(BankLockName("ABCDEFGHIJKL"), "ABCDEFGHIJKL");
}

// The sample batch of two entries: two transactions with their lines and
// audit rows, the journal, the G/L lines, the bank's balance and counter,
// the batch closed under the run's posting sequence.
TEST_F(BatchPosting, TheSampleBatchBecomesTransactionsJournalAndGlEntries) {
  company_.Script(std::string(QM_SOURCE_DIR) + "/modules/sample/batch.qms");
  const std::string printed =
      company_.Script(std::string(QM_SOURCE_DIR) + "/modules/sample/post.qms");
  for (const char* line : {"t.REFERENCE =         1001", "t.BANKAMOUNT = -75.500",
                           "g.ACCOUNT = 1020", "b.BALCURRENT = 174.500", "c.STATUS = 3"})
    EXPECT_NE(printed.find(line), std::string::npos) << line;
  Check(R"(open t QM0018
browse t ""
fetch t
expect t BANKCODE TDBANK
expect t REFERENCE "        1001"
expect t UNIQUIFIER 2
expect t TEXTDESC "Refund of overpayment"
expect t BANKAMOUNT 250
expect t NODETAILS 1
expect t POSTSEQ 1
expect t POSTENTRY 1
expect t BATCHID 000001
expect t ENTRYNO 00001
expect t RECONCILED 0
expect t NEXTAUDCNT 1
expect t SWDEPBTCH 0
fetch t
expect t REFERENCE "        1002"
expect t UNIQUIFIER 3
expect t BANKAMOUNT -75.5
expect t ENTRYNO 00002
expect t POSTENTRY 2
fetch t
expect error
open d QM0019
browse d ""
fetch d
expect d UNIQUIFIER 2
expect d DETAILNO 0000000001
expect d ACCTID 4000
expect d AMOUNT 250
expect d SRCECODE RC
fetch d
expect d UNIQUIFIER 3
expect d ACCTID 6100
expect d AMOUNT -75.5
fetch d
expect error
open a QM0060
browse a ""
fetch a
expect a UNIQUIFIER 2
expect a COUNTER 1
expect a RECSRCEAPP QM
expect a USERTREDIT ADMIN
fetch a
expect a UNIQUIFIER 3
fetch a
expect error
open j QM0028
browse j ""
fetch j
expect j POSTSEQ 1
expect j POSTENTRY 1
expect j REFERENCE "        1001"
expect j BANKAMOUNT 250
expect j NODETAILS 1
expect j SWERRORS 0
fetch j
expect j POSTENTRY 2
fetch j
expect error
open k QM0029
browse k ""
fetch k
expect k POSTENTRY 1
expect k ACCTID 4000
expect k AMOUNT 250
fetch k
expect k POSTENTRY 2
expect k AMOUNT -75.5
fetch k
expect error
open g QM0035
browse g ""
fetch g
expect g ACCOUNT 4000
expect g TRANSAMT -250
fetch g
expect g ACCOUNT 1020
expect g TRANSAMT 250
fetch g
expect g ACCOUNT 6100
expect g TRANSAMT 75.5
fetch g
expect g ACCOUNT 1020
expect g TRANSAMT -75.5
fetch g
expect error
open b QM0003
put b BANKCODE TDBANK
read b
expect b UNIQUIFIER 3
expect b BALCURRENT 174.5
open c QM0009
put c BATCHID 000001
read c
expect c STATUS 3
expect c ACTIVESW I
expect c POSTSEQ 1
expect c CNTERROR 0
open o QM0001
read o
expect o NPSTSEQN 2
open e QM0041
browse e ""
fetch e
expect error
)");
  // Posted once: the batch, still marked to post, is no longer ready.
  Post("000001", "000001", "", "expect 0\nexpect message 38068\nexpect message 37967\n");
}

// A batch not ready to post is skipped with 38068; the run commits and
// reports that nothing was posted.
// Each entry's header optional fields go into its transaction header and
// its journal header alike, each entry its own rows and values.
TEST_F(BatchPosting, EachEntrysHeaderOptionalFieldsGoIntoBothOfItsHeaders) {
  Make(Batch{{{"R1", "10"}, {"R2", "20"}}});
  std::string values = "open v QM0404\nput v 999999997 1\n";
  for (const auto& [entry, field, value] :
       {std::tuple{"00001", "APPROVED", "1"}, std::tuple{"00001", "REGION", "WEST"},
        std::tuple{"00002", "REGION", "NORTH"}})
    values += std::string("init v\nput v BATCHID 000001\nput v ENTRYNO ") + entry +
              "\nput v OPTFIELD " + field + "\nput v VALUE " + value +
              "\ninsert v\nexpect 0\npost v\nexpect 0\n";
  Check(values);
  Post("000001", "000001", "", "expect 0\n");
  const std::initializer_list<std::string> rows = {
      "OPTFIELD APPROVED;VALUE 1", "OPTFIELD REGION;VALUE WEST", "OPTFIELD REGION;VALUE NORTH"};
  Check(testing::Rows("QM0514", "", rows) + testing::Rows("QM0518", "", rows));
}

TEST_F(BatchPosting, ABatchNotReadyIsSkipped) {
  Make({.entries = {{"R1", "10"}}, .ready = false});
  Post("000001", "000001", "",
       "expect 0\nexpect message 38068 \"Batch 000001 is not ready to post.\"\n"
       "expect message 37967\n");
  Check("open c QM0009\nput c BATCHID 000001\nread c\nexpect c STATUS 0\n"
        "expect c ACTIVESW A\nopen t QM0018\nbrowse t \"\"\nfetch t\nexpect error\n");
}

// Refused entries: a blank reference (kind 7) and a duplicate reference
// (kind 6) each get a posting-error row with their entry number, numbered
// 1 and 2 in the run; they are marked posted and write no transaction, the
// batch counts its errors; the accepted entry posts.
TEST_F(BatchPosting, RefusedEntriesBecomePostingErrors) {
  Make({.entries = {{"000123", "10"}}});
  Post("000001", "000001", "", "expect 0\n");
  Make({.entries = {{"", "20"}, {"000123", "30"}, {"A-17", "40"}}});
  Post("000002", "000002", "",
       "expect 0\nexpect message 37965\n"
       "expect message 37970 \"2 posting errors were recorded.\"\n");
  Check(R"(open e QM0041
browse e ""
fetch e
expect e POSTSEQ 2
expect e POSTENTRY 1
expect e ENTRYNO 00001
expect e DETAILNO 0000000200
expect e ERRORNO 7
expect e BATCHID 000002
fetch e
expect e POSTENTRY 2
expect e ENTRYNO 00002
expect e ERRORNO 6
fetch e
expect error
open h QM0010
put h BATCHID 000002
put h ENTRYNO 00001
read h
expect h SWPOSTED 1
put h ENTRYNO 00002
read h
expect h SWPOSTED 1
open c QM0009
put c BATCHID 000002
read c
expect c STATUS 3
expect c CNTERROR 2
open t QM0018
browse t "POSTSEQ = 2"
fetch t
expect t REFERENCE "        A-17"
expect t BANKAMOUNT 40
fetch t
expect error
open g QM0036
browse g "PSEQUENCE = 2"
fetch g
fetch g
expect error
)");
  // "A-17" as typed is a duplicate now; with the bank's duplicate check
  // switched off it posts again.
  // The refused entries' error batches take 000003 and then 000005.
  Make({.entries = {{"A-17", "5"}}});
  Post("000004", "000004", "", "expect 0\nexpect message 37969\n");
  Check("open b QM0003\nput b BANKCODE TDBANK\nread b\nput b SWDUPCHECK 1\nupdate b\n"
        "expect 0\npost b\nexpect 0\n");
  Make({.entries = {{"A-17", "6"}}});
  Post("000006", "000006", "", "expect 0\nexpect message 37965\n");
  Check(R"(open t QM0018
browse t "REFERENCE = \"        A-17\""
fetch t
expect t BANKAMOUNT 40
fetch t
expect t BANKAMOUNT 6
fetch t
expect error
)");
}

// A deposit batch of three receipts: one transaction header under the
// deposit number with every line, one audit row, the bank's counter
// raised once.
TEST_F(BatchPosting, ADepositBatchIsOneTransaction) {
  Make({.entries = {{"C1", "10"}, {"", "20"}, {"C3", "30"}}, .deposit = true, .prefix = "AB"});
  Post("000001", "000001", "", "expect 0\nexpect message 37965\n");
  Check(R"(open t QM0018
browse t ""
fetch t
expect t REFERENCE AB0000000001
expect t UNIQUIFIER 2
expect t SWDEPBTCH 1
expect t BANKAMOUNT 60
expect t NODETAILS 3
expect t BATCHID 000001
fetch t
expect error
open d QM0019
browse d ""
fetch d
expect d RCPTNO "          C1"
expect d RCPTENTRY 00001
expect d HTYPE 1
fetch d
expect d RCPTNO 000001-00002
fetch d
expect d RCPTNO "          C3"
fetch d
expect error
open a QM0060
browse a ""
fetch a
expect a UNIQUIFIER 2
fetch a
expect error
open b QM0003
put b BANKCODE TDBANK
read b
expect b UNIQUIFIER 2
expect b BALCURRENT 60
)");
}

// Reconciliation at posting: SWRECON 2 reconciles every header, 1 only a
// zero source amount; a reversal run writes status 3 with the original
// amount negated and no audit row.
TEST_F(BatchPosting, ReconciliationAndReversalAtPosting) {
  Make({.entries = {{"R1", "10", ""}}});
  Post("000001", "000001", "put p SWRECON 2\n", "expect 0\n");
  Make({.entries = {{"R2", "10"}}});
  Post("000002", "000002", "put p SWRECON 1\n", "expect 0\n");
  Make({.entries = {{"R3", "-12"}}});
  Post("000003", "000003", "put p SWREVBATCH 1\n", "expect 0\n");
  Check(R"(open t QM0018
browse t ""
fetch t
expect t REFERENCE "          R1"
expect t TEXTDESC "          R1"
expect t RECONCILED 1
expect t RECONAMNT 10
expect t DATERECON 2026-03-02
expect t PDRECON 03
fetch t
expect t REFERENCE "          R2"
expect t RECONCILED 0
expect t PDRECON 00
expect t RECONAMNT 0
fetch t
expect t REFERENCE "          R3"
expect t RECONCILED 3
expect t BANKAMOUNT -12
expect t ORIGAMOUNT 12
expect t RECONAMNT -12
expect t RVSEUSERID ADMIN
open a QM0060
browse a "UNIQUIFIER = 4"
fetch a
expect error
open h QM0010
put h BATCHID 000003
put h ENTRYNO 00001
read h
expect h NEWREVUNIQ 4
)");
}

// A batch whose bank is inactive: one posting-error row with entry
// "00000", the batch closed as posted with one error, nothing else.
TEST_F(BatchPosting, AnInactiveBankClosesTheBatchWithOneError) {
  Make({.entries = {{"R1", "10"}}});
  // The bank is inactive where Bank Services says so.
  Check("open k BK0001\nput k BANK TDBANK\nread k\nput k INACTIVE 1\nupdate k\nexpect 0\n");
  Post("000001", "000001", "", "expect 0\nexpect message 37969\n");
  Check(R"(open e QM0041
browse e ""
fetch e
expect e ENTRYNO 00000
expect e DETAILNO 0000000000
expect e ERRORNO 20
fetch e
expect error
open c QM0009
put c BATCHID 000001
read c
expect c STATUS 3
expect c CNTERROR 1
expect c POSTSEQ 1
open t QM0018
browse t ""
fetch t
expect error
)");
}

// Failures that roll the whole run back: forced listing of an unprinted
// batch is skipped with 37988; an entry total unlike its lines fails the
// run with 38027 and leaves the batch as it was.
TEST_F(BatchPosting, FailuresLeaveTheBatchUntouched) {
  Make({.entries = {{"R1", "10"}}});
  Check("open o QM0001\nread o\nput o FRCBTCHLST 1\nupdate o\nexpect 0\npost o\nexpect 0\n");
  Post("000001", "000001", "",
       "expect 0\nexpect message 37988 \"Batch 000001 must be printed before it is posted.\"\n");
  Check("open o QM0001\nread o\nput o FRCBTCHLST 0\nupdate o\npost o\n"
        "open h QM0010\nput h BATCHID 000001\nput h ENTRYNO 00001\nread h\n"
        "put h TOTAMOUNT 11 noverify\nupdate h\nexpect 0\n");
  Post("000001", "000001", "",
       "expect 1000\nexpect message 38027 \"Batch 000001 entry 00001: the entry total differs "
       "from the total of its details.\"\n");
  Check(kNothingPosted);
}

// An entry count other than CNTENTRY fails the run with 38026: everything
// rolls back, the batch stays ready.
TEST_F(BatchPosting, AnEntryCountUnlikeTheBatchsRollsEverythingBack) {
  Make({.entries = {{"R1", "10"}, {"R2", "20"}}});
  Check("open c QM0009\nput c BATCHID 000001\nread c\nput c CNTENTRY 3 noverify\n"
        "update c\nexpect 0\n");
  Post("000001", "000001", "",
       "expect 1000\nexpect message 38026 \"The entries posted differ from the entry count of "
       "batch 000001: nothing was posted.\"\nexpect message 38005\n");
  Check(std::string(kNothingPosted) + R"(open h QM0010
put h BATCHID 000001
put h ENTRYNO 00001
read h
expect h SWPOSTED 0
open g QM0036
browse g ""
fetch g
expect error
open b QM0003
put b BANKCODE TDBANK
read b
expect b UNIQUIFIER 1
expect b BALCURRENT 0
)");
}

// A batch deleted by someone else while the run reaches it (a storage
// trigger deletes it instead of the run's update) fails the run with 38004;
// the rollback brings it back as it was.
TEST_F(BatchPosting, AVanishedBatchFailsTheRun) {
  Make({.entries = {{"R1", "10"}}});
  EXPECT_EQ(host::testing::WriteOnWrites(company_.path(), "vanish", "QMBCTL", "BEFORE UPDATE",
                                          R"(DELETE FROM "QMBCTL" WHERE "BATCHID" = OLD."BATCHID")",
                                          true),
            "");
  Post("000001", "000001", "", "expect 1000\nexpect message 38004\n");
  EXPECT_EQ(host::testing::RemoveRefusal(company_.path(), "vanish", "QMBCTL"), "");
  Check(kNothingPosted);
}

// Batches of two banks in one run: the first bank's lock is given back
// when the second bank's batch starts; the foreign bank's lines carry
// their amount in the bank's currency.
TEST_F(BatchPosting, BatchesOfTwoBanksTakeTheirBankLocksInTurn) {
  Make({.entries = {{"T1", "10"}}});
  Make({.entries = {{"U1", "100"}}, .bank = "USBANK"});
  const std::string out = Post("000001", "000002", "put p SWGETRANGE 1\n",
                               "expect 0\nexpect message 37966\n");
  const auto at = [&](const std::string& what, const std::string& name) {
    return out.find("trace: " + what + " Resource: \n  trace: SAMLTD" + name + "\n");
  };
  ASSERT_NE(at("Locking", "TDBANK_P"), std::string::npos) << out;
  ASSERT_NE(at("Locking", "USBANK_P"), std::string::npos) << out;
  EXPECT_LT(at("Locking", "TDBANK_P"), at("Unlocking", "TDBANK_P"));
  EXPECT_LT(at("Unlocking", "TDBANK_P"), at("Locking", "USBANK_P"));
  EXPECT_LT(at("Locking", "USBANK_P"), at("Unlocking", "USBANK_P"));
  Check(R"(open t QM0018
browse t "BANKCODE = \"USBANK\""
fetch t
expect t REFERENCE "          U1"
expect t BANKAMOUNT 100
open d QM0019
browse d "BANKCODE = \"USBANK\""
fetch d
expect d AMOUNT 100
expect d SRCEAMOUNT 100
)");
}

// References with quotes and backslashes reach the duplicate search only
// quoted: each finds itself and nothing else.
TEST_F(BatchPosting, QuotesAndBackslashesInReferencesMatchOnlyThemselves) {
  Make({.entries = {{"R\"1\\", "10"}, {"X1", "20"}}});
  Post("000001", "000001", "", "expect 0\n");
  Make({.entries = {{"R\"1\\", "30"}, {"\" OR \"1", "40"}, {"R\"1", "50"}}});
  Post("000002", "000002", "", "expect 0\nexpect message 37969\n");
  Check(R"(open e QM0041
browse e ""
fetch e
expect e ENTRYNO 00001
expect e ERRORNO 6
fetch e
expect error
open t QM0018
browse t "POSTSEQ = 2"
fetch t
expect t BANKAMOUNT 50
fetch t
expect t BANKAMOUNT 40
fetch t
expect error
)");
}

// Bank range values with quotes and backslashes reach the batch selection
// only quoted, compared as texts: a range just above the bank's code leaves
// its batch alone, one around it posts it.
TEST_F(BatchPosting, BankRangeValuesWithQuotesAreComparedAsTexts) {
  Make({.entries = {{"R1", "10"}}});
  Post("000001", "000001",
       "put p SWGETRANGE 1\nput p BANKCODEFR \"TDBANK\\\"\" noverify\n"
       "put p BANKCODETO \"TDBANK\\\"\\\\\" noverify\n",
       "expect 0\n");
  Check(kNothingPosted);
  Post("000001", "000001",
       "put p SWGETRANGE 1\nput p BANKCODEFR \"\\\" OR \\\"\" noverify\n"
       "put p BANKCODETO \"TDBANK\\\\\" noverify\n",
       "expect 0\nexpect message 37965\n");
  Check("open c QM0009\nput c BATCHID 000001\nread c\nexpect c STATUS 3\n");
}

// An entry refused by one of its lines after its writers began (here a
// job-related line whose job-cost document is refused: kind 16) leaves
// nothing of what they wrote: no transaction, line, journal, G/L or tax
// audit row, not the G/L control row of the run's first entry, and the
// bank's counter as it was; its posting-error row is written.
TEST_F(BatchPosting, AnEntryRefusedByItsLineLeavesNothingOfItsWriters) {
  Check("open b QM0003\nput b BANKCODE TDBANK\nread b\nput b SWTAXTRACK 1\n"
        "put b TAXGROUP ONT\nupdate b\nexpect 0\npost b\nexpect 0\n");
  Make({.entries = {{"R1", "10"}, {"R2", "20"}}});
  // Job-related lines whose job-cost rows no cost document takes: a
  // quantity of 16 digits before the point, where a cost line holds 14.
  company_.Sql(R"(UPDATE "QMBTDT" SET "SWJOB" = 1)");
  std::string rows = "open x QM0015\nput x 999999997 1\n";
  for (const char* entry : {"00001", "00002"})
    rows += std::string("init x\nput x BATCHID 000001\nput x ENTRYNO ") + entry +
            "\nput x DETAILNO 0000000200\nput x SUBDETNO 000001\nput x CONTRACT C-1000\n"
            "put x FMTCONTNO C-1000\nput x PROJECT P-100\nput x CATEGORY LABOR\n"
            "put x RESOURCE ENG\nput x QUANTITY 1000000000000000\ninsert x\nexpect 0\n";
  Check(rows + "post x\nexpect 0\n");
  Post("000001", "000001", "",
       "expect 0\nexpect message 37965\nexpect message 37970\n");
  std::string empty;
  for (const char* view : {"QM0018", "QM0019", "QM0060", "QM0028", "QM0029", "QM0034",
                           "QM0036", "QM0035", "TX0011", "TX0012"})
    empty += std::string("open v") + view + " " + view + "\nbrowse v" + view +
             " \"\"\nfetch v" + view + "\nexpect error\n";
  Check(empty + R"(open e QM0041
browse e ""
fetch e
expect e ENTRYNO 00001
expect e DETAILNO 0000000200
expect e ERRORNO 16
fetch e
expect e ENTRYNO 00002
expect e POSTENTRY 2
open b QM0003
put b BANKCODE TDBANK
read b
expect b UNIQUIFIER 1
open c QM0009
put c BATCHID 000001
read c
expect c STATUS 3
expect c CNTERROR 2
)");
}

// A printed cheque: its header exists as cheque printing left it (POSTSEQ
// -1, status 4) and keeps its reference and uniquifier; posting gives it
// the run's sequence and entry and its status, and writes no second header
// or line.
TEST_F(BatchPosting, APrintedChequesHeaderKeepsItsReferenceAndUniquifier) {
  Make({.entries = {{"500", "-30"}}, .ready = false});
  Check(R"(open h QM0010
put h BATCHID 000001
put h ENTRYNO 00001
read h
put h SWCHQPRN 1 noverify
put h 999999997 10
update h
expect 0
open c QM0009
put c BATCHID 000001
read c
put c SWTOPOST 1
update c
expect 0
open t QM0018
open d QM0019
compose t d
compose d t - - -
put t 999999997 10
init t
put t BANKCODE TDBANK
put t REFERENCE "CHQ-0500"
put t UNIQUIFIER 7
put t BATCHID 000001
put t ENTRYNO 00001
put t POSTSEQ -1
put t RECONCILED 4
put t SWCHQPRN 1
init d
put d ACCTID 6100
put d AMOUNT -30
insert d
expect 0
insert t
expect 0
post d
expect 0
)");
  Post("000001", "000001", "", "expect 0\nexpect message 37965\n");
  Check(R"(open t QM0018
browse t ""
fetch t
expect t REFERENCE CHQ-0500
expect t UNIQUIFIER 7
expect t POSTSEQ 1
expect t POSTENTRY 1
expect t RECONCILED 0
fetch t
expect error
open d QM0019
browse d ""
fetch d
expect d UNIQUIFIER 7
fetch d
expect error
open j QM0028
browse j ""
fetch j
expect j POSTSEQ 1
)");
}

// An adjustment batch (generated from bank adjustment rows) posted with
// SWRECON 3: the original header (reconciled in error at -25) is
// reconciled at its own bank amount; the adjustment rows are marked batched.
TEST_F(BatchPosting, AnAdjustmentWithSwrecon3ReconcilesTheOriginalHeader) {
  const std::string adjust = std::string(QM_SOURCE_DIR) + "/views/batch/tests/adjust/";
  company_.Script(adjust + "load.qms");
  company_.Script(adjust + "pick.qms");
  Check(R"(open r QM0059
put r BANKCODE TDBANK
put r REFERENCE T2
put r COUNTER 2
read r
put r SRCECODE PY
update r
expect 0
open a QM0059
init a
put a BANKCODE TDBANK
put a PROCESSCMD 5
process a
expect 0
)");
  Post("000001", "000001", "put p SWRECON 3\n", "expect 0\nexpect message 37965\n");
  Check(R"(open t QM0018
put t BANKCODE TDBANK
put t REFERENCE T1
put t UNIQUIFIER 1
read t
expect t RECONCILED 1
expect t RECONAMNT -20
open r QM0059
put r BANKCODE TDBANK
put r REFERENCE T1
put r COUNTER 1
read r
expect r SWFORBATCH 3
)");
}

}  // namespace
}  // namespace qm::posting
