// A new company that a user can sign on to at once.
//
// An empty company database (host/db/company.h) has no profile and no users,
// so no session can sign on to it. NewCompany makes the database and writes
// what signing on needs: the profile (company ID, name, home currency), that
// currency, the user ADMIN and the application QM at the data version.
//
// The setup is checked first by the same rules the company data applies to
// every write, so a refused setup creates nothing. Anything already at the
// path is refused and left alone. If a write fails after the file was made,
// the file is removed again: the path then holds a complete company or
// nothing.
#pragma once

#include <string>

#include "host/core/status.h"

namespace host::signon {

struct CompanySetup {
  std::string id = "SAMINC";     // company ID, up to 6 characters
  std::string name;              // up to 60 characters (Windows-1252); empty: the ID
  std::string currency = "USD";  // home currency code
  int currency_decimals = 2;
  // The register entry of the application QM at the data version, which a
  // company that is to be activated (qm company create) goes without.
  bool cash_book_entry = true;
};

// 0; kInvalidValue for a setup the company data refuses; kHostFailure when
// something is at the path or the database cannot be made or written.
// *error (when given) says why. The company is built beside the path and
// moved into place whole (db::CompanyBuild): a create killed at any moment
// leaves nothing at the path.
Status NewCompany(const std::string& path, const CompanySetup& setup,
                  std::string* error = nullptr);

// Writes the setup (profile, currency, ADMIN, the application) into the
// empty company `file` of a db::CompanyBuild, without waiting for the disk.
Status SetUpCompany(const std::string& file, const CompanySetup& setup,
                    std::string* error = nullptr);

}  // namespace host::signon
