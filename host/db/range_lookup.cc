#include "host/db/range_lookup.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <string>
#include <unordered_map>

#include "host/db/database.h"
#include "host/db/store_status.h"
#include "host/db/table.h"
#include "record_codec.h"
#include "sql_names.h"
#include "statement.h"

namespace host::db {

namespace {

// A range's conditions over its values numbered from `first` on, each
// value named by `value(n)`: "A" = ?1 AND "B" = ?2, then "C" >= ?3 AND
// "C" <= ?4 for a bounded one; *next is the number after its last value.
template <typename Value>
std::string RangeConditions(const TableDef& def, const KeyRange& r, int first, int* next,
                            Value value) {
  const KeyDef& k = def.keys[r.key];
  std::string out;
  int n = first;
  auto add = [&](int segment, const char* op) {
    if (!out.empty()) out += " AND ";
    out += Quoted(def.fields[k.segments[segment]].name) + op + value(n++);
  };
  for (int i = 0; i < r.fixed; ++i) add(i, " = ");
  if (r.high != nullptr) {
    add(r.fixed, " >= ");
    add(r.fixed, " <= ");
  }
  *next = n;
  return out.empty() ? "TRUE" : out;
}

std::string Parameter(int n) { return "?" + std::to_string(n); }

std::string RangeConditions(const TableDef& def, const KeyRange& r, int first, int* next) {
  return RangeConditions(def, r, first, next, Parameter);
}

// Each range's rows, tagged with its index, read only when every range
// before it holds no row: the test of each is one probe (LIMIT 1), in a
// subquery that runs once. Each range reads in its key's order and the
// probe too, which holds a server's planner to that key's index where the
// statistics of a table just filled say nothing (without the order it may
// take any index that leads with the same segment and filter the rest).
// Each range's parameters are bound once and named by number where the
// probes repeat them.
std::string LookupSql(const TableDef& def, std::span<const KeyRange> ranges) {
  const std::string table = Quoted(def.name);
  std::vector<std::string> conditions;
  int next = 1;
  for (const KeyRange& r : ranges) conditions.push_back(RangeConditions(def, r, next, &next));
  std::string sql;
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    if (i > 0) sql += " UNION ALL ";
    sql += "SELECT * FROM (SELECT " + std::to_string(i) + ", " + SelectList(def) + " FROM " +
           table + " WHERE " + conditions[i];
    for (std::size_t j = 0; j < i; ++j)
      sql += " AND (SELECT 1 FROM " + table + " WHERE " + conditions[j] + " ORDER BY " +
             KeyOrder(def, ranges[j].key, false) + " LIMIT 1) IS NULL";
    sql += " ORDER BY " + KeyOrder(def, ranges[i].key, false) + ") AS r" + std::to_string(i);
  }
  return sql;
}

// Each of `most` ranges' rows, tagged with its index, every range read:
// one arm per range, each in its key's order as LookupSql's arms read. An
// arm reads only when its flag (parameters 1 to `most`) is 1, a test a
// statement makes once, so that fewer ranges run the same statement: one
// statement per shape, which a server plans once for all its runs, where
// a statement of each count would be planned afresh for its first runs.
std::string EachSql(const TableDef& def, std::span<const KeyRange> ranges, int most) {
  const std::string table = Quoted(def.name);
  std::string sql;
  int next = most + 1;
  for (int i = 0; i < most; ++i) {
    if (i > 0) sql += " UNION ALL ";
    sql += "SELECT * FROM (SELECT " + std::to_string(i) + ", " + SelectList(def) + " FROM " +
           table + " WHERE ?" + std::to_string(i + 1) + " = 1 AND " +
           RangeConditions(def, ranges.front(), next, &next) + " ORDER BY " +
           KeyOrder(def, ranges.front().key, false) + ") AS r" + std::to_string(i);
  }
  return sql;
}

// The same parameters as EachSql's, on an engine that joins laterally: the
// ranges as the rows of a VALUES list (index, flag, values), each row's
// range read by one subquery in its key's order. The server plans one
// index scan, run again for each row, where the arms would cost a plan and
// an executor of their own each.
std::string EachJoinedSql(const TableDef& def, std::span<const KeyRange> ranges, int most) {
  int values = 0;
  RangeConditions(def, ranges.front(), 1, &values);
  --values;  // the values of one range
  std::string rows;
  int next = most + 1;
  for (int i = 0; i < most; ++i) {
    rows += std::string(i > 0 ? ", " : "") + "(" + std::to_string(i) + ", ?" +
            std::to_string(i + 1);
    for (int v = 0; v < values; ++v) rows += ", ?" + std::to_string(next++);
    rows += ")";
  }
  std::string columns = "qm_i, qm_f";
  for (int v = 1; v <= values; ++v) columns += ", qm_" + std::to_string(v);
  int unused = 0;
  return "SELECT qm_v.qm_i, r.* FROM (VALUES " + rows + ") AS qm_v(" + columns +
         ") CROSS JOIN LATERAL (SELECT " + SelectList(def) + " FROM " + Quoted(def.name) +
         " WHERE " +
         RangeConditions(def, ranges.front(), 1, &unused,
                         [](int n) { return "qm_v.qm_" + std::to_string(n); }) +
         " ORDER BY " + KeyOrder(def, ranges.front().key, false) +
         ") AS r WHERE qm_v.qm_f = 1";
}

// The ranges' shape, which the statement's text follows: key, fixed
// segments and bound of each.
std::string ShapeCode(std::span<const KeyRange> ranges) {
  std::string code;
  for (const KeyRange& r : ranges)
    code += std::to_string(r.key) + "," + std::to_string(r.fixed) + (r.high ? "b;" : ";");
  return code;
}

}  // namespace

