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

Status RecordCache::NextLineNumber(std::uint8_t* record, std::int64_t step) {
  State& st = *state_;
  const TableDef& def = st.def();
  const int prefix = st.Segments(0) - 1;
  const FieldDef& line = def.fields[def.keys[0].segments[prefix]];
  TableBlock b;
  std::optional<CacheCandidate> last;
  if (Status s = st.Find(&b, 0, prefix, true, record, false, &last); s != status::kOk) return s;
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
