// How often a posting run writes each row of the transactions it makes:
// counted by the store's write observer around a run in the test's own
// process, beside the values the rows end with.
#include <gtest/gtest.h>

#include <string>

#include "batch_scripts.h"
#include "sample_company.h"
#include "write_counts.h"

namespace qm::posting {
namespace {

using host::db::WriteKind;
using testing::BatchPosting;
using testing::PostCountingWrites;
using testing::Rows;
using testing::WriteCounts;

// Each entry's transaction header is inserted once, holding the values the
// run gives it after its lines (reconciliation, lock, batch and entry), and
// its first audit row is inserted once with the header's state before the
// run reconciled it, or reconciled when the run also locks the header: no
// header or audit row is rewritten.
TEST_F(BatchPosting, EachTransactionHeaderAndItsFirstAuditRowAreWrittenOnce) {
  struct Case {
    const char* batch;
    std::initializer_list<std::pair<const char*, const char*>> puts;
    const char* reconciled;  // RECONCILED of the headers and of their audit rows
    const char* locked;      // SWTRLOCKED of the headers
    const char* period;      // PDRECON of the headers
  } cases[] = {
      {"000001", {}, "0", "0", "00"},
      {"000002", {{"SWRECON", "2"}, {"SWLOCKTR", "1"}}, "1", "1", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.batch);
    const std::string r = std::string("W") + c.batch;
    Make({.entries = {{r + "-1", "100"}, {r + "-2", "25"}}});
    int status = -1;
    WriteCounts counts = PostCountingWrites(company_.path(), c.batch, c.puts, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ((counts[{WriteKind::kInsert, "QMTRHD"}]), 2);
    EXPECT_EQ((counts[{WriteKind::kRewrite, "QMTRHD"}]), 0);
    EXPECT_EQ((counts[{WriteKind::kInsert, "QMTRAU"}]), 2);
    EXPECT_EQ((counts[{WriteKind::kRewrite, "QMTRAU"}]), 0);
    std::string header_rows;
    const std::string header = std::string("BATCHID ") + c.batch + ";RECONCILED " +
                               c.reconciled + ";SWTRLOCKED " + c.locked + ";NEXTAUDCNT 1" +
                               (*c.period ? std::string(";PDRECON ") + c.period : "");
    Check(Rows("QM0018", std::string("BATCHID = \"") + c.batch + "\"",
               {header + ";ENTRYNO 00001;BANKAMOUNT 100", header + ";ENTRYNO 00002;BANKAMOUNT 25"}));
    // The sample company has no audit rows of its own: those of each case
    // are the two its run wrote.
    Check(Rows("QM0060", std::string("RECONCILED = ") + c.reconciled,
               {"COUNTER 1;BANKCODE TDBANK", "COUNTER 1;BANKCODE TDBANK"}));
  }
}

// The run's G/L control row is inserted at its first entry and updated once
// with the count of its entries, not once per entry; read after the commit
// it counts every entry posted.
TEST_F(BatchPosting, TheGlControlRowIsInsertedOnceAndUpdatedOnceWithItsCount) {
  Make({.entries = {{"G1", "10"}, {"G2", "20"}, {"G3", "30"}}});
  int status = -1;
  WriteCounts counts = PostCountingWrites(company_.path(), "000001", {}, &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ((counts[{WriteKind::kInsert, "QMGLEN"}]), 3);
  EXPECT_EQ((counts[{WriteKind::kInsert, "QMGLCO"}]), 1);
  EXPECT_EQ((counts[{WriteKind::kRewrite, "QMGLCO"}]), 1);
  EXPECT_EQ((counts[{WriteKind::kDelete, "QMGLCO"}]), 0);
  Check(Rows("QM0034", "", {"BSEQUENCE 1;NENTRIES 3;NEXTENTRY 4"}) +
        Rows("QM0036", "", {"ESEQUENCE 1;AENTRYNUM 1", "ESEQUENCE 2;AENTRYNUM 2",
                            "ESEQUENCE 3;AENTRYNUM 3"}));
}

}  // namespace
}  // namespace qm::posting
