// How a company is named: the path of its SQLite file, or the connection URI
// of a PostgreSQL database (postgresql://host/dbname?..., or postgres://).
//
// A URI is handed to libpq as it stands, so its credentials come from where
// libpq reads them (the URI's named service, a password file, the
// environment or the URI itself); CompanyDisplayName is the only form of it
// that messages and logs show: any password taken out.
#pragma once

#include <string>
#include <string_view>

namespace host::db {

enum class CompanyEngine { kSqlite, kPostgres };

// kPostgres for a name that begins "postgresql://" or "postgres://"
// (without regard to case); kSqlite for everything else (a path).
CompanyEngine EngineOf(std::string_view company);

// The company's name as messages show it: a path as it is; a URI with the
// password of its user part ("user:secret@") and any "password" parameter
// of its query replaced by "***".
std::string CompanyDisplayName(std::string_view company);

// A server company's name for files of its own kept on a machine (its key
// file): "HOST-PORT-DBNAME" from the URI, each part that the URI leaves out
// as libpq would take it (PGHOST, PGPORT, PGDATABASE, else "local" for the
// local socket, 5432, the user's name), any byte but letters, digits, '.',
// '_' and '-' written as '_'. Never the user's password, which is no part
// of it. Empty for a URI that libpq cannot read.
std::string CompanyServerName(std::string_view uri);

}  // namespace host::db
