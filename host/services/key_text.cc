/*
 * Measures a key without its padding: "ADMIN   " counts as 5 characters, blanks alone as none.
 */
#include "key_text.h"
#include "host/core/text.h"

namespace host::services::internal {

bool KeyFits(std::string_view text, std::size_t width) {
  std::string_view key = core::TrimTrailingBlanksAndNuls(text);
  return !key.empty() && key.size() <= width;
}

}  // namespace host::services::internal
