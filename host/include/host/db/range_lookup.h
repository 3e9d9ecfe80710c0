// A look-up of a table's records by key ranges tried in turn: the records
// of the first range that holds any, read in one statement.
//
// A walk of each range in turn (a cursor's First, then Next to the range's
// end) costs a statement per range tried, on a server a round trip each. A
// caller that falls back on another range when one holds nothing (a
// statement line's candidates by reference, else by description) asks for
// the ranges at once: the statement reads a range's records only when every
// range before it is empty, so it reads what the walks in turn would have.
//
// A range: the records whose first `fixed` segments of key `key` equal
// those of the record `low`, and, with `high` given, whose next segment lies
// between the values `low` and `high` hold there, both included. Values
// compare as the key orders them (texts and byte strings byte by byte,
// numbers by value). The records come in the range's key order, ties of a
// key that allows duplicates by rowid: the order a cursor walks them in.
//
// Reads only: no record lock is taken, and what cursors of the table hold
// (positions, read-ahead blocks, kept reads) stays as it was. Inside a
// transaction the reads see the connection's own changes, as a cursor's do.
// A RangeLookup must be destroyed before its Table.
//
// EachOf reads many ranges of one shape at once (a bank statement's lines
// looked up ahead of their writes): each range's records, in one statement
// where a look-up of each range costs a statement of its own. On SQLite
// the statement has kMostEach arms, the arms past the ranges given reading
// nothing; on a server the ranges are the rows of a list joined to one
// subquery of the table (kMostEachJoined of them).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "host/core/status.h"

namespace host::db {

class Table;
struct TableDef;

struct KeyRange {
  int key = 0;
  int fixed = 0;
  const std::uint8_t* low = nullptr;   // a record of the table's stored layout
  const std::uint8_t* high = nullptr;  // null: no bound on the next segment
};

class RangeLookup {
 public:
  static constexpr int kMostRanges = 4;
  static constexpr int kMostEach = 16;
  static constexpr int kMostEachJoined = 64;

  explicit RangeLookup(Table& table);
  ~RangeLookup();
  RangeLookup(const RangeLookup&) = delete;
  RangeLookup& operator=(const RangeLookup&) = delete;

  // The records of the first of `ranges` (1 to kMostRanges) that holds any,
  // each record_length bytes, into *records (replaced), and that range's
  // index into *which; -1 and no records when every range is empty.
  // kInvalidValue for a range the table's keys cannot have (a key it has
  // not, more segments than the key's, a bound past its last segment) or a
  // value that cannot be looked up; the store's status when the read fails.
  // On failure *records and *which are as they were.
  Status FirstHolding(std::span<const KeyRange> ranges, std::vector<std::uint8_t>* records,
                      int* which);

  // The most ranges EachOf takes on this lookup's engine.
  int MostEach() const;

  // The records of each of `ranges` (1 to MostEach(), all of one key, fixed
  // segments and bound or none): range i's into (*records)[i], each in its
  // key order as FirstHolding gives them, none for an empty range. Refusals
  // and failures as FirstHolding's; on failure *records is as it was.
  Status EachOf(std::span<const KeyRange> ranges,
                std::vector<std::vector<std::uint8_t>>* records);

 private:
  struct Statements;
  // The ranges checked, their statement (made from `sql` at its first use)
  // run: every row's record, rowid and range, in the statement's order.
  // `each`: EachOf's statement for `most` ranges, else FirstHolding's.
  Status Run(std::span<const KeyRange> ranges, int most, bool each, const std::string& shape,
             std::vector<std::uint8_t>* rows, std::vector<std::int64_t>* rowids,
             std::vector<int>* parts);
  // `records` (record_length bytes each, with their rowids) sorted into key
  // `key`'s order, ties by rowid.
  void Sorted(int key, const std::uint8_t* records, const std::int64_t* rowids,
              std::size_t count, std::uint8_t* out) const;
  Table* table_;
  std::unique_ptr<Statements> statements_;
};

}  // namespace host::db
