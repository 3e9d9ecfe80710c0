#include "key_text.h"

namespace host::services::internal {

std::string_view TrimKey(std::string_view text) {
  std::size_t n = text.size();
  while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\0')) --n;
  return text.substr(0, n);
}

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
