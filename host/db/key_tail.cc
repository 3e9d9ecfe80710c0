#include "key_tail.h"

#include <algorithm>
#include <memory>

#include "key_compare.h"

namespace host::db {

namespace {

KeyTail& TailOf(Table& table) {
  std::shared_ptr<KeyTail>& tail = table.row_writes().key_tail;
  if (!tail) tail = std::make_shared<KeyTail>();
  return *tail;
}

// Whether the fact holds now: the same write hold, and each row write of
// the table since its stamp kept key 0 in place (its stamp then moves on).
bool Holds(Table& table, KeyTail& t) {
  Database& db = table.database();
  if (t.hold == 0 || t.hold != db.hold_serial() || !db.WriteHeld()) return false;
  if (db.StillGoodFor(table.row_writes(), &t.stamp, 0, [](std::int64_t) { return false; }))
    return true;
  t.hold = 0;
  return false;
}

bool RulesOut(Table& table, KeyTail& t, int fixed, const std::uint8_t* values) {
  const TableDef& def = table.def();
  if (fixed < t.fixed || !Holds(table, t) ||
      CompareKeyPrefix(def, 0, t.fixed, t.prefix.data(), values) != 0)
    return false;
  // Every stored row under the prefix sorts at or before `last`; a row
  // under `values` would sort after it.
  return !t.any || CompareKeyPrefix(def, 0, fixed, t.last.data(), values) < 0;
}

}  // namespace

bool KeyTailRulesOut(Table& table, int fixed, const std::uint8_t* values) {
  if (!table.row_writes().key_tail) return false;
  return RulesOut(table, TailOf(table), fixed, values);
}

Status KeyTailLook(Table& table, int fixed, const std::uint8_t* values,
                   const KeyTailRead& last_under, bool* none) {
  *none = false;
  Database& db = table.database();
  if (!db.WriteHeld() || fixed <= 0) return status::kOk;
  KeyTail& t = TailOf(table);
  if (RulesOut(table, t, fixed, values)) {
    *none = true;
    return status::kOk;
  }
  const TableDef& def = table.def();
  const std::uint64_t hold = db.hold_serial();
  // The leading segments this prefix shares with the one asked before.
  int shared = -1;
  if (t.asked_hold == hold) {
    shared = 0;
    const int most = std::min(fixed, t.asked_fixed);
    while (shared < most && CompareKeyPrefix(def, 0, shared + 1, t.asked.data(), values) == 0)
      ++shared;
  }
  t.asked_hold = hold;
  t.asked_fixed = fixed;
  t.asked.assign(values, values + def.record_length);
  if (shared < 0 || shared >= fixed || t.refused_hold == hold) return status::kOk;
  // A fact that holds under the shared part already tells what a read would.
  if (t.fixed <= shared && Holds(table, t) &&
      CompareKeyPrefix(def, 0, t.fixed, t.prefix.data(), values) == 0)
    return status::kOk;
  bool found = false;
  const std::uint8_t* row = nullptr;
  if (Status s = last_under(shared, &found, &row); s != status::kOk) return s;
  t.hold = hold;
  t.stamp = db.StampOf(table.row_writes());
  t.fixed = shared;
  t.prefix.assign(values, values + def.record_length);
  t.any = found;
  if (found) t.last.assign(row, row + def.record_length);
  *none = RulesOut(table, t, fixed, values);
  if (!*none) t.refused_hold = hold;
  return status::kOk;
}

bool KeyTailBeforeInsert(Table& table) {
  if (!table.row_writes().key_tail) return false;
  return Holds(table, TailOf(table));
}

void KeyTailAfterInsert(Table& table, bool held, const std::uint8_t* record) {
  if (!held) return;
  KeyTail& t = TailOf(table);
  Database& db = table.database();
  const Database::WriteStamp now = db.StampOf(table.row_writes());
  // The insert is the one row write since the fact last held.
  if (t.stamp.reset != now.reset || t.stamp.table + 1 != now.table) {
    t.hold = 0;
    return;
  }
  const TableDef& def = table.def();
  if (CompareKeyPrefix(def, 0, t.fixed, t.prefix.data(), record) == 0 &&
      (!t.any || CompareKeyValues(def, 0, record, t.last.data()) > 0)) {
    t.any = true;
    t.last.assign(record, record + def.record_length);
  }
  t.stamp = now;
}

}  // namespace host::db
