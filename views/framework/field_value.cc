/*
 * Brings a caller's bytes into the form a field stores and judges whether stored bytes are valid
 * for their type. ConvertOtherForPut and BytesForPut fill a temporary of the field's size and
 * leave the caller's value alone, so a refused value has changed nothing else. ValueValid then
 * reads such bytes back by type, and ListValueStore writes an integer by the type and size rule
 * that ListValueOf reads with.
 */
#include "field_value.h"

#include <algorithm>
#include <cstring>

#include "host/core/date_time.h"
#include "host/core/decimal.h"
#include "host/core/text.h"

namespace qm::framework {

using host::core::FieldType;

bool ConvertOtherForPut(const FieldRecord& f, const void* value, int size, std::uint8_t* temp) {
  static constexpr std::uint8_t kNothing = 0;
  // With a size of zero or less the caller's pointer is not read, so it may be null.
  const auto* v = size > 0 ? static_cast<const std::uint8_t*>(value) : &kNothing;
  if (size < 0) size = 0;
  switch (f.type) {
    case FieldType::kDecimal: {
      host::core::Decimal d;
      // The shorter value is read with the field's own decimals, so its digits keep their scale.
      if (size < f.size) {
        return host::core::PackedRead(v, size, f.decimals, &d) == 0 &&
               host::core::PackedWrite(d, f.size, f.decimals, temp) == 0;
      }
      std::memcpy(temp, v, f.size);
      // Normalised: one sign nibble for every non-negative value (a
      // canonical value already has it).
      if (!host::core::PackedCanonical(temp, f.size) &&
          host::core::PackedRead(temp, f.size, f.decimals, &d) == 0 && d.Sign() >= 0)
        host::core::PackedWrite(d, f.size, f.decimals, temp);
      return true;
    }
    default:
      if (size < f.size) {
        std::memset(temp, 0, f.size);  // what a type without a blank value keeps
        host::core::FieldBlank(f.shape(), temp);
      }
      // Six bytes for a 4-byte field copy four; two bytes replace the first two of the blank
      // value.
      std::memcpy(temp, v, std::min<int>(size, f.size));
      return true;
  }
}

void BytesForPut(const FieldRecord& f, const void* value, int size, std::uint8_t* temp) {
  // For an 8-byte field, size 3 copies 3 bytes and adds 5 blanks, and size -1 gives 8 blanks.
  const int n = std::clamp<int>(size, 0, f.size);
  if (n > 0) std::memcpy(temp, value, n);
  std::memset(temp + n, ' ', f.size - n);
}

bool ValueValid(const FieldRecord& f, const std::uint8_t* value) {
  if (TypeAlwaysValid(f.type)) return true;
  switch (f.type) {
    case FieldType::kDate: {
      host::core::Date d;
      // DateRead is given no length, so the field's size is checked first.
      return f.size == host::core::kDateTimeSize && host::core::DateRead(value, &d) == 0;
    }
    case FieldType::kTime: {
      host::core::Time t;
      return f.size == host::core::kDateTimeSize && host::core::TimeRead(value, &t) == 0;
    }
    case FieldType::kDecimal:
      return host::core::PackedValid(value, f.size);
    default:
      return true;
  }
}

bool ListValueStore(const FieldRecord& f, std::int32_t v, std::uint8_t* value) {
  // Only the field's type and size decide here; the probe's content does not matter.
  std::uint8_t probe[4] = {0, 0, 0, 0};
  if (!ListValueOf(f, probe).has_value()) return false;
  if (f.size == 1) {
    // Higher bits are dropped: 300 is stored as 44, and -1 reads back as 255.
    value[0] = static_cast<std::uint8_t>(v);
  } else if (f.size == 2) {
    const auto s = static_cast<std::int16_t>(v);
    std::memcpy(value, &s, 2);
  } else {
    std::memcpy(value, &v, 4);
  }
  return true;
}



}  // namespace qm::framework
