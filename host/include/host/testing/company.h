// A company for a test, made and signed on to in the test's own process, and
// a session with a view client on it, for every test that drives views as a
// caller would, in place of a sign-on and request helpers of its own.
//
// TestCompany makes the company database in a private directory (TempDir),
// removed with everything in it when the TestCompany goes; on a server run,
// in a database of the test server of its own (CompanyNameFor). SignOn signs a
// user on with the session's trace kept in memory and no progress meters, so
// a test's output stays its own, and gives the sign-on with a view client
// (host/client/client.h) that keeps that trace.
//
// Both throw std::runtime_error with the cause when the company cannot be
// made or signed on to, so that a fixture stops at once. Views opened
// through a SignedOn's client must be closed before it is destroyed.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/client/client.h"
#include "host/core/status.h"
#include "host/db/scratch_database.h"
#include "host/db/sql_access.h"
#include "host/meter/meter.h"
#include "host/services/trace.h"
#include "host/signon/company_setup.h"
#include "host/signon/sign_on.h"
#include "host/testing/temp_dir.h"

namespace host::testing {

// A session signed on to a test company, and its view client.
struct SignedOn {
  std::shared_ptr<services::MemoryTraceSink> trace;
  std::unique_ptr<signon::SignOn> on;
  client::Client client;
};

// `user` signed on to the company at `path` as TestCompany::SignOn does;
// `meters` makes the session's progress meters (null: none, so a run that
// needs one is refused as a meter that did not open); `date` is the
// session date (empty: today). Throws as above.
std::unique_ptr<SignedOn> SignOnTo(const std::string& path, const std::string& user,
                                   bool durable = true, meter::MeterFactory meters = {},
                                   core::Date date = {});

// The records of view `roto_id` that `filter` selects (empty: all), counted
// by ADMIN in a session of its own; -1 when the view cannot be opened or the
// count is refused.
std::int32_t FilterCount(const std::string& path, const char* roto_id,
                         const std::string& filter = "");

// A large fixture in a moment: the row of `table` that `where` selects (an
// SQL condition over the stored columns) copied `count` times straight into
// the company file at `path`, in one statement. Each column keeps the row's
// value unless `columns` gives it an SQL expression of n (1 to count); the
// copies must differ in a key column. Throws std::runtime_error when the
// statement fails or copies another number of rows.
void CopyRows(const std::string& path, const std::string& table, const std::string& where,
              int count, const std::map<std::string, std::string>& columns);

// Statements by SQL on the company at `path`, through a connection of its
// own that closes before they answer (host/db/sql_access.h): a test that
// damages a company or reads rows no view reads. Values go as parameters
// ("?" in order; db::SqlBytes for text).
//
// Runs `sql` (with no parameters: several statements separated by ";"),
// whole or not at all: "" when it ran, else why not. *changed as
// db::ExecuteSql.
std::string ExecuteOn(const std::string& path, const std::string& sql,
                      const std::vector<db::SqlValue>& params = {},
                      std::int64_t* changed = nullptr);
// The rows of one query, every column as text (db::QueryText); none when
// the company cannot be opened or the query fails, *error (when given)
// then saying why.
db::TextRows RowsOn(const std::string& path, const std::string& sql,
                    const std::vector<db::SqlValue>& params = {}, std::string* error = nullptr);

// What the company at `name` (CompanyNameFor's) holds at rest, for a test
// that proves a value is never stored in the clear: on SQLite the bytes of
// its file and of the journals beside it; on a server every value of every
// row of every table of its database as the server gives it back (byte
// strings as their bytes, numbers as text). Empty when it cannot be read.
std::string StoredBytes(const std::string& name);

// `bytes` (a text blank-padded as the store keeps it) as an SQL literal of
// a byte string in the dialect of the engine the run's companies are on
// (CompanyNameFor): X'...' on SQLite, '\x...'::bytea on a server, the bytes
// in hex either way, so that no quote or backslash of theirs reaches the
// statement. For a test's statements written before there is a company (a
// table of cases), where a value cannot be bound as a parameter.
std::string BytesLiteral(std::string_view bytes);

// A fault in storage for a test: table `table` of the company at `path`
// refuses the writes `event` names ("BEFORE INSERT", "BEFORE UPDATE") of
// each row for which the SQL condition `when` (over NEW and OLD; empty:
// every row) holds, failing the statement that writes it, through trigger
// `name` in the dialect of the company's engine. RemoveRefusal drops it.
// Both: "" when done, else why not.
std::string RefuseWrites(const std::string& path, const std::string& name,
                         const std::string& table, const std::string& event,
                         const std::string& when = "");
// A ledger or a store gone wrong, for a test: trigger `name` on `table`
// runs `statements` (SQL both engines take, over NEW and OLD, separated by
// ";") for each row that `event` ("BEFORE UPDATE", "AFTER INSERT") names,
// and then, with `skip_the_write` (a BEFORE event), drops that row's own
// write, as if it had not been asked for. RemoveRefusal drops it too.
std::string WriteOnWrites(const std::string& path, const std::string& name,
                          const std::string& table, const std::string& event,
                          const std::string& statements, bool skip_the_write = false);
std::string RemoveRefusal(const std::string& path, const std::string& name,
                          const std::string& table);

// Marks the own register entry of application `app` (app/"00"/app) in the
// company at `path` active or not: a company whose EFT application was
// activated and is turned off, for one. kNotFound when there is no entry.
Status SetApplicationActive(const std::string& path, std::string_view app, bool active);

// The engine a test's company is on. On a server run (the environment names
// a test server: QM_TEST_POSTGRES_CLUSTER, host/db/scratch_database.h) a
// company is a new, empty database of that server, dropped again when the
// process that made it ends; otherwise the company file the test names.
//
// CompanyNameFor: `file` on SQLite; on a server run the URI of a new empty
// database. Throws std::runtime_error when the server refuses.
std::string CompanyNameFor(const std::string& file);

// The company at `name` (CompanyNameFor's) as it is now, put back by
// Restore as often as asked: a crash test runs the same work from the same
// start after each kill. On SQLite the company file's bytes (clean(): its
// write-ahead log was empty, so the file held everything); on a server run
// a database of the test server made as a copy of the company's database
// (CREATE DATABASE ... TEMPLATE), from which Restore makes the company's
// database again and which goes with the snapshot. The process log goes
// with a server company, not with a file (host/db/process_log_file.h).
// No session may be on the company when the snapshot is taken; Restore
// ends one a killed process left on a server. Both throw
// std::runtime_error when the company cannot be kept or put back.
class CompanySnapshot {
 public:
  explicit CompanySnapshot(std::string name);
  CompanySnapshot(const CompanySnapshot&) = delete;
  CompanySnapshot& operator=(const CompanySnapshot&) = delete;

