// Codes as the host keeps them in its own tables: without the trailing
// blanks and zero bytes of the fixed-length record fields they come from.
#pragma once

#include <string_view>

#include "host/core/text.h"

namespace host::db {

inline std::string_view TrimCode(std::string_view s) { return host::core::TrimTrailingBlanksAndNuls(s); }

}  // namespace host::db
