#include "host/db/bulk_load.h"

#include <sqlite3.h>

#include <string>

#include "host/db/database.h"

namespace host::db {

void HoldLoadInCache(Database& db, int megabytes) {
  // A negative cache_size counts KiB.
  const std::string sql = "PRAGMA cache_size = -" + std::to_string(megabytes * 1024);
  sqlite3_exec(db.handle(), sql.c_str(), nullptr, nullptr, nullptr);
}

void ShareBuiltCompany(Database& db) {
  sqlite3_exec(db.handle(), "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
}

}  // namespace host::db
