// Records travel to rows and back exactly; values that no column can hold
// are refused with nothing written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>

#include "host/core/decimal.h"
#include "host/db/record_cache.h"
#include "host/db/store_status.h"
#include "store_fixture.h"

namespace host::db::testing {
namespace {

class CodecTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    if (HasFatalFailure()) return;
    MakeSample();
  }
  const TableDef def_ = SampleDef();
};

TEST_F(CodecTest, EveryTypeRoundTripsByteForByte) {
  Record r = Sample(std::string("B\0 1", 4), std::string("R\0\0 ", 4), -2147483647 - 1, 99991231,
                    -999999999999999999, -32768);
  // A text with blanks and one with zero bytes in the same places differ.
  Record blanks = Sample("B  1", "R   ", 5);
  const double rate = -1.25e-300;
  std::memcpy(r.data() + def_.fields[kRate].offset, &rate, 8);
  const std::uint8_t code[3] = {0x00, 0xff, 0x20};
  std::memcpy(r.data() + def_.fields[kCode].offset, code, 3);
  PutInt(r, def_, kInit, 1);
  Insert({r, blanks});

  for (const Record* want : {&r, &blanks}) {
    Cursor c(*table_);
    Record got = *want;
    std::memset(got.data() + 28, 0xAB, got.size() - 28);  // all but the key
    ASSERT_EQ(c.Read(0, got.data()), 0) << db_->last_error();
    EXPECT_EQ(got, *want);
  }
  // In BLOB order a zero byte sorts before a blank.
  Cursor c(*table_);
  Record first(def_.record_length, 0);
  ASSERT_EQ(c.First(0, 0, first.data()), 0);
  EXPECT_EQ(first, r);
}