struct RangeLookup::Statements {
  std::unordered_map<std::string, Statement> by_shape;
};

RangeLookup::RangeLookup(Table& table)
    : table_(&table), statements_(std::make_unique<Statements>()) {}

RangeLookup::~RangeLookup() = default;

int RangeLookup::MostEach() const {
  return table_->database().connection().dialect().lateral ? kMostEachJoined : kMostEach;
}

Status RangeLookup::Run(std::span<const KeyRange> ranges, int most, bool each,
                        const std::string& shape,
                        std::vector<std::uint8_t>* rows, std::vector<std::int64_t>* rowids,
                        std::vector<int>* parts) {
  const TableDef& def = table_->def();
  Database& db = table_->database();
  if (ranges.empty() || static_cast<int>(ranges.size()) > most)
    return db.Refuse(status::kInvalidValue, "a look-up of " + def.name + " takes 1 to " +
                                                std::to_string(most) + " key ranges");
  for (const KeyRange& r : ranges) {
    const int segments =
        r.key >= 0 && r.key < static_cast<int>(def.keys.size())
            ? static_cast<int>(def.keys[r.key].segments.size())
            : -1;
    if (r.fixed < 0 || r.fixed > segments || (r.high != nullptr && r.fixed == segments) ||
        r.low == nullptr)
      return db.Refuse(status::kInvalidValue, "table " + def.name + " has no key " +
                                                  std::to_string(r.key) + " with " +
                                                  std::to_string(r.fixed) + " segments");
  }
  Statement& stmt = statements_->by_shape[shape];
  if (!stmt) {
    const std::string sql = !each ? LookupSql(def, ranges)
                            : db.connection().dialect().lateral ? EachJoinedSql(def, ranges, most)
                                                                : EachSql(def, ranges, most);
    if (engine::Result r = stmt.Prepare(db.connection(), sql); r != engine::kOk)
      return db.Fail(r, "prepare a look-up of " + def.name);
  }
  StatementUse use(stmt.get());
  const RecordCodec codec(def);
  int index = 1;
  // EachSql: each arm's flag, then its range; the arms past the ranges
  // take the last range's values, unread.
  if (each)
    for (int i = 0; i < most; ++i)
      use.get()->BindInt64(index++, i < static_cast<int>(ranges.size()) ? 1 : 0);
  for (int n = 0; n < (each ? most : static_cast<int>(ranges.size())); ++n) {
    const KeyRange& r = ranges[std::min<std::size_t>(static_cast<std::size_t>(n), ranges.size() - 1)];
    const KeyDef& k = def.keys[r.key];
    Status s = codec.BindKey(use.get(), index, r.key, r.fixed, r.low);
    index += r.fixed;
    if (s == status::kOk && r.high != nullptr) {
      s = codec.Bind(use.get(), index++, k.segments[r.fixed], r.low);
      if (s == status::kOk) s = codec.Bind(use.get(), index++, k.segments[r.fixed], r.high);
    }
    if (s != status::kOk) return db.Refuse(s, "a key value of " + def.name + " cannot be looked up");
  }
  const std::size_t length = static_cast<std::size_t>(def.record_length);
  for (;;) {
    const engine::Result r = use.get()->Step();
    if (r == engine::kDone) break;
    if (r != engine::kRow) return db.Fail(r, "read " + def.name);
    rows->resize(rows->size() + length);
    if (Status s = codec.Read(use.get(), 2, rows->data() + rows->size() - length);
        s != status::kOk)
      return db.Refuse(s, "a record of " + def.name + " cannot be read (damaged table)");
    rowids->push_back(use.get()->Int64(1));
    parts->push_back(static_cast<int>(use.get()->Int64(0)));
  }
  db.NoteRowsRead(static_cast<std::int64_t>(rowids->size()));
  return status::kOk;
}

