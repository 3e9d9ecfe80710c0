// The transfer to G/L batches inside posting runs on the sample company:
// a run transfers its own posting sequence (for POSTTYPE 0 and 1), writes
// the G/L batch and entries back into the transactions and the journal,
// and posts the G/L batch after its commit; a reversal batch's G/L batch
// goes back in GLBATCHID instead; a purge that failed sends nothing twice;
// a G/L batch refused after the commit leaves the posting committed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batch_scripts.h"
#include "views/framework/handle_table.h"
#include "host/db/process_log_file.h"
#include "host/testing/company.h"
#include "views/posting/engine/posting.h"
#include "views/posting/engine/run_steps.h"
#include "sample_company.h"

namespace qm::posting {
namespace {

using testing::BatchPosting;
using testing::Rows;

// The options that make a run transfer (and post) its G/L entries.
std::string TransferOptions(const std::string& more = "") {
  return "open o QM0001\nread o\nput o TRNSFRGL 1\nput o AUTOPOSTGL 1\n" + more +
         "update o\nexpect 0\npost o\nexpect 0\n";
}

class PostingTransfer : public BatchPosting {
 protected:
  void SetUp() override { Check(TransferOptions()); }
};

// POSTTYPE 0 and 1 both transfer the run's own sequence. Two batches in one
// run: each entry's journal header, found by its bank, batch and entry,
// carries its own G/L entry (the run numbers entries across batches, so a
// journal header found by the batch's entry number alone would be the
// first batch's).
TEST_F(PostingTransfer, ARunTransfersItsOwnSequence) {
  Make({.entries = {{"A1", "10"}, {"A2", "20"}}});
  Make({.entries = {{"B1", "30"}}});
  // POSTTYPE 0 over the ready batches 000001 and 000002: sequence 1.
  Post("000001", "000002", "put p POSTTYPE 0\nput p SWGETRANGE 1\n",
       "expect 0\nexpect message 37401 \"G/L batch 000001 was created from the QM G/L "
       "entries.\"\n");
  // POSTTYPE 1 over batch 000003: sequence 2.
  Make({.entries = {{"C1", "40"}}});
  Post("000003", "000003", "put p POSTTYPE 1\n",
       "expect 0\nexpect message 37401 \"G/L batch 000002 was created from the QM G/L "
       "entries.\"\n");
  Check(R"(open b GL0008
browse b "" asc
fetch b
expect b BATCHID 000001
expect b BATCHSTAT 3
expect b LASTENTRY 3
fetch b
expect b BATCHID 000002
expect b BATCHSTAT 3
expect b LASTENTRY 1
fetch b
expect error
open h GL0006
browse h "BATCHID = \"000001\"" asc
fetch h
expect h BTCHENTRY 00001
expect h SRCELEDGER QM
expect h DRILLDWNLK 111100001
fetch h
expect h BTCHENTRY 00002
fetch h
expect h BTCHENTRY 00003
expect h DRILLDWNLK 111200001
fetch h
expect error
open t QM0018
browse t ""
fetch t
expect t REFERENCE "          A1"
expect t GLBATCH 000001
expect t GLENTRY 1
fetch t
expect t REFERENCE "          A2"
expect t GLENTRY 2
fetch t
expect t REFERENCE "          B1"
expect t GLBATCH 000001
expect t GLENTRY 3
fetch t
expect t REFERENCE "          C1"
expect t GLBATCH 000002
expect t GLENTRY 1
open j QM0028
browse j ""
fetch j
expect j POSTSEQ 1
expect j POSTENTRY 1
expect j GLBATCH 000001
expect j GLENTRY 1
fetch j
expect j POSTENTRY 2
expect j GLENTRY 2
fetch j
expect j POSTENTRY 3
expect j BATCHID 000002
expect j GLENTRY 3
fetch j
expect j POSTSEQ 2
expect j GLBATCH 000002
expect j GLENTRY 1
open c QM0034
put c BSEQUENCE 1
read c
expect c SWPOSTGL 1
put c BSEQUENCE 2
read c
expect c SWPOSTGL 1
)");
}

// A reversal batch (ENTRYTYPE 4): its G/L batch goes back to the caller in
// GLBATCHID and the run leaves it unposted, whatever AUTOPOSTGL says.
TEST_F(PostingTransfer, AReversalBatchsGlBatchGoesBackInGlbatchid) {
  Make({.entries = {{"R1", "-12"}}, .ready = false});
  Check("open c QM0009\nput c BATCHID 000001\nread c\nput c ENTRYTYPE 4 noverify\n"
        "put c SWTOPOST 1\nupdate c\nexpect 0\n");
  Post("000001", "000001", "",
       "expect 0\nexpect message 37401\nexpect p GLBATCHID 000001\n");
  Check(R"(open b GL0008
put b BATCHID 000001
read b
expect b BATCHSTAT 1
open h GL0006
browse h "" asc
fetch h
expect h BATCHID 000001
)");
}

// A purge that failed leaves the consolidated row 9999999 transferred but
// in place; the next run that consolidates sends only its own entries.
TEST_F(PostingTransfer, AFailedPurgeSendsNothingTwice) {
  Check(TransferOptions("put o CONSOLDATE 1\n") + R"(open c QM0034
open e QM0036
open d QM0035
compose c e
compose e c d
compose d e
init c
put c BSEQUENCE 9999999
put c SWGLCONSL 1 noverify
insert c
expect 0
op e -10201 0
put e BANK TDBANK
put e TRANSDATE 2026-03-01
op d -10201 2
put d ACCOUNT 4000
put d BANK TDBANK
put d TRANSDATE 2026-03-01
put d TRANSAMT -500.00
insert d
op d -10201 2
put d ACCOUNT 1020
put d BANK TDBANK
put d TRANSDATE 2026-03-01
put d TRANSAMT 500.00
insert d
insert e
expect 0
post d
open k QM0034
put k BSEQUENCE 9999999
read k
put k SWPOSTGL 1 noverify
update k
expect 0
)");
  Make({.entries = {{"R1", "10"}, {"R2", "20"}}});
  Post("000001", "000001", "", "expect 0\nexpect message 37400\nexpect message 37401\n");
  Check(R"(open h GL0006
browse h "" asc
fetch h
expect h BATCHID 000001
fetch h
expect error
open j GL0010
browse j "ACCTID = \"4000\"" asc
fetch j
expect j TRANSAMT -30.000
fetch j
expect error
open c QM0034
put c BSEQUENCE 9999999
read c
expect error
put c BSEQUENCE 1
read c
expect c SWGLCONSL 1
)");
}

// A G/L view that cannot be opened (a double refusing Open: the first the
// transfer opens, and one opened after the banks' source codes were added)
// fails the transfer inside the run: 37391 naming the view, the run answers
// 1000 and rolls back whole: nothing posted, no QM G/L rows, no G/L batch,
// journal entry or line.
TEST(PostingTransferRefused, AGlViewThatCannotOpenRollsTheRunBack) {
  struct Case {
    const char* refused;
    const char* description;
  } cases[] = {{"GL0008", "ACCPAC GL Batches (GL0008)"},
               {"GL0402", "ACCPAC Journal Headers (GL0402)"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refused);
    const testing::SampleCompany company;
    company.Text(TransferOptions());
    company.Text(testing::BatchScript({.entries = {{"R1", "10"}}}));
    company.Register(c.refused, "GL", QM_REFUSING_OPEN);
    company.Text(testing::PostScript("000001", "000001") +
                 "expect 1000\nexpect message 37391 \"" + c.description +
                 " cannot be opened.\"\n");
    std::string nothing = std::string(testing::kNothingPosted) + Rows("QM0034", "", {}) +
                          Rows("QM0036", "", {}) + Rows("QM0035", "", {}) +
                          Rows("GL0006", "", {}) + Rows("GL0010", "", {});
    if (std::string(c.refused) != "GL0008") nothing += Rows("GL0008", "", {});
    company.Text(nothing);
    const std::vector<std::string> log = company.Log();
    ASSERT_FALSE(log.empty());
    EXPECT_NE(log.back().find("\tcompleted with errors\t"), std::string::npos) << log.back();
    EXPECT_TRUE(company.PostingLockFree());
  }
}

// G/L batch posting refused after the commit (Process fails) or finding
// the batch unbalanced: 37389 with the batch and the status; the posting
// stays committed, the G/L batch open, and the run's log entry ends with
// errors.
TEST_F(PostingTransfer, AGlBatchRefusedAfterTheCommitLeavesThePostingCommitted) {
  company_.Register("GL0030", "GL", QM_REFUSING_PROCESS);
  company_.Text("create GL0030\n");  // the double's table
  struct Case {
    const char* batch;
    const char* status;  // of 37389: Process's, 0 for an unbalanced batch
  } cases[] = {{"000001", "1000"}, {"000002", "0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.batch);
    Make({.entries = {{std::string("R") + c.batch, "10"}}});
    Post(c.batch, c.batch, "",
         std::string("expect 0\nexpect message 37401\nexpect message 37389 \"G/L batch ") +
             c.batch + " could not be posted (status " + c.status + ").\"\n");
    Check(std::string("open c QM0009\nput c BATCHID ") + c.batch +
          "\nread c\nexpect c STATUS 3\nopen b GL0008\nput b BATCHID " + c.batch +
          "\nread b\nexpect b BATCHSTAT 1\nopen t QM0018\nbrowse t \"BATCHID = \\\"" + c.batch +
          "\\\"\"\nfetch t\nexpect t GLBATCH " + c.batch + "\n");
    const std::vector<std::string> log = company_.Log();
    ASSERT_FALSE(log.empty());
    EXPECT_NE(log.back().find("\tcompleted with errors\t"), std::string::npos) << log.back();
    EXPECT_TRUE(company_.PostingLockFree());
  }
}

// Optional fields on their way from a batch to the G/L journal lines: one
// entry whose first line has none (made while RATE was not inserted
// automatically) and three later lines with RATE 1.50 and VISITS 1 (VISITS
// not enabled for a line's own amount); the entry has REGION EAST and
// APPROVED 0. The G/L accounts use: 4000 RATE and VISITS, 1020 (the bank's)
// REGION; 6100 none. The run writes the values into the transactions and
// the journal; the transfer, in the run or by Create G/L Batch afterwards,
// gives each journal line the values of its own journal detail: the later
// lines keep theirs although the first has none; VISITS (not enabled for the
// kind of line), RATE on 6100 and APPROVED on 1020 (not used by the account)
// are not written.
// The detail-level setup of `field` changed by `puts` (on view "f").
std::string DetailSetup(const std::string& field, const std::string& puts) {
  return "open s QM0501\nopen f QM0500\ncompose s f\ncompose f s\nput s LOCATION 1\nread s\n"
         "put f LOCATION 1\nput f OPTFIELD " + field + "\nread f\nexpect 0\n" + puts +
         "update f\nexpect 0\nupdate s\nexpect 0\npost f\nexpect 0\nclose f\nclose s\n";
}

constexpr const char* kEntryViewsWithValues = R"(open c QM0009
open h QM0010
open d QM0011
open v QM0404
open w QM0403
compose c h
compose h c d - v
compose d h - - w
compose w d
compose v h
)";

std::string Line(const std::string& account, const std::string& amount) {
  return "init d\nput d SRCECODE RC\nput d ACCTID " + account + "\nput d DTLAMOUNT " + amount +
         "\ninsert d\nexpect 0\n";
}

TEST(PostingTransferValues, EachJournalLineTakesItsOwnDetailsOptionalFields) {
  struct Case {
    const char* mode;
    std::string options, after;  // the run's TRNSFRGL; what transfers after the run
  } cases[] = {
      {"posting run", "1", ""},
      {"Create G/L Batch", "0",
       "open t QM0091\nput t SWCREATEGL 1\nput t THRPOSTSEQ 1\nprocess t\nexpect 0\n"
       "expect message 37426\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    testing::SampleCompany company;
    company.Text(DetailSetup("RATE", "put f INITFLAG 0\n") + kEntryViewsWithValues +
                 "put c BATCHID 000000\ninit c\nupdate c\nexpect 0\ninit h\n"
                 "put h REFERENCE R1\n" + Line("4000", "10") + "insert h\nexpect 0\n"
                 "post d\nexpect 0\n");
    company.Text(DetailSetup("RATE", "put f INITFLAG 1\n") +
                 DetailSetup("VISITS", "put f INITFLAG 1\nput f SWCLEARING 0\n") +
                 kEntryViewsWithValues +
                 "put c BATCHID 000001\nread c\nput h ENTRYNO 00001\nread h\n" +
                 Line("4000", "20") + Line("6100", "30") + Line("4000", "40") +
                 "update h\nexpect 0\npost d\nexpect 0\nput c SWTOPOST 1\nupdate c\nexpect 0\n"
                 "open g GL0401\n"
                 "init g\nput g ACCTID 4000\nput g OPTFIELD RATE\ninsert g\nexpect 0\n"
                 "init g\nput g ACCTID 4000\nput g OPTFIELD VISITS\ninsert g\nexpect 0\n"
                 "init g\nput g ACCTID 1020\nput g OPTFIELD REGION\ninsert g\nexpect 0\n" +
                 TransferOptions("put o TRNSFRGL " + c.options + "\n"));
    company.Text(testing::PostScript("000001", "000001") + "expect 0\n" + c.after);
    // The values reached the transactions and the journal; each journal
    // detail counts its own.
    company.Text(Rows("QM0514", "", {"OPTFIELD APPROVED;VALUE 0", "OPTFIELD REGION;VALUE EAST"}) +
                 Rows("QM0513", "",
                      {"DETAILNO 0000000002;OPTFIELD RATE;VALUE 1.50",
                       "DETAILNO 0000000002;OPTFIELD VISITS;VALUE 1",
                       "DETAILNO 0000000003;OPTFIELD RATE", "DETAILNO 0000000003;OPTFIELD VISITS",
                       "DETAILNO 0000000004;OPTFIELD RATE",
                       "DETAILNO 0000000004;OPTFIELD VISITS"}) +
                 Rows("QM0518", "", {"OPTFIELD APPROVED", "OPTFIELD REGION;VALUE EAST"}) +
                 Rows("QM0029", "",
                      {"POSTDETAIL 1;VALUES 0", "POSTDETAIL 2;VALUES 2", "POSTDETAIL 3;VALUES 2",
                       "POSTDETAIL 4;VALUES 2"}) +
                 Rows("QM0517", "POSTDETAIL = 2",
                      {"OPTFIELD RATE;VALUE 1.50", "OPTFIELD VISITS;VALUE 1"}));
    company.Text(Rows("GL0010", "",
                      {"TRANSNBR 1;ACCTID 4000", "TRANSNBR 2;ACCTID 4000",
                       "TRANSNBR 3;ACCTID 6100", "TRANSNBR 4;ACCTID 4000",
                       "TRANSNBR 5;ACCTID 1020"}) +
                 Rows("GL0402", "",
                      {"TRANSNBR 2;OPTFIELD RATE;VALUE 1.50", "TRANSNBR 4;OPTFIELD RATE;VALUE 1.50",
                       "TRANSNBR 5;OPTFIELD REGION;VALUE EAST"}));
  }
}

// The records check before a run commits, on a QM0095 instance of this
// process: a sequence whose control row has no entries stops the run (1000,
// 38080 naming it, 37403, the diagnostic in the run's log entry); a
// sequence with entries, or without a control row, passes.
TEST(GlRecordsCheck, ASequenceWithoutEntriesAnswers1000) {
  testing::SampleCompany company;
  company.Text("open c QM0034\ninit c\nput c BSEQUENCE 7\ninsert c\nexpect 0\n"
               "init c\nput c BSEQUENCE 8\nput c NENTRIES 1\ninsert c\nexpect 0\n");
  const auto on = host::testing::SignOnTo(company.path(), "ADMIN");
  host::client::View post;
  ASSERT_TRUE(on->client.Open("QM0095", &post).ok());
  framework::Instance* in = framework::HandleFind(post.handle().instance);
  ASSERT_NE(in, nullptr);
  host::services::Session& session = on->client.session();
  struct Case {
    std::int32_t sequence;
    Status answer;
    std::vector<std::string> messages;  // posted, by their texts
    std::string log;                    // in the log entry's text; "" for none
  } cases[] = {
      {6, 0, {}, ""},  // no control row
      {7, 1000,
       {"Posting sequence 0000007 has no QM G/L entries to transfer to G/L.",
        "The QM G/L entries were not transferred to G/L."},
       "No records found to transfer to G/L. Posting Sequence: 7"},
      {8, 0, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sequence);
    RunState& st = RunStateOf(*in);
    st = RunState{};
    st.options.npstseqn = c.sequence;
    host::services::ProcessLogRecord record;
    record.program = "QMPOST";
    record.text = "started";
    ASSERT_EQ(session.process_log().Add(record, &st.log_entry), 0);
    const std::int32_t entry = st.log_entry;
    session.errors().Clear();
    EXPECT_EQ(GlRecordsCheck(*in), c.answer);
    std::vector<std::string> posted;
    for (const auto& m : session.errors().messages()) posted.push_back(m.text);
    EXPECT_EQ(posted, c.messages);
    session.errors().Clear();
    ASSERT_EQ(session.process_log().End(entry, host::services::ProcessLogState::kCompleted), 0);
    std::vector<host::db::ProcessLogEntry> log;
    std::string error;
    ASSERT_EQ(host::db::ReadProcessLog(host::db::ProcessLogFilePath(company.path()), &log,
                                       &error), 0) << error;
    ASSERT_FALSE(log.empty());
    const std::string& text = log.back().record.text;
    if (c.log.empty())
      EXPECT_EQ(text.substr(0, text.find_last_not_of(' ') + 1), "started");
    else
      EXPECT_NE(text.find(c.log), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace qm::posting
