// The view filter language: compile once, then test records, bind to a key
// order for a range walk, or translate to SQL with bound parameters.
//
// Grammar (docs/filter.md has the full description):
//
//   filter     := [ or ]                         empty text: every record matches
//   or         := and { OR and }
//   and        := primary { AND primary }        AND binds tighter than OR
//   primary    := "(" or ")" | condition
//   condition  := FIELD op value | FIELD LIKE string
//   op         := "=" | "!=" | "<" | "<=" | ">" | ">="
//   value      := string | number                string: "..." (\" and \\ inside)
//
// Keywords are case-insensitive, field names are resolved by the caller's
// lookup exactly as written. Every literal is converted once, at compile time,
// to the type of the field it is compared with, so record tests and SQL follow
// the same rules: texts as blank-padded bytes compared byte by byte (the key
// order), numbers exactly at the field's decimals (a literal with more
// decimals never rounds into a false match), reals as doubles.
//
// Ownership and threads: a Filter and a KeyFilter are immutable values once
// built; copies share the compiled form; const calls may run on several
// threads at once. Nothing here keeps a pointer to the caller's text, lookup
// or TableDef after the call returns. A failing call leaves its out-parameter
// unchanged.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "host/core/field_type.h"
#include "host/core/status.h"
#include "host/db/table_def.h"

namespace host::db {

// Results of a record test. kFilterOutOfRange only comes from a KeyFilter:
// the record lies past the key range in the walk's direction, so a walk can
// stop (or move to its next range); kFilterNoMatch means go on with the next
// record.
inline constexpr Status kFilterMatch = 0;
inline constexpr Status kFilterOutOfRange = 20;
inline constexpr Status kFilterNoMatch = 22;

// A field as the filter sees it; the caller's lookup supplies it.
struct FilterField {
  int id = -1;  // the caller's field number, handed back to a FilterReader
  core::FieldShape shape{core::FieldType::kText, 0, 0};
  int offset = -1;     // byte offset in a stored record; -1: computed, not stored
  std::string column;  // column name in SQL; empty when the field is not stored

  bool stored() const { return offset >= 0 && !column.empty(); }
};

// Resolves a field name as written in the filter; false when there is none.
using FilterLookup = std::function<bool(std::string_view name, FilterField* out)>;

// The lookup of a table's stored fields: id = index in table.fields, offset
// and column from the definition. The returned lookup keeps a copy of the
// fields it needs, not a reference to `table`.
FilterLookup TableLookup(const TableDef& table);

// Fills `out` (field.shape.size bytes) with the candidate record's value of
// `field`; a status other than 0 ends the test with that status.
using FilterReader = std::function<Status(const FilterField& field, std::uint8_t* out)>;

// Why a text did not compile: the 0-based byte offset in the text and a
// message naming the token, e.g. `unknown field "BNKCODE" at character 1`.
struct FilterError {
  int position = 0;
  std::string message;
};

// A SQL parameter: text and byte strings as BLOB, integers (packed decimals
// unscaled at the field's decimals, dates, times, 16/32-bit integers,
// booleans) as INTEGER, reals as REAL.
using SqlValue = std::variant<std::vector<std::uint8_t>, std::int64_t, double>;

// A WHERE clause over double-quoted column names with "?" placeholders and
// their values in placeholder order. An empty text means "no condition".
struct SqlClause {
  std::string text;
  std::vector<SqlValue> params;
};

// The name of the SQL function that a translated LIKE calls:
// qm_like(column, pattern) answers 1 when FilterLikeMatch does. A connection
// that runs translated filters registers it (host/db/filter_sqlite.h).
inline constexpr const char* kLikeFunction = "qm_like";

// LIKE on a field's bytes: trailing blanks of the value are ignored; in the
// pattern "%" stands for any run of bytes (also none), "_" for exactly one
// byte, every other byte for itself (case-sensitive).
bool FilterLikeMatch(std::string_view pattern, const std::uint8_t* value, std::size_t size);

// The one quoting routine for values that go into a filter text: the value in
// double quotes with each backslash and double quote preceded by a backslash.
// Compiling the result gives back exactly `value` (bytes as they are), so no
// value can end its literal early or add conditions of its own.
std::string FilterQuote(std::string_view value);

class Filter {
 public:
  // An empty filter: matches every record.
  Filter();

  // Compiles `text` resolving names through `lookup`. Statuses: 0, or
  // kInvalidValue for a syntax error, an unknown field or a literal that the
  // field's type cannot take (then *error, when given, says where and why).
  static Status Compile(std::string_view text, const FilterLookup& lookup, Filter* out,
                        FilterError* error = nullptr);
  static Status Compile(std::string_view text, const TableDef& table, Filter* out,
                        FilterError* error = nullptr);

