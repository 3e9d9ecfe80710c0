// The company the integrity tests inject their faults into: the sample
// company set up (banks TDBANK and USBANK), a batch of two entries posted
// (batch 000001: transactions 1001 of 250.00 and 1002 of -75.50 at TDBANK,
// their G/L entries of posting sequence 1) and a second such batch left
// open (000002), made once per build and copied; and `qm integrity` run
// on it, its report read back.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "views/activation/tests/activation_test_support.h"
#include "host/db/database.h"
#include "host/db/query.h"
#include "host/db/sql_access.h"
#include "host/db/table_def.h"
#include "host/testing/company.h"
#include "host/testing/company_template.h"
#include "host/testing/shell.h"
#include "host/testing/temp_dir.h"

namespace qm::activation::integrity_testing {

using host::testing::Shell;
using host::testing::ShellQuote;

inline std::string Qm() { return ShellQuote(QM_PROGRAM); }

// One report line of `qm integrity`: priority, application, number, text.
struct Line {
  int priority = 0;
  std::string app;
  int number = 0;
  std::string text;
};

struct Report {
  int exit = -1;
  std::vector<Line> lines;
  std::string output;

  // The first line of that application and number, or null.
  const Line* Find(const std::string& app, int number) const {
    for (const Line& l : lines)
      if (l.app == app && l.number == number) return &l;
    return nullptr;
  }
  int Errors() const {
    int n = 0;
    for (const Line& l : lines) n += l.priority == 3;
    return n;
  }
};

inline Report Parse(const host::testing::ShellResult& r) {
  Report report;
  report.exit = r.exit;
  report.output = r.output;
  std::size_t at = 0;
  while (at < r.output.size()) {
    const std::size_t end = r.output.find('\n', at);
    const std::string line = r.output.substr(at, end == std::string::npos ? end : end - at);
    at = end == std::string::npos ? r.output.size() : end + 1;
    const std::size_t a = line.find('\t'), b = line.find('\t', a + 1), c = line.find('\t', b + 1);
    if (a == std::string::npos || b == std::string::npos || c == std::string::npos) continue;
    report.lines.push_back({std::atoi(line.c_str()), line.substr(a + 1, b - a - 1),
                            std::atoi(line.c_str() + b + 1), line.substr(c + 1)});
  }
  return report;
}

// A text column compared in SQL: the value blank-padded as the store keeps
// it, a literal of the run's engine.
inline std::string Code(const std::string& value, std::size_t size) {
  std::string padded = value;
  padded.resize(size, ' ');
  return host::testing::BytesLiteral(padded);
}

class IntegrityCompany {
 public:
  IntegrityCompany() {
    // Made once per build, then copied.
    static const host::testing::TestCompany::Maker copy = host::testing::ProgramTemplated(
        "integrity", Make, {QM_PROGRAM, std::string(QM_SOURCE_DIR) + "/modules/sample"});
    std::string error;
    EXPECT_EQ(copy(path_, &error), 0) << error;
  }
  // The company at `path`: qm company create --sample, then the sample's
  // scripts setup, batch, post and batch run on it.
  static host::Status Make(const std::string& path, std::string* error) {
    const std::string company = ShellQuote(path);
    auto run = Shell(Qm() + " company create " + company + " --sample");
    for (const char* script : {"setup", "batch", "post", "batch"}) {
      if (run.exit != 0) break;
      run = Shell(Qm() + " run " +
                  ShellQuote(std::string(QM_SOURCE_DIR) + "/modules/sample/" + script + ".qms") +
                  " --company " + company + " --date 2026-03-02");
    }
    if (run.exit == 0) return 0;
    *error = run.output;
    return host::status::kHostFailure;
  }
  const std::string& path() const { return path_; }
  // A file of the company's private folder.
  std::string File(const std::string& name) const { return (dir_ / name).string(); }

  Report Check(bool fix = false) const {
    return Parse(Shell(Qm() + " integrity --company " + ShellQuote(path_) + (fix ? " --fix" : "")));
  }

  void Sql(const std::string& sql) const { activation::testing::Sql(path_, sql); }

  // Every value of `sql`'s rows, a row a line, values separated by '|'.
  std::string Rows(const std::string& sql) const {
    std::string out, error;
    for (const std::vector<std::string>& row : host::testing::RowsOn(path_, sql, {}, &error)) {
      for (std::size_t i = 0; i < row.size(); ++i) out += (i ? "|" : "") + row[i];
      out += "\n";
    }
    EXPECT_EQ(error, "") << sql;
    return out;
  }

