// A filter bound to a key order: the key range that its top-level AND
// conditions imply, and the in-range / past-range answer of a walk.
#include <algorithm>
#include <cstring>

#include "filter_impl.h"

namespace host::db {

// One end of a key range. Not file-local: a range member of KeyFilter holds
// it, and a unity build would otherwise give that member a type of internal
// linkage.
struct KeyRangeBound {
  bool present = false;
  bool inclusive = true;
  FilterValue value;
};

namespace {

using Kind = FilterNode::Kind;
using Bound = KeyRangeBound;

// Keeps the tighter of two bounds; `sign` is +1 for a lower bound (the larger
// value is tighter) and -1 for an upper bound.
void Tighten(Bound* b, const FilterValue& v, bool inclusive, int sign) {
  if (b->present) {
    const int c = CompareValues(v, b->value) * sign;
    if (c < 0 || (c == 0 && inclusive)) return;
  }
  *b = Bound{true, inclusive, v};
}

}  // namespace

struct KeyFilter::Range {
  bool empty = false;
  // Field index in the filter, and the value in the filter's own tree (the
  // KeyFilter holds the filter as long as its range).
  std::vector<std::pair<int, const FilterValue*>> fixed;
  int next = -1;                                   // field index of the bounded segment
  KeyRangeBound lower, upper;
  std::vector<KeyValue> start;
};

namespace {

// The range of an unbound KeyFilter, shared by all of them (each browse
// starts with one).
std::shared_ptr<const KeyFilter::Range> NoRange() {
  static const auto none = std::make_shared<const KeyFilter::Range>();
  return none;
}

}  // namespace

KeyFilter::KeyFilter() : range_(NoRange()) {}

Status KeyFilter::Bind(const Filter& filter, std::span<const int> segments, bool ascending,
                       KeyFilter* out) {
  const Filter::Impl& impl = *filter.impl_;
  auto range = std::make_shared<Range>();
  if (impl.root.kind == Kind::kFalse) range->empty = true;
  // The top-level conjuncts: the root's parts when it is an AND, else the
  // root itself; only conditions among them limit the range.
  const std::span<const FilterNode> conjuncts =
      impl.root.kind == Kind::kAnd ? std::span<const FilterNode>(impl.root.children)
                                   : std::span<const FilterNode>(&impl.root, 1);

  for (int segment : segments) {
    int field = -1;
    for (std::size_t i = 0; i < impl.fields.size(); ++i)
      if (impl.fields[i].id == segment) field = static_cast<int>(i);
    if (field < 0) break;
    const FilterValue* eq = nullptr;
    Bound lower, upper;
    for (const FilterNode& c : conjuncts) {
      if (c.kind != Kind::kCond || c.field != field) continue;
      switch (c.op) {
        case FilterOp::kEq:
          // Two different values for one segment: nothing can match.
          if (eq && CompareValues(*eq, c.value) != 0) range->empty = true;
          eq = &c.value;
          break;
        case FilterOp::kGt:
        case FilterOp::kGe: Tighten(&lower, c.value, c.op == FilterOp::kGe, 1); break;
        case FilterOp::kLt:
        case FilterOp::kLe: Tighten(&upper, c.value, c.op == FilterOp::kLe, -1); break;
        default: break;
      }
    }
    if (eq) {
      if (range->fixed.empty()) range->fixed.reserve(std::min(segments.size(), impl.fields.size()));
      range->fixed.emplace_back(field, eq);
      continue;
    }
    if (lower.present || upper.present) {
      range->next = field;
      range->lower = lower;
      range->upper = upper;
      if (lower.present && upper.present) {
        const int c = CompareValues(lower.value, upper.value);
        if (c > 0 || (c == 0 && !(lower.inclusive && upper.inclusive))) range->empty = true;
      }
    }
    break;
  }

  const Bound& first = ascending ? range->lower : range->upper;
  range->start.reserve(range->fixed.size() + (first.present ? 1 : 0));
  for (const auto& [field, value] : range->fixed)
    range->start.push_back({impl.fields[field], EncodeValue(impl.fields[field], *value)});
  if (first.present)
    range->start.push_back({impl.fields[range->next], EncodeValue(impl.fields[range->next], first.value)});

  out->filter_ = filter;
  out->ascending_ = ascending;
  out->range_ = std::move(range);
  return status::kOk;
}

Status KeyFilter::Bind(const Filter& filter, const TableDef& table, int key, bool ascending,
                       KeyFilter* out) {
  if (key < 0 || key >= static_cast<int>(table.keys.size())) return status::kInvalidValue;
  return Bind(filter, table.keys[key].segments, ascending, out);
}

bool KeyFilter::RangeEmpty() const { return range_->empty; }
int KeyFilter::FixedSegments() const { return static_cast<int>(range_->fixed.size()); }
const std::vector<KeyFilter::KeyValue>& KeyFilter::StartValues() const { return range_->start; }

Status KeyFilter::WriteStart(std::uint8_t* record, int length) const {
  for (const auto& kv : range_->start)
    if (!kv.field.stored() || kv.field.offset + kv.field.shape.size > length)
      return status::kInvalidValue;
  for (const auto& kv : range_->start)
    std::memcpy(record + kv.field.offset, kv.bytes.data(), kv.bytes.size());
  return status::kOk;
}

namespace {

// Where the record lies against the range, then the filter itself.
Status MatchIn(const Filter::Impl& impl, const KeyFilter::Range& r, bool ascending,
               FieldSource& src) {
  if (r.empty) return kFilterOutOfRange;
  const Status past = kFilterOutOfRange, before = kFilterNoMatch;
  const std::uint8_t* p = nullptr;
  for (const auto& [field, value] : r.fixed) {
    if (Status s = src.Bytes(field, &p); s != status::kOk) return s;
    const int c = CompareField(impl.fields[field], p, *value);
    if (c != 0) return (ascending ? c > 0 : c < 0) ? past : before;
  }
  if (r.next >= 0) {
    if (Status s = src.Bytes(r.next, &p); s != status::kOk) return s;
    const FilterField& f = impl.fields[r.next];
    if (r.upper.present) {
      const int c = CompareField(f, p, r.upper.value);
      if (c > 0 || (c == 0 && !r.upper.inclusive)) return ascending ? past : before;
    }
    if (r.lower.present) {
      const int c = CompareField(f, p, r.lower.value);
      if (c < 0 || (c == 0 && !r.lower.inclusive)) return ascending ? before : past;
    }
  }
  Status st = status::kOk;
  const bool ok = EvalNode(impl, impl.root, src, &st);
  if (st != status::kOk) return st;
  return ok ? kFilterMatch : kFilterNoMatch;
}

}  // namespace

Status KeyFilter::Match(const FilterReader& read) const {
  ReaderSource src(*filter_.impl_, read);
  return MatchIn(*filter_.impl_, *range_, ascending_, src);
}

Status KeyFilter::Match(const std::uint8_t* record, int length) const {
  if (Status s = CheckRecord(*filter_.impl_, length); s != status::kOk) return s;
  RecordSource src(*filter_.impl_, record);
  return MatchIn(*filter_.impl_, *range_, ascending_, src);
}

Status KeyFilter::RangeSql(SqlClause* out) const {
  const Range& r = *range_;
  const auto& fields = filter_.impl_->fields;
  SqlClause sql;
  if (r.empty) {
    sql.text = "0";
    *out = std::move(sql);
    return status::kOk;
  }
  auto add = [&](int field, FilterOp op, const FilterValue& v) {
    if (!fields[field].stored()) return false;
    if (!sql.text.empty()) sql.text += " AND ";
    AppendCondSql(fields[field], op, v, &sql);
    return true;
  };
  for (const auto& [field, value] : r.fixed)
    if (!add(field, FilterOp::kEq, *value)) return status::kInvalidValue;
  if (r.lower.present &&
      !add(r.next, r.lower.inclusive ? FilterOp::kGe : FilterOp::kGt, r.lower.value))
    return status::kInvalidValue;
  if (r.upper.present &&
      !add(r.next, r.upper.inclusive ? FilterOp::kLe : FilterOp::kLt, r.upper.value))
    return status::kInvalidValue;
  *out = std::move(sql);
  return status::kOk;
}

}  // namespace host::db
