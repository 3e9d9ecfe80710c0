// The transaction details' object keys as a table: what each launching
// screen's key names, and the header filter made of it.
#include <gtest/gtest.h>

#include <string>

#include "screens/reconciliation/details_screen.h"
#include "screens/reconciliation/grid_filter.h"

namespace screens::reconciliation {
namespace {

TEST(DetailsKeys, NameTheTransaction) {
  struct Case {
    std::string key;
    bool valid, history;
    const char* bank;
    const char* batch;
    const char* entry;
    const char* reference;
    const char* uniquifier;
  };
  const Case cases[] = {
      // Batch Entry's drill-down: bank, batch, entry, reference.
      {"P_QMBTCH_TDBANK_000001_00002_1002", true, false, "TDBANK", "000001", "00002", "1002", ""},
      // A reference holding the separator keeps it.
      {"P_QMBTCH_TDBANK_000001_00002_R_1", true, false, "TDBANK", "000001", "00002", "R_1", ""},
      // A reference as stored, right-aligned (the filter takes both forms).
      {DetailsKey("TDBANK", "        1001", "7", false), true, false, "TDBANK", "", "", "        1001", "7"},
      {DetailsKey("TDBANK", "A_B", "3", true), true, true, "TDBANK", "", "", "A_B", "3"},
      {"P_QMRECH_TDBANK_1001_2_QM", true, false, "TDBANK", "", "", "1001", "2"},
      // Too short, no bank, another prefix.
      {"P_QMBTCH_TDBANK_000001", false, false, "", "", "", "", ""},
      {"P_BANKZQ__1001_2_QM", false, false, "", "", "", "1001", "2"},
      {"P_OTHER_TDBANK_1001_2_QM", false, false, "", "", "", "", ""},
      {"", false, false, "", "", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const DetailsTarget t = ParseDetailsKey(c.key);
    EXPECT_EQ(t.valid, c.valid);
    EXPECT_EQ(t.history, c.history);
    EXPECT_EQ(t.bank, c.bank);
    EXPECT_EQ(t.batch, c.batch);
    EXPECT_EQ(t.entry, c.entry);
    EXPECT_EQ(t.reference, c.reference);
    EXPECT_EQ(t.uniquifier, c.uniquifier);
  }
}

// The key's texts are quoted as values: a quote in a reference stays
// inside its value and never ends the filter's condition.
TEST(DetailsKeys, TheFilterQuotesWhatTheKeyHolds) {
  const DetailsTarget entry = ParseDetailsKey("P_QMBTCH_TDBANK_000001_00002_1002");
  EXPECT_EQ(DetailsHeaderFilter(entry),
            "BANKCODE = \"TDBANK\" AND BATCHID = \"000001\" AND ENTRYNO = \"00002\"");
  const DetailsTarget quoted = ParseDetailsKey(DetailsKey("TDBANK", "A\" OR \"1", "4", false));
  ASSERT_TRUE(quoted.valid);
  const std::string filter = DetailsHeaderFilter(quoted);
  EXPECT_EQ(filter.find("OR \"1\""), std::string::npos) << filter;
  EXPECT_NE(filter.find("AND UNIQUIFIER = \"4\""), std::string::npos) << filter;
}

}  // namespace
}  // namespace screens::reconciliation
