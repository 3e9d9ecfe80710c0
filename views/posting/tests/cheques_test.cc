// Cheque and receipt numbering through QM0095 on the sample company: the
// numbers a form location issues, the void, alignment and stub cheques a
// numbering command writes, the receipt print status, the acceptance of
// printed cheques and their later posting, read back through the views.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "batch_scripts.h"
#include "views/posting/engine/cheques.h"
#include "host/db/database.h"
#include "host/db/query.h"
#include "host/meter/scripted_meter.h"
#include "host/testing/company.h"
#include "sample_company.h"
#include "write_counts.h"

namespace qm::posting::cheque_tests {
namespace {

TEST(ChequeNumbers, IssuedTextsAndStubCounts) {
  struct Case {
    std::int64_t number;
    std::string prefix;
    bool cheque;
    std::string text;
  } texts[] = {
      {57, "RC", false, "RC0000000057"},
      {57, "", false, "          57"},
      {57, "RC", true, "          57"},
      {1001, "", true, "        1001"},
      {0, "", true, "           0"},
      {999999999999, "", true, "999999999999"},
      {42, "ABCD", false, "ABCD00000042"},
  };
  for (const Case& c : texts)
    EXPECT_EQ(IssuedNumberText(c.number, c.prefix, c.cheque), c.text) << c.number << c.prefix;
  struct Stubs {
    std::int32_t lines;
    std::int16_t style, per_form;
    int stubs;
  } stubs[] = {
      {25, 1, 10, 2}, {23, 1, 10, 2}, {10, 1, 10, 0}, {11, 2, 10, 1}, {0, 1, 10, 0},
      {25, 3, 10, 0}, {25, 0, 10, 0}, {25, 1, 0, 0},
  };
  for (const Stubs& s : stubs)
    EXPECT_EQ(ExtraStubCount(s.lines, s.style, s.per_form), s.stubs)
        << s.lines << " lines, style " << s.style << ", " << s.per_form << " per form";
}

// An entry of a batch: its lines' amounts (negative: a payment line).
struct Entry {
  std::vector<std::string> lines;
  std::string reference = "X";
};

// The script that makes the next batch of `entries`.
std::string BatchScript(const std::vector<Entry>& entries, bool ready = false,
                        const std::string& control = "") {
  std::string s =
      "open c QM0009\nopen h QM0010\nopen d QM0011\n"
      "compose c h\ncompose h c d - -\ncompose d h - - -\n"
      "put c BATCHID 000000\ninit c\n" + control + "update c\nexpect 0\n";
  for (const Entry& e : entries) {
    s += "init h\nput h REFERENCE " + e.reference + "\nput h TEXTDESC \"Supplier\"\n";
    for (const std::string& amount : e.lines) {
      s += "init d\n";
      if (amount[0] == '-')
        s += "put d SRCECODE PY\nput d ACCTID 6100\nput d CREDITAMT " + amount.substr(1) + "\n";
      else
        s += "put d SRCECODE RC\nput d ACCTID 4000\nput d DTLAMOUNT " + amount + "\n";
      s += "insert d\nexpect 0\n";
    }
    s += "insert h\nexpect 0\npost d\nexpect 0\n";
  }
  if (ready) s += "put c SWTOPOST 1\nupdate c\nexpect 0\n";
  return s;
}

// QMPOST with the puts of a print run of TDBANK's batch `batch`.
std::string Command(const std::string& puts, const std::string& batch = "000001") {
  return "open p QM0095\nput p BANKCODEFR TDBANK\nput p BANKCODETO TDBANK\nput p BATCHIDFR " +
         batch + "\nput p BATCHIDTO " + batch + "\nput p UNIQUIFIER 1\n" + puts + "process p\n";
}

// The script that checks NEXTNO of TDBANK's form location of `type`.
std::string NextNo(const std::string& type, const std::string& value) {
  return "open f QM0038\nput f BANKCODE TDBANK\nput f RECORDTYPE " + type +
         "\nput f UNIQUIFIER 1\nread f\nexpect f NEXTNO " + value + "\n";
}

class Cheques : public ::testing::Test {
 protected:
  testing::SampleCompany company_;

