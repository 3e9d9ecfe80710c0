/*
 * Stores user interface profiles in three tables: the profiles, the controls each one hides on a
 * screen, and the profile assigned to a user. Every public operation calls Ready first, which
 * creates the tables on first use. Most operations are one statement; SaveHiddenControls runs many
 * and holds them together in a write scope.
 */
#include "host/db/stored_ui_profiles.h"

#include "host/db/database.h"
#include "sql_exec.h"
#include "write_scope.h"

namespace host::db {

namespace {
constexpr std::string_view kWhat = "profiles";
}

Status StoredUiProfiles::Ready() {
  if (ready_) return status::kOk;
  // If a later table fails, ready_ stays false and the next call starts over; IF NOT EXISTS passes
  // over the tables already made.
  for (const char* ddl : {
           "CREATE TABLE IF NOT EXISTS host_ui_profiles (profile_id TEXT NOT NULL PRIMARY KEY, "
           "description TEXT NOT NULL) STRICT",
           "CREATE TABLE IF NOT EXISTS host_ui_profile_controls (profile_id TEXT NOT NULL, "
           "screen_key TEXT NOT NULL, control TEXT NOT NULL, "
           "PRIMARY KEY (profile_id, screen_key, control)) STRICT",
           "CREATE TABLE IF NOT EXISTS host_ui_profile_users (user_id TEXT NOT NULL PRIMARY KEY, "
           "profile_id TEXT NOT NULL) STRICT"}) {
    if (Status s = RunSql(db_, ddl, {}, {}, kWhat)) return s;
  }
  ready_ = true;
  return status::kOk;
}

Status StoredUiProfiles::Add(const StoredUiProfile& profile) {
  if (Status s = Ready()) return s;
  // Adding an id that exists changes its description only; its hidden controls and assigned users
  // stay.
  return RunSql(db_,
                "INSERT INTO host_ui_profiles (profile_id, description) VALUES (?, ?) "
                "ON CONFLICT (profile_id) DO UPDATE SET description = excluded.description",
                {profile.id, profile.description}, {}, kWhat);
}

Status StoredUiProfiles::List(std::vector<StoredUiProfile>* out) {
  if (Status s = Ready()) return s;
  // Cleared after Ready, so a failure there leaves the caller's list alone, while a failing query
  // may leave it empty or partly filled.
  out->clear();
  return RunSql(
      db_, "SELECT profile_id, description FROM host_ui_profiles ORDER BY profile_id", {},
      [&](sqlite3_stmt* st) {
        out->push_back({std::string(ColumnText(st, 0)), std::string(ColumnText(st, 1))});
      },
      kWhat);
}

Status StoredUiProfiles::HiddenControls(std::string_view profile, std::string_view screen_key,
                                        std::vector<std::string>* out) {
  if (Status s = Ready()) return s;
  out->clear();
  // A profile or screen without rows gives an empty list and kOk, not kNotFound.
  return RunSql(db_,
                "SELECT control FROM host_ui_profile_controls WHERE profile_id = ? AND "
                "screen_key = ? ORDER BY control",
                {profile, screen_key},
                [&](sqlite3_stmt* st) { out->emplace_back(ColumnText(st, 0)); }, kWhat);
}

Status StoredUiProfiles::SaveHiddenControls(const std::vector<std::string>& profiles,
                                            std::string_view screen_key,
                                            const std::vector<std::string>& controls) {
  // Ready runs before the scope opens, so that ready_ does not come to depend on whether the scope
  // is committed.
  if (Status s = Ready()) return s;
  WriteScope scope(db_);
  if (Status s = scope.status()) return s;
  // Each profile's set for the screen is replaced, not added to, and other screens are untouched.
  // Two profiles with controls x, y take two deletes and four inserts. An empty control list just
  // clears the screen for the profiles given.
  for (const std::string& p : profiles) {
    if (Status s = RunSql(db_,
                          "DELETE FROM host_ui_profile_controls WHERE profile_id = ? AND "
                          "screen_key = ?",
                          {p, screen_key}, {}, kWhat))
      return s;
    // A control listed twice meets the primary key at its second insert, and DO NOTHING lets it
    // pass.
    for (const std::string& c : controls) {
      if (Status s = RunSql(db_,
                            "INSERT INTO host_ui_profile_controls (profile_id, screen_key, control) "
                            "VALUES (?, ?, ?) ON CONFLICT DO NOTHING",
                            {p, screen_key, c}, {}, kWhat))
        return s;
    }
  }
  // The only way to a commit: each failure above returns before it, leaving the scope uncommitted.
  return scope.Commit();
}

Status StoredUiProfiles::Assign(std::string_view user, std::string_view profile) {
  if (Status s = Ready()) return s;
  // The user id alone is the primary key, so a user has at most one profile and a new assignment
  // replaces the old.
  return RunSql(db_,
                "INSERT INTO host_ui_profile_users (user_id, profile_id) VALUES (?, ?) "
                "ON CONFLICT (user_id) DO UPDATE SET profile_id = excluded.profile_id",
                {user, profile}, {}, kWhat);
}

Status StoredUiProfiles::ProfileOf(std::string_view user, std::string* profile) {
  if (Status s = Ready()) return s;
  bool found = false;
  const Status s = RunSql(
      db_, "SELECT profile_id FROM host_ui_profile_users WHERE user_id = ?", {user},
      [&](sqlite3_stmt* st) {
        *profile = std::string(ColumnText(st, 0));
        // Stays false for a user with no assignment, which gives kNotFound and leaves *profile
        // unchanged.
        found = true;
      },
      kWhat);
  if (s) return s;
  return found ? status::kOk : status::kNotFound;
}

}  // namespace host::db
