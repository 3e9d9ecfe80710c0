// Numbering a new line under a key prefix (RecordCache::NextLineNumber).
//
// Views that number their lines (detail lines in steps of 200, others by 1
// or 10) take the number after the last line under the parent's key. With
// revisions the last line may be pending, so the search runs through the
// cache: the last visible record of the prefix, pending lines included and
// deleted ones left out.
#include <cstring>
#include <limits>
#include <string>

#include "host/core/bytes.h"
#include "host/core/decimal.h"
#include "host/core/field_type.h"
#include "host/db/record_cache.h"
#include "key_compare.h"
#include "record_cache_state.h"

namespace host::db {

namespace {

using core::FieldType;

template <typename T>
Status StoreInt(std::int64_t v, std::uint8_t* out) {
  if (v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max())
    return status::kOverflow;
  core::StoreAt(static_cast<T>(v), out);
  return status::kOk;
}

// `step` in the field's own form, so that the field's addition applies.
Status StepValue(const FieldDef& f, std::int64_t step, std::uint8_t* out) {
  switch (f.type) {
    case FieldType::kText:
    case FieldType::kBytes: {
      if (f.type == FieldType::kBytes && f.size == 1) return StoreInt<std::uint8_t>(step, out);
      if (step < 0) return status::kInvalidValue;
      const std::string digits = std::to_string(step);
      if (static_cast<int>(digits.size()) > f.size) return status::kOverflow;
      std::memset(out, '0', static_cast<std::size_t>(f.size));
      std::memcpy(out + f.size - digits.size(), digits.data(), digits.size());
      return status::kOk;
    }
    case FieldType::kInt16:
      return StoreInt<std::int16_t>(step, out);
    case FieldType::kInt32:
      return StoreInt<std::int32_t>(step, out);
    case FieldType::kDecimal:
      return core::PackedWrite(core::Decimal::FromInt(step), f.size, f.decimals, out);
    case FieldType::kReal:
      core::StoreAt(static_cast<double>(step), out);
      return status::kOk;
    default:  // dates, times and booleans do not count
      return status::kInvalidValue;
  }
}

}  // namespace

bool RecordCache::State::LineFactHolds(const std::uint8_t* record) {
  const LineFact& f = line_fact;
  if (f.hold == 0 || f.hold != db().hold_serial() || !db().WriteHeld()) return false;
  const Database::WriteStamp now = db().StampOf(table->row_writes());
  if (now.reset != f.stamp.reset || now.table != f.stamp.table) return false;
  return CompareKeyValues(PrefixDef(0, Segments(0) - 1), 0, f.prefix.data(), record) == 0;
}

bool RecordCache::State::KnownUnstored(const std::uint8_t* record) {
  if (!LineFactHolds(record)) return false;
  return !line_fact.any || table->CompareKeys(0, record, line_fact.last.data()) > 0;
}

void RecordCache::State::NoteLineFact(const TableBlock& b, const std::uint8_t* record) {
  LineFact& fact = line_fact;
  fact.hold = db().WriteHeld() ? db().hold_serial() : 0;
  fact.stamp = b.stamp;
  fact.prefix.assign(record, record + record_length);
  fact.any = b.rows.size() > 0;
  if (fact.any) fact.last.assign(b.rows.records.begin(), b.rows.records.begin() + record_length);
}

Status RecordCache::State::KnownEmptyEntry(const std::uint8_t* record, bool* empty) {
  *empty = false;
  if (shared_segments <= 0 || !db().WriteHeld()) return status::kOk;
  EntryFact& f = entry_fact;
  const TableDef& prefix = PrefixDef(0, shared_segments);
  const bool same = f.hold != 0 && f.hold == db().hold_serial() &&
                    CompareKeyValues(prefix, 0, f.prefix.data(), record) == 0;
  if (same && !f.empty) return status::kOk;
  if (same) {
    const Database::WriteStamp now = db().StampOf(table->row_writes());
    if (now.reset == f.stamp.reset && now.table == f.stamp.table) {
      *empty = true;
      return status::kOk;
    }
  }
  TableBlock b;
  if (Status s = Fill(&b, 0, false, shared_segments, record, nullptr, false); s != status::kOk)
    return s;
  f.hold = db().hold_serial();
  f.stamp = b.stamp;
  f.prefix.assign(record, record + record_length);
  f.empty = b.rows.size() == 0 && b.rows.complete;
  *empty = f.empty;
  return status::kOk;
}

Status RecordCache::NextLineNumber(std::uint8_t* record, std::int64_t step) {
  State& st = *state_;
  const TableDef& def = st.def();
  const int prefix = st.Segments(0) - 1;
  const FieldDef& line = def.fields[def.keys[0].segments[prefix]];
  std::optional<CacheCandidate> last;
  const KeyPrefix range{record, &st.PrefixDef(0, prefix)};
  const auto pending_last = [&] {
    return st.PeekPending(0, true, st.pending[0].upper_bound(range), prefix, record, false);
  };
  State::LineFact& fact = st.line_fact;
  TableBlock b;  // holds the stored line `last` may point to
  if (st.LineFactHolds(record) && !(fact.any && st.Effective(fact.last.data()))) {
    // The table's side is known (its last line, visible): that line or
    // the last visible pending one, whichever sorts later.
    last = pending_last();
    if (fact.any && (!last || st.table->CompareKeys(0, fact.last.data(), last->image) > 0))
      last = CacheCandidate{fact.last.data(), false, 0, 0};
  } else {
    // The search: the table's rows under the prefix from the last one
    // down, merged with the pending ones.
    if (Status s = st.Fill(&b, 0, true, prefix, record, nullptr, false); s != status::kOk)
      return s;
    st.NoteLineFact(b, record);
    if (Status s = st.Choose(&b, 0, true, pending_last(), &last); s != status::kOk) return s;
  }
  RecordBytes value(static_cast<std::size_t>(line.size));
  if (last)
    std::memcpy(value.data(), last->image + line.offset, value.size());
  else
    core::FieldBlank(line.shape(), value.data());
  RecordBytes add(value.size());
  Status s = StepValue(line, step, add.data());
  if (s == status::kOk) s = core::FieldAdd(line.shape(), value.data(), add.data());
  if (s != status::kOk)
    return st.db().Refuse(s, "no next line number in " + def.name + " after field " + line.name +
                                 " of the last line");
  std::memcpy(record + line.offset, value.data(), value.size());
  return status::kOk;
}

}  // namespace host::db
