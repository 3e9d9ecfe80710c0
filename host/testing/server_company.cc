/*
 * Copies a company file into a new scratch database of the test cluster for as long as one object
 * lives, and throws when a step fails. PGPASSFILE, set before the copy connects, belongs to the
 * whole process, so objects alive together share it.
 */
#include "host/testing/server_company.h"

#include <cstdlib>
#include <stdexcept>

#include "host/db/company_copy.h"

namespace host::testing {

bool RunHasTestCluster() {
  return !db::TestServerUri().empty() && !db::TestServerTcpUri().empty();
}

ServerCompany::ServerCompany(const std::string& file) {
  if (!RunHasTestCluster()) throw std::runtime_error("the run has no test cluster");
  scratch_.NewDatabase();
  uri_ = db::WithDatabase(db::TestServerTcpUri(), scratch_.names().back());
  ::setenv("PGPASSFILE", db::TestServerPasswordFile().c_str(), 1);
  db::CopyCounts counts;
  std::string error;
  if (db::CopyCompany(file, uri_, {}, &counts, &error) != 0)
    throw std::runtime_error("cannot copy the test company to the server: " + error);
}

ServerCompany::~ServerCompany() { ::unsetenv("PGPASSFILE"); }

}  // namespace host::testing
