// Literals converted to a field's type, and the comparisons that record tests,
// key ranges and SQL share. One conversion serves all three, so a record test
// and its SQL translation agree on every row a table can hold.
#include <charconv>
#include <cstring>
#include <limits>

#include "host/core/date_time.h"
#include "filter_impl.h"
#include "sql_names.h"
#include "host/core/text.h"

namespace host::db {
namespace {

using core::FieldType;
using core::Int128;
using Kind = FilterNode::Kind;

bool IsPacked(FieldType t) {
  return t == FieldType::kDecimal || t == FieldType::kDate || t == FieldType::kTime;
}

bool IsByteString(const FilterField& f) {
  return f.shape.type == FieldType::kText || f.shape.type == FieldType::kBytes;
}

// A one-byte byte field is an unsigned integer: numbers compare with its value.
bool IsByteNumber(const FilterField& f) {
  return f.shape.type == FieldType::kBytes && f.shape.size == 1;
}

Int128 Pow10(int k) {
  Int128 p = 1;
  for (int i = 0; i < k; ++i) p *= 10;
  return p;
}

// Beyond every field's range (the widest packed field holds 37 digits).
const Int128 kHuge = Pow10(38);

void FieldRange(const FilterField& f, Int128* lo, Int128* hi) {
  switch (f.shape.type) {
    case FieldType::kInt16:
    case FieldType::kBool:
      *lo = std::numeric_limits<std::int16_t>::min();
      *hi = std::numeric_limits<std::int16_t>::max();
      return;
    case FieldType::kInt32:
      *lo = std::numeric_limits<std::int32_t>::min();
      *hi = std::numeric_limits<std::int32_t>::max();
      return;
    case FieldType::kBytes:
      *lo = 0;
      *hi = 255;
      return;
    default:
      *hi = core::PackedMaxUnscaled(f.shape.size);
      *lo = -*hi;
  }
}

// A comparison with a number outside [lo, hi], where every value of the
// field lies, has the same answer for every record.
Kind FoldOutside(FilterOp op, Int128 v, Int128 lo, Int128 hi) {
  if (v > hi) return (op == FilterOp::kLt || op == FilterOp::kLe || op == FilterOp::kNe)
                         ? Kind::kTrue : Kind::kFalse;
  if (v < lo) return (op == FilterOp::kGt || op == FilterOp::kGe || op == FilterOp::kNe)
                         ? Kind::kTrue : Kind::kFalse;
  return Kind::kCond;
}

bool AllDigits(std::string_view s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// A text literal against a text or byte field of n bytes: shorter values are
// padded; a longer one is compared as if the field were padded to its length.
Kind ConvertBytes(const FilterField& f, std::string_view lit, FilterOp* op, FilterValue* v) {
  const std::size_t n = static_cast<std::size_t>(f.shape.size);
  const std::uint8_t pad = f.shape.type == FieldType::kText ? ' ' : 0;
  v->kind = FilterValue::Kind::kBytes;
  v->bytes.assign(n, pad);
  std::memcpy(v->bytes.data(), lit.data(), std::min(n, lit.size()));
  if (lit.size() <= n) return Kind::kCond;
  std::size_t i = n;
  while (i < lit.size() && static_cast<std::uint8_t>(lit[i]) == pad) ++i;
  if (i == lit.size()) return Kind::kCond;  // only padding beyond the field
  if (*op == FilterOp::kEq) return Kind::kFalse;
  if (*op == FilterOp::kNe) return Kind::kTrue;
  // A field equal to the head is below the literal when the first extra byte
  // sorts above the padding, else above it.
  const bool head_below = static_cast<std::uint8_t>(lit[i]) > pad;
  switch (*op) {
    case FilterOp::kLt:
    case FilterOp::kLe: *op = head_below ? FilterOp::kLe : FilterOp::kLt; break;
    default: *op = head_below ? FilterOp::kGt : FilterOp::kGe; break;
  }
  return Kind::kCond;
}

// The number as an exact integer at `decimals`; a literal with more decimals
// turns the comparison into an equivalent one on the floor or ceiling.
Kind ConvertNumber(const FilterField& f, const core::Decimal& d, FilterOp* op, FilterValue* v) {
  const int decimals = f.shape.type == FieldType::kDecimal ? f.shape.decimals : 0;
  const Int128 u = d.unscaled();
  Int128 value = 0;
  bool exact = true;
  Int128 floor = 0, ceil = 0;
  if (d.scale() <= decimals) {
    if (__builtin_mul_overflow(u, Pow10(decimals - d.scale()), &value) || value > kHuge ||
        value < -kHuge)
      value = u < 0 ? -kHuge : kHuge;
  } else {
    const int k = d.scale() - decimals;
    const Int128 t = k > 38 ? 0 : u / Pow10(k);
    exact = k > 38 ? u == 0 : u % Pow10(k) == 0;
    floor = (u < 0 && !exact) ? t - 1 : t;
    ceil = (u > 0 && !exact) ? t + 1 : t;
    value = t;
  }
  if (!exact) {
    switch (*op) {
      case FilterOp::kEq: return Kind::kFalse;
      case FilterOp::kNe: return Kind::kTrue;
      case FilterOp::kLt:
      case FilterOp::kLe: *op = FilterOp::kLe; value = floor; break;
      default: *op = FilterOp::kGe; value = ceil; break;
    }
  }
  Int128 lo, hi;
  FieldRange(f, &lo, &hi);
  const Kind folded = FoldOutside(*op, value, lo, hi);
  if (folded != Kind::kCond) return folded;
  if (IsByteNumber(f)) {
    v->kind = FilterValue::Kind::kBytes;
    v->bytes.assign(1, static_cast<std::uint8_t>(value));
  } else {
    v->kind = FilterValue::Kind::kInt;
    v->integer = value;
  }
  return Kind::kCond;
}

// Quoted values of dates and times may also take the display forms.
Status ParseDateTime(FieldType type, std::string_view text, core::Decimal* out) {
  if (type == FieldType::kDate) {
    core::Date date;
    Status s = core::DateParse(text, &date);
    if (s == status::kOk) *out = core::Decimal::FromInt(date.ymd);
    return s;
  }
  core::Time time;
  Status s = core::TimeParse(text, &time);
  if (s == status::kOk) *out = core::Decimal::FromInt(time.hmsh);
  return s;
}

Int128 ReadInt(const FilterField& f, const std::uint8_t* p) {
  switch (f.shape.type) {
    case FieldType::kInt16:
    case FieldType::kBool: {
      std::int16_t i;
      std::memcpy(&i, p, sizeof i);
      return i;
    }
    case FieldType::kInt32: {
      std::int32_t i;
      std::memcpy(&i, p, sizeof i);
      return i;
    }
    default: {
      // An invalid packed field counts as zero, as in every packed comparison.
      Int128 v = 0;
      if (core::PackedReadUnscaled(p, f.shape.size, &v) != status::kOk) return 0;
      return v;
    }
  }
}

double ReadReal(const std::uint8_t* p) {
  double d;
  std::memcpy(&d, p, sizeof d);
  return d;
}

template <typename T>
int Cmp(T a, T b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

const char* OpText(FilterOp op) {
  switch (op) {
    case FilterOp::kEq: return " = ";
    case FilterOp::kNe: return " != ";
    case FilterOp::kLt: return " < ";
    case FilterOp::kLe: return " <= ";
    case FilterOp::kGt: return " > ";
    default: return " >= ";
  }
}

}  // namespace

Status ConvertLiteral(const FilterField& f, std::string_view literal, bool quoted, FilterOp* op,
                      FilterValue* v, Kind* constant, std::string* why) {
  *constant = Kind::kCond;
  const FieldType type = f.shape.type;
  if (*op == FilterOp::kLike) {
    if (!IsByteString(f)) {
      *why = "LIKE needs a text field";
      return status::kInvalidValue;
    }
    if (!quoted) {
      *why = "LIKE needs a quoted pattern";
      return status::kInvalidValue;
    }
    v->kind = FilterValue::Kind::kBytes;
    v->bytes.assign(literal.begin(), literal.end());
    return status::kOk;
  }
  if (type == FieldType::kText || (type == FieldType::kBytes && (quoted || f.shape.size != 1))) {
    if (type == FieldType::kBytes && !quoted) {
      *why = "a byte field takes a quoted value";
      return status::kInvalidValue;
    }
    *constant = ConvertBytes(f, literal, op, v);
    return status::kOk;
  }
  std::string_view text = quoted ? host::core::TrimBlanksBothEnds(literal) : literal;
  if (quoted && text.empty()) text = "0";
  if (type == FieldType::kReal) {
    core::Decimal check;  // the number syntax of every other field
    if (text.front() == '+') text.remove_prefix(1);
    double d = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), d);
    if (core::Decimal::Parse(text, &check) != status::kOk || ec != std::errc() ||
        end != text.data() + text.size()) {
      *why = "not a number";
      return status::kInvalidValue;
    }
    v->kind = FilterValue::Kind::kReal;
    v->real = d;
    return status::kOk;
  }
  core::Decimal d;
  Status s;
  if (quoted && (type == FieldType::kDate || type == FieldType::kTime) && !AllDigits(text))
    s = ParseDateTime(type, text, &d);
  else
    s = core::Decimal::Parse(text, &d);
  if (s != status::kOk) {
    *why = type == FieldType::kDate ? "not a date" : type == FieldType::kTime ? "not a time"
                                                                             : "not a number";
    return status::kInvalidValue;
  }
  *constant = ConvertNumber(f, d, op, v);
  return status::kOk;
}

int CompareField(const FilterField& f, const std::uint8_t* p, const FilterValue& v) {
  switch (v.kind) {
    case FilterValue::Kind::kBytes:
      return std::memcmp(p, v.bytes.data(), v.bytes.size());
    case FilterValue::Kind::kInt:
      return Cmp(ReadInt(f, p), v.integer);
    default:
      return Cmp(ReadReal(p), v.real);
  }
}

int CompareValues(const FilterValue& a, const FilterValue& b) {
  switch (a.kind) {
    case FilterValue::Kind::kBytes:
      return std::memcmp(a.bytes.data(), b.bytes.data(), a.bytes.size());
    case FilterValue::Kind::kInt:
      return Cmp(a.integer, b.integer);
    default:
      return Cmp(a.real, b.real);
  }
}

bool OpHolds(FilterOp op, int cmp) {
  switch (op) {
    case FilterOp::kEq: return cmp == 0;
    case FilterOp::kNe: return cmp != 0;
    case FilterOp::kLt: return cmp < 0;
    case FilterOp::kLe: return cmp <= 0;
    case FilterOp::kGt: return cmp > 0;
    case FilterOp::kGe: return cmp >= 0;
    default: return false;
  }
}

bool CondHolds(const FilterField& f, const FilterNode& cond, const std::uint8_t* p) {
  if (cond.op == FilterOp::kLike) {
    const auto& pat = cond.value.bytes;
    return FilterLikeMatch(std::string_view(reinterpret_cast<const char*>(pat.data()), pat.size()),
                           p, static_cast<std::size_t>(f.shape.size));
  }
  return OpHolds(cond.op, CompareField(f, p, cond.value));
}

std::vector<std::uint8_t> EncodeValue(const FilterField& f, const FilterValue& v) {
  if (v.kind == FilterValue::Kind::kBytes) return v.bytes;
  std::vector<std::uint8_t> out(static_cast<std::size_t>(f.shape.size), 0);
  if (v.kind == FilterValue::Kind::kReal) {
    std::memcpy(out.data(), &v.real, std::min(out.size(), sizeof v.real));
  } else if (f.shape.type == FieldType::kInt32) {
    const auto i = static_cast<std::int32_t>(v.integer);
    std::memcpy(out.data(), &i, std::min(out.size(), sizeof i));
  } else if (IsPacked(f.shape.type)) {
    // In range by construction: literals outside the field's range were folded.
    core::PackedWriteUnscaled(v.integer, f.shape.size, out.data());
  } else {
    const auto i = static_cast<std::int16_t>(v.integer);
    std::memcpy(out.data(), &i, std::min(out.size(), sizeof i));
  }
  return out;
}

Kind BoundValue(FilterOp op, const FilterValue& v, SqlValue* out) {
  if (v.kind == FilterValue::Kind::kInt) {
    // A stored column holds 64-bit integers only; a wider packed literal has
    // one answer for every row that a table can hold.
    const Kind folded = FoldOutside(op, v.integer, std::numeric_limits<std::int64_t>::min(),
                                    std::numeric_limits<std::int64_t>::max());
    if (folded != Kind::kCond) return folded;
    *out = static_cast<std::int64_t>(v.integer);
  } else if (v.kind == FilterValue::Kind::kReal) {
    *out = v.real;
  } else {
    *out = v.bytes;
  }
  return Kind::kCond;
}

void AppendCondSql(const FilterField& f, FilterOp op, const FilterValue& v, SqlClause* out) {
  if (op == FilterOp::kLike) {
    out->text += std::string(kLikeFunction) + "(" + Quoted(f.column) + ", ?)";
    out->params.emplace_back(v.bytes);
    return;
  }
  SqlValue bound;
  if (const Kind folded = BoundValue(op, v, &bound); folded != Kind::kCond) {
    out->text += folded == Kind::kTrue ? "1" : "0";
    return;
  }
  out->params.push_back(std::move(bound));
  out->text += Quoted(f.column) + OpText(op) + "?";
}

void AppendInSql(const FilterField& f, bool negated, std::span<const SqlValue> values,
                 SqlClause* out) {
  out->text += Quoted(f.column) + (negated ? " NOT IN (" : " IN (");
  for (std::size_t i = 0; i < values.size(); ++i) {
    out->text += i ? ", ?" : "?";
    out->params.push_back(values[i]);
  }
  out->text += ")";
}

bool FilterLikeMatch(std::string_view pattern, const std::uint8_t* value, std::size_t size) {
  while (size > 0 && value[size - 1] == ' ') --size;
  const std::size_t m = pattern.size();
  std::size_t i = 0, j = 0, star = std::string_view::npos, mark = 0;
  while (i < size) {
    if (j < m && pattern[j] == '%') {
      star = j++;
      mark = i;
    } else if (j < m && (pattern[j] == '_' || static_cast<std::uint8_t>(pattern[j]) == value[i])) {
      ++i;
      ++j;
    } else if (star != std::string_view::npos) {
      // Let the last "%" take one more byte and retry from there.
      j = star + 1;
      i = ++mark;
    } else {
      return false;
    }
  }
  while (j < m && pattern[j] == '%') ++j;
  return j == m;
}

}  // namespace host::db