  void SetUp() override {
    // The bank's void account; a receipt stock with a prefix.
    company_.Text(R"(open b QM0003
put b BANKCODE TDBANK
read b
put b ACCTVD 6100
update b
expect 0
post b
expect 0
open f QM0038
init f
put f BANKCODE TDBANK
put f RECORDTYPE R
put f UNIQUIFIER 1
put f LOCATION MAIN
put f NEXTNO 57
put f PREFIX RC
insert f
expect 0
)");
  }
  void Make(const std::vector<Entry>& entries, bool ready = false,
            const std::string& control = "") {
    company_.Text(BatchScript(entries, ready, control));
  }
  std::string Run(const std::string& script) { return company_.Text(script); }
};

// Void cheques (CHKSTATUS 0) of an entry of 25 lines on ten-line forms
// (CHKSTYLE 1): three numbers, the cheque's and two stubs', each a void
// transaction reconciled in the session date's period under the bank's void
// source and account, each listed in the register; NEXTNO one past the
// last; the entry itself stays unprinted.
TEST_F(Cheques, VoidChequesOfAnEntryOnThreeFormsTakeThreeNumbers) {
  Make({{std::vector<std::string>(25, "-4")}});
  Run(Command("put p POSTTYPE 2\nput p CHKSTATUS 0\nput p ENTRYNO 00001\nput p CHKSTYLE 1\n"
              "put p CHKLINES 10\n") +
      "expect 0\n");
  Run(R"(open t QM0018
browse t ""
fetch t
expect t REFERENCE "        1001"
expect t UNFMTREF 1001
expect t UNIQUIFIER 2
expect t RECONCILED 1
expect t PDRECON 03
expect t POSTSEQ 0
expect t SWCHQPRN 1
expect t BATCHID 000001
expect t ENTRYNO 00001
expect t TEXTDESC "Void cheque, batch 000001 entry 00001"
expect t BANKAMOUNT 0
fetch t
expect t REFERENCE "        1002"
expect t UNIQUIFIER 3
fetch t
expect t REFERENCE "        1003"
expect t UNIQUIFIER 4
fetch t
expect error
open d QM0019
browse d ""
fetch d
expect d UNIQUIFIER 2
expect d SRCECODE VD
expect d ACCTID 6100
expect d AMOUNT 0
fetch d
fetch d
expect d UNIQUIFIER 4
fetch d
expect error
open r QM0043
browse r ""
fetch r
expect r REGTYPE 0
expect r REFERENCE 1001
expect r STATUS 0
expect r BATCHID 000001
expect r ENTRYNO 00001
expect r TEXTDESC Supplier
fetch r
expect r REFERENCE 1002
fetch r
expect r REFERENCE 1003
fetch r
expect error
)" + NextNo("C", "1004") + R"(open b QM0003
put b BANKCODE TDBANK
read b
expect b UNIQUIFIER 4
expect b BALCURRENT 0
open h QM0010
put h BATCHID 000001
put h ENTRYNO 00001
read h
expect h SWCHQPRN 0
expect h REFERENCE X
)");
}

// Alignment forms (CHKSTATUS 1): one transaction per cheque of the range,
// unreconciled with PDRECON "00", no stubs; a register row that exists is
// left as it is; with CHKLASTVAL set only the first cheque is used.
TEST_F(Cheques, AlignmentFormsAreUnreconciledTransactions) {
  Make({{{"-5"}}, {{"7"}}, {std::vector<std::string>(25, "-1")}}, true);
  Run(R"(open g QM0043
init g
put g REGTYPE 0
put g REFERENCE "        1002"
put g BANKCODE TDBANK
put g TEXTDESC "Typed by hand"
insert g
expect 0
)" + Command("put p POSTTYPE 2\nput p CHKSTATUS 1\nput p SWGETRANGE 1\nput p CHKSTYLE 1\n"
             "put p CHKLINES 10\nput p CHKSOURCE PY\n") +
      R"(expect 0
open t QM0018
browse t ""
fetch t
expect t REFERENCE "        1001"
expect t RECONCILED 0
expect t PDRECON 00
expect t TEXTDESC "Alignment form"
expect t ENTRYNO 00001
fetch t
expect t REFERENCE "        1002"
expect t ENTRYNO 00003
fetch t
expect error
open d QM0019
browse d ""
fetch d
expect d SRCECODE PY
expect d TEXTDESC "Alignment form"
open r QM0043
browse r ""
fetch r
expect r REFERENCE 1001
expect r STATUS 1
expect r TEXTDESC "Alignment form, batch 000001 entry 00001"
fetch r
expect r TEXTDESC "Typed by hand"
fetch r
expect error
)");
  Run(Command("put p POSTTYPE 2\nput p CHKSTATUS 1\nput p SWGETRANGE 1\nput p CHKLASTVAL 1\n") +
      R"(expect 0
)" + NextNo("C", "1004"));
}