// The bytes between fields, before the first and after the last are not
// stored and read back as zero bytes whatever the caller's buffer held,
// whether the layout lists its fields in offset order or not.
TEST_F(CodecTest, BytesNoFieldCoversReadBackAsZeros) {
  struct Case {
    const char* table;
    bool reversed;  // fields listed from the last offset to the first
  } cases[] = {{"QMGAPS", false}, {"QMGAPSR", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    // 2 unused, KEY 4, 3 unused, AMOUNT 6, 1 unused, COUNT 4, 5 unused.
    TableDef def;
    def.name = c.table;
    def.record_length = 25;
    def.fields = {{"KEY", 2, 4, core::FieldType::kText, 0},
                  {"AMOUNT", 9, 6, core::FieldType::kDecimal, 2},
                  {"COUNT", 16, 4, core::FieldType::kInt32, 0}};
    def.keys = {{0, {0}}};
    if (c.reversed) {
      std::swap(def.fields[0], def.fields[2]);
      def.keys = {{0, {2}}};
    }
    ASSERT_EQ(db_->CreateTable(def), 0) << db_->last_error();
    std::unique_ptr<Table> table;
    ASSERT_EQ(db_->OpenTable(def, &table), 0) << db_->last_error();
    Record written(25, 0xAB);
    std::memcpy(written.data() + 2, "K001", 4);
    ASSERT_EQ(core::PackedWriteUnscaled(-12345, 6, written.data() + 9), 0);
    const std::int32_t count = 7;
    std::memcpy(written.data() + 16, &count, 4);
    Cursor insert(*table);
    ASSERT_EQ(insert.Insert(written.data()), 0) << db_->last_error();

    Record want = written;
    for (auto [from, to] : {std::pair{0, 2}, {6, 9}, {15, 16}, {20, 25}})
      std::fill(want.begin() + from, want.begin() + to, 0);
    Record got(25, 0xCD);
    Cursor walk(*table);
    ASSERT_EQ(walk.First(0, 0, got.data()), 0) << db_->last_error();
    EXPECT_EQ(got, want);
    std::fill(got.begin(), got.end(), 0xEF);
    std::memcpy(got.data() + 2, "K001", 4);
    ASSERT_EQ(walk.Read(0, got.data()), 0) << db_->last_error();
    EXPECT_EQ(got, want);
  }
}

TEST_F(CodecTest, NumbersAreKeptByValue) {
  // A packed field of zero bytes reads as zero and comes back as the packed
  // zero; a negative zero comes back positive.
  Record r = Sample("B1", "R1", 1);
  std::memset(r.data() + def_.fields[kAmount].offset, 0, 10);
  std::memset(r.data() + def_.fields[kDate].offset, 0, 5);
  Insert({r});
  Cursor c(*table_);
  ASSERT_EQ(c.Read(0, r.data()), 0);
  EXPECT_EQ(GetInt(r, def_, kAmount), 0);
  EXPECT_EQ(r[def_.fields[kAmount].offset + 9], 0x0C);
  EXPECT_EQ(GetInt(r, def_, kDate), 0);
}

TEST_F(CodecTest, UnstorableValuesAreRefusedAndNothingIsWritten) {
  struct Case {
    const char* what;
    void (*spoil)(Record&, const TableDef&);
    Status expected;
  } cases[] = {
      {"bad packed nibble",
       [](Record& r, const TableDef& d) { r[d.fields[kAmount].offset] = 0xAB; },
       status::kInvalidValue},
      {"bad sign nibble",
       [](Record& r, const TableDef& d) { r[d.fields[kDate].offset + 4] = 0x05; },
       status::kInvalidValue},
      {"real that is not a number",
       [](Record& r, const TableDef& d) {
         const double nan = std::numeric_limits<double>::quiet_NaN();
         std::memcpy(r.data() + d.fields[kRate].offset, &nan, 8);
       },
       status::kInvalidValue},
  };
  Insert({Sample("B1", "R1", 1)});
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Record bad = Sample("B2", "R1", 1);
    k.spoil(bad, def_);
    Cursor c(*table_);
    EXPECT_EQ(c.Insert(bad.data()), k.expected);
    // A record cache refuses it as the insert would, before keeping it.
    std::unique_ptr<RecordCache> cache;
    ASSERT_EQ(RecordCache::Open(*table_, 1, &cache), 0);
    EXPECT_EQ(cache->Insert(bad.data()), k.expected);
    EXPECT_FALSE(cache->Dirty(1));
    Record mine = Sample("B1", "R1", 1);
    ASSERT_EQ(c.Read(0, mine.data()), 0);
    k.spoil(mine, def_);
    EXPECT_EQ(c.Rewrite(mine.data()), k.expected);
    EXPECT_EQ(Count(), 1);
    Record check = Sample("B1", "R1", 1);
    ASSERT_EQ(c.Read(0, check.data()), 0);
    EXPECT_EQ(check, Sample("B1", "R1", 1));
  }
}

TEST_F(CodecTest, PackedValueBeyondInt64IsRefused) {
  TableDef def;
  def.name = "QMBIG";
  def.record_length = 19;
  def.fields = {{"BIG", 0, 19, core::FieldType::kDecimal, 0}};
  def.keys = {{0, {0}}};
  ASSERT_EQ(db_->CreateTable(def), 0);
  std::unique_ptr<Table> t;
  ASSERT_EQ(db_->OpenTable(def, &t), 0);
  Record r(19);
  core::Int128 big = std::numeric_limits<std::int64_t>::max();
  ASSERT_EQ(core::PackedWriteUnscaled(big, 19, r.data()), 0);
  Cursor c(*t);
  EXPECT_EQ(c.Insert(r.data()), 0);
  ASSERT_EQ(core::PackedWriteUnscaled(big + 1, 19, r.data()), 0);
  EXPECT_EQ(c.Insert(r.data()), status::kOverflow);
  std::unique_ptr<RecordCache> cache;
  ASSERT_EQ(RecordCache::Open(*t, 1, &cache), 0);
  EXPECT_EQ(cache->Insert(r.data()), status::kOverflow);
  std::int64_t n = 0;
  ASSERT_EQ(t->Count(&n), 0);
  EXPECT_EQ(n, 1);
}

}  // namespace
}  // namespace host::db::testing
