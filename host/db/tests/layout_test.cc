// Definitions the store refuses, and the fit of a definition to the stored
// table at open.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "host/db/dictionary.h"
#include "host/db/store_status.h"
#include "store_fixture.h"

namespace host::db::testing {
namespace {

// Feeds the store altered copies of the sample table definition and checks the status, the error
// text and what is left in the database. The sample has nine fields in 58 bytes, so index 9 and
// offset 58 are the first free places, and several tests build on that. Definitions go in through
// CreateTable or CreateTables and are checked again through OpenTable or DescribeTable. One test
// edits the stored layout through a second SQLite connection, past the store's own checks. Cases
// in a loop must not affect one another, so a changed definition is rebuilt, or a damaged layout
// put back, before the next one.
class LayoutTest : public StoreTest {};

TEST_F(LayoutTest, DefinitionsNoTableCanHaveAreRefused) {
  using core::FieldType;
  // The lambdas capture nothing, so they convert to plain function pointers. Each spoils one thing
  // in an otherwise valid definition, which ties the refusal to that fault. Two cases sit right at
  // a limit: segment 9 is one past the last of nine fields, and a record of 57 bytes cuts off the
  // final byte of the sample's 58.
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
    // A new copy for each case keeps an earlier fault from causing a later refusal.
    TableDef def = SampleDef();
    c.spoil(def);
    EXPECT_EQ(db_->CreateTable(def), status::kInvalidValue);
  }
  std::unique_ptr<Table> t;
  EXPECT_EQ(db_->OpenTable(SampleDef(), &t), kTableNotFound);  // none was made
}

// With several faults the refusal names the first field in the record that
// has one, and that field's first fault (name, repeat, type, place).
TEST_F(LayoutTest, TheRefusalNamesTheFirstFaultyField) {
  using core::FieldType;
  // The expected text is matched as a part of last_error(), so the wording after it is free. It
  // quotes the field name as the definition spells it, which tells two look-alike fields apart.
  struct Case {
    const char* what;
    void (*spoil)(TableDef&);
    const char* names;
  } cases[] = {
      {"repeat before a bad type",
       [](TableDef& d) {
         // Names are compared without regard to case, so this repeats REFERENCE at index 1. Index
         // 2 is reached before the bad type at index 5.
         d.fields[2].name = "Reference";
         d.fields[5].type = static_cast<FieldType>(0);
       },
       "QMTEST.Reference: field name repeated"},
      {"bad type before a repeat",
       [](TableDef& d) {
         // Within one field the name is checked before the type, but the order of fields comes
         // first: index 1 is reported although index 6 has a name fault.
         d.fields[1].type = static_cast<FieldType>(0);
         d.fields[6].name = "bankcode";
       },
       "QMTEST.REFERENCE: type 0"},
      {"the later of three alike",
       [](TableDef& d) {
         // Index 4 is reached before index 7, whatever the order of these assignments, so the
         // message has the lower-case spelling.
         d.fields[7].name = "DATE";
         d.fields[4].name = "date";
       },
       "QMTEST.date: field name repeated"},
      {"a long name before its look-alike",
       [](TableDef& d) {
         // This name has 12 characters, and its first ten match the next field's name if case is
         // ignored. The fault must be the length of the first name, not a repeat found after
         // cutting it.
         d.fields[1].name = "BANKCODEXYZ1";
         d.fields[2].name = "bankcodexy";
       },
       "QMTEST.BANKCODEXYZ1: field name is not"},
      {"a repeat before a bad name",
       [](TableDef& d) {
         // Both fields now called RATE stand before index 8, so the repeat is met before the
         // reserved name.
         d.fields[3].name = "RATE";
         d.fields[8].name = "rowid";
       },
       "QMTEST.RATE: field name repeated"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TableDef def = SampleDef();
    c.spoil(def);
    EXPECT_EQ(db_->CreateTable(def), status::kInvalidValue);
    EXPECT_NE(db_->last_error().find(c.names), std::string::npos) << db_->last_error();
  }
}

// The stored table is the sample plus a trailing field NOTE (10 bytes).
TEST_F(LayoutTest, OpenChecksTheDefinitionAgainstTheStoredLayout) {
  // NOTE takes bytes 58 to 67, which makes the record 68 bytes. The additional key means that the
  // plain sample is shorter in fields, in bytes and in keys, and the first case below shows that
  // it still opens.
  TableDef longer = SampleDef();
  longer.record_length = 68;
  longer.fields.push_back({"NOTE", 58, 10, core::FieldType::kText, 0});
  longer.keys.push_back({3, {kRef}});
  ASSERT_EQ(db_->CreateTable(longer), 0);

  struct Case {
    const char* what;
    void (*change)(TableDef&);
    // When set, the definition must match the stored layout in full. Otherwise it may stop early,
    // but what it does declare has to agree.
    bool exact;
    Status expected;
  } cases[] = {
      {"shorter definition", [](TableDef&) {}, false, 0},
      {"same as stored", [](TableDef& d) { d = TableDef(); }, false, 0},
      {"exact but shorter", [](TableDef&) {}, true, kTableMismatch},
      {"longer record", [](TableDef& d) { d.record_length = 70; }, false, kTableMismatch},
      {"more fields",
       [](TableDef& d) {
         // NOTE agrees with the stored field, so the mismatch comes from MORE, whose two bytes at
         // 68 and 69 lie past the stored record.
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
    // An empty name is the marker left by the "same as stored" case: a lambda without captures
    // cannot reach the local definition, so it is put in here.
    if (def.name.empty()) def = longer;
    std::unique_ptr<Table> t;
    EXPECT_EQ(db_->OpenTable(def, &t, c.exact), c.expected) << db_->last_error();
    if (c.expected == 0) {
      // An opened table reports the stored length of 68 even when the caller's definition said 58.
      // Buffers must be sized from this value.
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
  // The bytes for NOTE have to exist before PutText writes them at offset 58.
  r.resize(68, 0);
  PutText(r, longer, 9, "KEEP ME");
  ASSERT_EQ(Cursor(*full).Insert(r.data()), 0);

  Cursor c(*view);
  // Sized by the opened table, not by SampleDef(): a read returns the whole stored record, NOTE
  // included.
  Record got(view->def().record_length, 0);
  // Only the leading bytes, which hold the key 0 values that Read looks up, are filled in. The
  // rest stays zero, so NOTE can only come from the table.
  std::memcpy(got.data(), r.data(), 28);
  ASSERT_EQ(c.Read(0, got.data()), 0);
  EXPECT_EQ(GetText(got, longer, 9), "KEEP ME   ");
  PutInt(got, longer, kFlag, 3);
  ASSERT_EQ(c.Rewrite(got.data()), 0);

  // Starts as the record first inserted, with flag and all, so the 3 checked below must have been
  // read from the table.
  Record after = r;
  ASSERT_EQ(Cursor(*full).Read(0, after.data()), 0);
  EXPECT_EQ(GetText(after, longer, 9), "KEEP ME   ");
  EXPECT_EQ(GetInt(after, longer, kFlag), 3);
}

// The stored layout of QMTEST edited by hand in the company file, as an
// unfriendly user or a damaged disk would: every read of it is refused with
// an error that names the table, before any record is read or allocated.
TEST_F(LayoutTest, DamagedStoredLayoutsAreRefusedNamingTheTable) {
  ASSERT_EQ(db_->CreateTable(SampleDef()), 0);
  // A second connection to the same file changes the dictionary rows directly, which the store's
  // own calls would refuse to do.
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(path_.c_str(), &raw), SQLITE_OK);
  const std::string field = "UPDATE host_fields SET ";
  // The position is appended last. For example, "offset = -4" and "2" give an UPDATE of the QMTEST
  // field at position 2 alone.
  const std::string of = " WHERE table_name = 'QMTEST' AND position = ";
  // Some numbers look valid once they are narrowed to 32 bits: 4294967354 is 2^32 + 58, the true
  // record length, and 4294967297 is 2^32 + 1. An offset of 2147483647 plus a size of 10 no longer
  // fits a signed 32-bit sum. The checks therefore have to work on the wide values as stored.
  struct Case {
    const char* what;
    std::string sql;
  } const cases[] = {
      {"an extra field row past the record",
       "INSERT INTO host_fields VALUES ('QMTEST', 9, 'EXTRA', 50, 100, 1, 0)"},
      {"an extra field row at the largest offset",
       "INSERT INTO host_fields VALUES ('QMTEST', 9, 'EXTRA', 2147483647, 10, 1, 0)"},
      {"a record of 19 GB", "UPDATE host_tables SET record_length = 19000000000"},
      {"a length whose low 32 bits are the true one",
       "UPDATE host_tables SET record_length = 4294967354"},
      {"a record of 2 MB", "UPDATE host_tables SET record_length = 2000000"},
      {"a record shorter than its fields", "UPDATE host_tables SET record_length = 40"},
      {"a record of no bytes", "UPDATE host_tables SET record_length = 0"},
      {"a negative offset", field + "offset = -4" + of + "2"},
      {"a size its type cannot have", field + "size = 9" + of + "3"},
      {"a text of no bytes", field + "size = 0" + of + "7"},
      {"a text running past the record", field + "size = 60" + of + "1"},
      {"an unknown type", field + "type = 42" + of + "5"},
      {"a type beyond an int", field + "type = 4294967297" + of + "5"},
      {"decimals beyond its digits", field + "decimals = 40" + of + "4"},
      {"a name with a blank", field + "name = 'SW FLAG'" + of + "5"},
      {"a name with a quote", field + "name = 'RA\"TE'" + of + "6"},
      {"an empty name", field + "name = ''" + of + "6"},
      {"a name of eleven", field + "name = 'RATERATERAT'" + of + "6"},
      {"a repeated name", field + "name = 'rate'" + of + "7"},
      {"the rowid's name", field + "name = 'ROWID'" + of + "7"},
      {"no fields", "DELETE FROM host_fields"},
      {"a key without segments", "DELETE FROM host_key_segments WHERE key_no = 1"},
      {"no keys", "DELETE FROM host_keys; DELETE FROM host_key_segments"},
      {"a segment of no field",
       "UPDATE host_key_segments SET field_name = 'NOSUCH' WHERE key_no = 1 AND position = 1"},
      {"a segment of a key that does not exist",
       "INSERT INTO host_key_segments VALUES ('QMTEST', 7, 0, 'DATE')"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    char* error = nullptr;
    // The transaction makes a case with two statements one change, and the commit lets db_ see it.
    ASSERT_EQ(sqlite3_exec(raw, ("BEGIN; " + c.sql + "; COMMIT").c_str(), nullptr, nullptr,
                           &error),
              SQLITE_OK)
        << (error ? error : "");
    std::unique_ptr<Table> t;
    EXPECT_NE(db_->OpenTable(SampleDef(), &t), 0);
    EXPECT_EQ(t, nullptr);
    EXPECT_NE(db_->last_error().find("QMTEST"), std::string::npos) << db_->last_error();
    // Opening by name passes no definition to compare with, so here the refusal must come from the
    // stored layout itself.
    EXPECT_NE(db_->OpenTable("QMTEST", &t), 0);
    TableDef described;
    EXPECT_NE(db_->DescribeTable("QMTEST", &described), 0);
    // A refused description must not hand back the fields it had read so far.
    EXPECT_TRUE(described.fields.empty());

    // The layout as it was, for the next case.
    ASSERT_EQ(db_->Begin(), 0);
    // This has to clear added rows too, such as field position 9 or key 7, and not just overwrite
    // the sample's own.
    ASSERT_EQ(WriteLayout(*db_, SampleDef()), 0) << db_->last_error();
    ASSERT_EQ(db_->Commit(), 0);
    ASSERT_EQ(db_->OpenTable(SampleDef(), &t), 0) << db_->last_error();
  }
  sqlite3_close(raw);
}

// Many tables in one call: all or none, each checked as CreateTable checks
// it, before any is made.
TEST_F(LayoutTest, CreateTablesMakesAllOrNone) {
  auto named = [](const char* name) {
    TableDef d = SampleDef();
    d.name = name;
    return d;
  };
  // Same name as the plain QMTWO but one field, one byte and all keys after the first fewer, so
  // the two can't both be made.
  TableDef other = named("QMTWO");
  other.fields.pop_back();
  other.record_length -= 1;
  other.keys.resize(1);
  TableDef broken = named("QMBAD");
  broken.keys.clear();
  ASSERT_EQ(db_->CreateTable(named("QMOLD")), 0);
  TableDef old_other = named("QMOLD");
  old_other.keys.resize(1);
  // Made past the store, so it has a table but no dictionary entry. SQLite ignores case in table
  // names, which is why LOOSE collides with it.
  ASSERT_EQ(sqlite3_exec(db_->handle(), "CREATE TABLE loose (a INTEGER)", nullptr, nullptr,
                         nullptr),
            SQLITE_OK);
  // In each list a valid QMONE comes first, so a call that created tables as it went would leave
  // it behind.
  struct Case {
    const char* what;
    std::vector<TableDef> defs;
    Status expected;
  } refused[] = {
      {"one definition no table can have", {named("QMONE"), broken}, status::kInvalidValue},
      {"one name twice with two layouts", {named("QMONE"), named("QMTWO"), other},
       kTableMismatch},
      {"a stored table of another layout", {named("QMONE"), old_other}, kTableMismatch},
      {"a table outside the dictionary", {named("QMONE"), named("LOOSE")},
       status::kHostFailure},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(db_->CreateTables(c.defs), c.expected);
    TableDef described;
    EXPECT_EQ(db_->DescribeTable("QMONE", &described), kTableNotFound);
    EXPECT_EQ(db_->DescribeTable("QMTWO", &described), kTableNotFound);
  }

  // A stored table of the same layout and a name given twice alike are kept.
  const std::vector<TableDef> good = {named("QMONE"), other, named("QMOLD"), named("QMONE")};
  ASSERT_EQ(db_->CreateTables(good), 0) << db_->last_error();
  std::vector<std::string> names;
  ASSERT_EQ(ListLayouts(*db_, &names), 0);
  // Four definitions give three tables: the second QMONE adds nothing, and the loose table is not
  // listed.
  EXPECT_EQ(names, (std::vector<std::string>{"QMOLD", "QMONE", "QMTWO"}));
  for (const TableDef& def : good) {
    std::unique_ptr<Table> t;
    // The exact open shows that QMTWO got the shorter layout and that QMOLD kept its own.
    EXPECT_EQ(db_->OpenTable(def, &t, true), 0) << def.name << ": " << db_->last_error();
  }
}

}  // namespace
}  // namespace host::db::testing
