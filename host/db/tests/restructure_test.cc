// The table restructure: fields inserted behind an anchor with their
// defaults, keys added, removed and changed by name, refusals that change
// nothing, and a restructure killed at each of its writes.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>

#include "host/db/dictionary.h"
#include "host/db/restructure.h"
#include "host/db/store_status.h"
#include "host/testing/killed_writer.h"
#include "host/db/layout.h"
#include "store_fixture.h"

namespace host::db::testing {
namespace {

using core::FieldType;

// The table's SQL as SQLite keeps it (table and indexes), to see that a
// refused restructure left it as it was.
std::string SchemaText(Database& db) {
  std::string out;
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db.handle(),
                     "SELECT name || ':' || sql FROM sqlite_schema "
                     "WHERE tbl_name = 'QMTEST' ORDER BY name",
                     -1, &stmt, nullptr);
  while (sqlite3_step(stmt) == SQLITE_ROW)
    out += reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)) + std::string("\n");
  sqlite3_finalize(stmt);
  return out;
}

// The sample record `old` as the restructured layout holds it: `size`
// bytes of `fill` inserted at `offset`.
Record Spliced(const Record& old, int offset, const std::vector<std::uint8_t>& fill) {
  Record r(old.begin(), old.begin() + offset);
  r.insert(r.end(), fill.begin(), fill.end());
  r.insert(r.end(), old.begin() + offset, old.end());
  return r;
}

std::vector<Record> SampleRows(int n) {
  std::vector<Record> rows;
  for (int i = 0; i < n; ++i) {
    Record r = Sample(i % 2 ? "B2" : "B1", "R" + std::to_string(i), i, 20260101 + i % 28,
                      1000 * i - 5000, i % 3);
    PutText(r, SampleDef(), kCode, "x\"\\");
    rows.push_back(r);
  }
  return rows;
}

class RestructureTest : public StoreTest {
 protected:
  std::vector<Record> ReadAll(int key = 0) {
    std::unique_ptr<Table> t;
    EXPECT_EQ(db_->OpenTable("QMTEST", &t), 0) << db_->last_error();
    std::vector<Record> out;
    if (!t) return out;
    Cursor c(*t);
    Record r(t->def().record_length, 0);
    for (Status s = c.First(key, 0, r.data()); s == 0; s = c.Next(r.data())) out.push_back(r);
    return out;
  }
};

