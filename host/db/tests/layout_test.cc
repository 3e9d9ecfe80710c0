// Definitions the store refuses, and the fit of a definition to the stored
// table at open.
#include <gtest/gtest.h>

#include "host/db/store_status.h"
#include "store_fixture.h"

namespace host::db::testing {
namespace {

class LayoutTest : public StoreTest {};

TEST_F(LayoutTest, DefinitionsNoTableCanHaveAreRefused) {
  using core::FieldType;
  struct Case {
    const char* what;
    void (*spoil)(TableDef&);
  } cases[] = {
      {"empty name", [](TableDef& d) { d.name = ""; }},
      {"name of nine", [](TableDef& d) { d.name = "QMTOOLONG"; }},
      {"quote in name", [](TableDef& d) { d.name = "QM\"X"; }},
      {"SQLite's own name", [](TableDef& d) { d.name = "sqlite_x"; }},
      {"field name quote", [](TableDef& d) { d.fields[0].name = "A\"B"; }},
      {"field named rowid", [](TableDef& d) { d.fields[0].name = "ROWID"; }},
      {"field repeated", [](TableDef& d) { d.fields[1].name = "bankcode"; }},
      {"type 0", [](TableDef& d) { d.fields[0].type = static_cast<FieldType>(0); }},
      {"date of 4", [](TableDef& d) { d.fields[kDate].size = 4; }},
      {"decimals beyond digits", [](TableDef& d) { d.fields[kAmount].decimals = 19; }},
      {"field past the record", [](TableDef& d) { d.record_length = 57; }},
      {"no keys", [](TableDef& d) { d.keys.clear(); }},
      {"key without segments", [](TableDef& d) { d.keys[1].segments.clear(); }},
      {"segment of no field", [](TableDef& d) { d.keys[1].segments.push_back(9); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TableDef def = SampleDef();
    c.spoil(def);
    EXPECT_EQ(db_->CreateTable(def), status::kInvalidValue);
  }
  std::unique_ptr<Table> t;
  EXPECT_EQ(db_->OpenTable(SampleDef(), &t), kTableNotFound);  // none was made
}

// The stored table is the sample plus a trailing field NOTE (10 bytes).
TEST_F(LayoutTest, OpenChecksTheDefinitionAgainstTheStoredLayout) {
  TableDef longer = SampleDef();
  longer.record_length = 68;
  longer.fields.push_back({"NOTE", 58, 10, core::FieldType::kText, 0});
  longer.keys.push_back({3, {kRef}});
  ASSERT_EQ(db_->CreateTable(longer), 0);

  struct Case {
    const char* what;
    void (*change)(TableDef&);
    bool exact;
    Status expected;
  } cases[] = {
      {"shorter definition", [](TableDef&) {}, false, 0},
      {"same as stored", [](TableDef& d) { d = TableDef(); }, false, 0},
      {"exact but shorter", [](TableDef&) {}, true, kTableMismatch},
      {"longer record", [](TableDef& d) { d.record_length = 70; }, false, kTableMismatch},
      {"more fields",
       [](TableDef& d) {
         d.fields.push_back({"NOTE", 58, 10, core::FieldType::kText, 0});
         d.fields.push_back({"MORE", 68, 2, core::FieldType::kInt16, 0});
         d.record_length = 70;
       },
       false, kTableMismatch},
      {"key 0 segments",
       [](TableDef& d) { d.keys[0].segments.pop_back(); }, false, kTableMismatch},
      {"field moved", [](TableDef& d) { d.fields[kFlag].offset = 44; }, false, kTableMismatch},
      {"key order differs", [](TableDef& d) { d.keys[1].segments = {kDate, kBank}; }, false,
       kTableMismatch},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TableDef def = SampleDef();
    c.change(def);
    if (def.name.empty()) def = longer;
    std::unique_ptr<Table> t;
    EXPECT_EQ(db_->OpenTable(def, &t, c.exact), c.expected) << db_->last_error();
    if (c.expected == 0) {
      EXPECT_EQ(t->def().record_length, 68);
    }
  }
}

// A view with the shorter definition keeps the stored record's extra bytes.
TEST_F(LayoutTest, ExtraStoredBytesSurviveWritesThroughTheShorterDefinition) {
  TableDef longer = SampleDef();
  longer.record_length = 68;
  longer.fields.push_back({"NOTE", 58, 10, core::FieldType::kText, 0});
  ASSERT_EQ(db_->CreateTable(longer), 0);
  std::unique_ptr<Table> full, view;
  ASSERT_EQ(db_->OpenTable(longer, &full), 0);
  ASSERT_EQ(db_->OpenTable(SampleDef(), &view), 0);

  Record r = Sample("B1", "R1", 1);
  r.resize(68, 0);
  PutText(r, longer, 9, "KEEP ME");
  ASSERT_EQ(Cursor(*full).Insert(r.data()), 0);

  Cursor c(*view);
  Record got(view->def().record_length, 0);
  std::memcpy(got.data(), r.data(), 28);
  ASSERT_EQ(c.Read(0, got.data()), 0);
  EXPECT_EQ(GetText(got, longer, 9), "KEEP ME   ");
  PutInt(got, longer, kFlag, 3);
  ASSERT_EQ(c.Rewrite(got.data()), 0);

  Record after = r;
  ASSERT_EQ(Cursor(*full).Read(0, after.data()), 0);
  EXPECT_EQ(GetText(after, longer, 9), "KEEP ME   ");
  EXPECT_EQ(GetInt(after, longer, kFlag), 3);
}

}  // namespace
}  // namespace host::db::testing
