// What the activation tests share: the company file read and set up with
// SQL, and an activation library's entry points called in the test's
// own process in the utility's order.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "activation/activation.h"
#include "activation/entries.h"
#include "host/db/database.h"
#include "host/db/sql_access.h"
#include "host/db/table_def.h"
#include "host/runtime/registry.h"
#include "host/testing/company.h"
#include "host/testing/company_template.h"
#include "host/testing/shell.h"
#include "host/testing/temp_dir.h"

namespace qm::activation::testing {

// ---- The company file, read and set up with SQL ----

inline void Sql(const std::string& path, const std::string& sql) {
  const std::string why = host::testing::ExecuteOn(path, sql);
  ASSERT_EQ(why, "");
}

// Each row's values separated by blanks.
inline std::vector<std::string> Joined(const host::db::TextRows& found) {
  std::vector<std::string> rows;
  for (const std::vector<std::string>& values : found) {
    std::string row;
    for (std::size_t i = 0; i < values.size(); ++i) row += (i ? " " : "") + values[i];
    rows.push_back(row);
  }
  return rows;
}

// The rows of `sql` with each value as it is (a byte string's bytes). A
// query the engine refuses fails the test, rather than reading as no rows.
inline host::db::TextRows Found(const std::string& path, const std::string& sql,
                                const std::vector<host::db::SqlValue>& params = {}) {
  std::string error;
  auto rows = host::testing::RowsOn(path, sql, params, &error);
  EXPECT_EQ(error, "") << sql;
  return rows;
}

inline std::vector<std::string> Rows(const std::string& path, const std::string& sql) {
  return Joined(Found(path, sql));
}

// The rows of `sql` as Rows gives them, over a connection the caller keeps
// open for several queries: on a server a connection reads the company's
// schema before its first statement.
inline std::vector<std::string> Rows(host::db::Database& db, const std::string& sql) {
  host::db::TextRows found;
  EXPECT_EQ(host::db::QueryText(db, sql, {}, &found), 0) << sql << ": " << db.last_error();
  return Joined(found);
}

// The register as "APP SELECTOR PROGRAM VERSION ACTIVE", in key order.
inline std::vector<std::string> Register(const std::string& path) {
  return Rows(path,
              "SELECT app_id, selector, program_id, version, active FROM host_register "
              "ORDER BY app_id, selector, program_id");
}

inline void SetEntry(const std::string& path, const std::string& app, const std::string& version,
              int active) {
  Sql(path, "DELETE FROM host_register WHERE app_id = '" + app + "'; INSERT INTO host_register "
            "(app_id, selector, program_id, version, active) VALUES ('" + app + "', '00', '" +
            app + "', '" + version + "', " + std::to_string(active) + ")");
}

// Inserts one row into `table` with plain SQL: every text field blank (its
// size in blanks), every number 0, but for `values` (field, value: a text
// blank-padded to the field's size, or a number as written). The values go
// as parameters, as the store binds them, over the one connection that
// read the table's layout (on a server each connection costs the server a
// process and a read of the company's schema).
inline void InsertRow(const std::string& path, const std::string& table,
                      const std::vector<std::pair<std::string, std::string>>& values = {}) {
  std::unique_ptr<host::db::Database> db;
  ASSERT_EQ(host::db::Database::Open(path, &db), 0) << path;
  host::db::TableDef stored;
  ASSERT_EQ(db->DescribeTable(table, &stored), 0) << table;
  std::string columns, marks;
  std::vector<host::db::SqlValue> params;
  for (const host::db::FieldDef& field : stored.fields) {
    const bool bytes = field.type == host::core::FieldType::kText ||
                       field.type == host::core::FieldType::kBytes;
    std::string value = bytes ? "" : "0";
    for (const auto& [name, given] : values)
      if (name == field.name) value = given;
    if (bytes) {
      value.resize(static_cast<std::size_t>(field.size), ' ');
      params.push_back(host::db::SqlBytes(value));
    } else if (field.type == host::core::FieldType::kReal) {
      params.push_back(std::stod(value));
    } else {
      params.push_back(std::int64_t{std::stoll(value)});
    }
    columns += (columns.empty() ? "\"" : ", \"") + field.name + "\"";
    marks += marks.empty() ? "?" : ", ?";
  }
  ASSERT_EQ(host::db::ExecuteSql(
                *db, "INSERT INTO \"" + table + "\" (" + columns + ") VALUES (" + marks + ")",
                params),
            0)
      << db->last_error();
}

// A company at an older data version on the run's engine: what `derive`
// makes of the copy of a company that `base` (a Templated maker) puts at a
// path or URI, made once per build for each version of `series` and copied
// (on a server run derived there from base's copy once and copied from a
// template database of it: the server copies base's rows once).
class OlderCompany {
 public:
  // Brings the company at `path` to `version`: 0, or what failed in *error.
  using Derive = host::Status (*)(const std::string& version, const std::string& path,
                                  std::string* error);