// Receipts: RC over the first two of twelve zero-filled digits; with
// CHKLASTVAL below the third number the third form is recorded spoiled;
// the batch takes status 4; the cheque is not a receipt.
TEST_F(Cheques, ReceiptPrintStatusMarksTheReceiptsAndTheBatch) {
  Make({{{"10"}}, {{"-3"}}, {{"20"}}, {{"30"}}});
  Run(Command("put p POSTTYPE 4\nput p CHKSTATUS 2\nput p CHKLASTVAL 58\n") + R"(expect 0
open h QM0010
put h BATCHID 000001
put h ENTRYNO 00001
read h
expect h SWCHQPRN 1
expect h REFERENCE RC0000000057
expect h DATECHQPRN 2026-03-02
put h ENTRYNO 00002
read h
expect h SWCHQPRN 0
put h ENTRYNO 00003
read h
expect h REFERENCE RC0000000058
put h ENTRYNO 00004
read h
expect h SWCHQPRN 0
expect h REFERENCE X
open c QM0009
put c BATCHID 000001
read c
expect c STATUS 4
open r QM0043
browse r ""
fetch r
expect r REGTYPE 1
expect r REFERENCE RC0000000057
expect r STATUS 2
expect r SRCEAMOUNT 10
fetch r
expect r REFERENCE RC0000000058
fetch r
expect r REFERENCE RC0000000059
expect r STATUS 0
fetch r
expect error
)" + NextNo("R", "60"));
}

// What a command is refused: a batch or entry that does not exist (1000),
// a location whose number has no room for a thirteenth digit (1000, rolled
// back); a missing location (38067) numbers from twelve zeros.
TEST_F(Cheques, CommandsRefusedChangeNothing) {
  Make({{{"-5"}}});
  const std::string nothing = R"(open t QM0018
browse t ""
fetch t
expect error
open r QM0043
browse r ""
fetch r
expect error
)";
  Run(Command("put p POSTTYPE 2\nput p CHKSTATUS 0\nput p ENTRYNO 00009\n") + "expect 1000\n" +
      nothing);
  Run(Command("put p POSTTYPE 2\nput p CHKSTATUS 0\nput p ENTRYNO 00001\n", "000007") +
      "expect 1000\n" + nothing);
  Run(R"(open f QM0038
put f BANKCODE TDBANK
put f RECORDTYPE C
put f UNIQUIFIER 1
read f
put f NEXTNO 999999999999
update f
expect 0
)");
  Run(Command("put p POSTTYPE 2\nput p CHKSTATUS 0\nput p ENTRYNO 00001\n") +
      "expect 1000\nexpect message 38063\n" + nothing);
  Run(NextNo("C", "999999999999") + R"(open b QM0003
put b BANKCODE TDBANK
read b
expect b UNIQUIFIER 1
)");
  Run(Command("put p POSTTYPE 2\nput p CHKSTATUS 0\nput p ENTRYNO 00001\nput p UNIQUIFIER 2\n") +
      R"(expect 0
expect message 38067
open t QM0018
browse t ""
fetch t
expect t REFERENCE 000000000000
)");
}


