#include "host/signon/company_setup.h"

#include <cctype>
#include <memory>

#include "host/db/company.h"
#include "host/db/stored_company_data.h"
#include "host/services/applications.h"
#include "host/services/in_memory_company_data.h"

namespace host::signon {
namespace {

// What a new company holds, written through `data` (in memory to check the
// setup, then the company database itself).
// A currency code: 3 letters or digits (a blank or other byte would make a
// code no screen can type back).
bool CurrencyCodeValid(const std::string& code) {
  if (code.size() != 3) return false;
  for (unsigned char c : code)
    if (!std::isalnum(c)) return false;
  return true;
}

template <typename Data>
Status WriteSetup(Data& data, const CompanySetup& setup, std::string* what) {
  // The currency is checked first: the profile names it too, and a bad one
  // would otherwise be reported as a bad profile.
  *what = "currency '" + setup.currency + "' (3 letters or digits, 0 to 3 decimals)";
  if (!CurrencyCodeValid(setup.currency)) return status::kInvalidValue;
  services::CompanyProfile profile;
  profile.company_id = setup.id;
  profile.name = setup.name.empty() ? setup.id : setup.name;
  profile.home_currency = setup.currency;
  *what = "company profile (ID of 1 to 6 characters, name of up to 60)";
  if (Status s = data.SetProfile(profile)) return s;
  if (Status s = data.AddCurrency({setup.currency, setup.currency, setup.currency_decimals}))
    return s;
  *what = "user ADMIN";
  if (Status s = data.AddUser({std::string(services::kAdminUser), "Administrator"})) return s;
  if (!setup.cash_book_entry) return status::kOk;
  *what = "application QM";
  return data.SetApplication({"QM", std::string(services::kDataVersion)});
}

// The setup written to a company in memory: what the company would refuse.
Status CheckSetup(const CompanySetup& setup, std::string* error) {
  std::string what;
  services::InMemoryCompanyData check;
  Status s = WriteSetup(check, setup, &what);
  if (s != status::kOk && error) *error = "refused: " + what;
  return s;
}

}  // namespace

Status SetUpCompany(const std::string& file, const CompanySetup& setup, std::string* error) {
  if (Status s = CheckSetup(setup, error)) return s;
  std::string what;
  std::unique_ptr<db::StoredCompanyData> data;
  // The build is synced once, when it is moved into place.
  if (Status s = db::StoredCompanyData::Open(file, &data, error, false)) return s;
  Status s = WriteSetup(*data, setup, &what);
  if (s != status::kOk && error)
    *error = file + ": writing the " + what + " failed with status " + std::to_string(s);
  return s;
}

Status NewCompany(const std::string& path, const CompanySetup& setup, std::string* error) {
  // The setup is checked before anything is made at the path.
  if (Status s = CheckSetup(setup, error)) return s;
  std::unique_ptr<db::CompanyBuild> build;
  if (Status s = db::CompanyBuild::Begin(path, &build, error)) return s;
  if (Status s = SetUpCompany(build->file(), setup, error)) return s;
  return build->Finish(error);
}

}  // namespace host::signon
