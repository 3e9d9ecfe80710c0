// The per-user keyed store (services::UserPreferences) in the company
// database: table host_user_preferences (user, program, key, value), made
// on first use. Every value is bound as a parameter.
#pragma once

#include "host/db/database.h"
#include "host/services/preferences.h"

namespace host::db {

class StoredPreferences final : public services::UserPreferences {
 public:
  // `db` must outlive the store.
  explicit StoredPreferences(Database& db) : db_(db) {}
  Status Read(std::string_view user, std::string_view program, std::string_view key,
              std::string* value) override;
  Status Write(std::string_view user, std::string_view program, std::string_view key,
               std::string_view value) override;
  Status Delete(std::string_view user, std::string_view program, std::string_view key) override;

 private:
  Status Ready();
  Database& db_;
  bool ready_ = false;
};

}  // namespace host::db