// A compound statement need not keep its arms' order: the records are put
// into it here, the key's order, ties by rowid, as a cursor walks them.
void RangeLookup::Sorted(int key, const std::uint8_t* records, const std::int64_t* rowids,
                         std::size_t count, std::uint8_t* out) const {
  const std::size_t length = static_cast<std::size_t>(table_->def().record_length);
  std::vector<std::size_t> order(count);
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const int c = table_->CompareKeys(key, records + a * length, records + b * length);
    return c != 0 ? c < 0 : rowids[a] < rowids[b];
  });
  for (std::size_t i = 0; i < count; ++i)
    std::memcpy(out + i * length, records + order[i] * length, length);
}

Status RangeLookup::FirstHolding(std::span<const KeyRange> ranges,
                                 std::vector<std::uint8_t>* records, int* which) {
  std::vector<std::uint8_t> rows;
  std::vector<std::int64_t> rowids;
  std::vector<int> parts;
  if (Status s = Run(ranges, kMostRanges, false, ShapeCode(ranges), &rows, &rowids, &parts);
      s != status::kOk)
    return s;
  // Only the first range that holds any gave rows.
  const int part = parts.empty() ? -1 : parts.back();
  records->resize(rows.size());
  if (part >= 0)
    Sorted(ranges[static_cast<std::size_t>(part)].key, rows.data(), rowids.data(), rowids.size(),
           records->data());
  *which = part;
  return status::kOk;
}

Status RangeLookup::EachOf(std::span<const KeyRange> ranges,
                           std::vector<std::vector<std::uint8_t>>* records) {
  Database& db = table_->database();
  for (const KeyRange& r : ranges)
    if (r.key != ranges.front().key || r.fixed != ranges.front().fixed ||
        (r.high == nullptr) != (ranges.front().high == nullptr))
      return db.Refuse(status::kInvalidValue,
                       "the ranges of a look-up of " + table_->def().name + " differ in shape");
  std::vector<std::uint8_t> rows;
  std::vector<std::int64_t> rowids;
  std::vector<int> parts;
  if (Status s = Run(ranges, MostEach(), true, "each:" + ShapeCode(ranges.first(1)), &rows,
                     &rowids, &parts);
      s != status::kOk)
    return s;
  // Each range's rows gathered, in the statement's order, then sorted.
  const std::size_t length = static_cast<std::size_t>(table_->def().record_length);
  std::vector<std::size_t> counts(ranges.size(), 0);
  for (const int p : parts) ++counts[static_cast<std::size_t>(p)];
  std::vector<std::vector<std::uint8_t>> gathered(ranges.size());
  std::vector<std::vector<std::int64_t>> ids(ranges.size());
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    gathered[i].reserve(counts[i] * length);
    ids[i].reserve(counts[i]);
  }
  for (std::size_t n = 0; n < parts.size(); ++n) {
    const std::size_t p = static_cast<std::size_t>(parts[n]);
    gathered[p].insert(gathered[p].end(), rows.begin() + n * length,
                       rows.begin() + (n + 1) * length);
    ids[p].push_back(rowids[n]);
  }
  records->assign(ranges.size(), {});
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    (*records)[i].resize(gathered[i].size());
    Sorted(ranges[i].key, gathered[i].data(), ids[i].data(), ids[i].size(), (*records)[i].data());
  }
  return status::kOk;
}

}  // namespace host::db
