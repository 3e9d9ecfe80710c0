// Records of other views by field name (records.h).
#include "records.h"

#include <array>
#include <cstring>
#include <vector>

#include "framework/definition.h"
#include "framework/status_rules.h"
#include "host/core/field_type.h"
#include "host/core/text.h"

namespace qm::posting {

using framework::IsError;
using host::core::Date;
using host::core::Decimal;
using host::core::FieldType;
namespace vs = framework::vs;

namespace {

// SvFieldByIndex is handed only a pointer, with no size, so this room must cover whatever name it
// writes.
constexpr int kNameSize = 16;

// The name need not end in a NUL: strnlen stops at the first NUL or at size, whichever comes
// first. Trailing blanks then go, so "TXAMT     " is stored as "TXAMT", the form callers look up.
std::string Trim(const char* text, std::size_t size) {
  std::string s(text, strnlen(text, size));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

bool Is(const FieldShape& f, FieldType t) { return f.type == static_cast<std::int16_t>(t); }

// Room for one field's value: on the stack for the sizes records hold,
// on the heap beyond them.
class ValueBuffer {
 public:
  // The resize must come before the fill, because data() picks the heap block only once large_ is
  // non-empty. A size of 256 still uses small_; 257 goes to the heap. The fill also matters for
  // small_, which starts out uninitialised.
  explicit ValueBuffer(std::size_t size, std::uint8_t fill = 0) {
    if (size > small_.size()) large_.resize(size);
    std::memset(data(), fill, size);
  }
  std::uint8_t* data() { return large_.empty() ? small_.data() : large_.data(); }

 private:
  std::array<std::uint8_t, 256> small_;
  std::vector<std::uint8_t> large_;
};

}  // namespace

// Field indexes run from 1 to count inclusive. If the count cannot be read the table stays empty,
// and every later Find answers id 0.
FieldNames::FieldNames(QmViewHandle view) {
  std::int32_t count = 0;
  if (IsError(SvFieldCount(view, &count))) return;
  for (std::int32_t i = 1; i <= count; ++i) {
    char name[kNameSize] = {};
    std::int32_t id = 0;
    std::array<std::int16_t, 4> info{};
    if (IsError(SvFieldByIndex(view, i, name, &id)) || IsError(SvFieldInfo(view, id, info.data())))
      continue;
    // Sizes serve later as unsigned lengths, where a negative one would turn huge, so only
    // positive sizes enter the table.
    if (info[1] <= 0) continue;
    // emplace keeps the first field when two trim to the same name.
    by_name_.emplace(Trim(name, 10), FieldShape{id, info[0], info[1], info[2]});
  }
}

FieldShape FieldNames::Find(std::string_view name) const {
  const auto it = by_name_.find(name);
  return it == by_name_.end() ? FieldShape{} : it->second;
}

// A default-constructed Rec has no table, so each access by name stops at id 0 before it touches
// the view.
FieldShape Rec::Shape(std::string_view name) const {
  return names_ == nullptr ? FieldShape{} : names_->Find(name);
}

// An unknown name gives an empty string, but a failed read gives a full field of blanks, so the
// two differ in length.
std::string Rec::Raw(std::string_view name) const {
  const FieldShape f = Shape(name);
  if (f.id == 0) return {};
  std::string out(f.size, ' ');
  if (IsError(SvGet(view_, f.id, out.data(), f.size))) return std::string(f.size, ' ');
  for (char& c : out)
    if (c == '\0') c = ' ';
  return out;
}

std::string Rec::Text(std::string_view name) const {
  std::string s = Raw(name);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Only the size is tested, not the type. A 4-byte field answers 0 here rather than half of its
// value.
std::int16_t Rec::I16(std::string_view name) const {
  const FieldShape f = Shape(name);
  std::int16_t v = 0;
  if (f.id == 0 || f.size != 2 || IsError(SvGet(view_, f.id, &v, sizeof v))) return 0;
  return v;
}

// A 2-byte field is read through I16 and widened with its sign, so -5 stays -5.
std::int32_t Rec::I32(std::string_view name) const {
  const FieldShape f = Shape(name);
  if (f.id == 0) return 0;
  if (f.size == 2) return I16(name);
  std::int32_t v = 0;
  if (f.size != 4 || IsError(SvGet(view_, f.id, &v, sizeof v))) return 0;
  return v;
}

Decimal Rec::Dec(std::string_view name) const {
  const FieldShape f = Shape(name);
  Decimal out;
  if (f.id == 0 || !Is(f, FieldType::kDecimal)) return out;
  ValueBuffer buffer(f.size);
  if (IsError(SvGet(view_, f.id, buffer.data(), f.size))) return out;
  // A fresh Decimal is returned so that nothing a failed unpacking left in out reaches the caller.
  if (host::core::PackedRead(buffer.data(), f.size, f.decimals, &out) != 0) return Decimal();
  return out;
}

Date Rec::Day(std::string_view name) const {
  const FieldShape f = Shape(name);
  Date out{};
  std::uint8_t buffer[5] = {};
  if (f.id == 0 || f.size != 5 || IsError(SvGet(view_, f.id, buffer, 5))) return out;
  host::core::DateRead(buffer, &out);
  return out;
}

host::Status Rec::PutText(std::string_view name, std::string_view text, bool verify) const {
  const FieldShape f = Shape(name);
  if (f.id == 0) return vs::kBadField;
  ValueBuffer buffer(f.size);
  host::core::TextPut(text, buffer.data(), f.size);
  return SvPut(view_, f.id, buffer.data(), f.size, verify ? 1 : 0);
}

host::Status Rec::PutI16(std::string_view name, std::int16_t value, bool verify) const {
  const FieldShape f = Shape(name);
  if (f.id == 0) return vs::kBadField;
  // This cannot loop: PutI32 hands nothing back to PutI16, and a 4-byte field goes straight to
  // SvPut.
  if (f.size == 4) return PutI32(name, value, verify);
  return SvPut(view_, f.id, &value, sizeof value, verify ? 1 : 0);
}

host::Status Rec::PutI32(std::string_view name, std::int32_t value, bool verify) const {
  const FieldShape f = Shape(name);
  if (f.id == 0) return vs::kBadField;
  if (f.size == 2) {
    // The value must lie within -32768 to 32767 when the field has 2 bytes.
    const auto narrow = static_cast<std::int16_t>(value);
    return SvPut(view_, f.id, &narrow, sizeof narrow, verify ? 1 : 0);
  }
  return SvPut(view_, f.id, &value, sizeof value, verify ? 1 : 0);
}

host::Status Rec::PutDec(std::string_view name, const Decimal& value) const {
  const FieldShape f = Shape(name);
  if (f.id == 0 || !Is(f, FieldType::kDecimal)) return vs::kBadField;
  ValueBuffer buffer(f.size);
  // The value is packed to the field's own size and decimals first, so one that cannot be packed
  // leaves the field untouched.
  if (host::core::PackedWrite(value, f.size, f.decimals, buffer.data()) != 0)
    return vs::kInvalidValue;
  return SvPut(view_, f.id, buffer.data(), f.size, 0);
}

host::Status Rec::PutDay(std::string_view name, Date value) const {
  const FieldShape f = Shape(name);
  if (f.id == 0 || f.size != 5) return vs::kBadField;
  std::uint8_t buffer[5] = {};
  host::core::DateWrite(value, buffer);
  return SvPut(view_, f.id, buffer, sizeof buffer, 0);
}

host::Status Rec::Mode(std::int16_t mode) const {
  return SvPut(view_, framework::kFieldMode, &mode, sizeof mode, 0);
}

// The target's type picks the route: text is padded or cut, decimals of another shape are
// repacked, and the rest is copied byte for byte.
host::Status Rec::CopyFrom(const Rec& source, std::string_view from, std::string_view to,
                           bool verify) const {
  const FieldShape s = source.Shape(from), d = Shape(to);
  if (s.id == 0 || d.id == 0) return vs::kBadField;
  // The larger size is needed because the read fills s.size bytes and a text put sends d.size
  // bytes from the same buffer.
  ValueBuffer buffer(std::max(s.size, d.size));
  host::Status st = SvGet(source.view_, s.id, buffer.data(), s.size);
  if (IsError(st)) return st;
  if (Is(d, FieldType::kText)) {
    // A shorter source is padded with blanks to this field's size.
    if (d.size > s.size) std::memset(buffer.data() + s.size, ' ', d.size - s.size);
    // A longer source is cut here, since only d.size bytes are sent: of 60 characters, a 22-byte
    // field takes the first 22.
    return SvPut(view_, d.id, buffer.data(), d.size, verify ? 1 : 0);
  }
  // Packed bytes carry no scale of their own, so a value held with 3 decimals must be unpacked and
  // packed again for a field with 2. Decimals of equal shape skip this and are copied as bytes
  // below.
  if (Is(d, FieldType::kDecimal) && (s.size != d.size || s.decimals != d.decimals)) {
    Decimal value;
    if (host::core::PackedRead(buffer.data(), s.size, s.decimals, &value) != 0)
      return vs::kInvalidValue;
    return PutDec(to, value);
  }
  if (s.size != d.size) return vs::kBadField;
  return SvPut(view_, d.id, buffer.data(), d.size, verify ? 1 : 0);
}

// Fields copied before the failing one keep their new values; undoing them is left to the caller.
host::Status Rec::CopySame(const Rec& source, std::initializer_list<std::string_view> names,
                           bool verify) const {
  for (std::string_view n : names) {
    const host::Status s = CopyFrom(source, n, n, verify);
    if (IsError(s)) return s;
  }
  return 0;
}

host::Status Rec::CopyNumbered(const Rec& source, std::string_view prefix,
                               std::string_view suffix, bool verify) const {
  // A missing number counts as a failure: without a field 4, fields 1 to 3 are copied and
  // kBadField is answered.
  for (int n = 1; n <= 5; ++n) {
    const std::string name = std::string(prefix) + std::to_string(n) + std::string(suffix);
    const host::Status s = CopyFrom(source, name, name, verify);
    if (IsError(s)) return s;
  }
  return 0;
}

}  // namespace qm::posting
