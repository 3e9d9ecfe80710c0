// Conversion between a fixed-length record buffer and a row of the store's
// engine, one
// typed column per stored field (docs/store.md, "Record encoding").
//
// Texts and byte strings travel as BLOBs of exactly the field's bytes, so
// blanks and zero bytes stay distinct and BLOB order (memcmp) is key order.
// Packed decimals, dates and times travel as their unscaled INTEGER, reals
// as REAL, 16/32-bit integers and booleans as INTEGER. Numbers are kept by
// value: a packed field reads back in its canonical form (sign nibble 0xC or
// 0xD), and a field of all zero bytes, which the host reads as zero, is
// stored as 0. Bytes of the record that no field covers are not stored and
// read back as zero bytes.
//
// Bind* bind record bytes without a copy: the record must stay unchanged
// until the statement has stepped. A failure leaves the statement partly
// bound; the caller resets it.
#pragma once

#include <cstdint>
#include <vector>

#include "host/core/status.h"
#include "host/db/table_def.h"
#include "sql_engine.h"

namespace host::db {

class RecordCodec {
 public:
  explicit RecordCodec(const TableDef& def) : def_(&def) {}

  // Binds field `field` of `record` to parameter `index` (1-based).
  // kInvalidValue: a packed field with a bad nibble (not all zero bytes) or
  // a real that is not a number; kOverflow: a packed value beyond int64.
  Status Bind(engine::Statement* stmt, int index, int field, const std::uint8_t* record) const;
  // Every stored field in stored order from parameter `first` on; on
  // failure *failed (when given) receives the field's position.
  Status BindAll(engine::Statement* stmt, int first, const std::uint8_t* record,
                 int* failed = nullptr) const;
  // What BindAll would answer for the record's values, without a
  // statement: a packed field that is no number or does not fit 64 bits, a
  // real that is not a number (texts, bytes and integers always bind).
  Status CheckAll(const std::uint8_t* record, int* failed = nullptr) const;
  // The first `count` segments of key `key` from parameter `first` on.
  Status BindKey(engine::Statement* stmt, int first, int key, int count,
                 const std::uint8_t* record) const;

  // Fills the record (def.record_length bytes) from the columns that
  // SelectList names, starting at column `first`. kHostFailure when a column
  // holds a value its field cannot take (a damaged or foreign table).
  Status Read(engine::Statement* stmt, int first, std::uint8_t* record) const;

 private:
  const TableDef* def_;
};

}  // namespace host::db
