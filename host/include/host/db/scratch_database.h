// Databases of their own for tests, on the PostgreSQL server that the
// environment names: QM_TEST_POSTGRES, the URI of a database there whose
// role may create databases, or QM_TEST_POSTGRES_CLUSTER, the state file of
// a cluster that scripts/pg-cluster started (CTest's pg_cluster fixture).
//
// ScratchDatabases::CompanyName gives a test a company name on the engine the run is
// for: without QM_TEST_POSTGRES the path `file` (SQLite); with it the URI of
// a new, empty database, dropped again by the ScratchDatabases that made it.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace host::db {

// The server URI of the run (empty: the run is on SQLite). Throws when the
// state file names no running cluster.
std::string TestServerUri();
// The test cluster's URI on 127.0.0.1 (its role's password is asked for
// there) and the libpq password file that holds the password; empty unless
// the run has a cluster of scripts/pg-cluster.
std::string TestServerTcpUri();
std::string TestServerPasswordFile();

class ScratchDatabases {
 public:
  ScratchDatabases() = default;
  // Drops every database made here (their connections must be closed).
  ~ScratchDatabases();
  ScratchDatabases(const ScratchDatabases&) = delete;
  ScratchDatabases& operator=(const ScratchDatabases&) = delete;

  // `file` on SQLite; on a server run a new empty database's URI. Throws
  // std::runtime_error when the server refuses.
  std::string CompanyName(const std::string& file);
  // A new empty database's URI on the run's server (which must be set).
  std::string NewDatabase();
  // The URI of a database of the run's server that is not made yet, kept
  // with the ones made here: CopyOfTemplate makes it as a copy, MakeEmpty
  // as an empty one. A company put there whole as a template's copy spares
  // the server an empty database made and dropped first.
  std::string ReservedDatabase();
  // Makes the database `uri` names, reserved by ReservedDatabase, empty;
  // nothing when it is made already or is none of these. Throws
  // std::runtime_error when the server refuses.
  void MakeEmpty(const std::string& uri);
  // Makes the database `uri` names (one made here) again, as a copy of the
  // template database `template_name` (TemplateDatabase, CopyOf). A session
  // still on it is ended: a killed process's, which the server has not seen
  // go yet. Throws std::runtime_error when the server refuses or the
  // database was not made here.
  void CopyOfTemplate(const std::string& uri, const std::string& template_name);
  // A new database made here as a copy of the database of the run's server
  // that `uri` names, which no session may be on: its name, a template for
  // CopyOfTemplate. Throws std::runtime_error when the server refuses.
  std::string CopyOf(const std::string& uri);
  // The names of the databases made here, oldest first.
  const std::vector<std::string>& names() const { return made_; }

 private:
  std::vector<std::string> made_;
  std::vector<std::string> reserved_;  // of made_, not made on the server yet
};

// A login role of its own on the run's server that has no rights beyond
// what every role has (CONNECT to a database, nothing on its tables), for
// refusals a role without rights meets; dropped again by its destructor
// (its connections must be closed). Throws std::runtime_error when the
// server refuses.
class ScratchRole {
 public:
  ScratchRole();
  ~ScratchRole();
  ScratchRole(const ScratchRole&) = delete;
  ScratchRole& operator=(const ScratchRole&) = delete;

  const std::string& name() const { return name_; }
  // `uri` (the run's server, a "user=" parameter in its query) signing on
  // as this role; empty when `uri` names no user that way.
  std::string Uri(const std::string& uri) const;

 private:
  std::string name_;
};

// What is no company on the run's server, each URI carrying the password
// kNoCompanyPassword (which no refusal may show), with the words its
// refusal gives: a server that cannot be reached, an empty database (made
// in `databases`), and `company` signed on to as `role`, which has no
// rights on its tables. Empty when `company` names no user= to replace.
struct NoCompany {
  std::string uri, reason;
};
inline constexpr char kNoCompanyPassword[] = "s3cret";
std::vector<NoCompany> NoCompanies(ScratchDatabases& databases, const ScratchRole& role,
                                   const std::string& company);

// A database of the run's server that others are made as copies of
// (ScratchDatabases::CopyOfTemplate), named `name` (lower-case letters,
// digits and "_"), made once for the server's life: when there is none,
// `fill` gets the URI of a new empty database and fills it (true) or fails
// (false: nothing is kept, and this answers false). It is filled under a
// name of its own and renamed when whole, so that no copy is ever taken of
// a half-filled one; `fill` must close its connections before it answers.
// The caller keeps a second maker of the same name out meanwhile. Throws
// std::runtime_error when the server refuses.
bool TemplateDatabase(const std::string& name, const std::function<bool(const std::string&)>& fill);
// The template database `name` made, unless there is one, as a copy of the
// database of the run's server that `uri` names (which no session may be
// on), under a name of its own and renamed when whole, as above. Throws
// std::runtime_error when the server refuses.
void TemplateDatabaseOf(const std::string& name, const std::string& uri);
// Whether the run's server has a template database `name`.
bool HasTemplateDatabase(const std::string& name);

// `uri` with its database (the path after the host part) replaced by `name`.
std::string WithDatabase(const std::string& uri, const std::string& name);

}  // namespace host::db
