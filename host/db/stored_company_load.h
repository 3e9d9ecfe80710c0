// Reading the company data of the host tables into an in-memory copy, and
// the one write that spans several rows (a fiscal year).
#pragma once

#include "host/core/status.h"
#include "host/services/in_memory_company_data.h"

namespace host::db {

class Database;

// Fills `out` (empty) from the database. kHostFailure when a row holds
// something the copy refuses (the data was changed around the host).
Status LoadCompanyData(Database& db, services::InMemoryCompanyData& out);

// Replaces the year's periods and period locks.
Status StoreFiscalYear(Database& db, const services::FiscalYear& year);

}  // namespace host::db
