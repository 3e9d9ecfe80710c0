/*
 * Looks up, adds, removes and lists the rows of host_register, whose entries are found and removed
 * by app_id, selector and program_id together. Codes lose their trailing blanks and zero bytes
 * both when stored and when searched, so a padded record field finds the row its bare text made. A
 * statement that fails hands its status straight back to the caller.
 */
#include "host/db/app_register.h"

#include "host/core/text.h"
#include "host/db/database.h"
#include "host/db/write_observer.h"
#include "sql_exec.h"

namespace host::db {

namespace {

// Any nonzero active reads as true; RegisterAdd writes 1 or 0.
RegisterEntry EntryOf(engine::Statement& r) {
  return RegisterEntry{std::string(ColumnText(r, 0)), std::string(ColumnText(r, 1)),
                       std::string(ColumnText(r, 2)), std::string(ColumnText(r, 3)),
                       static_cast<int>(r.Int64(4)) != 0};
}

// EntryOf reads these columns by position, 0 to 4, so a change of order here needs the same change
// there.
constexpr const char* kColumns = "SELECT app_id, selector, program_id, version, active ";

}  // namespace

Status RegisterFind(Database& db, std::string_view app_id, std::string_view selector,
                    std::string_view program_id, RegisterEntry* out) {
  bool found = false;
  RegisterEntry e;
  const Status s = RunSql(
      db, std::string(kColumns) + "FROM host_register WHERE app_id = ? AND selector = ? AND program_id = ?",
      {core::TrimTrailingBlanksAndNuls(app_id), core::TrimTrailingBlanksAndNuls(selector),
       core::TrimTrailingBlanksAndNuls(program_id)},
      [&](engine::Statement& r) {
        found = true;
        e = EntryOf(r);
      },
      "read the application register");
  if (s != status::kOk) return s;
  // A query without rows still succeeds, so found alone tells an absent entry; *out then keeps its
  // old value.
  if (!found) return db.Refuse(status::kNotFound, "no such application register entry");
  *out = std::move(e);
  return status::kOk;
}

Status RegisterAdd(Database& db, const RegisterEntry& e) {
  // Noted before the statement runs, so an insert that fails has been noted too.
  NoteWriteFor(WriteKind::kInsert, "host_register");
  return RunSql(db,
                "INSERT INTO host_register (app_id, selector, program_id, version, active) "
                "VALUES (?, ?, ?, ?, ?)",
                {core::TrimTrailingBlanksAndNuls(e.app_id), core::TrimTrailingBlanksAndNuls(e.selector),
                 core::TrimTrailingBlanksAndNuls(e.program_id), core::TrimTrailingBlanksAndNuls(e.version),
                 std::int64_t{e.active ? 1 : 0}},
                {}, "add to the application register");
}

Status RegisterRemove(Database& db, std::string_view app_id, std::string_view selector,
                      std::string_view program_id) {
  NoteWriteFor(WriteKind::kDelete, "host_register");
  std::int64_t removed = 0;
  const Status s =
      RunSql(db, "DELETE FROM host_register WHERE app_id = ? AND selector = ? AND program_id = ?",
             {core::TrimTrailingBlanksAndNuls(app_id), core::TrimTrailingBlanksAndNuls(selector),
              core::TrimTrailingBlanksAndNuls(program_id)},
             {}, "remove from the application register", &removed);
  if (s != status::kOk) return s;
  // A DELETE that matches no row is no SQL error; only the count tells.
  if (removed == 0)
    return db.Refuse(status::kNotFound, "no such application register entry");
  return status::kOk;
}

Status RegisterList(Database& db, std::vector<RegisterEntry>* out) {
  std::vector<RegisterEntry> all;
  const Status s = RunSql(db,
                          std::string(kColumns) +
                              "FROM host_register ORDER BY app_id, selector, program_id",
                          {}, [&](engine::Statement& r) { all.push_back(EntryOf(r)); },
                          "read the application register");
  // Rows gather in a local vector, so a failure partway leaves *out untouched and success replaces
  // its old contents.
  if (s == status::kOk) *out = std::move(all);
  return s;
}

}  // namespace host::db