  // Every row of every table, each value quoted: two dumps are equal only
  // when no byte of the company's data changed. The process log, which a
  // server company keeps among its tables, is left out: every run writes
  // its entries. One connection reads them all: a connection reads the
  // schema of the company's two hundred tables before its first statement,
  // which costs more than the rows.
  std::string Dump() const {
    std::unique_ptr<host::db::Database> db;
    std::string out;
    if (host::db::Database::Open(path_, &db) != 0) return out;
    std::vector<host::db::SchemaEntry> schema;
    if (host::db::ReadSchema(*db, &schema) != 0) return out;
    for (const host::db::SchemaEntry& table : schema) {
      if (table.type != host::db::SchemaEntry::kTable || table.name == "process_log") continue;
      out += "[" + table.name + "]\n";
      std::unique_ptr<host::db::Query> rows;
      if (host::db::Query::Open(*db, "SELECT * FROM \"" + table.name + "\"", {}, &rows) != 0)
        continue;
      std::vector<std::string> lines;
      while (rows->Next() == 0) {
        std::string line;
        for (int c = 0; c < rows->columns(); ++c) line += (c ? "," : "") + Quoted(rows->Value(c));
        lines.push_back(std::move(line));
      }
      std::sort(lines.begin(), lines.end());
      for (const std::string& line : lines) out += line + "\n";
    }
    return out;
  }

  // A copy of the rows of `table` that `where` selects, with the columns of
  // `set` given those SQL expressions (a new row ID).
  void CopyRow(const std::string& table, const std::string& where,
               const std::map<std::string, std::string>& set) const {
    std::string values;
    for (const std::string& column : ColumnNames(table)) {
      const auto given = set.find(column);
      values += (values.empty() ? "" : ", ") +
                (given != set.end() ? given->second : "\"" + column + "\"");
    }
    Sql("INSERT INTO \"" + table + "\" (" + Columns(table) + ") SELECT " + values + " FROM \"" +
        table + "\" WHERE " + where);
  }

  // The stored fields of `table` in their order: their names, and the
  // names quoted and separated by commas.
  std::vector<std::string> ColumnNames(const std::string& table) const {
    std::unique_ptr<host::db::Database> db;
    host::db::TableDef stored;
    if (host::db::Database::Open(path_, &db) != 0 || db->DescribeTable(table, &stored) != 0)
      ADD_FAILURE() << "no table " << table;
    std::vector<std::string> names;
    for (const host::db::FieldDef& field : stored.fields) names.push_back(field.name);
    return names;
  }
  std::string Columns(const std::string& table) const {
    std::string columns;
    for (const std::string& name : ColumnNames(table))
      columns += (columns.empty() ? "\"" : ", \"") + name + "\"";
    return columns;
  }

  // The options record of the integrity check: every check, and the
  // repairs of `fixes` (FIXBATCH ... as "\"FIXBATCH\" = 1, ..."); banks from
  // `from` to `to`.
  void Options(const std::string& fixes, const std::string& from = "",
               const std::string& to = "ZZZZZZZZZZZZ") const {
    Sql(R"(DELETE FROM "QMINTCHK"; INSERT INTO "QMINTCHK" ("RECID", "AUDTDATE", "AUDTTIME", )"
        R"("AUDTUSER", "AUDTORG", "CHKBATCH", "FIXBATCH", "CHKTRANS", "FIXTRANS", "CHKHIST", )"
        R"("FIXHIST", "CHKOPTION", "FIXOPTION", "CHKORPHAN", "FIXORPHAN", "CHKPOSTBT", )"
        R"("FIXPOSTBT", "BANKCODEFR", "BANKCODETO", "CHKBALS", "FIXBALS") VALUES (0, 0, 0, )" +
        Code("", 8) + ", " + Code("", 6) + ", 1, 0, 1, 0, 1, 0, 1, 0, 0, 0, 1, 0, " +
        Code(from, 12) + ", " + Code(to, 12) + ", 1, 0)");
    if (!fixes.empty()) Sql("UPDATE \"QMINTCHK\" SET " + fixes);
  }

 private:
  // A value as SQL writes it: NULL, a number, 'text' or X'bytes'.
  static std::string Quoted(const host::db::QueryValue& v) {
    if (const auto* i = std::get_if<std::int64_t>(&v)) return std::to_string(*i);
    if (const auto* d = std::get_if<double>(&v)) {
      char exact[32];
      std::snprintf(exact, sizeof exact, "%.17g", *d);
      return exact;
    }
    if (const auto* t = std::get_if<std::string>(&v)) {
      std::string quoted = "'";
      for (char c : *t) quoted += c == '\'' ? "''" : std::string(1, c);
      return quoted + "'";
    }
    if (const auto* b = std::get_if<std::vector<std::uint8_t>>(&v)) {
      static const char kHex[] = "0123456789ABCDEF";
      std::string hex = "X'";
      for (std::uint8_t byte : *b) hex += std::string{kHex[byte >> 4], kHex[byte & 15]};
      return hex + "'";
    }
    return "NULL";
  }

  host::testing::TempDir dir_{"qm-integrity"};
  // On a server run, a database of the test server (host/testing/company.h).
  std::string path_ = host::testing::CompanyNameFor((dir_ / "company.db").string());
};

}  // namespace qm::activation::integrity_testing
