// Codes as the host keeps them in its own tables: without the trailing
// blanks and zero bytes of the fixed-length record fields they come from.
#pragma once

#include <string_view>

namespace host::db {

inline std::string_view TrimCode(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
  return s;
}

}  // namespace host::db
