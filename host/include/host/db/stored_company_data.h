// The company data that the session services read (profile, applications,
// users and rights, fiscal calendar, currencies, rate types and rates),
// kept in the company database's host tables.
//
// Reads follow the CompanyData contract and are answered from a copy read
// at Open (or Reload): the data changes seldom and is read on every
// request. The writes are those of InMemoryCompanyData and check values by
// the very same rules (the copy is one); an accepted write goes to the
// database in one transaction before it returns. A refused or failed write
// changes nothing, in the copy or the file. Safe for concurrent readers and
// writers in one process; changes made by other processes are seen after
// Reload. Applications come from the application register (the active
// entries of selector "00").
#pragma once

#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>

#include "host/services/company_data.h"
#include "host/services/in_memory_company_data.h"

namespace host::db {

class Database;

class StoredCompanyData final : public services::CompanyData {
 public:
  // Opens a connection of its own to the company database at `path` and
  // reads the data. kHostFailure (reason in *error) when the file cannot be
  // opened or its data cannot be read. `durable`: as DatabaseOptions::durable
  // for the connection's commits.
  static Status Open(const std::string& path, std::unique_ptr<StoredCompanyData>* out,
                     std::string* error = nullptr, bool durable = true);
  ~StoredCompanyData() override;

  // Reads everything again from the database.
  Status Reload();

  Status SetProfile(const services::CompanyProfile& profile);
  Status SetApplication(const services::Application& application);
  Status AddUser(const services::User& user);
  Status SetRight(std::string_view user_id, std::string_view resource, bool granted);
  Status AddFiscalYear(const services::FiscalYear& year);
  Status SetPeriodLocked(int year, int period, std::string_view application, bool locked);
  Status AddCurrency(const services::Currency& currency);
  Status AddRateType(const services::RateType& rate_type);
  Status AddRateTable(const services::RateTableInfo& info);
  Status AddRate(std::string_view home, std::string_view rate_type, std::string_view source,
                 const services::DatedRate& rate);

  Status Profile(services::CompanyProfile* out) const override;
  Status Applications(std::vector<services::Application>* out) const override;
  Status FindUser(std::string_view user_id, services::User* out) const override;
  Status UserRight(std::string_view user_id, std::string_view resource,
                   bool* granted) const override;
  Status FindFiscalYear(int year, services::FiscalYear* out) const override;
  Status FiscalYearOf(core::Date date, services::FiscalYear* out) const override;
  Status FindCurrency(std::string_view code, services::Currency* out) const override;
  Status FindRateType(std::string_view code, services::RateType* out) const override;
  Status FindRateTable(std::string_view home, std::string_view rate_type,
                       std::string_view source, services::RateTableInfo* out) const override;
  Status FindDatedRate(std::string_view home, std::string_view rate_type,
                       std::string_view source, core::Date date, services::RateSearch search,
                       services::DatedRate* out) const override;

 private:
  explicit StoredCompanyData(std::unique_ptr<Database> db);
  // Applies `change` to the copy and, when it accepts it, `persist` to the
  // database in one transaction; a failed persist reloads the copy.
  template <typename Change, typename Persist>
  Status Write(Change change, Persist persist);
  std::shared_ptr<services::InMemoryCompanyData> Data() const;

  std::mutex write_mutex_;  // one writer at a time (the connection too)
  mutable std::shared_mutex data_mutex_;
  std::unique_ptr<Database> db_;
  std::shared_ptr<services::InMemoryCompanyData> data_;
};

}  // namespace host::db
