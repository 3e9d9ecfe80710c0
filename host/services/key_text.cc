#include "key_text.h"
#include "host/core/text.h"

namespace host::services::internal {

std::string_view TrimKey(std::string_view text) { return host::core::TrimTrailingBlanksAndNuls(text); }

bool KeyFits(std::string_view text, std::size_t width) {
  std::string_view key = TrimKey(text);
  return !key.empty() && key.size() <= width;
}

std::string FixedWidth(std::string_view text, std::size_t width) {
  std::string out(text.substr(0, width));
  out.resize(width, ' ');
  return out;
}

}  // namespace host::services::internal
