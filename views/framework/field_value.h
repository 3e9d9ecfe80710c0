// Values of fields as Put converts and checks them, and list values.
//
// These routines work on one field's bytes and know nothing of instances,
// except MaskOf, which loads a mask text from the session's strings.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>

#include "framework/definition.h"
#include "host/core/mask.h"

namespace qm::framework {

// Converts the caller's value (`size` bytes) into `temp` (the field's size and
// type): text up to the first zero byte or `size`, blank-padded; a packed
// decimal given in fewer bytes is rescaled, a larger one copied (its first
// bytes) and a non-negative result normalised; any other type given in fewer
// bytes is copied over the type's blank value. False when a shorter packed
// value cannot be read or does not fit the field.
// Inline for a text (most Puts are of texts); the other types in
// ConvertOtherForPut.
bool ConvertOtherForPut(const FieldRecord& f, const void* value, int size, std::uint8_t* temp);
inline bool ConvertForPut(const FieldRecord& f, const void* value, int size, std::uint8_t* temp) {
  if (f.type != host::core::FieldType::kText) return ConvertOtherForPut(f, value, size, temp);
  // The text up to its first NUL, cut to the field and padded with blanks
  // (TextPut's result, without scanning the bytes again).
  int n = 0;
  if (size > 0) {
    const auto* v = static_cast<const std::uint8_t*>(value);
    const void* zero = std::memchr(v, 0, static_cast<std::size_t>(size));
    n = std::min<int>(
        zero != nullptr ? static_cast<int>(static_cast<const std::uint8_t*>(zero) - v) : size,
        f.size);
    if (n > 0) std::memcpy(temp, v, static_cast<std::size_t>(n));
  }
  if (f.size > n) std::memset(temp + n, ' ', static_cast<std::size_t>(f.size - n));
  return true;
}
// ConvertForPut of a text field that takes bytes (kFieldTakesBytes): the
// first `size` bytes as they are, zero bytes included, blank-padded to the
// field's size.
void BytesForPut(const FieldRecord& f, const void* value, int size, std::uint8_t* temp);

// The host's validity of dates, times and packed decimals; other types are
// always valid.
bool ValueValid(const FieldRecord& f, const std::uint8_t* value);
// Whether every value of the type is valid (ValueValid answers true).
inline bool TypeAlwaysValid(host::core::FieldType t) {
  return t != host::core::FieldType::kDate && t != host::core::FieldType::kTime &&
         t != host::core::FieldType::kDecimal;
}

// A field's value as a list value: an 8-, 16- or 32-bit integer by type and
// size. Text and byte fields of other sizes cannot hold one (nullopt).
// Inline, as the ones below: Put and Verify ask them field after field.
inline std::optional<std::int32_t> ListValueOf(const FieldRecord& f, const std::uint8_t* value) {
  const bool integer = f.type == host::core::FieldType::kInt16 ||
                       f.type == host::core::FieldType::kInt32 ||
                       f.type == host::core::FieldType::kBool;
  if (!integer && f.type != host::core::FieldType::kText && f.type != host::core::FieldType::kBytes)
    return std::nullopt;
  switch (f.size) {
    case 1:
      return value[0];
    case 2: {
      std::int16_t v;
      std::memcpy(&v, value, 2);
      return v;
    }
    case 4: {
      std::int32_t v;
      std::memcpy(&v, value, 4);
      return v;
    }
    default:
      return std::nullopt;
  }
}
// Stores a list value into the field by the same rule; false when it cannot.
bool ListValueStore(const FieldRecord& f, std::int32_t v, std::uint8_t* value);
// True when `v` is one of the descriptor's values.
inline bool ListContains(const Presentation& p, std::int32_t v) {
  if (p.values == nullptr) return false;
  for (std::int32_t i = 0; i < p.count; ++i)
    if (p.values[i] == v) return true;
  return false;
}
inline bool IsList(const Presentation* p) {
  return p != nullptr && (p->kind == 'L' || p->kind == 'I');
}
inline bool IsMask(const Presentation* p) { return p != nullptr && p->kind == 'M'; }

}  // namespace qm::framework
