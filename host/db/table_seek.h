// Key-ordered reads of a table from any position, for the record cache.
//
// A Cursor walks on from the record it stands on; the record cache has to
// continue a table walk from a position that may be one of its own pending
// records, which the table does not hold. A position here is a record's key
// values and a rowid: kAfterStored places it after every stored record with
// the same key values, which is where pending records sort among ties.
//
// Rows are read in blocks (one query each, run to completion and reset, so
// no statement keeps a read snapshot between calls) and the caller keeps
// them. Statuses: 0, or the database's failure (Database::Fail; last_error
// names the file). The table must outlive the TableSeek.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <utility>
#include <unordered_map>
#include <vector>

#include "host/core/status.h"
#include "host/db/filter.h"
#include "host/db/table.h"
#include "statement.h"

namespace host::db {

struct SeekShape;

// The rowid of a position that lies after every stored record of its key
// values (reading backwards from it includes them all).
inline constexpr std::int64_t kAfterStored = std::numeric_limits<std::int64_t>::max();

// Bytes that a resize leaves unset: a block's rows are each written whole
// by the read that fills them (RecordCodec::Read), so zeroing them first
// was work for nothing, at every block read.
template <class T>
struct UnsetAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = UnsetAllocator<U>;
  };
  UnsetAllocator() = default;
  template <class U>
  UnsetAllocator(const UnsetAllocator<U>&) noexcept {}
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

// A block of rows in walk order: records of record_length bytes and rowids.
struct SeekRows {
  std::vector<std::uint8_t, UnsetAllocator<std::uint8_t>> records;
  std::vector<std::int64_t> rowids;
  bool complete = false;  // the query gave all there was

  std::size_t size() const { return rowids.size(); }
};

// What to read: key `key` in one direction, the rows whose first `fixed`
// segments equal those of `values`, and (when `after` is given) only those
// past the position (`after`'s key values, `after_rowid`) in the direction;
// `bounded`: only those whose segment after the fixed ones is at or past
// the value `values` holds there, in the direction.
struct SeekRequest {
  int key = 0;
  bool descending = false;
  int fixed = 0;
  const std::uint8_t* values = nullptr;
  const std::uint8_t* after = nullptr;
  std::int64_t after_rowid = 0;
  bool bounded = false;
  bool use_where = false;  // add the where clause set by SetWhere
  int limit = 1;
};

class TableSeek {
 public:
  explicit TableSeek(Table& table);

  Table& table() const { return *table_; }

  // Replaces *out with up to request.limit rows.
  Status Read(const SeekRequest& request, SeekRows* out);

  // The condition that reads with use_where add (a translated filter); an
  // empty clause removes it.
  void SetWhere(SqlClause where);

  // 0 when every field of the record can be stored (as an insert would bind
  // it), else kInvalidValue or kOverflow with the field named in last_error.
  Status CheckStorable(const std::uint8_t* record);

 private:
  engine::Statement* Prepare(const SeekShape& shape, bool use_where, Status* s);
  Status ReadPart(const SeekRequest& request, const SeekShape& shape, SeekRows* out);

  Table* table_;
  SqlClause where_;
  std::unordered_map<std::uint32_t, Statement> plain_;
  std::unordered_map<std::uint32_t, Statement> filtered_;
};

}  // namespace host::db
