// The QM G/L entry view's third key (the consolidation's order: sequence,
// bank, date, entry) on the table a new company's activation made and on a table made before the
// key existed, which gets it at its next Open.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QMGLEN/layout.h"
#include "host/core/date_time.h"
#include "host/db/database.h"
#include "host/runtime/subview_calls.h"
#include "modules/sample/testing/company_copies.h"
#include "host/testing/company.h"

namespace qm::glentries {
namespace {

using host::client::View;

class GLEntryKeys : public ::testing::Test {
 protected:
  host::client::Client& client() { return session_->client; }

  // The stored keys of QMGLEN, as field names, through a connection of the
  // test's own.
  std::vector<std::vector<std::string>> StoredKeys() {
    std::unique_ptr<host::db::Database> db;
    EXPECT_EQ(host::db::Database::Open(company_.path(), &db), 0);
    host::db::TableDef def;
    EXPECT_EQ(db->DescribeTable(QMGLEN::kTable, &def), 0);
    std::vector<std::vector<std::string>> keys;
    for (const host::db::KeyDef& k : def.keys) {
      EXPECT_TRUE(k.unique());
      std::vector<std::string> names;
      for (int s : k.segments) names.push_back(def.fields[s].name);
      keys.push_back(names);
    }
    return keys;
  }

  // QMGLEN as a company made before the third key has it: its first two
  // keys only.
  void MakeTwoKeyTable() {
    std::unique_ptr<host::db::Database> db;
    ASSERT_EQ(host::db::Database::Open(company_.path(), &db), 0);
    host::db::TableDef def;
    ASSERT_EQ(db->DescribeTable(QMGLEN::kTable, &def), 0);
    def.keys.resize(2);
    ASSERT_EQ(db->DropTable(QMGLEN::kTable), 0);
    ASSERT_EQ(db->CreateTable(def), 0) << db->last_error();
  }

  // Inserts an entry; reads every entry in the order of key 2, each as
  // "sequence bank date entry".
  void Insert(View& v, const char* sequence, const char* entry, const char* bank,
              const char* date) {
    v.Run(QM_OP_INIT);
    v.Put("BSEQUENCE", sequence);
    v.Put("ESEQUENCE", entry);
    v.Put("BANK", bank);
    v.Put("TRANSDATE", date);
    ASSERT_EQ(v.Run(QM_OP_INSERT).status, 0) << sequence << " " << entry;
  }
  std::vector<std::string> InConsolidationOrder(View& v) {
    std::vector<std::string> out;
    EXPECT_EQ(SvOrder(v.handle(), 2), 0);
    EXPECT_EQ(v.Browse("", true).status, 0);
    while (v.Run(QM_OP_FETCH).status == 0) {
      std::string row, text;
      for (const char* f : {"BSEQUENCE", "BANK", "TRANSDATE", "ESEQUENCE"}) {
        v.Get(f, &text);
        row += (row.empty() ? "" : " ") + text;
      }
      out.push_back(row);
    }
    return out;
  }

  host::testing::TestCompany company_{ActivatedCompanyCopy};
  std::unique_ptr<host::testing::SignedOn> session_ = company_.SignOn();
};

const std::vector<std::vector<std::string>> kKeys = {
    {"BSEQUENCE", "ESEQUENCE"},
    {"BSEQUENCE", "ESEQUENCE", "BANK", "TRANSDATE"},
    {"BSEQUENCE", "BANK", "TRANSDATE", "ESEQUENCE"},
};

TEST_F(GLEntryKeys, ANewTableHasTheThirdKey) {
  EXPECT_EQ(StoredKeys(), kKeys);
  View v;
  ASSERT_EQ(client().Open("QM0036", &v).status, 0);
  EXPECT_EQ(StoredKeys(), kKeys);  // left alone
}

TEST_F(GLEntryKeys, ATwoKeyTableGetsItOnceAndOrdersByIt) {
  ASSERT_NO_FATAL_FAILURE(MakeTwoKeyTable());
  ASSERT_EQ(StoredKeys().size(), 2u);
  View v;
  ASSERT_EQ(client().Open("QM0036", &v).status, 0);
  EXPECT_EQ(StoredKeys(), kKeys);
  View again;  // a table that has it is left as it is
  ASSERT_EQ(client().Open("QM0036", &again).status, 0);
  EXPECT_EQ(StoredKeys(), kKeys);
  again.Close();

  ASSERT_NO_FATAL_FAILURE(Insert(v, "2", "1", "TDBANK", "2026-03-02"));
  ASSERT_NO_FATAL_FAILURE(Insert(v, "1", "1", "TDBANK", "2026-03-01"));
  ASSERT_NO_FATAL_FAILURE(Insert(v, "1", "2", "CIBC", "2026-03-02"));
  ASSERT_NO_FATAL_FAILURE(Insert(v, "1", "3", "TDBANK", "2026-03-01"));
  ASSERT_NO_FATAL_FAILURE(Insert(v, "1", "4", "CIBC", "2026-03-01"));
  ASSERT_EQ(v.Run(QM_OP_POST).status, 0);
  const std::vector<std::string> order = InConsolidationOrder(v);
  // Within a sequence by bank and date, then entry; sequence 2 after.
  EXPECT_EQ(order, (std::vector<std::string>{
                       "1 CIBC 2026-03-01 4", "1 CIBC 2026-03-02 2", "1 TDBANK 2026-03-01 1",
                       "1 TDBANK 2026-03-01 3", "2 TDBANK 2026-03-02 1"}));
  v.Close();
}

// The date defaults of a new entry and line (the other defaults are in the
// view script entry_views.qms): today, by the clock.
TEST(GLEntryDefaults, DatesStartToday) {
  host::testing::TestCompany company{ActivatedCompanyCopy};
  auto session = company.SignOn();
  const struct {
    const char* roto_id;
    const char* field;
  } cases[] = {{"QM0036", "TRANSDATE"}, {"QM0035", "TRANSDATE"}, {"QM0035", "RATEDATE"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.roto_id) + " " + c.field);
    View v;
    ASSERT_EQ(session->client.Open(c.roto_id, &v).status, 0);
    const host::core::Date before = host::core::SystemClock().Today();
    ASSERT_EQ(v.Run(QM_OP_INIT).status, 0);
    const host::core::Date after = host::core::SystemClock().Today();
    std::string text;
    v.Get(c.field, &text);
    host::core::Date date;
    ASSERT_EQ(host::core::DateParse(text, &date), 0) << text;
    EXPECT_TRUE(date == before || date == after) << text;
    v.Close();
  }
}

}  // namespace
}  // namespace qm::glentries
