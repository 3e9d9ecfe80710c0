// A record's field records written in two parts: a leading part that another
// view's record begins with, field for field and offset for offset (the
// history views begin as the transaction views do), then the view's own rest.
// The leading part is stated once, beside the view it comes from.
#pragma once

#include <array>
#include <cstddef>

#include "framework/definition.h"

namespace qm::framework {

template <std::size_t A, std::size_t B>
constexpr std::array<FieldRecord, A + B> JoinedRecords(const FieldRecord (&leading)[A],
                                                       const FieldRecord (&rest)[B]) {
  std::array<FieldRecord, A + B> out{};
  for (std::size_t i = 0; i < A; ++i) out[i] = leading[i];
  for (std::size_t i = 0; i < B; ++i) out[A + i] = rest[i];
  return out;
}

}  // namespace qm::framework
