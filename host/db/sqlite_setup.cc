#include "sqlite_setup.h"

#include <sqlite3.h>

namespace host::db {

int InitializeSqlite() {
  static const bool configured = [] {
    // SQLITE_MISUSE when SQLite is initialised already: then it stays as it is.
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    return true;
  }();
  (void)configured;
  return sqlite3_initialize();
}

}  // namespace host::db
