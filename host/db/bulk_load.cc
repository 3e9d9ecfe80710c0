#include "host/db/bulk_load.h"

#include <string>

#include "host/db/database.h"
#include "sql_engine.h"

namespace host::db {

// Both settings are SQLite's own; a server keeps its cache and journal by
// its own configuration, so on PostgreSQL they do nothing.
void HoldLoadInCache(Database& db, int megabytes) {
  if (db.connection().engine() != CompanyEngine::kSqlite) return;
  db.KeepNoConnection();
  // A negative cache_size counts KiB.
  db.connection().Execute("PRAGMA cache_size = -" + std::to_string(megabytes * 1024));
}

void ShareBuiltCompany(Database& db) {
  if (db.connection().engine() != CompanyEngine::kSqlite) return;
  db.connection().Execute("PRAGMA journal_mode = WAL");
}

}  // namespace host::db
