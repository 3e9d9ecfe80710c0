/*
 * Copies the host tables into an in-memory company data object and writes one fiscal year back.
 * Loading runs a fixed series of queries through Each, which hands the rows to a small function
 * that passes them on to the copy and remembers the first one turned down. Fiscal years come
 * first, built in a local map from two tables before the copy sees them; the other tables follow
 * from a list of query and function pairs. One status runs through it all, so the first failure
 * skips what is left and is returned.
 */
#include "stored_company_load.h"

#include <map>
#include <string>

#include "host/db/database.h"
#include "sql_exec.h"

namespace host::db {

namespace {

using services::InMemoryCompanyData;

// The copy lets the value outlive the row it was read from.
std::string Text(engine::Statement& r, int col) { return std::string(ColumnText(r, col)); }

// The column holds a whole number that is read with kRateDecimals, so changing that constant
// changes what rates already stored mean.
core::Decimal Rate(engine::Statement& r, int col) {
  return core::Decimal(r.Int64(col), services::kRateDecimals);
}

// Runs `sql` and applies each row with `apply`; the first refusal ends it.
template <typename Apply>
Status Each(Database& db, const char* sql, Apply apply) {
  // A row's refusal is kept apart from the query's own status: a failed query returns its status
  // as it is, while a refused row becomes kHostFailure.
  Status refused = status::kOk;
  const Status s = RunSql(db, sql, {}, [&](engine::Statement& r) {
    // The callback returns nothing and so cannot stop the query; rows after a refused one are
    // still visited but no longer applied.
    if (refused == status::kOk) refused = apply(r);
  }, "read the company data");
  if (s != status::kOk) return s;
  if (refused != status::kOk)
    return db.Refuse(status::kHostFailure, "the company data holds a value the host refuses");
  return status::kOk;
}

}  // namespace

// On failure `out` may already hold the years and tables loaded before it, so a caller should use
// it only after kOk.
Status LoadCompanyData(Database& db, InMemoryCompanyData& out) {
  // Years first gathered whole: the copy takes a year with all its periods.
  std::map<int, services::FiscalYear> years;
  Status s = Each(db, "SELECT year, period, start_date, end_date FROM host_fiscal_periods "
                      "ORDER BY year, period",
                  [&](engine::Statement& r) {
                    // The first row of a year creates its entry here; later rows of the same year
                    // find it again.
                    services::FiscalYear& y = years[static_cast<int>(r.Int64(0))];
                    y.year = static_cast<int>(r.Int64(0));
                    y.periods.push_back({core::Date{static_cast<int>(r.Int64(2))},
                                         core::Date{static_cast<int>(r.Int64(3))}, {}});
                    // The period was just appended, so the list size must equal its number:
                    // periods have to run 1, 2, 3 without gaps or repeats. Rows 1 and 3 fail at
                    // the second, where the size is 2 and the number 3. The check depends on the
                    // ORDER BY of the query.
                    return y.periods.size() == static_cast<std::size_t>(r.Int64(1))
                               ? status::kOk
                               : status::kInvalidValue;
                  });
  if (s == status::kOk)
    s = Each(db, "SELECT year, period, application FROM host_period_locks",
             [&](engine::Statement& r) {
               auto y = years.find(static_cast<int>(r.Int64(0)));
               const int p = static_cast<int>(r.Int64(1));
               // A lock must name a period gathered above. With 12 periods, 0 and 13 are refused,
               // as is a year that has no periods; this also keeps the index p - 1 within the
               // vector.
               if (y == years.end() || p < 1 || p > static_cast<int>(y->second.periods.size()))
                 return status::kInvalidValue;
               y->second.periods[p - 1].locked_for.insert(Text(r, 2));
               return status::kOk;
             });
  for (auto it = years.begin(); s == status::kOk && it != years.end(); ++it)
    if (out.AddFiscalYear(it->second) != status::kOk)
      s = db.Refuse(status::kHostFailure, "the company data holds a fiscal year the host refuses");

  // The functions capture nothing, which is what lets them be plain function pointers; the copy
  // therefore comes in as a parameter. The column numbers in each follow its SELECT list, so the
  // two must change together. The steps run in the order listed: users before their rights, and
  // currencies, rate types and rate tables before the rates.
  const struct {
    const char* sql;
    Status (*apply)(InMemoryCompanyData&, engine::Statement&);
  } steps[] = {
      {"SELECT company_id, name, home_currency, multicurrency, default_rate_type, "
       "fiscal_periods, locked_period_action, application_security, address1, address2, "
       "address3, address4, city, state, postal_code, country, phone, fax, contact "
       "FROM host_company",
       [](InMemoryCompanyData& d, engine::Statement& r) {
         // The braces fill the members in declaration order, and the two flags count any nonzero
         // integer as true. With no row in host_company this function never runs, and the load
         // still succeeds without setting a profile.
         services::CompanyProfile p{Text(r, 0), Text(r, 1), Text(r, 2),
                                    static_cast<int>(r.Int64(3)) != 0, Text(r, 4),
                                    static_cast<int>(r.Int64(5)), static_cast<int>(r.Int64(6)),
                                    static_cast<int>(r.Int64(7)) != 0, {}};
         // The eleven address columns, 8 to 18, are also assigned by position.
         p.address = {Text(r, 8),  Text(r, 9),  Text(r, 10), Text(r, 11),
                      Text(r, 12), Text(r, 13), Text(r, 14), Text(r, 15),
                      Text(r, 16), Text(r, 17), Text(r, 18)};
         return d.SetProfile(p);
       }},
      {"SELECT app_id, version FROM host_register "
       "WHERE selector = '00' AND program_id = app_id AND active = 1",
       [](InMemoryCompanyData& d, engine::Statement& r) {
         return d.SetApplication({Text(r, 0), Text(r, 1)});
       }},
      {"SELECT user_id, name FROM host_users",
       [](InMemoryCompanyData& d, engine::Statement& r) {
         return d.AddUser({Text(r, 0), Text(r, 1)});
       }},
      {"SELECT user_id, resource FROM host_user_rights",
       [](InMemoryCompanyData& d, engine::Statement& r) {
         // A row's presence is the grant: the table has no column for a denied right, so users
         // without a row get no call here.
         return d.SetRight(Text(r, 0), Text(r, 1), true);
       }},
      {"SELECT code, description, decimals FROM host_currencies",
       [](InMemoryCompanyData& d, engine::Statement& r) {
         return d.AddCurrency({Text(r, 0), Text(r, 1), static_cast<int>(r.Int64(2))});
       }},
      {"SELECT code, description FROM host_rate_types",
       [](InMemoryCompanyData& d, engine::Statement& r) {
         return d.AddRateType({Text(r, 0), Text(r, 1)});
       }},
      {"SELECT home_currency, rate_type, source_currency, operation, matching "
       "FROM host_rate_tables",
       [](InMemoryCompanyData& d, engine::Statement& r) {
         // The integers stored are the enumerators' numeric values; renumbering either enum would
         // change the meaning of existing rows.
         return d.AddRateTable(
             {Text(r, 0), Text(r, 1), Text(r, 2),
              static_cast<services::RateOperation>(static_cast<int>(r.Int64(3))),
              static_cast<services::DateMatching>(static_cast<int>(r.Int64(4)))});
       }},
      {"SELECT home_currency, rate_type, source_currency, rate_date, rate, spread "
       "FROM host_rates",
       [](InMemoryCompanyData& d, engine::Statement& r) {
         return d.AddRate(Text(r, 0), Text(r, 1), Text(r, 2),
                          {core::Date{static_cast<int>(r.Int64(3))}, Rate(r, 4), Rate(r, 5)});
       }},
  };
  // If the fiscal years already failed, the loop ends before its first query and that status is
  // returned.
  for (const auto& step : steps) {
    if (s != status::kOk) break;
    s = Each(db, step.sql, [&](engine::Statement& r) { return step.apply(out, r); });
  }
  return s;
}

Status StoreFiscalYear(Database& db, const services::FiscalYear& year) {
  const std::int64_t y = year.year;
  // Both tables are emptied for the year before inserting. Old locks left behind could name a
  // period the new year lacks, and LoadCompanyData would then refuse the data. A year with no
  // periods is simply removed, since loading learns of years from their period rows.
  Status s = RunSql(db, "DELETE FROM host_fiscal_periods WHERE year = ?", {y});
  if (s == status::kOk) s = RunSql(db, "DELETE FROM host_period_locks WHERE year = ?", {y});
  for (std::size_t i = 0; s == status::kOk && i < year.periods.size(); ++i) {
    const services::FiscalPeriod& p = year.periods[i];
    // Index 0 is stored as period 1, giving the unbroken numbering that LoadCompanyData checks.
    const std::int64_t n = static_cast<std::int64_t>(i) + 1;
    // The INSERT names no columns, so the values must stay in the table's column order.
    s = RunSql(db, "INSERT INTO host_fiscal_periods VALUES (?, ?, ?, ?)",
               {y, n, std::int64_t{p.start.ymd}, std::int64_t{p.end.ymd}});
    // The status is tested in both loops, so one failed insert ends the locks and the periods
    // alike.
    for (auto app = p.locked_for.begin(); s == status::kOk && app != p.locked_for.end(); ++app)
      s = RunSql(db, "INSERT INTO host_period_locks VALUES (?, ?, ?)",
                 {y, n, std::string_view(*app)});
  }
  return s;
}

}  // namespace host::db