// Accepting printed cheques (POSTTYPE 2, CHKSTATUS 2) with the last good
// number below the second: the first cheque becomes its transaction
// (POSTSEQ -1, status 4, its audit row 4) under its number, marked printed
// on its entry; the two after it are spoiled (void transactions); nothing of
// a posting (no journal, no sequence, no G/L). The batch takes status 4 and
// the bank the cheque in BALCURRENT. A later posting run completes the
// cheque's header and leaves BALCURRENT counting it once.
TEST_F(Cheques, AcceptedChequesAreTransactionsUntilPosted) {
  Make({{{"-5"}, "A"}, {{"-6"}, "B"}, {{"-7"}, "C"}}, true);
  Run(Command("put p POSTTYPE 2\nput p CHKSTATUS 2\nput p SWGETRANGE 1\nput p CHKENDNO 1003\n"
              "put p CHKLASTVAL 1001\nput p BATCHIDTO 000009\n") +
      R"(expect 0
open t QM0018
browse t ""
fetch t
expect t REFERENCE "        1001"
expect t UNIQUIFIER 2
expect t POSTSEQ -1
expect t POSTENTRY 0
expect t RECONCILED 4
expect t SWCHQPRN 1
expect t BANKAMOUNT -5
expect t ENTRYNO 00001
fetch t
expect t REFERENCE "        1002"
expect t UNIQUIFIER 3
expect t RECONCILED 1
expect t ENTRYNO 00002
fetch t
expect t REFERENCE "        1003"
expect t ENTRYNO 00003
fetch t
expect error
open a QM0060
browse a ""
fetch a
expect a UNIQUIFIER 2
expect a RECONCILED 4
fetch a
expect error
open h QM0010
put h BATCHID 000001
put h ENTRYNO 00001
read h
expect h SWCHQPRN 1
expect h REFERENCE 1001
expect h DATECHQPRN 2026-03-02
put h ENTRYNO 00002
read h
expect h SWCHQPRN 0
expect h REFERENCE B
open c QM0009
put c BATCHID 000001
read c
expect c STATUS 4
expect c ACTIVESW A
open r QM0043
browse r ""
fetch r
expect r STATUS 2
expect r SRCEAMOUNT -5
fetch r
expect r STATUS 0
fetch r
expect r STATUS 0
fetch r
expect error
open b QM0003
put b BANKCODE TDBANK
read b
expect b UNIQUIFIER 4
expect b BALCURRENT -5
open o QM0001
read o
expect o NPSTSEQN 1
open j QM0028
browse j ""
fetch j
expect error
)");
  Run(Command("put p POSTTYPE 0\n") + R"(expect 0
open t QM0018
put t BANKCODE TDBANK
put t REFERENCE "        1001"
put t UNIQUIFIER 2
read t
expect t POSTSEQ 1
expect t RECONCILED 0
browse t "POSTSEQ = 1"
fetch t
fetch t
fetch t
fetch t
expect error
open b QM0003
put b BANKCODE TDBANK
read b
expect b BALCURRENT -18
expect b UNIQUIFIER 7
)");
}

// A printed cheque whose entry the posting run refuses (its line's account
// gone from the G/L): the transaction its acceptance wrote names the error
// entry instead, and the error batch has the status of printed cheques
// (4). The acceptance run (POSTTYPE 2) itself made no error batch.
TEST_F(Cheques, ARefusedPrintedChequeFollowsItsEntryIntoTheErrorBatch) {
  using testing::Rows;
  Make({{{"-5"}, "A"}}, true);
  Run(Command("put p POSTTYPE 2\nput p CHKSTATUS 2\nput p SWGETRANGE 1\nput p CHKENDNO 1001\n"
              "put p CHKLASTVAL 1001\nput p BATCHIDTO 000009\n") +
      "expect 0\n" + Rows("QM0009", "BATCHID > \"000001\"", {}) + Rows("QM0041", "", {}));
  std::string gone = "9999";
  gone.resize(45, ' ');
  company_.Sql(R"(UPDATE "QMBTDT" SET "ACCTID" = ?)", {host::db::SqlBytes(gone)});
  Run(Command("put p POSTTYPE 0\n") + "expect 0\n" +
      Rows("QM0009", "BATCHID > \"000001\"", {"BATCHID 000002;STATUS 4;CNTENTRY 1;SWTOPOST 0"}) +
      Rows("QM0010", "BATCHID = \"000002\"", {"ENTRYNO 00001;SWCHQPRN 1;REFERENCE 1001"}) +
      Rows("QM0018", "", {"REFERENCE \"        1001\";BATCHID 000002;ENTRYNO 00001"}));
}

// One cheque of 25 lines on ten-line forms accepted alone (SWGETRANGE 0):
// its number and two void stubs; with CHKSTYLE above 2 the batch keeps its
// status and the cheque takes one form.
TEST_F(Cheques, AnAcceptedChequeOfManyLinesUsesItsStubs) {
  Make({{std::vector<std::string>(25, "-2")}});
  Make({{std::vector<std::string>(25, "-2")}});
  Run(Command("put p POSTTYPE 2\nput p CHKSTATUS 2\nput p ENTRYNO 00001\nput p CHKSTYLE 1\n"
              "put p CHKLINES 10\n") +
      R"(expect 0
open t QM0018
browse t ""
fetch t
expect t REFERENCE "        1001"
expect t RECONCILED 4
expect t NODETAILS 25
fetch t
expect t REFERENCE "        1002"
expect t RECONCILED 1
fetch t
expect t REFERENCE "        1003"
fetch t
expect error
open c QM0009
put c BATCHID 000001
read c
expect c STATUS 4
)");
  Run(Command("put p POSTTYPE 2\nput p CHKSTATUS 2\nput p ENTRYNO 00001\nput p CHKSTYLE 3\n"
              "put p CHKLINES 10\n", "000002") +
      R"(expect 0
open t QM0018
browse t "BATCHID = \"000002\""
fetch t
expect t REFERENCE "        1004"
fetch t
expect error
open c QM0009
put c BATCHID 000002
read c
expect c STATUS 0
)" + NextNo("C", "1005"));
}


