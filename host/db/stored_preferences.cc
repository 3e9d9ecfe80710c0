/*
 * Keeps one text value for each combination of user, program and key in a database table. Read,
 * Write and Delete first go through Ready, which creates the table once per object, and then run a
 * single statement on the primary key.
 */
#include "host/db/stored_preferences.h"

#include <string>

#include "company_schema.h"
#include "host/db/database.h"
#include "sql_exec.h"

namespace host::db {

Status StoredPreferences::Ready() {
  if (ready_) return status::kOk;
  // The statement is written once and passed through SchemaStatement with the connection's
  // dialect, so that it suits the engine in use.
  const std::string table = SchemaStatement(
      "CREATE TABLE IF NOT EXISTS host_user_preferences (user_id TEXT NOT NULL, "
      "program_id TEXT NOT NULL, pref_key TEXT NOT NULL, value TEXT NOT NULL, "
      "PRIMARY KEY (user_id, program_id, pref_key)) STRICT",
      db_.connection().dialect());
  if (Status s = RunSql(db_, table, {}, {}, "preferences"))
    return s;
  // Set only after the table statement succeeded, so a failure is tried again at the next call.
  ready_ = true;
  return status::kOk;
}

Status StoredPreferences::Read(std::string_view user, std::string_view program,
                               std::string_view key, std::string* value) {
  if (Status s = Ready()) return s;
  bool found = false;
  const Status s = RunSql(
      db_,
      "SELECT value FROM host_user_preferences WHERE user_id = ? AND program_id = ? AND "
      "pref_key = ?",
      {user, program, key},
      [&](engine::Statement& st) {
        *value = std::string(ColumnText(st, 0));
        // Tells a stored empty value from a missing row; without a row, *value stays as the caller
        // left it.
        found = true;
      },
      "preferences");
  if (s) return s;
  return found ? status::kOk : status::kNotFound;
}

Status StoredPreferences::Write(std::string_view user, std::string_view program,
                                std::string_view key, std::string_view value) {
  if (Status s = Ready()) return s;
  // The conflict clause names the full primary key, so writing an existing preference replaces its
  // value instead of failing.
  return RunSql(db_, "INSERT INTO host_user_preferences VALUES (?, ?, ?, ?) "
                "ON CONFLICT (user_id, program_id, pref_key) "
                "DO UPDATE SET value = excluded.value",
                {user, program, key, value}, {}, "preferences");
}

Status StoredPreferences::Delete(std::string_view user, std::string_view program,
                                 std::string_view key) {
  if (Status s = Ready()) return s;
  // A preference that does not exist matches no row, and no kNotFound is made of that here.
  return RunSql(db_,
                "DELETE FROM host_user_preferences WHERE user_id = ? AND program_id = ? AND "
                "pref_key = ?",
                {user, program, key}, {}, "preferences");
}

}  // namespace host::db
