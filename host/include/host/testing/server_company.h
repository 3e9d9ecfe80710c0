// A company on the run's test cluster, reached over TCP as another machine
// reaches its server: a company file copied into a new database of its own
// (db::CopyCompany), for tests whose processes share one server.
//
// The cluster asks for its role's password on 127.0.0.1; the password is
// only in the cluster's libpq password file, which a ServerCompany names in
// PGPASSFILE for its life, for this process and the processes it starts.
#pragma once

#include <string>

#include "host/db/scratch_database.h"

namespace host::testing {

// True when the run has a test cluster of scripts/pg-cluster (its TCP URI
// and password file); false on a SQLite run.
bool RunHasTestCluster();

class ServerCompany {
 public:
  // Copies the company at `file` (its process log stays behind) into a new
  // database of the cluster. Throws std::runtime_error with the cause when
  // the run has no cluster or the copy is refused.
  explicit ServerCompany(const std::string& file);
  // Drops the database: every connection to it must be closed by then.
  ~ServerCompany();
  ServerCompany(const ServerCompany&) = delete;
  ServerCompany& operator=(const ServerCompany&) = delete;

  // The company's URI on 127.0.0.1, without its password.
  const std::string& uri() const { return uri_; }

 private:
  db::ScratchDatabases scratch_;
  std::string uri_;
};

}  // namespace host::testing
