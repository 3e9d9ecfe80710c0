// The nine field types of a view record and the per-type operations that the
// view template uses: blank value, compare, and the roll-up arithmetic.
#pragma once

#include <cstdint>

#include "host/core/status.h"

namespace host::core {

enum class FieldType : std::uint16_t {
  kText = 1,     // fixed length, blank-padded single-byte characters
  kBytes = 2,    // raw bytes; a one-byte unsigned integer when the size is 1
  kDate = 3,     // 5-byte packed date
  kTime = 4,     // 5-byte packed time
  kReal = 5,     // 8-byte IEEE double
  kDecimal = 6,  // packed decimal, size and decimals from the field
  kInt16 = 7,
  kInt32 = 8,
  kBool = 9,     // 16-bit, 0 or 1
};

bool FieldTypeValid(int type);

// A field's shape as a definition gives it.
struct FieldShape {
  FieldType type;
  int size;      // bytes
  int decimals;  // packed decimals only, else 0
};

// Fills the field with its type's blank value; a type outside 1 to 9 leaves
// the buffer unchanged.
void FieldBlank(const FieldShape& f, std::uint8_t* p);
// <0, 0, >0 as a compares to b under the type's rule.
int FieldCompare(const FieldShape& f, const std::uint8_t* a, const std::uint8_t* b);
// Roll-up arithmetic. Types without it (date, time, boolean) answer
// kInvalidValue from Add/Sub and false from IsZero.
//
// A result the field cannot hold is refused, never wrapped, and leaves the
// accumulator unchanged: kOverflow beyond the range of an integer, a packed
// field's digits, a finite double, or 0..255 for a one-byte byte string.
// Text (and byte strings longer than one byte) count as unsigned decimal
// digits, a blank or zero byte counting as the digit 0, and the result is
// written as digits over the whole field ("0099" + "0001" = "0100"): a carry
// out of the first position is kOverflow, a result below zero kInvalidValue,
// and any other character in either operand kInvalidValue. IsZero of a text
// is true only when every character is "0". An invalid packed operand is
// kInvalidValue (and IsZero false).
bool FieldIsZero(const FieldShape& f, const std::uint8_t* p);
Status FieldAdd(const FieldShape& f, std::uint8_t* acc, const std::uint8_t* v);
Status FieldSub(const FieldShape& f, std::uint8_t* acc, const std::uint8_t* v);

}  // namespace host::core
