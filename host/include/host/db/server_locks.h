// The named locks of a company on a PostgreSQL server: the lock table's
// keys (host/services/lock_table.h) held as the server's session-level
// advisory locks, on a connection of the session's own. Sessions on any
// machine that share the database exclude each other as sessions sharing a
// lock file do, and the server frees a session's locks when its connection
// ends: closed, or dropped because its process died.
//
// The keys take the advisory locks of one 64-bit key; the store's write
// lock is of the two-key form, which never meets them.
#pragma once

#include <memory>
#include <string>

#include "host/core/status.h"
#include "host/services/lock_table.h"

namespace host::db {

// A new session's hold on the locks of the company `uri`. kHostFailure when
// the server cannot be reached, *error then naming the company (never a
// password) and saying why.
Status OpenServerLocks(const std::string& uri, std::unique_ptr<services::LockOwner>* out,
                       std::string* error = nullptr);

// The locks of `company` as it is named: the lock file beside a SQLite file
// (LockFilePath), the server's advisory locks for a URI.
Status OpenCompanyLocks(const std::string& company, std::unique_ptr<services::LockOwner>* out,
                        std::string* error = nullptr);

}  // namespace host::db