TEST_F(RestructureTest, InsertedFieldsHoldTheirDefaultsAndTheRowsKeepTheirBytes) {
  MakeSample();
  const std::vector<Record> rows = SampleRows(20);
  Insert(rows);
  table_.reset();
  // Behind REFERENCE (offset 24): a 16-bit number defaulting to 1, a text of
  // zero bytes and a decimal of 0; behind the last field a date.
  const std::vector<std::uint8_t> one = {1, 0};
  RestructureRequest request{"QMTEST",
                             {{"NEWNUM", 2, FieldType::kInt16, 0, "REFERENCE", one},
                              {"NEWTEXT", 4, FieldType::kText, 0, "NEWNUM", {}},
                              {"NEWAMT", 10, FieldType::kDecimal, 3, "NEWTEXT", {}},
                              {"NEWDATE", 5, FieldType::kDate, 0, "INITFLAG", {}}},
                             {}};
  ASSERT_EQ(Restructure(*db_, request), 0) << db_->last_error();

  TableDef stored;
  ASSERT_EQ(db_->DescribeTable("QMTEST", &stored), 0);
  EXPECT_EQ(stored.record_length, 58 + 21);
  EXPECT_EQ(stored.fields[kRef + 1].name, "NEWNUM");
  EXPECT_EQ(stored.fields[kRef + 1].offset, 24);
  EXPECT_EQ(stored.fields[kRef + 3].offset, 30);
  EXPECT_EQ(stored.fields[kUniq + 3].offset, 24 + 16);  // UNIQUIFIER moved up
  EXPECT_EQ(stored.fields.back().name, "NEWDATE");
  EXPECT_EQ(stored.fields.back().offset, 58 + 16);

  std::vector<std::uint8_t> fill = one;
  fill.resize(16, 0);
  std::vector<std::uint8_t> zero_packed(10, 0);
  core::PackedWriteUnscaled(0, 10, zero_packed.data());  // a zero reads back canonical
  std::copy(zero_packed.begin(), zero_packed.end(), fill.begin() + 6);
  std::vector<Record> now = ReadAll(), want;
  for (const Record& row : rows) {
    want.push_back(Spliced(row, 24, fill));
    // NEWDATE: zero, read back as the store reads every zero date (the
    // packed zero, as docs/store.md says).
    want.back().resize(58 + 21, 0);
    core::PackedWriteUnscaled(0, 5, want.back().data() + 74);
  }
  std::sort(now.begin(), now.end());
  std::sort(want.begin(), want.end());
  ASSERT_EQ(now.size(), want.size());
  for (std::size_t i = 0; i < now.size(); ++i) {
    const auto differ = std::mismatch(now[i].begin(), now[i].end(), want[i].begin());
    EXPECT_EQ(differ.first, now[i].end())
        << "row " << i << " differs at byte " << (differ.first - now[i].begin());
  }
  // A record written after the change keeps its new fields' bytes.
  std::unique_ptr<Table> t;
  ASSERT_EQ(db_->OpenTable("QMTEST", &t), 0);
  Record fresh = Spliced(Sample("B9", "R9", 9), 24, std::vector<std::uint8_t>(16, 0));
  fresh.resize(79, 0);
  std::memcpy(fresh.data() + 26, "abcd", 4);
  Cursor c(*t);
  ASSERT_EQ(c.Insert(fresh.data()), 0) << db_->last_error();
  Record back(79, 0);
  std::memcpy(back.data(), fresh.data(), 79);
  ASSERT_EQ(c.Read(0, back.data()), 0);
  EXPECT_EQ(std::memcmp(back.data() + 26, "abcd", 4), 0);
}

TEST_F(RestructureTest, KeysChangedByNameStillFindTheRows) {
  MakeSample();
  Insert(SampleRows(10));
  table_.reset();
  // A field in front of every key segment but BANKCODE; key 1 becomes
  // (REFERENCE, BANKCODE), a key 2 on UNIQUIFIER is added, then key 1 goes.
  RestructureRequest request{"QMTEST",
                             {{"PAD", 7, FieldType::kText, 0, "BANKCODE", {}}},
                             {{KeyOperation::kChange, 1, 3, {"REFERENCE", "BANKCODE"}},
                              {KeyOperation::kAdd, 2, 3, {"UNIQUIFIER"}}}};
  ASSERT_EQ(Restructure(*db_, request), 0) << db_->last_error();
  std::unique_ptr<Table> t;
  ASSERT_EQ(db_->OpenTable("QMTEST", &t), 0);
  const TableDef& def = t->def();
  Record r(def.record_length, 0);
  PutText(r, def, def.FieldIndex("BANKCODE"), "B2");
  PutText(r, def, def.FieldIndex("REFERENCE"), "R3");
  PutInt(r, def, def.FieldIndex("UNIQUIFIER"), 3);
  Cursor c(*t);
  Record found = r;
  ASSERT_EQ(c.Read(0, found.data()), 0);
  found = r;
  ASSERT_EQ(c.Read(1, found.data()), 0);
  EXPECT_EQ(GetInt(found, def, def.FieldIndex("AMOUNT")), -2000);
  t.reset();
  std::vector<Record> by_uniquifier = ReadAll(2);
  ASSERT_EQ(by_uniquifier.size(), 10u);

  ASSERT_EQ(Restructure(*db_, {"QMTEST", {}, {{KeyOperation::kRemove, 1, 0, {}}}}), 0)
      << db_->last_error();
  KeyDef k;
  ASSERT_EQ(ReadKeyLayout(*db_, "QMTEST", 1, &k), 0);
  TableDef stored;
  ASSERT_EQ(db_->DescribeTable("QMTEST", &stored), 0);
  ASSERT_EQ(stored.keys.size(), 2u);
  EXPECT_EQ(stored.fields[stored.keys[1].segments[0]].name, "UNIQUIFIER");
  const std::vector<Record> walk = ReadAll(1);
  ASSERT_EQ(walk.size(), 10u);
  EXPECT_EQ(GetInt(walk[9], stored, stored.FieldIndex("UNIQUIFIER")), 9);

  // The same request again changes nothing and says so.
  const std::string schema = SchemaText(*db_);
  EXPECT_EQ(Restructure(*db_, {"QMTEST", {}, {{KeyOperation::kAdd, 1, 3, {"UNIQUIFIER"}}}}),
            status::kDbOk);
  EXPECT_EQ(SchemaText(*db_), schema);
}

