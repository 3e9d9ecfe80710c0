// SQLite's process-wide set-up (internal to host/db).
#pragma once

namespace host::db {

// Initialises SQLite once per process, first without its memory statistics
// (nothing here reads them, and keeping them takes a global mutex around
// every allocation SQLite makes) and with an allocator that keeps freed
// small blocks per thread for reuse (sqlite_setup.cc). Every place in
// host/db that may be the first to use SQLite calls this before it does;
// when another part of the process initialised SQLite already, its
// configuration stays. Answers sqlite3_initialize's code.
int InitializeSqlite();

}  // namespace host::db