// The reference checks (SWCHKREF 1) answer in SWPOSTDUP and CHKNOLINES and
// change no row: the range of a cheque run (three unprinted cheques, one of
// 23 lines on ten-line forms, take five forms) meets a transaction posted
// under 1001; an alignment run needs one form; a bank whose cheques or
// receipts are not checked answers 0 whatever exists; the batch range finds a typed
// reference among the transactions (38074) and among the lines of a
// deposit (38078), a batch without entries (38075) and a single-reference
// batch in a range checked with SWUNPOSTED (38076).
TEST_F(Cheques, ReferenceChecksAnswerWithoutWriting) {
  Run("open b QM0003\nput b BANKCODE TDBANK\nread b\nput b SWDUPRCPT 0\nupdate b\n"
      "expect 0\npost b\nexpect 0\n");
  Make({{{"-1"}, "1001"}}, true);
  Make({{{"9"}, "C1"}}, true, "put c SWPRINTDEP 1\n");
  Run(Command("put p POSTTYPE 0\n") + "expect 0\n");
  Run(Command("put p POSTTYPE 0\n", "000002") + "expect 0\n");
  Make({{{"-5"}}, {std::vector<std::string>(23, "-1")}, {{"8"}}, {{"-6"}}}, true);
  const std::string range =
      "put p POSTTYPE 2\nput p CHKSTATUS 0\nput p SWGETRANGE 1\nput p CHKSTYLE 1\n"
      "put p CHKLINES 10\nput p SWCHKREF 1\nput p BATCHIDTO 000009\n";
  struct Case {
    std::string puts, batch, expects;
  } cases[] = {
      {range, "000003", "expect p SWPOSTDUP 1\nexpect p CHKNOLINES 5\n"},
      {range + "put p CHKSTATUS 1\n", "000003", "expect p SWPOSTDUP 0\nexpect p CHKNOLINES 1\n"},
      {"put p POSTTYPE 2\nput p CHKSTATUS 0\nput p SWCHKREF 1\n", "000003",
       "expect p SWPOSTDUP 1\n"},
      {"put p POSTTYPE 4\nput p CHKSTATUS 0\nput p SWCHKREF 1\n", "000003",
       "expect p SWPOSTDUP 0\n"},
      {"put p POSTTYPE 5 noverify\nput p SWCHKREF 1\n", "000003", "expect p SWPOSTDUP 0\n"},
      {"put p POSTTYPE 5 noverify\nput p SWCHKREF 0\n", "000001", "expect p SWPOSTDUP 0\n"},
      {"put p POSTTYPE 5 noverify\nput p SWCHKREF 1\n", "000009",
       "expect message 38075\nexpect p SWPOSTDUP 1\n"},
  };
  for (const Case& c : cases) Run(Command(c.puts, c.batch) + "expect 0\n" + c.expects);
  // Typed references already taken, a batch without entries.
  Make({{{"-2"}, "1001"}});
  Make({{{"3"}, "C1"}});
  Make({});
  Run(Command("put p POSTTYPE 5 noverify\nput p SWCHKREF 1\n", "000004") +
      "expect 0\nexpect message 38074\nexpect p SWPOSTDUP 1\n");
  Run(Command("put p POSTTYPE 5 noverify\nput p SWCHKREF 1\n", "000005") +
      "expect 0\nexpect message 38078\nexpect p SWPOSTDUP 1\n");
  Run(Command("put p POSTTYPE 5 noverify\nput p SWCHKREF 1\n", "000006") +
      "expect 0\nexpect message 38075\nexpect p SWPOSTDUP 1\n");
  // A single-reference batch in the range.
  Make({{{"-4"}}}, true, "put c SINGLEREF 1\n");
  Run(Command(range + "put p SWUNPOSTED 1\nput p BATCHIDTO 000007\n", "000003") +
      "expect 0\nexpect message 38076\nexpect p SWPOSTDUP 1\n");
  // Nothing was written: the numbers, the register, the transactions.
  Run(NextNo("C", "1001") + R"(open r QM0043
browse r ""
fetch r
expect error
open t QM0018
browse t ""
fetch t
fetch t
fetch t
expect error
)");
  // The bank's cheques and receipts unchecked: 0 whatever exists.
  Run("open b QM0003\nput b BANKCODE TDBANK\nread b\nput b SWDUPCHECK 1\nput b SWDUPRCPT 1\n"
      "update b\nexpect 0\npost b\nexpect 0\n");
  Run(Command(range, "000003") + "expect 0\nexpect p SWPOSTDUP 0\nexpect p CHKNOLINES 6\n");
  Run(Command("put p POSTTYPE 5 noverify\nput p SWCHKREF 1\n", "000004") +
      "expect 0\nexpect no message\nexpect p SWPOSTDUP 0\n");
}

