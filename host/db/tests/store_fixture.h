// Test fixture of the table store: a fresh company database in a temporary
// directory, and a small table with a unique and a duplicate key.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/core/decimal.h"
#include "host/db/company.h"
#include "host/db/cursor.h"
#include "host/db/database.h"
#include "host/db/scratch_database.h"
#include "host/db/table.h"

namespace host::db::testing {

// Fields of the sample table QMTEST, by position.
enum SampleField { kBank, kRef, kUniq, kDate, kAmount, kFlag, kRate, kCode, kInit };

inline TableDef SampleDef() {
  using core::FieldType;
  TableDef def;
  def.name = "QMTEST";
  def.record_length = 58;
  def.fields = {
      {"BANKCODE", 0, 12, FieldType::kText, 0},  {"REFERENCE", 12, 12, FieldType::kText, 0},
      {"UNIQUIFIER", 24, 4, FieldType::kInt32, 0}, {"DATE", 28, 5, FieldType::kDate, 0},
      {"AMOUNT", 33, 10, FieldType::kDecimal, 3}, {"SWFLAG", 43, 2, FieldType::kInt16, 0},
      {"RATE", 45, 8, FieldType::kReal, 0},      {"CODE", 53, 3, FieldType::kBytes, 0},
      {"INITFLAG", 56, 2, FieldType::kBool, 0},
  };
  def.keys = {{0, {kBank, kRef, kUniq}}, {3, {kBank, kDate}}};
  return def;
}

using Record = std::vector<std::uint8_t>;

inline void PutText(Record& r, const TableDef& def, int field, std::string_view text) {
  const FieldDef& f = def.fields[field];
  std::memset(r.data() + f.offset, ' ', f.size);
  std::memcpy(r.data() + f.offset, text.data(), std::min<std::size_t>(text.size(), f.size));
}

inline void PutInt(Record& r, const TableDef& def, int field, std::int64_t v) {
  const FieldDef& f = def.fields[field];
  if (f.type == core::FieldType::kInt32) {
    const auto x = static_cast<std::int32_t>(v);
    std::memcpy(r.data() + f.offset, &x, 4);
  } else if (f.size == 2) {
    const auto x = static_cast<std::int16_t>(v);
    std::memcpy(r.data() + f.offset, &x, 2);
  } else {
    ASSERT_EQ(core::PackedWriteUnscaled(v, f.size, r.data() + f.offset), 0);
  }
}

inline std::int64_t GetInt(const Record& r, const TableDef& def, int field) {
  const FieldDef& f = def.fields[field];
  if (f.type == core::FieldType::kInt32) {
    std::int32_t x;
    std::memcpy(&x, r.data() + f.offset, 4);
    return x;
  }
  if (f.size == 2) {
    std::int16_t x;
    std::memcpy(&x, r.data() + f.offset, 2);
    return x;
  }
  core::Int128 v = 0;
  EXPECT_EQ(core::PackedReadUnscaled(r.data() + f.offset, f.size, &v), 0);
  return static_cast<std::int64_t>(v);
}

inline std::string GetText(const Record& r, const TableDef& def, int field) {
  const FieldDef& f = def.fields[field];
  return std::string(reinterpret_cast<const char*>(r.data() + f.offset), f.size);
}

// A record of the sample table: bank, reference, uniquifier, date, amount
// (unscaled, 3 decimals), flag; the other fields blank.
inline Record Sample(std::string_view bank, std::string_view ref, int uniq, int date = 20260115,
                     std::int64_t amount = 0, int flag = 0) {
  const TableDef def = SampleDef();
  Record r(def.record_length, 0);
  PutText(r, def, kBank, bank);
  PutText(r, def, kRef, ref);
  PutInt(r, def, kUniq, uniq);
  PutInt(r, def, kDate, date);
  PutInt(r, def, kAmount, amount);
  PutInt(r, def, kFlag, flag);
  PutInt(r, def, kInit, 0);
  return r;
}

// A temporary directory holding a new company database "company.db",
// removed with everything in it; on a run for a server, a new company in an
// empty database of its own there (path() is then its URI).
class TempCompany {
 public:
  TempCompany() {
    char pattern[] = "/tmp/qm-store-XXXXXX";
    if (!::mkdtemp(pattern)) std::abort();
    dir_ = pattern;
    path_ = scratch_.CompanyName(dir_ + "/company.db");
    std::string error;
    EXPECT_EQ(CreateCompany(path_, &error), 0) << error;
  }
  ~TempCompany() { std::filesystem::remove_all(dir_); }
  const std::string& dir() const { return dir_; }
  const std::string& path() const { return path_; }

 private:
  ScratchDatabases scratch_;
  std::string dir_, path_;
};

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override { db_ = OpenDb(); }
  void TearDown() override {
    table_.reset();
    db_.reset();
  }

  // Commits are not flushed in tests: the suite stays fast, and a killed
  // process loses nothing committed either way.
  std::unique_ptr<Database> OpenDb(DatabaseOptions options = {}) {
    options.durable = false;
    std::unique_ptr<Database> db;
    std::string error;
    EXPECT_EQ(Database::Open(path_, &db, &error, options), 0) << error;
    return db;
  }

  // Creates the sample table and opens it in table_.
  void MakeSample() {
    ASSERT_EQ(db_->CreateTable(SampleDef()), 0) << db_->last_error();
    ASSERT_EQ(db_->OpenTable(SampleDef(), &table_), 0) << db_->last_error();
  }

  void Insert(const std::vector<Record>& records) {
    Cursor c(*table_);
    for (const Record& r : records) ASSERT_EQ(c.Insert(r.data()), 0) << db_->last_error();
  }

  std::int64_t Count() {
    std::int64_t n = -1;
    EXPECT_EQ(table_->Count(&n), 0);
    return n;
  }

  TempCompany company_;
  const std::string& dir_ = company_.dir();
  const std::string& path_ = company_.path();
  std::unique_ptr<Database> db_;
  std::unique_ptr<Table> table_;
};

}  // namespace host::db::testing
