// The seven types of an optional-field value, as Common Services codes them
// in the TYPE field of an optional field, and their order: the order of the
// TYPE list and of the seven typed fields that hold a value of each type
// (text, amount, number, integer, yes/no, date, time). The value converter
// and every optional-field view take the codes from here, so that they
// stand in one place.
#pragma once

#include <cstdint>
#include <iterator>

namespace host::core {

enum OptionalType : std::int16_t {
  kTypeText = 1,
  kTypeDate = 3,
  kTypeTime = 4,
  kTypeNumber = 6,
  kTypeInteger = 8,
  kTypeYesNo = 9,
  kTypeAmount = 100,
};

// The seven types in their order.
inline constexpr std::int16_t kOptionalTypes[] = {kTypeText,    kTypeAmount, kTypeNumber,
                                                  kTypeInteger, kTypeYesNo,  kTypeDate,
                                                  kTypeTime};

// The position of a type in that order, or -1 for a code outside the seven.
constexpr int OptionalTypePosition(int type) {
  for (int i = 0; i < static_cast<int>(std::size(kOptionalTypes)); ++i)
    if (kOptionalTypes[i] == type) return i;
  return -1;
}

}  // namespace host::core
