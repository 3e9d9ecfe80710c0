/*
 * Moves fields between their fixed offsets in a record buffer and the parameters or columns of a
 * statement, driven by the table definition's field list. Bind converts one field; BindAll repeats
 * it in stored order and BindKey in the order of a key's segments. CheckAll runs the same value
 * tests without binding, and shares PackedStored with Bind so that both judge a packed field
 * alike. Read goes the other way and relies on column `first` + i holding field i.
 */
#include "record_codec.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "host/core/bytes.h"
#include "host/core/decimal.h"

namespace host::db {

namespace {

using core::FieldType;
using core::LoadAt;
using core::StoreAt;

bool AllZero(const std::uint8_t* p, int size) {
  for (int i = 0; i < size; ++i)
    if (p[i]) return false;
  return true;
}

// Zeroes the bytes of the record that no field covers. Layouts list their
// fields in ascending, non-overlapping order: then only the gaps between
// them are cleared, since every field's own bytes are written whole after
// (a walk reads thousands of records, and clearing each one whole first
// doubled the bytes written per record). Any other order clears it all.
void ZeroUncovered(const TableDef& def, std::uint8_t* record) {
  // `at` is the end of the last field passed. With fields at 0 (4 bytes) and 6 (2 bytes) in a
  // record of 10, bytes 4-5 are cleared in the loop and 8-9 after it.
  int at = 0;
  for (const FieldDef& f : def.fields) {
    if (f.offset < at) {
      std::memset(record, 0, def.record_length);
      return;
    }
    if (f.offset > at) std::memset(record + at, 0, f.offset - at);
    at = f.offset + f.size;
  }
  if (at < def.record_length) std::memset(record + at, 0, def.record_length - at);
}

// A packed field's (decimals, dates, times) unscaled value as stored: a
// field of zero bytes is zero.
Status PackedStored(const std::uint8_t* p, int size, std::int64_t* out) {
  core::Int128 v = 0;
  if (core::PackedReadUnscaled(p, size, &v) != status::kOk) {
    // The zero test runs only once the packed read has failed, so a well-formed field is not
    // scanned twice.
    if (!AllZero(p, size)) return status::kInvalidValue;
    v = 0;
  }
  // The range is tested in 128 bits, before the cast narrows the value: 9223372036854775808, one
  // above the int64 maximum, gives kOverflow.
  if (v > std::numeric_limits<std::int64_t>::max() || v < std::numeric_limits<std::int64_t>::min())
    return status::kOverflow;
  *out = static_cast<std::int64_t>(v);
  return status::kOk;
}

// Packed fields by their unscaled value.
Status BindPacked(engine::Statement* stmt, int index, const std::uint8_t* p, int size) {
  std::int64_t v = 0;
  if (Status s = PackedStored(p, size, &v); s != status::kOk) return s;
  stmt->BindInt64(index, v);
  return status::kOk;
}

}  // namespace

Status RecordCodec::Bind(engine::Statement* stmt, int index, int field,
                         const std::uint8_t* record) const {
  const FieldDef& f = def_->fields[field];
  const std::uint8_t* p = record + f.offset;
  switch (f.type) {
    case FieldType::kText:
    case FieldType::kBytes:
      stmt->BindBlob(index, p, static_cast<std::size_t>(f.size));
      return status::kOk;
    case FieldType::kDate:
    case FieldType::kTime:
    case FieldType::kDecimal:
      return BindPacked(stmt, index, p, f.size);
    case FieldType::kReal: {
      const double d = LoadAt<double>(p);
      // SQLite would store a NaN as NULL, which no record could read back.
      if (std::isnan(d)) return status::kInvalidValue;
      stmt->BindDouble(index, d);
      return status::kOk;
    }
    // Booleans are loaded as two bytes like kInt16, and their value is bound as it stands, not
    // reduced to 0 or 1.
    case FieldType::kInt16:
    case FieldType::kBool:
      stmt->BindInt64(index, LoadAt<std::int16_t>(p));
      return status::kOk;
    case FieldType::kInt32:
      stmt->BindInt64(index, LoadAt<std::int32_t>(p));
      return status::kOk;
  }
  return status::kInvalidValue;
}

Status RecordCodec::BindAll(engine::Statement* stmt, int first, const std::uint8_t* record,
                            int* failed) const {
  const int n = static_cast<int>(def_->fields.size());
  for (int i = 0; i < n; ++i) {
    if (Status s = Bind(stmt, first + i, i, record); s != status::kOk) {
      if (failed) *failed = i;
      return s;
    }
  }
  return status::kOk;
}

Status RecordCodec::CheckAll(const std::uint8_t* record, int* failed) const {
  const int n = static_cast<int>(def_->fields.size());
  for (int i = 0; i < n; ++i) {
    const FieldDef& f = def_->fields[i];
    const std::uint8_t* p = record + f.offset;
    Status s = status::kOk;
    std::int64_t unused = 0;
    switch (f.type) {
      case FieldType::kDate:
      case FieldType::kTime:
      case FieldType::kDecimal: s = PackedStored(p, f.size, &unused); break;
      case FieldType::kReal:
        if (std::isnan(LoadAt<double>(p))) s = status::kInvalidValue;
        break;
      default: break;
    }
    if (s != status::kOk) {
      if (failed) *failed = i;
      return s;
    }
  }
  return status::kOk;
}

Status RecordCodec::BindKey(engine::Statement* stmt, int first, int key, int count,
                            const std::uint8_t* record) const {
  const KeyDef& k = def_->keys[key];
  // Each segment is a field index, so parameters follow the key, not the record: segments {3, 0}
  // with `first` 2 put field 3 in parameter 2 and field 0 in parameter 3. The caller must keep
  // `count` within the key's segments.
  for (int i = 0; i < count; ++i)
    if (Status s = Bind(stmt, first + i, k.segments[i], record); s != status::kOk) return s;
  return status::kOk;
}

Status RecordCodec::Read(engine::Statement* stmt, int first, std::uint8_t* record) const {
  // This has to come before the loop, since for fields out of order it clears the whole record. A
  // failure further down leaves the record partly filled.
  ZeroUncovered(*def_, record);
  const int n = static_cast<int>(def_->fields.size());
  for (int i = 0; i < n; ++i) {
    const FieldDef& f = def_->fields[i];
    const int col = first + i;
    std::uint8_t* p = record + f.offset;
    switch (f.type) {
      case FieldType::kText:
      case FieldType::kBytes: {
        const std::span<const std::uint8_t> b = stmt->Bytes(col);
        // The sizes must match exactly: a shorter value would leave old buffer bytes in the field,
        // which ZeroUncovered may not have cleared, and a longer one would run past its end.
        if (b.size() != static_cast<std::size_t>(f.size)) return status::kHostFailure;
        std::memcpy(p, b.data(), b.size());
        break;
      }
      case FieldType::kDate:
      case FieldType::kTime:
      case FieldType::kDecimal:
        if (core::PackedWriteUnscaled(stmt->Int64(col), f.size, p) != status::kOk)
          return status::kHostFailure;
        break;
      case FieldType::kReal:
        StoreAt(stmt->Double(col), p);
        break;
      case FieldType::kInt16:
      case FieldType::kBool: {
        const std::int64_t v = stmt->Int64(col);
        // Tested before the cast, which would turn 40000 into -25536.
        if (v < INT16_MIN || v > INT16_MAX) return status::kHostFailure;
        StoreAt(static_cast<std::int16_t>(v), p);
        break;
      }
      case FieldType::kInt32: {
        const std::int64_t v = stmt->Int64(col);
        if (v < INT32_MIN || v > INT32_MAX) return status::kHostFailure;
        StoreAt(static_cast<std::int32_t>(v), p);
        break;
      }
    }
  }
  return status::kOk;
}

}  // namespace host::db
