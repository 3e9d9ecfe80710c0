// The SQLite connections of closed Databases, kept for the next Database
// the process opens on the same company file (internal to host/db).
//
// Opening a connection costs SQLite a reading of the whole schema (some
// hundred tables and their indexes) at its first statement, and every
// statement the store prepares once per connection is prepared again. A
// screen opens and closes its own session, connections included, each time
// it is shown; the connection it gave back serves the next one.
//
// What is handed on is the engine's connection, the statements prepared
// on it and the layouts it read (kept while their stamp holds:
// ConnectionLayouts), nothing of the Database around it: the next Database
// starts with no transaction, no record lock and no record cache. A
// connection is kept only when it is idle (no transaction, no statement
// under way; its statements' parameters cleared), and SQLite itself reads
// the schema again when another connection or process has changed it.
//
// Connections are kept only while another Database of the process is open
// on the same file with the same settings (a desktop's sign-on): when the
// last one closes, the kept ones are closed with it, so the file is left
// as before once the process has no session on it. A kept connection is
// handed out only while the path still names the file it was opened on (a
// company file replaced since gets a new connection), and never in a child
// process made by fork() (the child forgets them without closing them).
#pragma once

#include <map>
#include <memory>
#include <string>

#include "host/db/database.h"

namespace host::db::engine {
class Connection;
class Statement;
struct Options;
}  // namespace host::db::engine

namespace host::db {

using PreparedStatements = std::map<std::string, std::unique_ptr<engine::Statement>, std::less<>>;

// The key of a file's connections opened with the options: the file's
// path, then the settings the open gave the connection.
std::string KeptConnectionKey(const std::string& path, const engine::Options& options);

// Takes a kept connection of `key` on the file `path` into *connection with
// its statements and layouts; false when none is kept.
bool TakeKeptConnection(const std::string& key, const std::string& path,
                        std::unique_ptr<engine::Connection>* connection,
                        PreparedStatements* prepared, ConnectionLayouts* layouts);
// Counts an open Database of `key` (on a kept connection or its own), once
// it has opened.
void NoteDatabaseOpened(const std::string& key);
// A Database of `key` closes: its connection (and statements) are kept when
// idle, another Database of the key is still open and fewer than a few are
// kept already; else closed. With the last Database of the key closed, the
// kept ones are closed too.
void GiveBackConnection(const std::string& key, const std::string& path,
                        std::unique_ptr<engine::Connection> connection,
                        PreparedStatements prepared, ConnectionLayouts layouts);

}  // namespace host::db
