/*
 * Serves company settings from a copy in memory and keeps that copy in step with a database.
 * Readers take a shared pointer to the current copy and never query the database. Setters go
 * through Write, which changes the copy first, then stores the same change in a transaction, and
 * reloads the copy if storing fails. One mutex lets a single writer run at a time; the other
 * guards only the pointer to the copy, which Reload replaces. Open runs Reload before it hands the
 * object out, so that readers find loaded data.
 */
#include "host/db/stored_company_data.h"

#include "host/core/text.h"
#include "host/db/database.h"
#include "sql_exec.h"
#include "stored_company_load.h"

namespace host::db {

namespace {

using services::InMemoryCompanyData;

// Rates are stored as whole numbers: the decimal is brought to kRateDecimals places and its digits
// are kept without the point. At seven places, 1.25 is stored as 12500000. Changing the scale
// would change the meaning of rates already in the table.
std::int64_t Unscaled7(const core::Decimal& d) {
  core::Decimal r;
  d.Rescale(services::kRateDecimals, &r);
  return static_cast<std::int64_t>(r.unscaled());
}

}  // namespace

// Takes ownership of an open database but loads nothing; Open does that as a separate step because
// loading can fail.
StoredCompanyData::StoredCompanyData(std::unique_ptr<Database> db) : db_(std::move(db)) {}

// Defined here, where Database is a complete type, which destroying the owned pointer requires.
StoredCompanyData::~StoredCompanyData() = default;

// Sets *out only when both the database has opened and the data has loaded; on failure the
// caller's pointer is left as it was.
Status StoredCompanyData::Open(const std::string& path, std::unique_ptr<StoredCompanyData>* out,
                               std::string* error, bool durable) {
  std::unique_ptr<Database> db;
  DatabaseOptions options;
  options.durable = durable;
  if (Status s = Database::Open(path, &db, error, options); s != status::kOk) return s;
  std::unique_ptr<StoredCompanyData> data(new StoredCompanyData(std::move(db)));
  if (Status s = data->Reload(); s != status::kOk) {
    // The message is copied now because returning destroys data, and with it the database that
    // holds the text.
    if (error) *error = data->db_->last_error();
    return s;
  }
  *out = std::move(data);
  return status::kOk;
}

// Fills a new object beside the current one, so readers carry on with the old copy during the load
// and a failed load leaves it in place. It takes only data_mutex_, which lets Write call it while
// holding write_mutex_.
Status StoredCompanyData::Reload() {
  auto fresh = std::make_shared<InMemoryCompanyData>();
  if (Status s = LoadCompanyData(*db_, *fresh); s != status::kOk) return s;
  // The exclusive lock covers just the pointer swap, so readers wait for that and not for the
  // database.
  std::unique_lock lock(data_mutex_);
  data_ = std::move(fresh);
  return status::kOk;
}

// The lock covers copying the pointer, not the use of the object behind it. The returned pointer
// keeps that object alive even if Reload replaces it meanwhile. Write changes the same object in
// place, so a pointer taken earlier also shows later changes until a reload.
std::shared_ptr<InMemoryCompanyData> StoredCompanyData::Data() const {
  std::shared_lock lock(data_mutex_);
  return data_;
}

// Runs one change in two steps: `change` applies it to the memory copy and may refuse it, then
// `persist` writes it inside a transaction. Both get the same object, so `persist` can read back
// the record as memory holds it. The result is the first failure met, or kOk once the commit
// succeeded.
template <typename Change, typename Persist>
Status StoredCompanyData::Write(Change change, Persist persist) {
  // Held to the end, reload included: writers share one connection and one copy, so their
  // transactions must not overlap and memory must take changes in the order the file does.
  std::lock_guard writer(write_mutex_);
  const std::shared_ptr<InMemoryCompanyData> data = Data();
  // A refused change returns before Begin, so there is no transaction to roll back and the
  // database is untouched.
  if (Status s = change(*data); s != status::kOk) return s;
  Status s = db_->Begin();
  if (s == status::kOk) {
    s = persist(*data);
    // The comma expression rolls back and then yields the old s, so the caller sees why persisting
    // failed and not the outcome of the rollback.
    s = s == status::kOk ? db_->Commit() : (db_->Rollback(), s);
  }
  // This also covers a failed Begin or Commit, since memory was changed before either. The
  // reload's own status is dropped in favour of the first error.
  if (s != status::kOk) Reload();  // the copy took a change the file did not
  return s;
}

// The table holds a single row, under the constant key 1: the first call inserts it and later
// calls overwrite every other column.
Status StoredCompanyData::SetProfile(const services::CompanyProfile& profile) {
  return Write([&](InMemoryCompanyData& d) { return d.SetProfile(profile); },
               [&](InMemoryCompanyData& d) {
                 // The profile is read back from memory, so the row stores what the copy holds and
                 // not the raw argument. p must outlive RunSql, which binds its texts without
                 // copying them.
                 services::CompanyProfile p;
                 d.Profile(&p);
                 // The INSERT names no columns, so the values must follow the table's column
                 // order; a new profile field needs its place in the marks, the update list and
                 // the arguments.
                 return RunSql(*db_,
                               "INSERT INTO host_company VALUES "
                               "(1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
                               "ON CONFLICT (one) DO UPDATE SET "
                               "company_id = excluded.company_id, name = excluded.name, "
                               "home_currency = excluded.home_currency, "
                               "multicurrency = excluded.multicurrency, "
                               "default_rate_type = excluded.default_rate_type, "
                               "fiscal_periods = excluded.fiscal_periods, "
                               "locked_period_action = excluded.locked_period_action, "
                               "application_security = excluded.application_security, "
                               "address1 = excluded.address1, address2 = excluded.address2, "
                               "address3 = excluded.address3, address4 = excluded.address4, "
                               "city = excluded.city, state = excluded.state, "
                               "postal_code = excluded.postal_code, "
                               "country = excluded.country, phone = excluded.phone, "
                               "fax = excluded.fax, contact = excluded.contact",
                               {std::string_view(p.company_id), std::string_view(p.name),
                                std::string_view(p.home_currency),
                                std::int64_t{p.multicurrency},
                                std::string_view(p.default_rate_type),
                                std::int64_t{p.fiscal_periods},
                                std::int64_t{p.locked_period_action},
                                std::int64_t{p.application_security},
                                std::string_view(p.address.line1), std::string_view(p.address.line2),
                                std::string_view(p.address.line3), std::string_view(p.address.line4),
                                std::string_view(p.address.city), std::string_view(p.address.state),
                                std::string_view(p.address.postal_code),
                                std::string_view(p.address.country),
                                std::string_view(p.address.phone), std::string_view(p.address.fax),
                                std::string_view(p.address.contact)});
               });
}

Status StoredCompanyData::SetApplication(const services::Application& a) {
  return Write([&](InMemoryCompanyData& d) { return d.SetApplication(a); },
               [&](InMemoryCompanyData&) {
                 // The code is part of the row's key. Without trimming, a padded code and its
                 // short form would become two rows. The same code fills two columns, and an
                 // existing row gets the new version and is made active again.
                 const std::string_view code = core::TrimTrailingBlanksAndNuls(a.code);
                 return RunSql(*db_,
                               "INSERT INTO host_register VALUES (?, '00', ?, ?, 1) "
                               "ON CONFLICT (app_id, selector, program_id) "
                               "DO UPDATE SET version = excluded.version, active = 1",
                               {code, code, core::TrimTrailingBlanksAndNuls(a.version)});
               });
}

// Storing a user whose id is already in the table updates the name and keeps one row per id.
Status StoredCompanyData::AddUser(const services::User& user) {
  return Write([&](InMemoryCompanyData& d) { return d.AddUser(user); },
               [&](InMemoryCompanyData& d) {
                 services::User u;
                 // The lookup uses the caller's id, but the row is written from the id and name
                 // found in memory.
                 d.FindUser(user.id, &u);
                 return RunSql(*db_,
                               "INSERT INTO host_users VALUES (?, ?) "
                               "ON CONFLICT (user_id) DO UPDATE SET name = excluded.name",
                               {std::string_view(u.id), std::string_view(u.name)});
               });
}

// A right is stored as the presence of a row: granting inserts it, revoking deletes it. Repeating
// either succeeds, because a duplicate insert does nothing and a delete that matches no row is not
// an error.
Status StoredCompanyData::SetRight(std::string_view user_id, std::string_view resource,
                                   bool granted) {
  return Write([&](InMemoryCompanyData& d) { return d.SetRight(user_id, resource, granted); },
               [&](InMemoryCompanyData&) {
                 // Both statements take the user and then the resource, so one argument list
                 // serves either; keep that order if one of them changes.
                 return RunSql(
                     *db_,
                     granted ? "INSERT INTO host_user_rights VALUES (?, ?) "
                               "ON CONFLICT DO NOTHING"
                             : "DELETE FROM host_user_rights "
                               "WHERE user_id = ? AND resource = ?",
                     {core::TrimTrailingBlanksAndNuls(user_id), core::TrimTrailingBlanksAndNuls(resource)});
               });
}

Status StoredCompanyData::AddFiscalYear(const services::FiscalYear& year) {
  return Write([&](InMemoryCompanyData& d) { return d.AddFiscalYear(year); },
               [&](InMemoryCompanyData& d) {
                 services::FiscalYear y;
                 d.FindFiscalYear(year.year, &y);
                 // StoreFiscalYear runs inside the transaction opened by Write, so whatever it
                 // writes is committed or rolled back as a whole.
                 return StoreFiscalYear(*db_, y);
               });
}

// As with rights, a row means locked and no row means open. The key is year, period and
// application together, so unlocking a period for one application leaves the locks of others in
// place.
Status StoredCompanyData::SetPeriodLocked(int year, int period, std::string_view application,
                                          bool locked) {
  return Write([&](InMemoryCompanyData& d) { return d.SetPeriodLocked(year, period, application, locked); },
               [&](InMemoryCompanyData&) {
                 // The insert and the delete bind year, period and application in the same order.
                 // The application is trimmed so that an unlock finds the row its lock wrote,
                 // whatever the padding.
                 return RunSql(*db_,
                               locked ? "INSERT INTO host_period_locks VALUES (?, ?, ?) "
                                        "ON CONFLICT DO NOTHING"
                                      : "DELETE FROM host_period_locks "
                                        "WHERE year = ? AND period = ? AND application = ?",
                               {std::int64_t{year}, std::int64_t{period},
                                core::TrimTrailingBlanksAndNuls(application)});
               });
}

Status StoredCompanyData::AddCurrency(const services::Currency& currency) {
  return Write([&](InMemoryCompanyData& d) { return d.AddCurrency(currency); },
               [&](InMemoryCompanyData& d) {
                 services::Currency c;
                 d.FindCurrency(currency.code, &c);
                 // The code identifies the row; adding a known currency again replaces its
                 // description and decimals.
                 return RunSql(*db_,
                               "INSERT INTO host_currencies VALUES (?, ?, ?) ON CONFLICT (code) "
                               "DO UPDATE SET description = excluded.description, "
                               "decimals = excluded.decimals",
                               {std::string_view(c.code), std::string_view(c.description),
                                std::int64_t{c.decimals}});
               });
}

Status StoredCompanyData::AddRateType(const services::RateType& rate_type) {
  return Write([&](InMemoryCompanyData& d) { return d.AddRateType(rate_type); },
               [&](InMemoryCompanyData& d) {
                 services::RateType t;
                 d.FindRateType(rate_type.code, &t);
                 // A repeated code changes only the description, so there is one row per rate
                 // type.
                 return RunSql(*db_, "INSERT INTO host_rate_types VALUES (?, ?) ON CONFLICT (code) "
                               "DO UPDATE SET description = excluded.description",
                               {std::string_view(t.code), std::string_view(t.description)});
               });
}

Status StoredCompanyData::AddRateTable(const services::RateTableInfo& info) {
  return Write([&](InMemoryCompanyData& d) { return d.AddRateTable(info); },
               [&](InMemoryCompanyData& d) {
                 services::RateTableInfo t;
                 // The three codes together identify a rate table, so the lookup needs them all.
                 // On a conflict just the operation and the matching rule are replaced.
                 d.FindRateTable(info.home_currency, info.rate_type, info.source_currency, &t);
                 // Both enums are stored as their numeric values, so renumbering their members
                 // would change what existing rows mean.
                 return RunSql(*db_,
                               "INSERT INTO host_rate_tables VALUES (?, ?, ?, ?, ?) "
                               "ON CONFLICT (home_currency, rate_type, source_currency) "
                               "DO UPDATE SET operation = excluded.operation, "
                               "matching = excluded.matching",
                               {std::string_view(t.home_currency), std::string_view(t.rate_type),
                                std::string_view(t.source_currency),
                                std::int64_t{static_cast<int>(t.operation)},
                                std::int64_t{static_cast<int>(t.matching)}});
               });
}

// There is one rate per home currency, rate type, source currency and date. A second rate for the
// same date replaces the rate and spread, while another date adds a row.
Status StoredCompanyData::AddRate(std::string_view home, std::string_view rate_type,
                                  std::string_view source, const services::DatedRate& rate) {
  return Write([&](InMemoryCompanyData& d) { return d.AddRate(home, rate_type, source, rate); },
               [&](InMemoryCompanyData& d) {
                 services::DatedRate r;
                 // The exact search fetches the entry for this very date; a looser search could
                 // return a neighbouring date's rate and store that instead.
                 d.FindDatedRate(home, rate_type, source, rate.date, services::RateSearch::kExact,
                                 &r);
                 // The date goes in as its integer ymd and the two decimals as scaled integers.
                 // The codes come from the arguments, trimmed, because they form the key.
                 return RunSql(
                     *db_,
                     "INSERT INTO host_rates VALUES (?, ?, ?, ?, ?, ?) "
                     "ON CONFLICT (home_currency, rate_type, source_currency, "
                     "rate_date) DO UPDATE SET rate = excluded.rate, "
                     "spread = excluded.spread",
                     {core::TrimTrailingBlanksAndNuls(home), core::TrimTrailingBlanksAndNuls(rate_type),
                      core::TrimTrailingBlanksAndNuls(source), std::int64_t{r.date.ymd}, Unscaled7(r.rate),
                      Unscaled7(r.spread)});
               });
}

Status StoredCompanyData::Profile(services::CompanyProfile* out) const {
  // The temporary pointer from Data() lives until the end of the statement, so a reload during the
  // call cannot free the copy being read. The other readers below rely on the same thing.
  return Data()->Profile(out);
}
Status StoredCompanyData::Applications(std::vector<services::Application>* out) const {
  return Data()->Applications(out);
}
Status StoredCompanyData::FindUser(std::string_view user_id, services::User* out) const {
  return Data()->FindUser(user_id, out);
}
Status StoredCompanyData::UserRight(std::string_view user_id, std::string_view resource,
                                    bool* granted) const {
  return Data()->UserRight(user_id, resource, granted);
}
Status StoredCompanyData::FindFiscalYear(int year, services::FiscalYear* out) const {
  return Data()->FindFiscalYear(year, out);
}
Status StoredCompanyData::FiscalYearOf(core::Date date, services::FiscalYear* out) const {
  return Data()->FiscalYearOf(date, out);
}
Status StoredCompanyData::FindCurrency(std::string_view code, services::Currency* out) const {
  return Data()->FindCurrency(code, out);
}
Status StoredCompanyData::FindRateType(std::string_view code, services::RateType* out) const {
  return Data()->FindRateType(code, out);
}
Status StoredCompanyData::FindRateTable(std::string_view home, std::string_view rate_type,
                                        std::string_view source,
                                        services::RateTableInfo* out) const {
  return Data()->FindRateTable(home, rate_type, source, out);
}
Status StoredCompanyData::FindDatedRate(std::string_view home, std::string_view rate_type,
                                        std::string_view source, core::Date date,
                                        services::RateSearch search,
                                        services::DatedRate* out) const {
  // The search mode is resolved against the dates held in memory, so a rate becomes visible here
  // through AddRate or a reload, not by a change made directly in the database.
  return Data()->FindDatedRate(home, rate_type, source, date, search, out);
}

}  // namespace host::db
