// Key texts of the session services (private to host/services).
//
// Views hand codes over in their fixed-length, blank-padded record fields
// ("SP", "CAD", "ADMIN   "), so every lookup compares codes without their
// trailing blanks and zero bytes; the same rule keys the in-memory store.
#pragma once

#include <cstddef>
#include <string_view>

namespace host::services::internal {

// The trimmed key is not empty and holds at most `width` characters.
bool KeyFits(std::string_view text, std::size_t width);

}  // namespace host::services::internal
