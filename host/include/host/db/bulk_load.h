// Settings of a connection that fills a company being built (CompanyBuild)
// in one long transaction. Each is a hint to the engine: a setting the
// engine has not is left alone, and the load is right without it.
#pragma once

namespace host::db {

class Database;

// A page cache of `megabytes` for the connection: a load written in one
// transaction that fits in it writes each page once, at the commit, where
// a smaller cache spills pages midway and writes them again later.
void HoldLoadInCache(Database& db, int megabytes);

// Switches the built company to the journal its users share it through
// (SQLite's WAL), on the build's last connection, which has read the
// company's schema already; CompanyBuild::Finish makes the switch when this
// one did not take.
void ShareBuiltCompany(Database& db);

}  // namespace host::db
