// The end of a range of key 0 known inside a write hold (KeyTail).
//
// A run that numbers lines under parents it has just made (a posting run's
// journal details under each new journal entry, its G/L details under each
// new G/L entry) asks, once per parent, for the last stored line under the
// parent's key, and finds none. The parents follow one another under a
// shared leading part (the posting sequence, the G/L batch): once the
// table's last row under that shared part is known and sorts before the new
// parent, no row can be stored under the parent, orphans left by a parent
// deleted long ago included, and the ask needs no query.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "host/core/status.h"
#include "host/db/database.h"
#include "host/db/table.h"

namespace host::db {

// Inside write hold `hold` no stored row of the table whose first `fixed`
// key-0 segments equal those of `prefix` sorts after `last` in key 0 (with
// `any` false: no such row at all). It holds while every row write of the
// table since `stamp` was either an insert that moved it on (through
// KeyTailBeforeInsert and KeyTailAfterInsert) or a rewrite that kept the
// row's key-0 values; anything else (a delete, a key-moving rewrite, an
// insert by another path, a rollback) ends it. Kept per table and
// connection (Database::RowWrites::key_tail).
struct KeyTail {
  std::uint64_t hold = 0;  // 0: nothing known
  Database::WriteStamp stamp;
  int fixed = 0;
  std::vector<std::uint8_t> prefix, last;
  bool any = false;
  // The line prefix asked under last in `asked_hold`, and whether a look
  // under a shared leading part failed to answer in `refused_hold` (it is
  // then not tried again in that hold).
  std::uint64_t asked_hold = 0, refused_hold = 0;
  int asked_fixed = 0;
  std::vector<std::uint8_t> asked;
};

// Whether the table is known to store no row whose first `fixed` key-0
// segments equal those of `values` (answered without a query).
bool KeyTailRulesOut(Table& table, int fixed, const std::uint8_t* values);

// For a search from the last stored row down under `values`' first `fixed`
// key-0 segments: *none is true when the table is known to hold no such
// row. When this search's prefix and the one asked before share a leading
// part, the last row under that part is read once (`last_under(shared,
// &found, &row)`: the last stored row in key 0 whose first `shared`
// segments equal those of `values`) to learn it; a read that does not rule
// the prefix out is not tried again in the hold, and the caller searches
// as before.
using KeyTailRead = std::function<Status(int shared, bool* found, const std::uint8_t** row)>;
Status KeyTailLook(Table& table, int fixed, const std::uint8_t* values,
                   const KeyTailRead& last_under, bool* none);

// Around an insert of `record` into the table: whether the fact held just
// before it, and, after the insert was noted as a row write, the fact moved
// on by it.
bool KeyTailBeforeInsert(Table& table);
void KeyTailAfterInsert(Table& table, bool held, const std::uint8_t* record);

}  // namespace host::db