  OlderCompany(const std::string& series, const host::testing::TestCompany::Maker& base,
               const std::string& version, Derive derive,
               const std::vector<std::string>& inputs = {}) {
    static std::map<std::string, host::testing::TestCompany::Maker> makers;
    auto& copy = makers[series + "-" + version];
    if (!copy)
      copy = host::testing::ProgramDerived(
          series + "-" + version, base,
          [derive, version](const std::string& path, std::string* error) {
            return derive(version, path, error);
          },
          inputs);
    std::string error;
    EXPECT_EQ(copy(name_, &error), 0) << error;
  }
  const std::string& path() const { return name_; }

 private:
  host::testing::TempDir dir_{"qm-old"};
  std::string name_ = host::testing::CompanyNameFor((dir_ / "company.db").string());
};

// ---- The entry points, called in this process ----

inline Entries EntriesOf(const std::string& roto_id) {
#ifdef QM_TEST_REGISTRY
  // The test libraries' registry, which also serves test stand-ins under
  // real roto IDs: only in a test binary that activates test libraries.
  static const bool added = host::runtime::AddRegistryFile(QM_TEST_REGISTRY) == 0;
  EXPECT_TRUE(added);
#endif
  Entries e;
  std::string error;
  if (!LoadEntries(roto_id, &e, &error)) e = {};
  return e;
}

struct Activated {
  int setup = -1, check = -1, invoke = -1;
  std::vector<int> values;          // progress values the callback got
  std::vector<std::string> lines;   // log lines
  std::vector<std::int32_t> posted; // message numbers
  std::string texts;                // their texts, one a line
  int mode = -1;                    // from invoke's trace line; -1: none
};

inline void Collect(void* context, std::int32_t value, const char* text) {
  auto* a = static_cast<Activated*>(context);
  if (value == kLogLineValue)
    a->lines.push_back(text != nullptr ? text : "");
  else
    a->values.push_back(value);
}

// Setup, the prerequisite check (unless `check` is false), invoke when the
// check let it, cleanup.
inline Activated Activate(const std::string& path, const std::string& roto_id, bool check = true) {
  Activated a;
  const Entries e = EntriesOf(roto_id);
  if (e.setup == nullptr || e.invoke == nullptr) return a;
  auto on = host::testing::SignOnTo(path, "ADMIN");
  const std::int32_t link = on->on->link();
  ActivationBlock block;
  block.progress = Collect;
  block.context = &a;
  a.setup = e.setup(link, &block, 0, 0);
  if (a.setup != 0) return a;
  a.check = check ? e.prerequisites(link, &block) : kProceed;
  if (a.check == kProceed) a.invoke = e.invoke(0, &block, 0, 0);
  for (const auto& m : on->on->session().errors().messages()) {
    a.posted.push_back(m.number);
    a.texts += m.text + "\n";
  }
  for (const std::string& line : on->trace->Lines())
    if (line.rfind(kModeTrace, 0) == 0) a.mode = std::stoi(line.substr(std::string(kModeTrace).size()));
  e.cleanup(0, &block);
  return a;
}

inline bool Has(const std::vector<std::int32_t>& posted, std::int32_t n) {
  return std::find(posted.begin(), posted.end(), n) != posted.end();
}

inline std::string Qm() { return QM_PROGRAM; }

// Two `qm company activate PATH --app APP` processes started while this
// process holds the company's write lock, which it then lets go: both wait,
// and each must exit 0. Answers their outputs, one after the other.
inline std::string ActivateTwiceAtOnce(const std::string& path, const std::string& app) {
  std::unique_ptr<host::db::Database> holder;
  EXPECT_EQ(host::db::Database::Open(path, &holder), 0);
  EXPECT_EQ(holder->Begin(), 0);
  const host::testing::TempDir dir("qm-activate-twice");
  const auto output = [&](int i) { return (dir / ("out" + std::to_string(i))).string(); };
  std::vector<pid_t> children;
  for (int i = 0; i < 2; ++i) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      const std::string mine = Qm() + " company activate " + host::testing::ShellQuote(path) +
                               " --app " + app + " > " + host::testing::ShellQuote(output(i)) +
                               " 2>&1";
      ::execl("/bin/sh", "sh", "-c", mine.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    children.push_back(pid);
  }
  ::usleep(500 * 1000);
  holder->Commit();
  holder.reset();
  std::string outputs;
  for (int i = 0; i < 2; ++i) {
    int status = 0;
    ::waitpid(children[i], &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    outputs += host::testing::Shell("cat " + host::testing::ShellQuote(output(i))).output;
  }
  return outputs;
}

// How often `s` stands in `text`.
inline std::size_t Occurrences(const std::string& text, const std::string& s) {
  std::size_t n = 0;
  for (std::size_t at = text.find(s); at != std::string::npos; at = text.find(s, at + 1)) ++n;
  return n;
}

}  // namespace qm::activation::testing
