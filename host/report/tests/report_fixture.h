// A small company for report tests: transaction headers and details, banks
// and register rows, written straight into the company's tables.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "host/db/company.h"
#include "host/db/database.h"
#include "host/db/sql_access.h"
#include "host/db/table_def.h"
#include "host/testing/company.h"
#include "host/testing/temp_dir.h"

namespace host::report::testing {

using core::FieldType;
using Value = std::variant<std::string, std::int64_t>;
using Row = std::map<std::string, Value>;

// Describes the report tables as column lists, turns them into table definitions and keeps a fresh
// company database filled with test rows. MakeTable lays the columns out one after another; the
// functions after it supply one layout each. ReportCompany creates and opens the database, creates
// the tables and remembers their definitions, from which Insert later builds its statement and
// converts the values, so only tables made in the constructor can be filled.
struct Column {
  const char* name;
  FieldType type;
  int size;
  // Amounts are given to Insert as integers at this scale: with 3 decimals, 100500 stands for
  // 100.500.
  int decimals = 0;
};

// A table of the columns in order, key 0 on the first `key_fields`.
inline db::TableDef MakeTable(const char* name, std::vector<Column> columns, int key_fields) {
  db::TableDef def;
  def.name = name;
  int offset = 0;
  for (const Column& c : columns) {
    // The offset is taken before the size is added. In the headers BANKCODE starts at 0,
    // UNIQUIFIER at 12, REFERENCE at 16 and DATE at 28.
    def.fields.push_back({c.name, offset, c.size, c.type, c.decimals});
    offset += c.size;
  }
  def.record_length = offset;
  db::KeyDef key;
  // Segments are field indexes, so the key columns must come first in the list and key_fields may
  // not exceed its length.
  for (int i = 0; i < key_fields; ++i) key.segments.push_back(i);
  def.keys.push_back(key);
  return def;
}

inline db::TableDef TransactionHeaders() {
  return MakeTable("QMTRHD",
                   {{"BANKCODE", FieldType::kText, 12},   {"UNIQUIFIER", FieldType::kInt32, 4},
                    {"REFERENCE", FieldType::kText, 12},  {"DATE", FieldType::kDate, 5},
                    {"FISCYR", FieldType::kText, 4},      {"PERIOD", FieldType::kText, 2},
                    {"RECONCILED", FieldType::kInt16, 2}, {"COMMENTS", FieldType::kText, 120},
                    {"SWTRLOCKED", FieldType::kBool, 2},  {"POSTSEQ", FieldType::kDecimal, 10},
                    {"BANKAMOUNT", FieldType::kDecimal, 10, 3}, {"TEXTDESC", FieldType::kText, 60}},
                   2);
}
// The first two key columns repeat the key of QMTRHD, which ties a detail line to its transaction.
inline db::TableDef TransactionDetails() {
  return MakeTable("QMTRDT",
                   {{"BANKCODE", FieldType::kText, 12}, {"UNIQUIFIER", FieldType::kInt32, 4},
                    {"DETAILNO", FieldType::kInt32, 4}, {"TEXTDESC", FieldType::kText, 60},
                    {"AMOUNT", FieldType::kDecimal, 10, 3}},
                   3);
}
inline db::TableDef Banks(const char* name = "QMBANK") {
  return MakeTable(name, {{"BANKCODE", FieldType::kText, 12}, {"NAME", FieldType::kText, 60}}, 1);
}
inline db::TableDef Registers() {
  return MakeTable("QMREGR",
                   {{"BANKCODE", FieldType::kText, 12}, {"REGNO", FieldType::kInt32, 4},
                    {"REGTYPE", FieldType::kInt16, 2}},
                   2);
}

// A company holding the tables above: a file in a temporary folder, or on a
// server run a database of the test server (CompanyNameFor); the printed
// files go to the folder either way.
class ReportCompany {
 public:
  ReportCompany() {
    std::string error;
    // EXPECT and not ASSERT, because ASSERT returns from the function and cannot be used in a
    // constructor.
    EXPECT_EQ(db::CreateCompany(path_, &error), 0) << error;
    Open();
    for (const db::TableDef& t :
         {TransactionHeaders(), TransactionDetails(), Banks(), Banks("QMYPBANK"), Registers()}) {
      EXPECT_EQ(db_->CreateTable(t), 0) << db_->last_error();
      defs_[t.name] = t;
    }
  }
  // The reference goes stale when Open replaces the connection.
  db::Database& db() { return *db_; }
  const std::string& path() const { return path_; }
  const std::string& dir() const { return folder_; }

  // Writes rows (in one transaction): text fields blank-padded, the fields
  // not given blank or 0.
  void Insert(const std::string& table, const std::vector<Row>& rows) {
    // Throws std::out_of_range for a table the constructor did not create.
    const db::TableDef& def = defs_.at(table);
    std::string cols, marks;
    // All fields are listed, given or not, in definition order; the values below follow the same
    // order and so match their marks.
    for (const db::FieldDef& f : def.fields) {
      cols += (cols.empty() ? "\"" : ", \"") + f.name + "\"";
      marks += marks.empty() ? "?" : ", ?";
    }
    const std::string sql = "INSERT INTO \"" + table + "\" (" + cols + ") VALUES (" + marks + ")";
    // ASSERT leaves the method here, so no row is written without a transaction.
    ASSERT_EQ(db_->Begin(), 0) << db_->last_error();
    for (const Row& row : rows) {
      std::vector<db::SqlValue> values;
      for (const db::FieldDef& f : def.fields) {
        // Lookup goes by field name, so the order in a Row is free, and a name the table lacks is
        // never looked at.
        const auto it = row.find(f.name);
        if (f.type == FieldType::kText || f.type == FieldType::kBytes) {
          std::string bytes = it == row.end() ? std::string() : std::get<std::string>(it->second);
          // Pads or cuts to the exact field size: B1 becomes 12 bytes, and longer text loses its
          // end.
          bytes.resize(static_cast<std::size_t>(f.size), ' ');
          values.push_back(db::SqlBytes(bytes));
        } else {
          // Dates, switches and decimals all go in as plain integers, such as 20250105 for a date.
          values.emplace_back(std::in_place_type<std::int64_t>,
                              it == row.end() ? 0 : std::get<std::int64_t>(it->second));
        }
      }
      EXPECT_EQ(db::ExecuteSql(*db_, sql, values), 0) << db_->last_error();
    }
    EXPECT_EQ(db_->Commit(), 0) << db_->last_error();
  }

  void Open() {
    db::DatabaseOptions options;
    options.durable = false;
    std::string error;
    // Drops the old connection before the new one opens. The definitions stay, so Insert works on
    // after a reopen.
    db_.reset();
    EXPECT_EQ(db::Database::Open(path_, &db_, &error, options), 0) << error;
  }

 private:
  // Members are built in this order, as the folder gives the path, and destroyed in reverse, so
  // the database closes before its folder goes.
  host::testing::TempDir dir_{"qm-report"};
  std::string folder_ = dir_.path().string();
  std::string path_ = host::testing::CompanyNameFor(folder_ + "/company.db");
  std::unique_ptr<db::Database> db_;
  std::map<std::string, db::TableDef> defs_;
};

}  // namespace host::report::testing
