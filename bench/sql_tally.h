// The statements one connection runs, by their text: how many times each
// ran to its end (a step to done or a reset), the rows it gave and its time,
// through SQLite's trace hook. For finding surplus statements in a run: a
// count that does not drift with the machine's load, unlike a timing.
//
//   SqlTally tally(handle);   // counts from here
//   ... the work ...
//   tally.Print(stderr, "run", entries);   // per kind, and per entry
//
// The hook stays on the connection until the tally ends; the tally must
// end before the connection closes. Tracing costs time: time nothing with
// a tally on.
#pragma once

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qm::bench {

class SqlTally {
 public:
  explicit SqlTally(sqlite3* db) : db_(db) {
    sqlite3_trace_v2(db_, SQLITE_TRACE_STMT | SQLITE_TRACE_PROFILE | SQLITE_TRACE_ROW, &SqlTally::Trace, this);
  }
  ~SqlTally() { sqlite3_trace_v2(db_, 0, nullptr, nullptr); }
  SqlTally(const SqlTally&) = delete;
  SqlTally& operator=(const SqlTally&) = delete;

  struct Kind {
    std::int64_t runs = 0, rows = 0, ns = 0;
    std::int64_t prepared = 0;  // statement objects seen with this text
  };

  // Every statement text with its runs, rows and time, most runs first, and
  // the totals; `per` divides the counts (e.g. the entries of a batch).
  void Print(std::FILE* out, const char* what, int per) const {
    std::vector<std::pair<std::string, Kind>> kinds(by_text_.begin(), by_text_.end());
    std::sort(kinds.begin(), kinds.end(),
              [](const auto& a, const auto& b) { return a.second.runs > b.second.runs; });
    Kind all;
    for (const auto& [text, k] : kinds) {
      all.runs += k.runs;
      all.rows += k.rows;
      all.ns += k.ns;
    }
    const double n = per > 0 ? per : 1;
    std::fprintf(out, "%s: %lld statements (%.2f per entry), %lld rows, %.1f ms in SQLite\n", what,
                 static_cast<long long>(all.runs), all.runs / n, static_cast<long long>(all.rows),
                 all.ns / 1e6);
    for (const auto& [text, k] : kinds)
      std::fprintf(out, "  %9lld runs %7.3f/entry %9lld rows %8.1f ms %5lld prep  %.300s\n",
                   static_cast<long long>(k.runs), k.runs / n, static_cast<long long>(k.rows),
                   k.ns / 1e6, static_cast<long long>(k.prepared), Short(text).c_str());
  }

 private:
  static int Trace(unsigned type, void* context, void* p, void* x) {
    auto* self = static_cast<SqlTally*>(context);
    auto* stmt = static_cast<sqlite3_stmt*>(p);
    Kind& k = self->Of(stmt);
    (void)x;  // SQLite's own time is in whole milliseconds: measured here
    const auto now = std::chrono::steady_clock::now();
    if (type == SQLITE_TRACE_STMT) {
      self->started_[stmt] = now;
    } else if (type == SQLITE_TRACE_ROW) {
      ++k.rows;
    } else if (type == SQLITE_TRACE_PROFILE) {
      ++k.runs;
      if (auto it = self->started_.find(stmt); it != self->started_.end())
        k.ns += std::chrono::duration_cast<std::chrono::nanoseconds>(now - it->second).count();
    }
    return 0;
  }
  // A read's column list left out (it names every field).
  static std::string Short(const std::string& sql) {
    const auto from = sql.find(" FROM ");
    if (from == std::string::npos) return sql;
    for (const char* head : {"SELECT rowid, ", "SELECT \"host_row_id\", "})
      if (sql.rfind(head, 0) == 0) return std::string(head) + "..." + sql.substr(from);
    return sql;
  }

  // A statement object is known by its address and its text's (a freed
  // statement's address may come back for another one).
  Kind& Of(sqlite3_stmt* stmt) {
    const char* sql = sqlite3_sql(stmt);
    auto it = by_stmt_.find(stmt);
    if (it != by_stmt_.end() && it->second.first == sql) return *it->second.second;
    Kind* k = &by_text_[sql ? sql : "?"];
    ++k->prepared;
    by_stmt_[stmt] = {sql, k};
    return *k;
  }

  sqlite3* db_;
  std::unordered_map<std::string, Kind> by_text_;  // nodes stay put
  std::unordered_map<sqlite3_stmt*, std::pair<const char*, Kind*>> by_stmt_;
  std::unordered_map<sqlite3_stmt*, std::chrono::steady_clock::time_point> started_;
};

}  // namespace qm::bench