TEST_F(RestructureTest, RefusedRequestsChangeNothing) {
  MakeSample();
  Insert(SampleRows(4));
  table_.reset();
  const FieldInsertion good{"NEWNUM", 2, FieldType::kInt16, 0, "REFERENCE", {}};
  const std::vector<std::uint8_t> bad_packed(10, 0x77);
  struct Case {
    const char* what;
    RestructureRequest request;
    Status status;
    const char* named;  // what last_error() must name
  };
  const std::vector<Case> cases = {
      {"unknown table", {"NOSUCH", {good}, {}}, kTableNotFound, "NOSUCH"},
      {"unknown anchor", {"QMTEST", {{"NEWNUM", 2, FieldType::kInt16, 0, "NOANCHOR", {}}}, {}},
       status::kInvalidValue, "NOANCHOR"},
      {"second field names a stored field",
       {"QMTEST", {good, {"AMOUNT", 2, FieldType::kInt16, 0, "NEWNUM", {}}}, {}},
       status::kInvalidValue, "AMOUNT"},
      {"second field's default cannot be held",
       {"QMTEST", {good, {"NEWAMT", 10, FieldType::kDecimal, 3, "NEWNUM", bad_packed}}, {}},
       status::kInvalidValue, "NEWAMT"},
      {"default of another size",
       {"QMTEST", {good, {"NEWI4", 4, FieldType::kInt32, 0, "NEWNUM", {1, 0}}}, {}},
       status::kInvalidValue, "NEWI4"},
      {"field with a quote in its name",
       {"QMTEST", {good, {"A\"B", 2, FieldType::kInt16, 0, "NEWNUM", {}}}, {}},
       status::kInvalidValue, "A\"B"},
      {"unknown key segment",
       {"QMTEST", {good}, {{KeyOperation::kAdd, 2, 3, {"NEWNUM", "NOSEG"}}}},
       status::kInvalidValue, "NOSEG"},
      {"key not next", {"QMTEST", {good}, {{KeyOperation::kAdd, 5, 3, {"NEWNUM"}}}},
       status::kInvalidValue, "key 5"},
      {"key not stored", {"QMTEST", {good}, {{KeyOperation::kRemove, 4, 0, {}}}},
       status::kInvalidValue, "key 4"},
      {"unique key the rows repeat", {"QMTEST", {good}, {{KeyOperation::kAdd, 2, 0, {"NEWNUM"}}}},
       kDuplicateKey, "QMTEST"},
  };
  TableDef before;
  ASSERT_EQ(db_->DescribeTable("QMTEST", &before), 0);
  const std::string schema = SchemaText(*db_);
  const std::vector<Record> rows = ReadAll();
  for (const Case& c : cases) {
    EXPECT_EQ(Restructure(*db_, c.request), c.status) << c.what;
    EXPECT_NE(db_->last_error().find(c.named), std::string::npos)
        << c.what << ": " << db_->last_error();
    TableDef after;
    ASSERT_EQ(db_->DescribeTable("QMTEST", &after), 0);
    EXPECT_TRUE(SameLayout(before, after)) << c.what;
    EXPECT_EQ(SchemaText(*db_), schema) << c.what;
    EXPECT_EQ(ReadAll(), rows) << c.what;
  }
}

