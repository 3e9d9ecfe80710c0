#include "host/testing/company.h"

#include <sqlite3.h>

#include <stdexcept>

#include "host/db/app_register.h"
#include "host/db/database.h"

namespace host::testing {

TestCompany::TestCompany(const signon::CompanySetup& setup)
    : TestCompany([&setup](const std::string& path, std::string* error) {
        return signon::NewCompany(path, setup, error);
      }) {}

TestCompany::TestCompany(const Maker& make) : path_((dir_ / "company.db").string()) {
  std::string error;
  if (make(path_, &error) != 0) throw std::runtime_error("cannot make the test company: " + error);
}

std::unique_ptr<SignedOn> TestCompany::SignOn(const std::string& user, bool durable) const {
  return SignOnTo(path_, user, durable);
}

std::unique_ptr<SignedOn> SignOnTo(const std::string& path, const std::string& user,
                                   bool durable, meter::MeterFactory meters, core::Date date) {
  auto trace = std::make_shared<services::MemoryTraceSink>();
  signon::SignOnOptions options;
  options.company = path;
  options.user = user;
  options.trace = trace;
  options.meters = meters ? std::move(meters) : [] { return std::unique_ptr<meter::Meter>(); };
  options.durable = durable;
  options.date = date;
  std::unique_ptr<signon::SignOn> on;
  std::string error;
  if (signon::SignOn::Open(options, &on, &error) != 0)
    throw std::runtime_error("cannot sign " + user + " on to the test company: " + error);
  client::Client client(on->session(), on->link(), trace);
  return std::unique_ptr<SignedOn>(new SignedOn{std::move(trace), std::move(on), client});
}

std::int32_t FilterCount(const std::string& path, const char* roto_id,
                         const std::string& filter) {
  auto on = SignOnTo(path, std::string(services::kAdminUser));
  client::View view;
  if (!on->client.Open(roto_id, &view).ok()) return -1;
  std::int32_t count = 0;
  std::string text = filter;
  QmRequest r{};
  r.operation = QM_OP_FILTER_COUNT;
  r.ptr[0] = text.data();
  r.ptr[1] = &count;
  if (!view.Send(r).ok()) count = -1;
  view.Close();
  return count;
}

void CopyRows(const std::string& path, const std::string& table, const std::string& where,
              int count, const std::map<std::string, std::string>& columns) {
  std::unique_ptr<db::Database> data;
  if (db::Database::Open(path, &data) != 0 || data == nullptr)
    throw std::runtime_error("cannot open " + path);
  sqlite3* h = data->handle();
  std::string names, values;
  sqlite3_stmt* st = nullptr;
  const std::string info = "SELECT name FROM pragma_table_info('" + table + "')";
  if (sqlite3_prepare_v2(h, info.c_str(), -1, &st, nullptr) != SQLITE_OK)
    throw std::runtime_error(sqlite3_errmsg(h));
  while (sqlite3_step(st) == SQLITE_ROW) {
    const std::string c = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    if (c == "host_row_id") continue;
    names += (names.empty() ? "\"" : ", \"") + c + "\"";
    if (!values.empty()) values += ", ";
    const auto it = columns.find(c);
    values += it != columns.end() ? it->second : "\"" + c + "\"";
  }
  sqlite3_finalize(st);
  const std::string copy = "WITH RECURSIVE seq(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM seq WHERE n < " +
                           std::to_string(count) + ") INSERT INTO " + table + " (" + names +
                           ") SELECT " + values + " FROM " + table + ", seq WHERE " + where;
  if (sqlite3_exec(h, copy.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
    throw std::runtime_error(sqlite3_errmsg(h));
  if (sqlite3_changes(h) != count)
    throw std::runtime_error("copied " + std::to_string(sqlite3_changes(h)) + " rows of " + table);
}

Status SetApplicationActive(const std::string& path, std::string_view app, bool active) {
  std::unique_ptr<db::Database> database;
  if (Status s = db::Database::Open(path, &database)) return s;
  db::RegisterEntry entry;
  Status s = database->Begin();
  if (s == 0) s = db::RegisterFind(*database, app, "00", app, &entry);
  if (s == 0) s = db::RegisterRemove(*database, app, "00", app);
  entry.active = active;
  if (s == 0) s = db::RegisterAdd(*database, entry);
  if (s == 0) return database->Commit();
  database->Rollback();
  return s;
}

}  // namespace host::testing
