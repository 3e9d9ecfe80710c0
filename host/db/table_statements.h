// The prepared statements of an open table, shared by its cursors. Each is
// reset after every use (StatementUse), so sharing is safe.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/db/table_def.h"
#include "statement.h"

namespace host::db {

// The shape of a key-ordered read: which key, which direction, how many
// leading segments are fixed by equality, whether it starts after a
// position (the rows past the current record in the walk direction, by the
// segments that are not fixed).
struct SeekShape {
  int key = 0;
  bool descending = false;
  int fixed = 0;
  bool after = false;
  // The segment after the fixed ones starts at a bound (KeyBound).
  bool bounded = false;
  // Past a position in a key that allows duplicates, in two seeks: the rest
  // of the position's run of equal key values (kInRun: the segments equal,
  // the rowid past), then the runs after it (kPastRun: the segments past).
  // One comparison of segments and rowid together would seek only to the
  // run's start (an index range takes no rowid) and step over every
  // row of the run read before.
  enum Part : std::uint8_t { kWholeKey, kInRun, kPastRun };
  Part part = kWholeKey;

  std::uint32_t code() const {
    return static_cast<std::uint32_t>(key) | static_cast<std::uint32_t>(part) << 12 |
           (descending ? 1u << 16 : 0) | (after ? 1u << 17 : 0) |
           static_cast<std::uint32_t>(fixed) << 18 | (bounded ? 1u << 30 : 0);
  }
};

// SELECT rowid and every field, under the shape's conditions and `where`
// (when not empty), in key order, LIMIT ?. Parameters: the fixed segments,
// the position (KeyAfterParams from the first unfixed segment), the where
// clause's, the limit. A bounded shape takes the bound after the position.
std::string SeekSql(const TableDef& def, const SeekShape& shape, std::string_view where);

struct TableStatements {
  Statement insert;       // every field, stored order
  Statement update;       // every field, then the rowid
  Statement erase;        // by rowid
  Statement by_rowid;     // rowid and every field
  // The texts of insert, update and erase, prepared at a cursor's first
  // insert, rewrite or delete (PrepareAtFirstUse): most tables opened in a
  // run are never rewritten (a new company's rows are only inserted), many
  // are only read (a run's look-ups of setup and documents), and a write's
  // text names every field.
  std::string insert_sql, update_sql, erase_sql;
  // The read by rowid's text: prepared at the open, or at its first use
  // when an open inside the same write hold has proved the table already
  // (Database::KeptLayout).
  std::string by_rowid_sql;
  std::unordered_map<std::uint32_t, Statement> seeks;  // by SeekShape::code
  std::unordered_map<int, Statement> key_exists;       // by key number
  // Rewrites of some fields alone (their indexes), then the rowid; up to
  // kMostRewrites of them, other sets of fields rewriting every field.
  static constexpr std::size_t kMostRewrites = 32;
  std::map<std::vector<int>, Statement> rewrites;
};

// `stmt` prepared from `sql` unless it is already: the engine's answer.
inline engine::Result PrepareAtFirstUse(engine::Connection& db, Statement* stmt,
                                        const std::string& sql) {
  return *stmt ? engine::kOk : stmt->Prepare(db, sql);
}

}  // namespace host::db
