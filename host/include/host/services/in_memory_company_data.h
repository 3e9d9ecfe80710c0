// A company's data held in memory: for tests, tools and until the table store
// serves the same interface from the company database.
//
// Reads follow the CompanyData contract. Writes check what they are given and
// answer status::kInvalidValue for a value the records could not hold (a code
// wider than its field, a currency with more than 3 decimals, a fiscal year
// whose periods leave gaps or overlap another year, a rate that is not
// positive) and status::kNotFound when they refer to something unknown (a
// right for an unknown user, a rate table of an unknown currency or rate
// type); a refused write changes nothing. Codes are stored without trailing
// blanks. Safe for concurrent readers and writers.
#pragma once

#include <map>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <tuple>

#include "host/services/company_data.h"

namespace host::services {

class InMemoryCompanyData final : public CompanyData {
 public:
  // Replaces the profile. The company ID and home currency must not be blank;
  // fiscal_periods must be 12 or 13.
  Status SetProfile(const CompanyProfile& profile);
  // Adds the application or replaces its version.
  Status SetApplication(const Application& application);
  // Adds the user or replaces its name; rights already granted stay.
  Status AddUser(const User& user);
  Status SetRight(std::string_view user_id, std::string_view resource, bool granted);
  // Adds the year or replaces the year of the same number.
  Status AddFiscalYear(const FiscalYear& year);
  Status SetPeriodLocked(int year, int period, std::string_view application, bool locked);
  // Adds or replaces.
  Status AddCurrency(const Currency& currency);
  Status AddRateType(const RateType& rate_type);
  // Adds the table or replaces its operation and date matching (its dated
  // rates stay). Both currencies and the rate type must exist.
  Status AddRateTable(const RateTableInfo& info);
  // Adds the dated rate or replaces the one of the same date; rate and spread
  // are rounded to 7 decimals.
  Status AddRate(std::string_view home, std::string_view rate_type, std::string_view source,
                 const DatedRate& rate);

  Status Profile(CompanyProfile* out) const override;
  Status Applications(std::vector<Application>* out) const override;
  Status FindUser(std::string_view user_id, User* out) const override;
  Status UserRight(std::string_view user_id, std::string_view resource,
                   bool* granted) const override;
  Status FindFiscalYear(int year, FiscalYear* out) const override;
  Status FiscalYearOf(core::Date date, FiscalYear* out) const override;
  Status FindCurrency(std::string_view code, Currency* out) const override;
  Status FindRateType(std::string_view code, RateType* out) const override;
  Status FindRateTable(std::string_view home, std::string_view rate_type, std::string_view source,
                       RateTableInfo* out) const override;
  Status FindDatedRate(std::string_view home, std::string_view rate_type, std::string_view source,
                       core::Date date, RateSearch search, DatedRate* out) const override;

 private:
  using TableKey = std::tuple<std::string, std::string, std::string>;
  struct Table {
    RateTableInfo info;
    std::map<std::int32_t, DatedRate> rates;  // by YYYYMMDD
  };
  struct StoredUser {
    User user;
    std::set<std::string> rights;
  };

  static TableKey KeyOf(std::string_view home, std::string_view rate_type,
                        std::string_view source);

  mutable std::shared_mutex mutex_;
  bool has_profile_ = false;
  CompanyProfile profile_;
  std::map<std::string, Application> applications_;
  std::map<std::string, StoredUser> users_;
  std::map<int, FiscalYear> years_;
  std::map<std::string, Currency> currencies_;
  std::map<std::string, RateType> rate_types_;
  std::map<TableKey, Table> tables_;
};

}  // namespace host::services