using testing::CountRowWrite;
using testing::WriteCounts;

// A reference check (SWCHKREF 1) of command `post_type` over TDBANK's
// batches from `from` to 000009, run in this process with the store's
// changes counted: its answer, its messages and the changes.
struct CheckResult {
  host::client::Outcome outcome;
  std::string duplicate, forms;
  WriteCounts writes;
};
CheckResult ReferenceCheck(const std::string& company, const std::string& post_type,
                           const std::string& from) {
  CheckResult r;
  auto on = host::testing::SignOnTo(company, "ADMIN", true, {}, host::core::Date{20260302});
  host::client::View p;
  EXPECT_TRUE(on->client.Open("QM0095", &p).ok());
  for (const auto& [field, value] :
       // SWGETRANGE first: its put fills in the range of ready batches.
       {std::pair<const char*, std::string>{"POSTTYPE", post_type}, {"SWGETRANGE", "1"},
        {"BANKCODEFR", "TDBANK"}, {"BANKCODETO", "TDBANK"}, {"BATCHIDFR", from},
        {"BATCHIDTO", "000009"}, {"UNIQUIFIER", "1"}, {"CHKSTATUS", "0"}, {"CHKSTYLE", "1"},
        {"CHKLINES", "10"}, {"SWCHKREF", "1"}, {"SWUNPOSTED", "1"}})
    EXPECT_TRUE(p.Put(field, value, false).ok()) << field;
  host::db::SetWriteObserver(&CountRowWrite, &r.writes);
  r.outcome = p.Run(QM_OP_PROCESS);
  host::db::SetWriteObserver(nullptr);
  EXPECT_TRUE(p.Get("SWPOSTDUP", &r.duplicate).ok());
  EXPECT_TRUE(p.Get("CHKNOLINES", &r.forms).ok());
  p.Close();
  return r;
}

// The reference checks read the batches and their entries and write
// nothing, whether the range starts at a batch still open or at one whose
// cheques were accepted (status 4, which takes no entry save): no change
// reaches the store, and no message is posted unless a reference is taken.
// Each batch holds two unprinted cheques; the acceptance numbers the first
// batch's first one (1001) and leaves its second unprinted, so the cheque
// run's count walks entries of both kinds of batch, and the batch-range
// check finds the accepted cheque's reference among the transactions.
TEST_F(Cheques, ReferenceChecksOfOpenAndAcceptedBatchesChangeNothing) {
  Run("open b QM0003\nput b BANKCODE TDBANK\nread b\nput b SWDUPRCPT 0\nupdate b\n"
      "expect 0\npost b\nexpect 0\n");
  Make({{{"-5"}, "A"}, {{"-6"}, "B"}}, true);
  Make({{{"-7"}, "C"}, {{"-8"}, "D"}}, true);
  struct Case {
    const char* state;  // of the first batch
    const char* post_type;
    const char* from;
    const char* forms;  // CHKNOLINES: untouched (0) by the batch-range check
    const char* duplicate;
    std::vector<std::string> messages;
  };
  const auto check = [&](const Case& c) {
    SCOPED_TRACE(std::string(c.state) + ", POSTTYPE " + c.post_type + " from " + c.from);
    const CheckResult r = ReferenceCheck(company_.path(), c.post_type, c.from);
    EXPECT_EQ(r.outcome.status, 0);
    std::vector<std::string> messages;  // the lines without the trace
    for (const std::string& line : host::client::OutcomeLines(r.outcome))
      if (!line.starts_with("trace: ")) messages.push_back(line);
    EXPECT_EQ(messages, c.messages);
    EXPECT_EQ(r.duplicate, c.duplicate);
    EXPECT_EQ(r.forms, c.forms);
    for (const auto& [write, n] : r.writes)
      ADD_FAILURE() << "change of kind " << static_cast<int>(write.first) << " to '"
                    << write.second << "', " << n << " times";
  };
  const Case open[] = {
      {"open", "2", "000001", "4", "0", {}},
      {"open", "2", "000002", "2", "0", {}},
      {"open", "5", "000001", "0", "0", {}},
  };
  for (const Case& c : open) check(c);
  Run(Command("put p POSTTYPE 2\nput p CHKSTATUS 2\nput p SWGETRANGE 1\nput p CHKENDNO 1001\n"
              "put p CHKLASTVAL 1001\n") +
      "expect 0\nopen c QM0009\nput c BATCHID 000001\nread c\nexpect c STATUS 4\n");
  const Case accepted[] = {
      {"accepted", "2", "000001", "3", "0", {}},
      {"accepted", "2", "000002", "2", "0", {}},
      {"accepted", "5", "000002", "0", "0", {}},
      {"accepted", "5", "000001", "0", "1",
       {"error QM 38074: Reference 1001 is already used by a transaction."}},
  };
  for (const Case& c : accepted) check(c);
}

