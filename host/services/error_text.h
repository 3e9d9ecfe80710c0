// The optional error text of the services' loaders (private to
// host/services): callers that pass no string get the status alone.
#pragma once

#include <string>
#include <utility>

namespace host::services::internal {

inline void SetError(std::string* error, std::string text) {
  if (error != nullptr) *error = std::move(text);
}

}  // namespace host::services::internal
