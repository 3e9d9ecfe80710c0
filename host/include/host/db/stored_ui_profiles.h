// The desktop's customization profiles in the company database: tables
// host_ui_profiles (profile, description), host_ui_profile_controls
// (profile, screen, hidden control) and host_ui_profile_users (user,
// profile), made on first use. Every value is bound as a parameter.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/core/status.h"

namespace host::db {

class Database;

struct StoredUiProfile {
  std::string id;
  std::string description;
};

class StoredUiProfiles {
 public:
  // `db` must outlive the store.
  explicit StoredUiProfiles(Database& db) : db_(db) {}

  // Adds the profile or gives it the new description.
  Status Add(const StoredUiProfile& profile);
  // Every profile, in order of ID.
  Status List(std::vector<StoredUiProfile>* out);
  // The controls `profile` hides on `screen_key`, in order.
  Status HiddenControls(std::string_view profile, std::string_view screen_key,
                        std::vector<std::string>* out);
  // Replaces the hidden controls of `screen_key` for each of `profiles`
  // with `controls`, for all of them or none.
  Status SaveHiddenControls(const std::vector<std::string>& profiles, std::string_view screen_key,
                            const std::vector<std::string>& controls);
  Status Assign(std::string_view user, std::string_view profile);
  // The profile of the user, or status::kNotFound.
  Status ProfileOf(std::string_view user, std::string* profile);

 private:
  Status Ready();
  Database& db_;
  bool ready_ = false;
};

}  // namespace host::db
