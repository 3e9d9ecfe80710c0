#include "host/db/scratch_database.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <stdexcept>

#include "sql_engine.h"

namespace host::db {
namespace {

std::atomic<int> counter{0};

// A connection to the run's server (its own database); throws on refusal.
std::unique_ptr<engine::Connection> ServerConnection() {
  std::unique_ptr<engine::Connection> c;
  std::string error;
  if (engine::Connection::Open(TestServerUri(), {}, &c, &error) != engine::kOk)
    throw std::runtime_error(error);
  return c;
}

// Runs the statements `sql` in turn on one connection to the run's server
// (a connection costs the server a process of its own); throws on the first
// refusal.
void OnServer(std::initializer_list<std::string> sql) {
  const std::unique_ptr<engine::Connection> c = ServerConnection();
  for (const std::string& one : sql) {
    std::unique_ptr<engine::Statement> st;
    if (c->Prepare(one, &st) != engine::kOk || st->Step() != engine::kDone)
      throw std::runtime_error("the test server refused " + one + ": " + c->ErrorMessage());
  }
}
void OnServer(const std::string& sql) { OnServer(std::initializer_list<std::string>{sql}); }

// CREATE DATABASE `name` as a copy of `source` (empty: the server's empty
// template). From version 15 the server copies block by block through its
// write-ahead log unless told to copy the files: for a company of two
// hundred tables the files' copy costs it about 40% less time, and the
// copy's drop less too. Every restore of a crash test's snapshot is such a
// copy. The checkpoints around the copy cost the test cluster little: it
// never syncs (scripts/pg-cluster).
std::string CreateDatabase(const std::string& name, const std::string& source = "") {
  static const bool file_copy = [] {
    const std::unique_ptr<engine::Connection> c = ServerConnection();
    std::unique_ptr<engine::Statement> st;
    return c->Prepare("SELECT current_setting('server_version_num')::int", &st) == engine::kOk &&
           st->Step() == engine::kRow && st->Int64(0) >= 150000;
  }();
  return "CREATE DATABASE " + name + (source.empty() ? "" : " TEMPLATE " + source) +
         (file_copy ? " STRATEGY FILE_COPY" : "");
}

// Whether the run's server has a database named `name`.
bool DatabaseExists(const std::string& name) {
  const std::unique_ptr<engine::Connection> c = ServerConnection();
  std::unique_ptr<engine::Statement> st;
  if (c->Prepare("SELECT 1 FROM pg_database WHERE datname = ?", &st) != engine::kOk)
    throw std::runtime_error(c->ErrorMessage());
  st->BindText(1, name);
  const engine::Result r = st->Step();
  if (r != engine::kRow && r != engine::kDone)
    throw std::runtime_error("the test server cannot list its databases: " + c->ErrorMessage());
  return r == engine::kRow;
}

// A database name goes into statements as it stands: letters, digits, "_".
void CheckName(const std::string& name) {
  if (name.empty() || name.size() > 60 ||
      name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") != std::string::npos)
    throw std::runtime_error("not a test database name: " + name);
}

}  // namespace

// Line `n` (1-based) of the cluster's state file; empty without one.
std::string ClusterLine(int n) {
  const char* state = std::getenv("QM_TEST_POSTGRES_CLUSTER");
  if (!state || !*state) return "";
  std::ifstream in(state);
  std::string line;
  for (int i = 0; i < n; ++i)
    if (!std::getline(in, line) || line.empty())
      throw std::runtime_error(std::string("no test cluster is running (") + state + ")");
  return line;
}

std::string TestServerUri() {
  if (const char* uri = std::getenv("QM_TEST_POSTGRES"); uri && *uri) return uri;
  return ClusterLine(2);
}

std::string TestServerTcpUri() { return ClusterLine(3); }
std::string TestServerPasswordFile() { return ClusterLine(4); }

std::string WithDatabase(const std::string& uri, const std::string& name) {
  const std::size_t scheme = uri.find("://");
  if (scheme == std::string::npos) return uri;
  const std::size_t path = uri.find_first_of("/?", scheme + 3);
  if (path == std::string::npos) return uri + "/" + name;
  const std::size_t end = uri[path] == '?' ? path : uri.find('?', path);
  return uri.substr(0, path) + "/" + name + (end == std::string::npos ? "" : uri.substr(end));
}

namespace {

// A database name of this process's own, of digits, letters and "_"
// (names go into the statements as they stand).
std::string FreshName() {
  return "qm_test_" + std::to_string(getpid()) + "_" + std::to_string(counter.fetch_add(1));
}

// A new database of a name of this process's own, made as a copy of
// `source` (empty: an empty one). One left by an earlier process of the
// same id is dropped first.
std::string FreshDatabase(const std::string& source = "") {
  const std::string name = FreshName();
  OnServer({"DROP DATABASE IF EXISTS " + name, CreateDatabase(name, source)});
  return name;
}

// The database `uri` names (its path: between the host part and the
// query), checked as a name that may go into a statement.
std::string DatabaseOf(const std::string& uri) {
  const std::size_t scheme = uri.find("://");
  const std::size_t path = scheme == std::string::npos ? scheme : uri.find('/', scheme + 3);
  if (path == std::string::npos) throw std::runtime_error("no database in " + uri);
  const std::string name = uri.substr(path + 1, uri.find('?', path) - path - 1);
  CheckName(name);
  return name;
}

}  // namespace

std::string ScratchDatabases::NewDatabase() {
  const std::string name = FreshDatabase();
  made_.push_back(name);
  return WithDatabase(TestServerUri(), name);
}

std::string ScratchDatabases::ReservedDatabase() {
  const std::string name = FreshName();
  made_.push_back(name);
  reserved_.push_back(name);
  return WithDatabase(TestServerUri(), name);
}

namespace {

// The name of the database of `made` that `uri` names; throws when none.
const std::string& MadeHere(const std::vector<std::string>& made, const std::string& uri) {
  for (const std::string& name : made)
    if (WithDatabase(TestServerUri(), name) == uri) return name;
  throw std::runtime_error("no test database of this run is " + uri);
}

}  // namespace

void ScratchDatabases::MakeEmpty(const std::string& uri) {
  const auto reserved = std::find_if(reserved_.begin(), reserved_.end(), [&](const std::string& name) {
    return WithDatabase(TestServerUri(), name) == uri;
  });
  if (reserved == reserved_.end()) return;
  OnServer({"DROP DATABASE IF EXISTS " + *reserved, CreateDatabase(*reserved)});
  reserved_.erase(reserved);
}

void ScratchDatabases::CopyOfTemplate(const std::string& uri, const std::string& template_name) {
  CheckName(template_name);
  const std::string& name = MadeHere(made_, uri);
  OnServer({"DROP DATABASE IF EXISTS " + name + " WITH (FORCE)",
            CreateDatabase(name, template_name)});
  reserved_.erase(std::remove(reserved_.begin(), reserved_.end(), name), reserved_.end());
}

std::string ScratchDatabases::CopyOf(const std::string& uri) {
  const std::string name = FreshDatabase(DatabaseOf(uri));
  made_.push_back(name);
  return name;
}

bool TemplateDatabase(const std::string& name,
                      const std::function<bool(const std::string&)>& fill) {
  CheckName(name);
  if (DatabaseExists(name)) return true;
  const std::string part = name + "_part";
  OnServer({"DROP DATABASE IF EXISTS " + part + " WITH (FORCE)", CreateDatabase(part)});
  if (!fill(WithDatabase(TestServerUri(), part))) {
    OnServer("DROP DATABASE IF EXISTS " + part + " WITH (FORCE)");
    return false;
  }
  OnServer("ALTER DATABASE " + part + " RENAME TO " + name);
  return true;
}

void TemplateDatabaseOf(const std::string& name, const std::string& uri) {
  CheckName(name);
  if (DatabaseExists(name)) return;
  const std::string source = DatabaseOf(uri);
  const std::string part = name + "_part";
  OnServer({"DROP DATABASE IF EXISTS " + part + " WITH (FORCE)", CreateDatabase(part, source)});
  OnServer("ALTER DATABASE " + part + " RENAME TO " + name);
}

bool HasTemplateDatabase(const std::string& name) {
  CheckName(name);
  return DatabaseExists(name);
}

std::string ScratchDatabases::CompanyName(const std::string& file) {
  return TestServerUri().empty() ? file : NewDatabase();
}

ScratchRole::ScratchRole()
    : name_("qm_test_role_" + std::to_string(getpid()) + "_" +
            std::to_string(counter.fetch_add(1))) {
  OnServer("DROP ROLE IF EXISTS " + name_);
  OnServer("CREATE ROLE " + name_ + " LOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE");
}

ScratchRole::~ScratchRole() {
  try {
    OnServer("DROP ROLE IF EXISTS " + name_);
  } catch (const std::exception&) {
    // The cluster is thrown away at the end of the run.
  }
}

std::string ScratchRole::Uri(const std::string& uri) const {
  const std::size_t query = uri.find('?');
  if (query == std::string::npos) return "";
  std::size_t at = uri.find("user=", query);
  while (at != std::string::npos && uri[at - 1] != '?' && uri[at - 1] != '&')
    at = uri.find("user=", at + 1);
  if (at == std::string::npos) return "";
  const std::size_t end = std::min(uri.find('&', at), uri.size());
  return uri.substr(0, at) + "user=" + name_ + uri.substr(end);
}

std::vector<NoCompany> NoCompanies(ScratchDatabases& databases, const ScratchRole& role,
                                   const std::string& company) {
  const std::string lowly = role.Uri(company);
  if (lowly.empty()) return {};
  const std::string password = std::string("password=") + kNoCompanyPassword;
  return {{std::string("postgresql://clerk:") + kNoCompanyPassword + "@127.0.0.1:1/co",
           "cannot reach the company database"},
          {databases.NewDatabase() + "&" + password, ": not a company database"},
          {lowly + "&" + password, ": the role may not read the company's tables"}};
}

ScratchDatabases::~ScratchDatabases() {
  for (const std::string& name : made_) {
    try {
      OnServer("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)");
    } catch (const std::exception&) {
      // The cluster is thrown away at the end of the run.
    }
  }
}

}  // namespace host::db
