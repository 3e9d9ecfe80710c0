// The per-user keyed store a session reaches: small values a program keeps
// for a user between sessions, under the program's ID and a key (the
// desktop's preferences, the statement matching screen's settings template
// per bank). The table store implements it in the company database
// (host/db/stored_preferences.h); a session without one keeps nothing.
//
// Values are texts of any bytes; a key is compared exactly. Reads answer
// status::kNotFound for nothing stored; a store that fails answers
// status::kHostFailure (or the store's status) and changes nothing. Writes
// go through the session's own database connection, so they belong to the
// session's open transaction.
#pragma once

#include <string>
#include <string_view>

#include "host/core/status.h"

namespace host::services {

class UserPreferences {
 public:
  virtual ~UserPreferences() = default;
  virtual Status Read(std::string_view user, std::string_view program, std::string_view key,
                      std::string* value) = 0;
  virtual Status Write(std::string_view user, std::string_view program, std::string_view key,
                       std::string_view value) = 0;
  virtual Status Delete(std::string_view user, std::string_view program,
                        std::string_view key) = 0;
};

}  // namespace host::services
