// Tables from definitions: create, describe, drop, count and delete, also
// by a translated filter.
#include <gtest/gtest.h>

#include <cstring>

#include "host/db/dictionary.h"
#include "host/db/filter.h"
#include "host/db/sql_access.h"
#include "host/db/sql_exec.h"
#include "host/db/store_status.h"
#include "store_fixture.h"

namespace host::db::testing {
namespace {

class TableTest : public StoreTest {};

TEST_F(TableTest, CreateDescribeDrop) {
  const TableDef def = SampleDef();
  ASSERT_EQ(db_->CreateTable(def), 0) << db_->last_error();
  TableDef stored;
  ASSERT_EQ(db_->DescribeTable("QMTEST", &stored), 0);
  EXPECT_EQ(stored.record_length, def.record_length);
  ASSERT_EQ(stored.fields.size(), def.fields.size());
  EXPECT_EQ(stored.fields[kAmount].decimals, 3);
  EXPECT_EQ(stored.keys[1].segments, (std::vector<int>{kBank, kDate}));
  EXPECT_FALSE(stored.keys[1].unique());
  FieldDef f;
  int position = -1;
  ASSERT_EQ(ReadFieldLayout(*db_, "QMTEST", "DATE", &f, &position), 0);
  EXPECT_EQ(position, kDate);
  EXPECT_EQ(f.offset, 28);
  EXPECT_EQ(ReadFieldLayout(*db_, "QMTEST", "NOSUCH", &f), status::kNotFound);
  KeyDef k;
  EXPECT_EQ(ReadKeyLayout(*db_, "QMTEST", 2, &k), status::kNotFound);

  // Creating it again keeps its rows; another layout under the name is refused.
  ASSERT_EQ(db_->OpenTable(def, &table_), 0);
  Insert({Sample("B1", "R1", 1)});
  EXPECT_EQ(db_->CreateTable(def), 0);
  EXPECT_EQ(Count(), 1);
  TableDef other = def;
  other.fields[kRef].size = 10;
  other.fields[kRef].offset = 12;
  EXPECT_EQ(db_->CreateTable(other), kTableMismatch);
  table_.reset();

  ASSERT_EQ(db_->DropTable("QMTEST"), 0);
  EXPECT_EQ(db_->DescribeTable("QMTEST", &stored), kTableNotFound);
  EXPECT_EQ(db_->DropTable("QMTEST"), kTableNotFound);
  EXPECT_EQ(db_->OpenTable(def, &table_), kTableNotFound);
  EXPECT_EQ(db_->CreateTable(def), 0);  // the name is free again
}

// A table found missing inside a write transaction is not looked up in
// the dictionary again, yet is found as soon as it can exist: created on
// this connection, given back by a rollback, or created by another session
// before the next transaction.
TEST_F(TableTest, ATableFoundMissingIsFoundOnceItExists) {
  const TableDef def = SampleDef();
  const auto opens = [&] {
    table_.reset();
    return db_->OpenTable(def, &table_);
  };
  ASSERT_EQ(db_->Begin(), 0);
  EXPECT_EQ(opens(), kTableNotFound);
  EXPECT_EQ(opens(), kTableNotFound);
  EXPECT_EQ(db_->last_error(), "no table QMTEST");
  ASSERT_EQ(db_->CreateTable(def), 0);
  EXPECT_EQ(opens(), 0);
  ASSERT_EQ(db_->Begin(), 0);
  table_.reset();
  ASSERT_EQ(db_->DropTable("QMTEST"), 0);
  EXPECT_EQ(opens(), kTableNotFound);
  EXPECT_EQ(opens(), kTableNotFound);
  ASSERT_EQ(db_->Rollback(), 0);
  EXPECT_EQ(opens(), 0);
  ASSERT_EQ(db_->Commit(), 0);

  TableDef later = def;
  later.name = "QMLATER";
  ASSERT_EQ(db_->Begin(), 0);
  EXPECT_EQ(db_->OpenTable(later, &table_), kTableNotFound);
  ASSERT_EQ(db_->Commit(), 0);
  std::unique_ptr<Database> second = OpenDb();
  ASSERT_EQ(second->CreateTable(later), 0);
  ASSERT_EQ(db_->Begin(), 0);
  EXPECT_EQ(db_->OpenTable(later, &table_), 0) << db_->last_error();
  ASSERT_EQ(db_->Commit(), 0);
}

// A table the dictionary lists and the database no longer holds (dropped
// behind the store's back), or a field of it, is refused at its open on
// either engine, naming the table, not read as something it is not.
TEST_F(TableTest, ATableTheDatabaseLostIsRefusedAtTheOpen) {
  struct Lost {
    const char* table;
    const char* sql;
  };
  for (const Lost& lost : {Lost{"QMTEST", "DROP TABLE \"QMTEST\""},
                           Lost{"QMSHORT", "ALTER TABLE \"QMSHORT\" DROP COLUMN \"RATE\""}}) {
    SCOPED_TRACE(lost.sql);
    TableDef def = SampleDef();
    def.name = lost.table;
    ASSERT_EQ(db_->CreateTable(def), 0) << db_->last_error();
    ASSERT_EQ(ExecuteSql(*db_, lost.sql), 0) << db_->last_error();
    std::unique_ptr<Table> table;
    EXPECT_NE(db_->OpenTable(def, &table), 0);
    EXPECT_EQ(table, nullptr);
    EXPECT_NE(db_->last_error().find(lost.table), std::string::npos) << db_->last_error();
  }
}

// A table opened again inside the write transaction that opened it takes
// the layout that open read and proved: its rows read as before, by key
// and by row. Whatever could have changed the table or the dictionary
// since (a statement of the connection's own, a drop, a rollback, another
// session between transactions) sends the next open back to the database,
// which refuses a table it lost.
TEST_F(TableTest, ATableOpenedAgainInsideATransactionIsJudgedAfterEveryChange) {
  const TableDef def = SampleDef();
  ASSERT_EQ(db_->CreateTable(def), 0) << db_->last_error();
  const auto opens = [&](std::unique_ptr<Table>* table) {
    table->reset();
    return db_->OpenTable(def, table);
  };
  ASSERT_EQ(db_->Begin(), 0);
  ASSERT_EQ(opens(&table_), 0) << db_->last_error();
  Insert({Sample("B1", "R1", 1, 20260115, 4250)});
  std::unique_ptr<Table> again;
  ASSERT_EQ(opens(&again), 0) << db_->last_error();
  {
    Cursor c(*again);
    Record r = Sample("B1", "R1", 1);
    ASSERT_EQ(c.Read(0, r.data()), 0) << db_->last_error();
    EXPECT_EQ(r, Sample("B1", "R1", 1, 20260115, 4250));
    EXPECT_EQ(c.Check(), 0) << db_->last_error();  // read again by its row
  }
  again.reset();
  table_.reset();
  ASSERT_EQ(ExecuteSql(*db_, "ALTER TABLE \"QMTEST\" DROP COLUMN \"RATE\""), 0)
      << db_->last_error();
  EXPECT_NE(opens(&again), 0);
  EXPECT_NE(db_->last_error().find("QMTEST"), std::string::npos) << db_->last_error();
  ASSERT_EQ(db_->Rollback(), 0);

  ASSERT_EQ(db_->Begin(), 0);
  ASSERT_EQ(opens(&again), 0) << db_->last_error();
  again.reset();
  ASSERT_EQ(db_->Begin(), 0);
  ASSERT_EQ(db_->DropTable("QMTEST"), 0) << db_->last_error();
  EXPECT_EQ(opens(&again), kTableNotFound);
  ASSERT_EQ(db_->Rollback(), 0);
  EXPECT_EQ(opens(&again), 0) << db_->last_error();
  again.reset();
  ASSERT_EQ(db_->Commit(), 0);

  // Between two transactions another session gives the name another layout.
  ASSERT_EQ(db_->Begin(), 0);
  ASSERT_EQ(opens(&again), 0) << db_->last_error();
  again.reset();
  ASSERT_EQ(db_->Commit(), 0);
  {
    std::unique_ptr<Database> second = OpenDb();
    ASSERT_EQ(second->DropTable("QMTEST"), 0) << second->last_error();
    TableDef other = def;
    other.fields[kRef].size = 10;
    other.fields[kRef].offset = 12;
    ASSERT_EQ(second->CreateTable(other), 0) << second->last_error();
  }
  ASSERT_EQ(db_->Begin(), 0);
  EXPECT_EQ(opens(&again), kTableMismatch);
  ASSERT_EQ(db_->Commit(), 0);
}

TEST_F(TableTest, DeleteAllAndCount) {
  MakeSample();
  Insert({Sample("B1", "R1", 1), Sample("B1", "R2", 1), Sample("B2", "R1", 1)});
  std::int64_t deleted = 0;
  ASSERT_EQ(table_->DeleteAll(&deleted), 0);
  EXPECT_EQ(deleted, 3);
  EXPECT_EQ(Count(), 0);
}

// A key added to a table made without it: its index and layout together,
// once; a table whose rows would repeat a unique key keeps its layout.
TEST_F(TableTest, AddKeyToAStoredTable) {
  MakeSample();
  Insert({Sample("B2", "R1", 3, 20260101), Sample("B1", "R2", 1, 20260101),
          Sample("B1", "R1", 2, 20260102)});
  const KeyDef by_uniquifier{0, {kUniq, kBank}};
  const KeyDef by_date{0, {kDate}};
  struct Refused {
    const char* table;
    int number;
    KeyDef key;
    Status status;
  };
  const Refused refused[] = {
      {"NOSUCH", 2, by_uniquifier, kTableNotFound},
      {"QMTEST", 3, by_uniquifier, status::kInvalidValue},  // not the next key
      {"QMTEST", 2, {0, {kUniq, 99}}, status::kInvalidValue},
      {"QMTEST", 2, {0, {}}, status::kInvalidValue},
      {"QMTEST", 1, by_uniquifier, kTableMismatch},  // key 1 is another key
      {"QMTEST", 2, by_date, kDuplicateKey},         // two rows of 20260101
  };
  TableDef stored;
  for (const Refused& r : refused) {
    SCOPED_TRACE(std::string(r.table) + " key " + std::to_string(r.number));
    EXPECT_EQ(db_->AddKey(r.table, r.number, r.key), r.status);
    ASSERT_EQ(db_->DescribeTable("QMTEST", &stored), 0);
    EXPECT_EQ(stored.keys.size(), 2u);
  }
  EXPECT_EQ(db_->AddKey("QMTEST", 1, SampleDef().keys[1]), status::kDbOk);

  ASSERT_EQ(db_->AddKey("QMTEST", 2, by_uniquifier), 0) << db_->last_error();
  ASSERT_EQ(db_->DescribeTable("QMTEST", &stored), 0);
  ASSERT_EQ(stored.keys.size(), 3u);
  EXPECT_EQ(stored.keys[2].segments, by_uniquifier.segments);
  EXPECT_EQ(db_->AddKey("QMTEST", 2, by_uniquifier), status::kDbOk);

  // A definition with the key opens the table, walks it in the key's order,
  // and the key refuses a repeat.
  TableDef with_key = SampleDef();
  with_key.keys.push_back(by_uniquifier);
  table_.reset();
  ASSERT_EQ(db_->OpenTable(with_key, &table_), 0) << db_->last_error();
  Cursor c(*table_);
  Record r(with_key.record_length, 0);
  std::vector<std::int64_t> order;
  for (Status s = c.First(2, 0, r.data()); s == 0; s = c.Next(r.data()))
    order.push_back(GetInt(r, with_key, kUniq));
  EXPECT_EQ(order, (std::vector<std::int64_t>{1, 2, 3}));
  EXPECT_EQ(c.Insert(Sample("B1", "R9", 2).data()), kDuplicateKey);
}

// A storage index comes with its table, or with an open of a table made
// without it where the connection may write at once: an open under a read
// snapshot leaves it to a later open. It is no part of the layout, and one
// naming no field is refused.
TEST_F(TableTest, StorageIndexesComeWithTheTableOrALaterOpen) {
  const auto indexed = [](Database& db) {
    bool found = false;
    EXPECT_EQ(RunSql(db, db.connection().dialect().index_columns, {std::string_view("QMTEST$i0")},
                     [&](engine::Statement&) { found = true; }),
              0);
    return found;
  };
  TableDef with_index = SampleDef();
  with_index.indexes = {{kBank, kFlag, kRef, kUniq}};
  MakeSample();
  Insert({Sample("B1", "R1", 1, 20260101, 0, 1), Sample("B1", "R2", 2, 20260101, 0, 0)});
  table_.reset();
  ASSERT_EQ(db_->BeginReadSnapshot(), 0);
  ASSERT_EQ(db_->OpenTable(with_index, &table_), 0) << db_->last_error();
  EXPECT_FALSE(indexed(*db_));
  EXPECT_EQ(Count(), 2);
  db_->EndReadSnapshot();
  table_.reset();
  ASSERT_EQ(db_->OpenTable(with_index, &table_), 0) << db_->last_error();
  EXPECT_TRUE(indexed(*db_));
  EXPECT_TRUE(indexed(*OpenDb()));
  TableDef stored;
  ASSERT_EQ(db_->DescribeTable("QMTEST", &stored), 0);
  EXPECT_TRUE(stored.indexes.empty());
  ASSERT_EQ(db_->ReadStorageIndexes(&stored), 0) << db_->last_error();
  EXPECT_EQ(stored.indexes, with_index.indexes);
  EXPECT_EQ(db_->CreateTable(with_index), 0);  // the same layout
  EXPECT_EQ(Count(), 2);

  table_.reset();
  ASSERT_EQ(db_->DropTable("QMTEST"), 0);
  EXPECT_FALSE(indexed(*db_));
  ASSERT_EQ(db_->CreateTable(with_index), 0) << db_->last_error();
  EXPECT_TRUE(indexed(*db_));
  TableDef nameless = SampleDef();
  nameless.name = "QMBAD";
  nameless.indexes = {{kBank, 99}};
  EXPECT_EQ(db_->CreateTable(nameless), status::kInvalidValue);
}

// The highest value of an integer field, wherever its record lies in key
// order, including the uncommitted rows of the connection's transaction.
TEST_F(TableTest, HighestOfAnIntegerField) {
  MakeSample();
  std::int64_t highest = -1;
  ASSERT_EQ(table_->Highest("UNIQUIFIER", &highest), 0);
  EXPECT_EQ(highest, 0);  // empty
  Insert({Sample("B1", "R1", 7, 20260115, 0, 3), Sample("B2", "R1", 900, 20260115, 0, -4),
          Sample("B9", "R9", 20, 20260115, 0, 2)});
  ASSERT_EQ(table_->Highest("UNIQUIFIER", &highest), 0);
  EXPECT_EQ(highest, 900);
  ASSERT_EQ(table_->Highest("SWFLAG", &highest), 0);
  EXPECT_EQ(highest, 3);
  ASSERT_EQ(db_->Begin(), 0);
  Insert({Sample("B0", "R0", 901)});
  ASSERT_EQ(table_->Highest("UNIQUIFIER", &highest), 0);
  EXPECT_EQ(highest, 901);
  ASSERT_EQ(db_->Rollback(), 0);
  ASSERT_EQ(table_->Highest("UNIQUIFIER", &highest), 0);
  EXPECT_EQ(highest, 900);
  // Only integer fields of the table.
  for (const char* field : {"AMOUNT", "REFERENCE", "MISSING"}) {
    highest = -1;
    EXPECT_EQ(table_->Highest(field, &highest), status::kInvalidValue) << field;
    EXPECT_EQ(highest, -1) << field;
  }
}

// Filters of the shapes views write, counted and deleted in SQL, against
// the same filter tested record by record.
TEST_F(TableTest, CountAndDeleteByFilterAgreeWithRecordTests) {
  MakeSample();
  // Quotes, a backslash and SQL text, within the field's 12 characters.
  const std::string hostile = "\" OR 1=1 --\\";
  std::vector<Record> rows = {
      Sample("B1", "R1", 1, 20260101, 0, 1),     Sample("B1", "R2", 1, 20260215, 1500, 1),
      Sample("B1", "R3", 1, 20261231, -20, 0),   Sample("B2", "R1", 1, 20270101, 0, 1),
      Sample("B2", "R2", 1, 20260301, 5, 1),     Sample(hostile, "R1", 1, 20260301, 5, 1),
      Sample("O'Brien", "R1", 1, 20260301, 5, 1),
  };
  Insert(rows);
  const std::string filters[] = {
      "(SWFLAG = 1) AND (AMOUNT = 0)",
      "BANKCODE = " + FilterQuote("B1"),
      "AMOUNT != 0",
      "(DATE >= 20260101) AND (DATE <= 20261231)",
      "(BANKCODE = \"B2\") OR (AMOUNT < 0)",
      "BANKCODE = " + FilterQuote(hostile),
      // LIKE: "%" and "_" over bytes, the value's trailing blanks left out,
      // a backslash only itself.
      "BANKCODE LIKE \"B%\"",
      "(REFERENCE LIKE \"_2\") AND (BANKCODE LIKE \"B1\")",
      "BANKCODE LIKE \"%\\\\%\"",
      "BANKCODE LIKE \"O'B%n\"",
  };
  for (const std::string& text : filters) {
    SCOPED_TRACE(text);
    Filter f;
    FilterError error;
    ASSERT_EQ(Filter::Compile(text, SampleDef(), &f, &error), 0) << error.message;
    int expected = 0;
    for (const Record& r : rows)
      if (f.Match(r.data(), static_cast<int>(r.size())) == kFilterMatch) ++expected;
    SqlClause where;
    ASSERT_EQ(f.ToSql(&where), 0);
    std::int64_t n = -1;
    ASSERT_EQ(table_->Count(where, &n), 0) << db_->last_error();
    EXPECT_EQ(n, expected);
    if (text.find("O'Brien") != std::string::npos) {
      EXPECT_EQ(n, 1);
    }
  }
  Filter f;
  ASSERT_EQ(Filter::Compile("AMOUNT != 0", SampleDef(), &f), 0);
  SqlClause where;
  ASSERT_EQ(f.ToSql(&where), 0);
  std::int64_t deleted = 0;
  ASSERT_EQ(table_->Delete(where, &deleted), 0);
  EXPECT_EQ(deleted, 5);
  EXPECT_EQ(Count(), 2);
}

// A filtered walk in server-filter mode fetches the same records as the
// record tests; with the leading segment fixed it reads only those.
TEST_F(TableTest, FilteredWalkReadsOnlyTheKeyRange) {
  MakeSample();
  std::vector<Record> rows;
  for (const char* bank : {"A", "B", "C"})
    for (int i = 0; i < 20; ++i) rows.push_back(Sample(bank, "R" + std::to_string(i), 1, 20260101, i * 1000));
  Insert(rows);
  Filter f;
  ASSERT_EQ(Filter::Compile("(BANKCODE = \"B\") AND (AMOUNT >= 5)", SampleDef(), &f), 0);
  KeyFilter kf;
  ASSERT_EQ(KeyFilter::Bind(f, SampleDef(), 0, true, &kf), 0);
  ASSERT_EQ(kf.FixedSegments(), 1);
  SqlClause where;
  ASSERT_EQ(f.ToSql(&where), 0);

  Cursor c(*table_);
  c.SetWhere(where);
  c.SetReadAhead(8);
  Record r(SampleDef().record_length, 0);
  ASSERT_EQ(kf.WriteStart(r.data(), static_cast<int>(r.size())), 0);
  int matched = 0;
  for (Status s = c.First(0, kf.FixedSegments(), r.data()); s == 0; s = c.Next(r.data())) {
    EXPECT_EQ(f.Match(r.data(), static_cast<int>(r.size())), kFilterMatch);
    ++matched;
  }
  EXPECT_EQ(matched, 15);
  EXPECT_EQ(c.rows_read(), 15);
}

// Long filters, as a caller joins them from lists, run in their SQL form
// too: counted and walked, they give the rows the record tests give, and
// every value is a bound parameter.
TEST_F(TableTest, LongFiltersCountAndWalkInSql) {
  MakeSample();
  std::vector<Record> rows;
  for (int i = 1; i <= 400; ++i)
    rows.push_back(Sample(i % 3 ? "B1" : "B2", "R" + std::to_string(i), i, 20260101 + i % 28,
                          i * 10));
  Insert(rows);
  const auto chain = [](int n, const char* joiner, auto condition) {
    std::string text;
    for (int i = 0; i < n; ++i) text += (i ? joiner : "") + condition(i);
    return text;
  };
  const auto str = [](auto v) { return std::to_string(v); };
  struct Case {
    const char* what;
    std::string text;
  } cases[] = {
      {"5000 equalities OR'd", chain(5000, " OR ", [&](int i) { return "UNIQUIFIER = " + str(i * 7); })},
      {"5000 mixed OR'd", chain(5000, " OR ", [&](int i) {
         return i % 2 ? "UNIQUIFIER = " + str(i / 9) : "AMOUNT > " + str(3990 + i);
       })},
      {"2500 ranges OR'd", chain(2500, " OR ", [&](int i) {
         return "(UNIQUIFIER >= " + str(i * 11) + " AND UNIQUIFIER <= " + str(i * 11 + 2) + ")";
       })},
      {"5000 inequalities AND'ed", chain(5000, " AND ", [&](int i) { return "UNIQUIFIER != " + str(i * 2); })},
      {"5000 mixed AND'ed", chain(5000, " AND ", [&](int i) {
         return i % 2 ? "UNIQUIFIER > " + str(i / 50 - 20) : "AMOUNT < " + str(3000 + i);
       })},
      {"100 nested levels, a long chain inside", [&] {
         std::string text, close;
         for (int level = 0; level < 99; ++level) {
           text += "UNIQUIFIER != " + str(1000 + level) + (level % 2 ? " OR (" : " AND (");
           close += ")";
         }
         return text + chain(3000, " OR ", [&](int i) { return "AMOUNT = " + str(i * 30); }) + close;
       }()},
      {"100 nested levels, long chains on each", [&] {
         std::string text, close;
         for (int level = 0; level < 99; ++level) {
           // Comparisons no IN list can take: every one a part of its own.
           text += chain(64, level % 2 ? " OR " : " AND ", [&](int i) {
                     return (level % 2 ? "AMOUNT < " : "UNIQUIFIER > ") + str(-1 - i - level);
                   }) + (level % 2 ? " OR (" : " AND (");
           close += ")";
         }
         return text + "BANKCODE = \"B2\"" + close;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Filter f;
    FilterError error;
    ASSERT_EQ(Filter::Compile(c.text, SampleDef(), &f, &error), 0) << error.message;
    std::int64_t expected = 0;
    for (const Record& r : rows)
      if (f.Match(r.data(), static_cast<int>(r.size())) == kFilterMatch) ++expected;
    SqlClause where;
    ASSERT_EQ(f.ToSql(&where), 0);
    EXPECT_EQ(where.text.find_first_of("0123456789"), std::string::npos) << "a value in the text";
    std::int64_t n = -1;
    ASSERT_EQ(table_->Count(where, &n), 0) << db_->last_error();
    EXPECT_EQ(n, expected);

    Cursor walk(*table_);
    walk.SetWhere(where);
    walk.SetReadAhead(500);  // one query: each prepare of a long filter costs
    Record r(SampleDef().record_length, 0);
    std::int64_t walked = 0;
    Status s = walk.First(0, 0, r.data());
    for (; s == 0; s = walk.Next(r.data())) {
      EXPECT_EQ(f.Match(r.data(), static_cast<int>(r.size())), kFilterMatch);
      ++walked;
    }
    EXPECT_EQ(s, status::kEndOfFetch) << db_->last_error();
    EXPECT_EQ(walked, expected);
  }
}

// The longest filter that compiles still runs in SQL; one more condition is
// refused at compiling, naming the bound.
TEST_F(TableTest, AFilterOfTooManyConditionsIsRefusedAtCompiling) {
  MakeSample();
  Insert({Sample("B1", "R1", 1), Sample("B1", "R2", 2)});
  std::string text = "UNIQUIFIER > 1";
  for (int i = 1; i < 32766; ++i) text += " OR DATE = " + std::to_string(i);
  Filter f;
  FilterError error;
  ASSERT_EQ(Filter::Compile(text, SampleDef(), &f, &error), 0) << error.message;
  SqlClause where;
  ASSERT_EQ(f.ToSql(&where), 0);
  std::int64_t n = -1;
  ASSERT_EQ(table_->Count(where, &n), 0) << db_->last_error();
  EXPECT_EQ(n, 1);
  text += " OR UNIQUIFIER = 2";
  EXPECT_EQ(Filter::Compile(text, SampleDef(), &f, &error), status::kInvalidValue);
  EXPECT_NE(error.message.find("at most 32766 conditions"), std::string::npos) << error.message;
}

// CompareKeys orders records as the table's indexes do, whatever the
// segments: texts next to each other in the record (compared as one run),
// in the record's order or not, a date and a packed amount by value, bytes
// followed by a boolean that lies next to them (by value, not as bytes).
TEST_F(TableTest, CompareKeysOrdersAsTheTableDoes) {
  TableDef def = SampleDef();
  def.keys = {{0, {kBank, kRef, kUniq}},
              {3, {kBank, kDate}},
              {3, {kRef, kBank}},
              {3, {kAmount, kRef}},
              {3, {kCode, kInit}}};
  ASSERT_EQ(db_->CreateTable(def), 0) << db_->last_error();
  ASSERT_EQ(db_->OpenTable(def, &table_), 0) << db_->last_error();
  std::vector<Record> records;
  int uniq = 0;
  for (const char* bank : {"B2", "B1", "B10"})
    for (const char* ref : {"R2", "R1", "R10"})
      for (const int date : {20260115, 20251231})
        for (const std::int64_t amount : {-1000, 1, 0, -1, 250000}) {
          Record r = Sample(bank, ref, ++uniq, date, amount);
          const char code[] = {static_cast<char>(uniq % 3 == 0 ? 0xFF : uniq % 5), 'x',
                               static_cast<char>(uniq % 7)};
          std::memcpy(r.data() + def.fields[kCode].offset, code, 3);
          PutInt(r, def, kInit, uniq % 3 == 0 ? 1 : uniq % 3 == 1 ? 256 : -1);
          records.push_back(r);
        }
  Insert(records);
  for (int key = 0; key < static_cast<int>(def.keys.size()); ++key) {
    Cursor c(*table_);
    Record before(def.record_length), at(def.record_length);
    ASSERT_EQ(c.First(key, 0, before.data()), 0) << key;
    int walked = 1;
    while (c.Next(at.data()) == 0) {
      EXPECT_LE(table_->CompareKeys(key, before.data(), at.data()), 0)
          << "key " << key << " row " << walked;
      EXPECT_GE(table_->CompareKeys(key, at.data(), before.data()), 0);
      before = at;
      ++walked;
    }
    EXPECT_EQ(walked, static_cast<int>(records.size()));
  }
  // Ties: equal in the key's segments, whatever else differs.
  EXPECT_EQ(table_->CompareKeys(1, records[0].data(), records[2].data()), 0);
  EXPECT_LT(table_->CompareKeys(3, Sample("B1", "R1", 1, 20260115, -1000).data(),
                                Sample("B1", "R1", 1, 20260115, -1).data()),
            0);
}

}  // namespace
}  // namespace host::db::testing
