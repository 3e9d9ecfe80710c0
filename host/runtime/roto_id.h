// Roto IDs as the runtime reads them (internal).
#pragma once

#include <string_view>

namespace host::runtime {

// Two capital letters and four digits, e.g. "QM0403".
inline bool IsRotoId(std::string_view text) {
  if (text.size() != 6) return false;
  for (int i = 0; i < 6; ++i) {
    const char c = text[i];
    const bool ok = i < 2 ? (c >= 'A' && c <= 'Z') : (c >= '0' && c <= '9');
    if (!ok) return false;
  }
  return true;
}

}  // namespace host::runtime
