// What the test companies of a server run share inside host_testing.
#pragma once

#include <string>

#include "host/core/status.h"
#include "host/db/scratch_database.h"

namespace host::testing {

// The databases this process made for its companies (CompanyNameFor),
// dropped when it ends.
db::ScratchDatabases& ProcessDatabases();

// The company file `file` copied whole to the empty database `uri`, the
// entries of its process log with it: 0, or why not in *error.
Status CopyToServer(const std::string& file, const std::string& uri, std::string* error);

}  // namespace host::testing