  // True when no record can fail the test (an empty text, or conditions that
  // always hold, such as AMOUNT != 1.0005 on a 3-decimal field).
  bool empty() const;
  // True when every field the filter names is stored, so ToSql can express it.
  bool StoredOnly() const;
  // The fields the filter names (each once, in order of first use).
  const std::vector<FilterField>& fields() const;

  // kFilterMatch or kFilterNoMatch; a reader's failure is returned as it is.
  Status Match(const FilterReader& read) const;
  // The same on a stored record laid out by the fields' offsets. kInvalidValue
  // when the filter names a computed field or a field beyond `length`.
  Status Match(const std::uint8_t* record, int length) const;

  // The WHERE clause of the filter. kInvalidValue when !StoredOnly(); an empty
  // filter gives an empty text.
  Status ToSql(SqlClause* out) const;

  struct Impl;  // the compiled form; defined inside host_filter only

 private:
  explicit Filter(std::shared_ptr<const Impl> impl) : impl_(std::move(impl)) {}
  std::shared_ptr<const Impl> impl_;
  friend class KeyFilter;
  friend class FilterShapes;
};

// Compiles texts as Filter::Compile does, keeping the filters compiled by
// their shape: the text's tokens with each literal (a quoted text, a number,
// True or False) as a slot. A text of a kept shape takes the kept filter's
// fields and form, with its own literals converted for those fields: no
// parsing and no name look-ups. The answer, the filter and the error are
// always those Compile gives: a shape is kept only when its filter keeps
// every condition, and a text whose literal the field cannot take, or whose
// comparison comes out the same for every record, is compiled afresh.
// Callers that build texts from a few patterns with new values each time (a
// document's lines, an entry's details) compile each pattern once.
//
// One set of shapes serves one lookup. The fields a shape resolved stand for
// the names as that lookup answered them: without `ask_again` the lookup
// must answer every name the same way for the set's lifetime; with it, the
// lookup is asked for a kept shape's names at each compile, and the shape
// serves only when every answer is the same as before. Keeps the few shapes
// used last. Not for use by several threads at once.
class FilterShapes {
 public:
  explicit FilterShapes(bool ask_again = false);
  ~FilterShapes();
  FilterShapes(const FilterShapes&) = delete;
  FilterShapes& operator=(const FilterShapes&) = delete;

  Status Compile(std::string_view text, const FilterLookup& lookup, Filter* out,
                 FilterError* error = nullptr);

  struct State;  // defined inside host_filter only

 private:
  std::unique_ptr<State> state_;
};

// A filter bound to a key order and a walk direction. The key range comes
// from the conditions ANDed at the top level of the filter: leading segments
// fixed by equality, then bounds (<, <=, >, >=) on the next segment.
class KeyFilter {
 public:
  KeyFilter();

  // `segments` are the key's field ids in key order (for TableLookup: the
  // KeyDef's segments). Binding never fails; 0 is returned.
  static Status Bind(const Filter& filter, std::span<const int> segments, bool ascending,
                     KeyFilter* out);
  // kInvalidValue when `key` is not a key of `table`.
  static Status Bind(const Filter& filter, const TableDef& table, int key, bool ascending,
                     KeyFilter* out);

  const Filter& filter() const { return filter_; }
  bool ascending() const { return ascending_; }

  // True when no record can match: every Match answers kFilterOutOfRange.
  bool RangeEmpty() const;
  // Number of leading key segments that the filter fixes by equality.
  int FixedSegments() const;

  // Where a walk starts: the fixed segments' values, then the bound of the
  // next segment in the walk direction (lower ascending, upper descending)
  // when there is one. Bytes are in the field's record form.
  struct KeyValue {
    FilterField field;
    std::vector<std::uint8_t> bytes;
  };
  const std::vector<KeyValue>& StartValues() const;
  // Writes StartValues into a stored record at the fields' offsets.
  // kInvalidValue when a field is computed or beyond `length` (nothing written).
  Status WriteStart(std::uint8_t* record, int length) const;

  // kFilterMatch, kFilterNoMatch (before the range, or in it and failing the
  // filter) or kFilterOutOfRange (past the range in the walk direction).
  Status Match(const FilterReader& read) const;
  Status Match(const std::uint8_t* record, int length) const;

  // The key-range part as SQL: the fixed segments' equalities and the next
  // segment's bounds; "0" for an empty range; an empty text when the filter
  // limits no segment. kInvalidValue when a limited segment is not stored.
  Status RangeSql(SqlClause* out) const;

  struct Range;  // defined inside host_filter only

 private:
  Filter filter_;
  bool ascending_ = true;
  std::shared_ptr<const Range> range_;
};

}  // namespace host::db
