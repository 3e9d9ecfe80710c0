/*
 * Makes, copies, opens and inspects companies for tests, as SQLite files or, when a test server is
 * set, as databases on it. CompanyNameFor or NameFor picks the name, MakeCompanyAt fills it, and
 * SignOnTo opens a session with a client on it. Databases on the server belong to the one object
 * behind ProcessDatabases and last until the process ends. The SQL helpers open a connection of
 * their own per call and choose the dialect by the engine of the company. Depending on the helper,
 * failures come back as a status, a text or a special value, or are thrown as std::runtime_error.
 */
#include "host/testing/company.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

#include "host/core/date_time.h"
#include "host/db/app_register.h"
#include "host/db/company_address.h"
#include "host/db/company_copy.h"
#include "host/db/database.h"
#include "host/db/process_log_file.h"
#include "host/db/scratch_database.h"
#include "host/db/sql_access.h"
#include "host/testing/company_template.h"
#include "server_databases.h"

namespace host::testing {

// The databases this process made for its companies: dropped when it ends,
// by this process only (a child that a test forked and that exits leaves
// its parent's companies alone).
db::ScratchDatabases& ProcessDatabases() {
  // Set at the first call. A child forked after that inherits this value but has another process
  // ID, so the exit handler does nothing there.
  static const pid_t owner = ::getpid();
  static db::ScratchDatabases* made = [] {
    std::atexit([] {
      if (::getpid() == owner) delete made;
    });
    // Kept on the heap so that no static destructor drops the databases; deletion happens only in
    // the exit handler, after its check of the process.
    return new db::ScratchDatabases;
  }();
  return *made;
}

namespace {

// The entries of the process log of the company file `file` added to the
// log of the company `to` (on a server: its own table), each with its
// number, time and state.
Status CopyProcessLog(const std::string& file, const std::string& to, std::string* error) {
  std::vector<db::ProcessLogEntry> entries;
  if (Status s = db::ReadProcessLog(db::ProcessLogFilePath(file), &entries, error)) return s;
  // Returns before the target's log is opened, so a company without entries leaves it untouched.
  if (entries.empty()) return 0;
  // The log takes its times from this clock, which is set to each entry's own date and time before
  // the entry is added; otherwise the copies would carry the time of copying.
  core::FixedClock clock({}, {});
  db::FileProcessLog log(db::ProcessLogFilePath(to), &clock);
  for (const db::ProcessLogEntry& entry : entries) {
    clock.Set(entry.date, entry.time);
    std::int32_t number = 0;
    Status s = log.Add(entry.record, &number);
    // Add chooses the number itself. If entry 3 came out as 2, anything that refers to it by
    // number would be wrong, so the copy stops there.
    if (s == 0 && number != entry.number) s = status::kHostFailure;
    // Entries still running stay as Add leaves them; only the others need their final state set.
    if (s == 0 && entry.state != services::ProcessLogState::kRunning)
      s = log.End(number, entry.state);
    if (s != 0) {
      if (error != nullptr)
        *error = "process log entry " + std::to_string(entry.number) + " not copied: " +
                 log.last_error();
      return s;
    }
  }
  return 0;
}

}  // namespace

// Gives a name without making a company. On a server run `file` is ignored and a new database is
// named instead.
std::string CompanyNameFor(const std::string& file) {
  if (db::TestServerUri().empty()) return file;
  return ProcessDatabases().NewDatabase();
}

// Takes the state to go back to: on a server a template copy held by copies_, otherwise the bytes
// of the main file in memory. Throws when the file cannot be read.
CompanySnapshot::CompanySnapshot(std::string name) : name_(std::move(name)) {
  if (db::EngineOf(name_) == db::CompanyEngine::kPostgres) {
    template_ = copies_.CopyOf(name_);
    return;
  }
  std::ifstream in(name_, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read the company file " + name_);
  bytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  std::error_code ec;
  // True when the -wal file is empty or cannot be sized, as when there is none. The size call
  // returns the largest value on an error, not 0, so `ec` has to be asked as well. A -wal of 4096
  // bytes gives false, since bytes_ does not hold what is in it.
  clean_ = std::filesystem::file_size(name_ + "-wal", ec) == 0 || ec;
}

// A non-empty template_ marks a server company, whose database is replaced by a copy of the
// template. For a file, no connection may be open on it, since its bytes are rewritten underneath.
void CompanySnapshot::Restore() const {
  if (!template_.empty()) {
    ProcessDatabases().CopyOfTemplate(name_, template_);
    return;
  }
  std::error_code ec;
  // SQLite would apply a leftover -wal to the restored file and bring later changes back, so both
  // side files go first. That they may not exist is no error.
  std::filesystem::remove(name_ + "-wal", ec);
  std::filesystem::remove(name_ + "-shm", ec);
  std::ofstream out(name_, std::ios::binary | std::ios::trunc);
  // Flushed here because the stream's destructor would swallow a failed write.
  if (!(out << bytes_) || !out.flush())
    throw std::runtime_error("cannot put back the company file " + name_);
}

// Runs `make` directly on `name` for a file or for a ServerMaker, which makes server databases
// itself. Any other maker can only build a file, so for a server name it builds one in a temporary
// folder and the result is copied into an empty database.
Status MakeCompanyAt(const TestCompany::Maker& make, const std::string& name,
                     std::string* error) {
  // target() is non-null only if the function object holds exactly a ServerMaker; one wrapped in a
  // lambda would take the file route.
  if (db::EngineOf(name) != db::CompanyEngine::kPostgres || make.target<ServerMaker>() != nullptr)
    return make(name, error);
  try {
    // MakeEmpty reports by exception, while callers of this function expect a status and a text.
    ProcessDatabases().MakeEmpty(name);
  } catch (const std::exception& e) {
    if (error != nullptr) *error = e.what();
    return status::kHostFailure;
  }
  // Has to live until CopyToServer returns, because the file being copied is in it.
  const TempDir dir("qm-company-file");
  const std::string file = (dir / "company.db").string();
  if (Status s = make(file, error)) return s;
  return CopyToServer(file, name, error);
}

// The process log is kept apart from the company's own file, so it takes a second step. If that
// step fails, the company itself has already been copied.
Status CopyToServer(const std::string& file, const std::string& uri, std::string* error) {
  db::CopyCounts counts;
  if (Status s = db::CopyCompany(file, uri, {}, &counts, error)) return s;
  return CopyProcessLog(file, uri, error);
}

namespace {

// A new company of `setup`: at a path made there; on a server run a copy of
// a template database made once of it, since a new company's tables copied
// across cost the server far more than a copy of its database.
TestCompany::Maker NewCompanyOf(const signon::CompanySetup& setup) {
  // Captures the setup by value, as the maker is returned and may outlive the caller's object.
  const TestCompany::Maker make = [setup](const std::string& path, std::string* error) {
    return signon::NewCompany(path, setup, error);
  };
  if (db::TestServerUri().empty()) return make;
  // The line breaks keep neighbouring fields apart: ID "AB" with name "C" must not read like "A"
  // with "BC". A new setup field that changes the company has to be added here, or different
  // setups would share one template.
  const std::string fields = setup.id + '\n' + setup.name + '\n' + setup.currency + '\n' +
                             std::to_string(setup.currency_decimals) +
                             (setup.cash_book_entry ? "\nQM" : "");
  // Equal setups hash alike within a run, so they ask for the same template name.
  return ProgramTemplated("new-company-" + std::to_string(std::hash<std::string>()(fields)), make);
}

}  // namespace

TestCompany::TestCompany(const signon::CompanySetup& setup) : TestCompany(NewCompanyOf(setup)) {}

// CompanyNameFor for a company that `make` puts there: on a server run a
// ServerMaker's database is only reserved, since the maker makes it whole
// as a copy (an empty one made first would be dropped again at once).
namespace {
std::string NameFor(const TestCompany::Maker& make, const std::string& file) {
  if (db::TestServerUri().empty() || make.target<ServerMaker>() == nullptr)
    return CompanyNameFor(file);
  // Only the name is set aside; the database appears when MakeCompanyAt runs the maker.
  return ProcessDatabases().ReservedDatabase();
}
}  // namespace

// dir_ is used while path_ is being initialised, so the class must declare dir_ first. A
// constructor has no status to return, hence the exception.
TestCompany::TestCompany(const Maker& make)
    : path_(NameFor(make, (dir_ / "company.db").string())) {
  std::string error;
  if (MakeCompanyAt(make, path_, &error) != 0)
    throw std::runtime_error("cannot make the test company: " + error);
}

std::unique_ptr<SignedOn> TestCompany::SignOn(const std::string& user, bool durable) const {
  return SignOnTo(path_, user, durable);
}

std::unique_ptr<SignedOn> SignOnTo(const std::string& path, const std::string& user,
                                   bool durable, meter::MeterFactory meters, core::Date date) {
  // One sink is shared by the session, the client and the returned SignedOn, so a test can read
  // what the session traced.
  auto trace = std::make_shared<services::MemoryTraceSink>();
  signon::SignOnOptions options;
  options.company = path;
  options.user = user;
  options.trace = trace;
  // An empty factory would make SignOn::Open fall back to the console meter, so a factory that
  // yields no meter is passed instead.
  options.meters = meters ? std::move(meters) : [] { return std::unique_ptr<meter::Meter>(); };
  options.durable = durable;
  options.date = date;
  std::unique_ptr<signon::SignOn> on;
  std::string error;
  if (signon::SignOn::Open(options, &on, &error) != 0)
    throw std::runtime_error("cannot sign " + user + " on to the test company: " + error);
  // Made before `on` is moved into the result. Moving the unique_ptr leaves the SignOn object
  // where it is, so what the client took from it stays valid.
  client::Client client(on->session(), on->link(), trace);
  return std::unique_ptr<SignedOn>(new SignedOn{std::move(trace), std::move(on), client});
}

// Answers -1 when the view cannot be opened or the request fails; a failed sign-on throws instead.
std::int32_t FilterCount(const std::string& path, const char* roto_id,
                         const std::string& filter) {
  auto on = SignOnTo(path, std::string(services::kAdminUser));
  client::View view;
  if (!on->client.Open(roto_id, &view).ok()) return -1;
  std::int32_t count = 0;
  // The request takes a writable pointer, so it gets a copy of the filter, which must live until
  // Send returns.
  std::string text = filter;
  QmRequest r{};
  r.operation = QM_OP_FILTER_COUNT;
  r.ptr[0] = text.data();
  r.ptr[1] = &count;
  if (!view.Send(r).ok()) count = -1;
  view.Close();
  return count;
}

// Inserts `count` copies of the one row that `where` selects. Values in `columns` are SQL
// expressions that may use n, running from 1 to `count`: with count 3 and "n + 10" for a column,
// the copies get 11, 12 and 13. Text values need their own SQL quotes, and key columns need an
// expression that differs per copy.
void CopyRows(const std::string& path, const std::string& table, const std::string& where,
              int count, const std::map<std::string, std::string>& columns) {
  std::unique_ptr<db::Database> data;
  if (db::Database::Open(path, &data) != 0 || data == nullptr)
    throw std::runtime_error("cannot open " + path);
  db::TableDef stored;
  if (data->DescribeTable(table, &stored) != 0) throw std::runtime_error(data->last_error());
  std::string names, values;
  // Names and values are built in one pass so that they stay in step. A column not in the map
  // selects itself and so keeps the value of the source row.
  for (const db::FieldDef& field : stored.fields) {
    const std::string& c = field.name;
    names += (names.empty() ? "\"" : ", \"") + c + "\"";
    if (!values.empty()) values += ", ";
    const auto it = columns.find(c);
    values += it != columns.end() ? it->second : "\"" + c + "\"";
  }
  const std::string copy = "WITH RECURSIVE seq(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM seq WHERE n < ?) "
                           "INSERT INTO " + table + " (" + names + ") SELECT " + values + " FROM " +
                           table + ", seq WHERE " + where;
  std::int64_t copied = 0;
  if (db::ExecuteSql(*data, copy, {std::int64_t{count}}, &copied) != 0)
    throw std::runtime_error(data->last_error());
  // Catches a `where` that does not select exactly one row: with count 3, two matching rows give 6
  // copies and none gives 0. A count of 0 also ends here, since seq always yields its first row.
  if (copied != count)
    throw std::runtime_error("copied " + std::to_string(copied) + " rows of " + table);
}

// Returns an empty text on success and the error otherwise. The connection closes on return, so a
// transaction cannot span two calls.
std::string ExecuteOn(const std::string& path, const std::string& sql,
                      const std::vector<db::SqlValue>& params, std::int64_t* changed) {
  std::unique_ptr<db::Database> data;
  std::string error;
  if (db::Database::Open(path, &data, &error) != 0) return error;
  if (db::ExecuteSql(*data, sql, params, changed) != 0) return data->last_error();
  return {};
}

// No rows and a failure both give an empty result, and only `error` tells them apart. It is not
// cleared on success, so pass it in empty.
db::TextRows RowsOn(const std::string& path, const std::string& sql,
                    const std::vector<db::SqlValue>& params, std::string* error) {
  std::unique_ptr<db::Database> data;
  std::string why;
  db::TextRows rows;
  if (db::Database::Open(path, &data, &why) != 0) {
    if (error) *error = why;
    return {};
  }
  if (db::QueryText(*data, sql, params, &rows) != 0) {
    if (error) *error = data->last_error();
    return {};
  }
  return rows;
}

std::string StoredBytes(const std::string& name) {
  std::string bytes;
  if (db::EngineOf(name) == db::CompanyEngine::kSqlite) {
    // The side files are included because SQLite can hold committed rows in -wal before they reach
    // the main file. One that does not exist adds nothing.
    for (const char* suffix : {"", "-wal", "-journal"}) {
      std::ifstream file(name + suffix, std::ios::binary);
      bytes.append(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    return bytes;
  }
  std::unique_ptr<db::Database> data;
  std::vector<db::SchemaEntry> schema;
  // A failure gives an empty text, the same as a company without rows.
  if (db::Database::Open(name, &data) != 0 || db::ReadSchema(*data, &schema) != 0) return {};
  for (const db::SchemaEntry& table : schema) {
    if (table.type != db::SchemaEntry::kTable) continue;
    db::TextRows rows;
    if (db::QueryText(*data, "SELECT * FROM \"" + table.name + "\"", {}, &rows) != 0)
      return {};
    // The line break after each value keeps neighbours apart, so "AB" and "C" cannot be found as
    // "ABC".
    for (const std::vector<std::string>& row : rows)
      for (const std::string& value : row) bytes += value + '\n';
  }
  return bytes;
}

// Writes bytes as a literal for the engine of the run, not of a particular company: the bytes 01
// AF become X'01AF' on SQLite and '\x01AF'::bytea on the server.
std::string BytesLiteral(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string hex;
  for (const char c : bytes) {
    // Where char is signed, a byte from 80 hex up would be negative and index outside kHex. AF
    // gives 10 and 15, hence "AF".
    const auto byte = static_cast<unsigned char>(c);
    hex += kHex[byte >> 4];
    hex += kHex[byte & 15];
  }
  if (db::TestServerUri().empty()) return "X'" + hex + "'";
  return "'\\x" + hex + "'::bytea";
}

namespace {

// What a test trigger does after its statements, on the row it fired for.
enum class AfterStatements { kRefuse, kSkip, kKeep };

// Trigger `name` on `table` for `event` of each row for which `when` holds
// (empty: every row): it runs `statements` (SQL both engines take, over NEW
// and OLD; empty: none) and then refuses the write, drops the row's own
// write (a BEFORE trigger) or lets it go, in the dialect of the company's
// engine.
std::string MakeTrigger(const std::string& path, const std::string& name,
                        const std::string& table, const std::string& event,
                        const std::string& when, const std::string& statements,
                        AfterStatements after) {
  // The separator is added here, so `statements` must not end in a semicolon of its own.
  const std::string body = statements.empty() ? "" : statements + "; ";
  if (db::EngineOf(path) == db::CompanyEngine::kSqlite) {
    // SQLite wants at least one statement between BEGIN and END, so kKeep, which adds none, needs
    // `statements` to be given.
    const char* ending = after == AfterStatements::kRefuse ? "SELECT RAISE(ABORT, 'refused'); "
                         : after == AfterStatements::kSkip ? "SELECT RAISE(IGNORE); "
                                                           : "";
    return ExecuteOn(path, "CREATE TRIGGER \"" + name + "\" " + event + " ON \"" + table + "\" " +
                               (when.empty() ? "" : "WHEN " + when + " ") + "BEGIN " + body +
                               ending + "END");
  }
  // The server allows no subquery in a trigger's WHEN: the condition is
  // asked in the trigger's function, whose body is one quoted string.
  const char* ending = after == AfterStatements::kRefuse ? "RAISE EXCEPTION 'refused'; "
                       : after == AfterStatements::kSkip ? "RETURN NULL; "
                                                         : "";
  // A row that fails the condition passes to the end, where the row itself is returned so that its
  // write goes on. For a delete that must be OLD, because there is no NEW row and returning null
  // from a BEFORE trigger would cancel the delete.
  const std::string code = "BEGIN IF " + (when.empty() ? std::string("TRUE") : when) + " THEN " +
                           body + ending +
                           "END IF; IF TG_OP = 'DELETE' THEN RETURN OLD; END IF; RETURN NEW; END";
  std::string quoted;
  // The code goes inside a quoted string, so its own quotes are doubled: 'refused' becomes
  // ''refused''.
  for (char c : code) quoted += c == '\'' ? std::string("''") : std::string(1, c);
  // Named after the trigger so that RemoveRefusal can find it. The table is not part of the name,
  // so using one trigger name on two tables would replace the first one's function.
  const std::string function = "\"qm_test_trigger_" + name + "\"()";
  const std::string made = ExecuteOn(path, "CREATE OR REPLACE FUNCTION " + function +
                                               " RETURNS trigger LANGUAGE plpgsql AS '" + quoted +
                                               "'");
  if (!made.empty()) return made;
  return ExecuteOn(path, "CREATE TRIGGER \"" + name + "\" " + event + " ON \"" + table +
                             "\" FOR EACH ROW EXECUTE FUNCTION " + function);
}

}  // namespace

// `event` goes into the SQL as it stands and so carries the timing too, as in BEFORE UPDATE. The
// result is empty when the trigger was made.
std::string RefuseWrites(const std::string& path, const std::string& name,
                         const std::string& table, const std::string& event,
                         const std::string& when) {
  return MakeTrigger(path, name, table, event, when, "", AfterStatements::kRefuse);
}

// Skipping works only with a BEFORE event, since after the write there is nothing left to drop.
std::string WriteOnWrites(const std::string& path, const std::string& name,
                          const std::string& table, const std::string& event,
                          const std::string& statements, bool skip_the_write) {
  return MakeTrigger(path, name, table, event, "", statements,
                     skip_the_write ? AfterStatements::kSkip : AfterStatements::kKeep);
}

std::string RemoveRefusal(const std::string& path, const std::string& name,
                          const std::string& table) {
  if (db::EngineOf(path) == db::CompanyEngine::kSqlite)
    return ExecuteOn(path, "DROP TRIGGER \"" + name + "\"");
  // The trigger goes first, as the server will not drop a function that a trigger still uses. On
  // SQLite the table is not needed, because trigger names hold for the whole database.
  const std::string dropped =
      ExecuteOn(path, "DROP TRIGGER \"" + name + "\" ON \"" + table + "\"");
  if (!dropped.empty()) return dropped;
  return ExecuteOn(path, "DROP FUNCTION \"qm_test_trigger_" + name + "\"()");
}

// Changes the flag by removing the register entry and adding it again with the rest of its fields
// as found. Both happen in one transaction, so a failed add does not lose the entry. An
// application that is not registered gives the status of RegisterFind and changes nothing.
Status SetApplicationActive(const std::string& path, std::string_view app, bool active) {
  std::unique_ptr<db::Database> database;
  if (Status s = db::Database::Open(path, &database)) return s;
  db::RegisterEntry entry;
  Status s = database->Begin();
  if (s == 0) s = db::RegisterFind(*database, app, "00", app, &entry);
  if (s == 0) s = db::RegisterRemove(*database, app, "00", app);
  entry.active = active;
  if (s == 0) s = db::RegisterAdd(*database, entry);
  // The change counts only once committed, so the status of the commit is the answer.
  if (s == 0) return database->Commit();
  database->Rollback();
  return s;
}

}  // namespace host::testing