TEST_F(RestructureTest, GoesWithTheCallersTransaction) {
  MakeSample();
  Insert(SampleRows(3));
  table_.reset();
  const std::string schema = SchemaText(*db_);
  ASSERT_EQ(db_->Begin(), 0);
  ASSERT_EQ(Restructure(*db_, {"QMTEST", {{"NEWNUM", 2, FieldType::kInt16, 0, "RATE", {}}}, {}}),
            0);
  EXPECT_EQ(ReadAll().front().size(), 60u);
  ASSERT_EQ(db_->Rollback(), 0);
  EXPECT_EQ(SchemaText(*db_), schema);
  FieldDef f;
  EXPECT_EQ(ReadFieldLayout(*db_, "QMTEST", "NEWNUM", &f), status::kNotFound);
  EXPECT_EQ(ReadAll().front().size(), 58u);
}

// A restructure of 10,000 rows killed before each of its writes: the table,
// its rows and its dictionary entry are all as before or all as after.
TEST_F(RestructureTest, KilledAtEachWriteLeavesAllOrNothing) {
  MakeSample();
  {
    ASSERT_EQ(db_->Begin(), 0);
    Cursor c(*table_);
    Record r = Sample("B1", "", 0);
    for (int i = 0; i < 10000; ++i) {
      PutText(r, SampleDef(), kRef, "R" + std::to_string(i));
      PutInt(r, SampleDef(), kUniq, i);
      ASSERT_EQ(c.Insert(r.data()), 0);
    }
    ASSERT_EQ(db_->Commit(), 0);
  }
  table_.reset();
  const std::string path = path_;
  const auto work = [path] {
    std::unique_ptr<Database> db;
    if (Database::Open(path, &db) != 0) return false;
    const std::vector<std::uint8_t> seven = {7, 0};
    return Restructure(*db, {"QMTEST",
                             {{"NEWNUM", 2, FieldType::kInt16, 0, "BANKCODE", seven},
                              {"NEWTEXT", 8, FieldType::kText, 0, "NEWNUM", {}}},
                             {{KeyOperation::kChange, 1, 3, {"NEWNUM", "DATE"}},
                              {KeyOperation::kAdd, 2, 3, {"UNIQUIFIER"}}}}) == 0;
  };
  // Each run starts from the company as it was before the restructure.
  const std::string saved = dir_ + "/saved.db";
  db_.reset();
  std::filesystem::copy_file(path_, saved);
  const auto restore = [&] {
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path_ + suffix);
    std::filesystem::copy_file(saved, path_);
  };
  const int writes = host::testing::CountWrites(work);
  ASSERT_GT(writes, 3);
  restore();
  db_ = OpenDb();
  const std::string schema_before = SchemaText(*db_);
  TableDef before;
  ASSERT_EQ(db_->DescribeTable("QMTEST", &before), 0);
  db_.reset();
  for (int n = 1; n <= writes; ++n) {
    ASSERT_EQ(host::testing::RunKilledAtWrite(n, work), host::testing::KilledOutcome::kKilled);
    db_ = OpenDb();
    TableDef now;
    ASSERT_EQ(db_->DescribeTable("QMTEST", &now), 0);
    EXPECT_TRUE(SameLayout(before, now)) << "killed at write " << n;
    EXPECT_EQ(SchemaText(*db_), schema_before) << "killed at write " << n;
    EXPECT_EQ(ReadAll().size(), 10000u);
    db_.reset();
    restore();
  }
  ASSERT_EQ(host::testing::RunKilledAtWrite(writes + 1, work),
            host::testing::KilledOutcome::kFinished);
  db_ = OpenDb();
  const std::vector<Record> rows = ReadAll(2);
  ASSERT_EQ(rows.size(), 10000u);
  TableDef after;
  ASSERT_EQ(db_->DescribeTable("QMTEST", &after), 0);
  for (const Record& r : rows) ASSERT_EQ(GetInt(r, after, after.FieldIndex("NEWNUM")), 7);
}

}  // namespace
}  // namespace host::db::testing