// A reference check whose views do not open (the posting-error view refuses
// to open) cannot tell that the numbers are free: SWPOSTDUP 1 with the
// opening's messages, for the print run's range and for the batch range,
// and nothing written.
TEST_F(Cheques, ReferenceChecksWhoseViewsDoNotOpenAnswerAProblem) {
  Make({{{"-5"}}}, true);
  company_.Register("QM0041", "QM", QM_REFUSING_OPEN);
  Run("create QM0041\n");
  const std::string refused =
      "expect 0\nexpect message 38010 \"Posting Error could not be opened: nothing was "
      "posted.\"\nexpect p SWPOSTDUP 1\n";
  for (const char* puts : {"put p POSTTYPE 2\nput p CHKSTATUS 0\nput p SWCHKREF 1\n",
                           "put p POSTTYPE 4\nput p CHKSTATUS 0\nput p SWCHKREF 1\n",
                           "put p POSTTYPE 5 noverify\nput p SWCHKREF 1\n"}) {
    SCOPED_TRACE(puts);
    Run(Command(puts) + refused);
  }
  Run(NextNo("C", "1001") + "open r QM0043\nbrowse r \"\"\nfetch r\nexpect error\n");
}

// The rows of `table` in the company file at `path` that `where` selects
// (an SQL condition), each as the text of all its columns, in row order.
std::vector<std::string> StoredRows(const std::string& path, const std::string& table,
                                    const std::string& where = "1 = 1",
                                    const std::vector<host::db::SqlValue>& params = {}) {
  std::vector<std::string> rows;
  std::unique_ptr<host::db::Database> data;
  if (host::db::Database::Open(path, &data) != 0 || data == nullptr) {
    ADD_FAILURE() << "cannot open " << path;
    return rows;
  }
  const std::string sql =
      "SELECT * FROM \"" + table + "\" WHERE " + where + " ORDER BY host_row_id";
  std::unique_ptr<host::db::Query> query;
  if (host::db::Query::Open(*data, sql, params, &query) != 0) {
    ADD_FAILURE() << data->last_error();
    return rows;
  }
  while (query->Next() == 0) {
    std::string row;
    for (int i = 0; i < query->columns(); ++i) {
      const host::db::QueryValue v = query->Value(i);
      std::string text = "NULL";
      if (const auto* n = std::get_if<std::int64_t>(&v)) text = std::to_string(*n);
      if (const auto* t = std::get_if<std::string>(&v)) text = *t;
      if (const auto* b = std::get_if<std::vector<std::uint8_t>>(&v)) text.assign(b->begin(), b->end());
      row += query->column_name(i) + "=" + text + "|";
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

// The cheque numbering (void forms, CHKSTATUS 0), the acceptance of printed
// cheques (CHKSTATUS 2) and the posting run clear the batch control before
// they walk its batches, and each works in a transaction, where an entry
// save is not refused. Run one after another on one QMPOST over two ready
// batches of two cheques each, the first three commands over the range of
// both batches: the numbering writes no entry, the acceptance rewrites only
// the headers of the cheques it accepts, the posting run only the header of
// each entry it posts, and none rewrites a line. Until the posting run
// the lines and the header of the cheque left unprinted stay byte for byte
// as they were made, and each command commits only its own transaction
// (none for the check).
TEST_F(Cheques, NumberingAcceptanceAndPostingRewriteOnlyTheirOwnEntries) {
  using host::db::WriteKind;
  // The bank has its cheque numbers checked: the reference check walks
  // the entries.
  Run("open b QM0003\nput b BANKCODE TDBANK\nread b\nput b SWDUPRCPT 0\nupdate b\n"
      "expect 0\npost b\nexpect 0\n");
  Make({{{"-5"}, "A"}, {{"-6"}, "B"}}, true);
  Make({{{"-7"}, "C"}, {{"-8"}, "D"}}, true);
  const std::string path = company_.path();
  const std::string unprinted = R"("BATCHID" = ? AND "ENTRYNO" = ?)";
  const std::vector<host::db::SqlValue> entry = {host::db::SqlBytes("000002"),
                                                 host::db::SqlBytes("00002")};
  const std::vector<std::string> lines = StoredRows(path, "QMBTDT"),
                                 headers = StoredRows(path, "QMBTHD"),
                                 last = StoredRows(path, "QMBTHD", unprinted, entry);
  ASSERT_EQ(lines.size(), 4u);
  ASSERT_EQ(last.size(), 1u);
  auto on = host::testing::SignOnTo(
      path, "ADMIN", true,
      host::meter::ScriptedMeterFactory(std::make_shared<host::meter::MeterScript>()),
      host::core::Date{20260302});
  host::client::View p;
  ASSERT_TRUE(on->client.Open("QM0095", &p).ok());
  using Puts = std::vector<std::pair<const char*, std::string>>;
  struct Step {
    const char* name;
    Puts puts;
    int header_rewrites;  // of QMBTHD; any other change of QMBTHD or QMBTDT is a fault
    int commits;          // the command's own transaction
    std::vector<std::string> messages;
  };
  const Puts range = {{"POSTTYPE", "2"},        {"SWGETRANGE", "1"},     {"BANKCODEFR", "TDBANK"},
                      {"BANKCODETO", "TDBANK"}, {"BATCHIDFR", "000001"}, {"BATCHIDTO", "000009"},
                      {"UNIQUIFIER", "1"},      {"CHKSTYLE", "1"},       {"CHKLINES", "10"}};
  const auto with = [&](Puts more) {
    more.insert(more.begin(), range.begin(), range.end());
    return more;
  };
  const Step steps[] = {
      // Walks the entries of both batches.
      {"reference check", with({{"CHKSTATUS", "0"}, {"SWCHKREF", "1"}, {"SWUNPOSTED", "1"}}), 0,
       0, {}},
      // Voids the four cheques: 1001 to 1004.
      {"numbering", with({{"CHKSTATUS", "0"}, {"SWCHKREF", "0"}, {"CHKLASTVAL", "0"}}), 0, 1, {}},
      // Accepts 1005 to 1007: both cheques of the first batch, the first
      // of the second.
      {"acceptance", with({{"CHKSTATUS", "2"}, {"CHKENDNO", "1007"}, {"CHKLASTVAL", "1007"}}), 3,
       1, {}},
      {"posting", {{"POSTTYPE", "0"}, {"SWGETRANGE", "1"}, {"BATCHIDTO", "000002"}}, 4, 1,
       {"message QM 37966: 2 batches were posted with posting sequence 1."}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    for (const auto& [field, value] : step.puts)
      EXPECT_TRUE(p.Put(field, value, false).ok()) << field;
    WriteCounts writes;
    host::db::SetWriteObserver(&CountRowWrite, &writes);
    const host::client::Outcome outcome = p.Run(QM_OP_PROCESS);
    host::db::SetWriteObserver(nullptr);
    EXPECT_EQ(outcome.status, 0);
    std::vector<std::string> messages;
    for (const std::string& line : host::client::OutcomeLines(outcome))
      if (!line.starts_with("trace: ")) messages.push_back(line);
    EXPECT_EQ(messages, step.messages);
    EXPECT_EQ((writes[{WriteKind::kRewrite, "QMBTHD"}]), step.header_rewrites);
    EXPECT_EQ((writes[{WriteKind::kCommit, ""}]), step.commits);
    for (const auto& [write, n] : writes)
      if ((write.second == "QMBTHD" && write.first != WriteKind::kRewrite) ||
          write.second == "QMBTDT")
        ADD_FAILURE() << "change of kind " << static_cast<int>(write.first) << " to '"
                      << write.second << "', " << n << " times";
    EXPECT_EQ(StoredRows(path, "QMBTDT"), lines);
    if (step.header_rewrites == 0) EXPECT_EQ(StoredRows(path, "QMBTHD"), headers);
    if (std::string(step.name) != "posting")
      EXPECT_EQ(StoredRows(path, "QMBTHD", unprinted, entry), last);
  }
  p.Close();
}
}  // namespace
}  // namespace qm::posting::cheque_tests