  bool clean() const { return clean_; }
  void Restore() const;

 private:
  std::string name_;
  std::string bytes_;     // SQLite: the file
  std::string template_;  // a server: the copy's database
  db::ScratchDatabases copies_;
  bool clean_ = true;
};

class TestCompany {
 public:
  // Puts a company at `path` (0) or answers why not.
  using Maker = std::function<Status(const std::string& path, std::string* error)>;

  // Both put the company where CompanyNameFor says (MakeCompanyAt): on a
  // server run a ServerMaker's straight into its database, any other made
  // as a file first and copied to its database whole; path() is then the
  // database's URI.
  //
  // A new company of `setup` (signon::NewCompany): ADMIN, application QM;
  // on a server run a copy of a template database made once of it.
  explicit TestCompany(const signon::CompanySetup& setup = {});
  // The company that `make` puts at the path it is given (the sample
  // company's loader, for one).
  explicit TestCompany(const Maker& make);

  const std::string& path() const { return path_; }

  // `user` signed on to the company. `durable` as SignOnOptions::durable
  // (a benchmark that commits in its timed loop turns it off).
  std::unique_ptr<SignedOn> SignOn(const std::string& user = std::string(services::kAdminUser),
                                   bool durable = true) const;

 private:
  TempDir dir_{"qm-company"};
  std::string path_;
};

// A Maker that puts its company at the URI of an empty database of the
// run's server itself, as well as at a path: a template's copy
// (company_template.h), which the server makes as a copy of a template
// database of its own. MakeCompanyAt hands it the URI.
struct ServerMaker {
  TestCompany::Maker make;
  Status operator()(const std::string& path, std::string* error) const {
    return make(path, error);
  }
};

// Puts the company that `make` puts at a path at `name`: at a path, `make`
// itself; at the URI of an empty database on a server, a ServerMaker
// itself, and any other `make` makes it in a file of a private folder,
// which is then copied across whole (host::db::CopyCompany), the entries of
// its process log with it (a maker that ran a posting left some). 0, or why
// not in *error.
Status MakeCompanyAt(const TestCompany::Maker& make, const std::string& name,
                     std::string* error);

}  // namespace host::testing
