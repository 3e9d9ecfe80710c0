// Company database files: making an empty company and recognising one.
//
// A company database is an SQLite file whose header carries the host's
// application ID and a schema version; it holds the host's own tables
// (dictionary, application register, sessions, locks, process log and the
// company data the session services read; docs/store.md lists them) and
// one table per view table created later.
#pragma once

#include <memory>
#include <string>

#include "host/core/status.h"

namespace host::db {

// What is at a path, judged from the file's header alone (nothing is
// written, nothing but the first 100 bytes is read).
enum class CompanyFile {
  kMissing,   // no file
  kCompany,   // a company database this program can open
  kNewer,     // a company database of a newer schema
  kForeign,   // an SQLite database of another program
  kNotSqlite, // empty, damaged or not a database at all
  kUnreadable,  // there, but cannot be read (no permission, a folder, a loop of links)
};

// A symbolic link is judged by the file it leads to; a dangling link is
// kMissing.
CompanyFile ProbeCompanyFile(const std::string& path);
// A one-line reason naming the file (a URI as CompanyDisplayName shows it),
// for every value but kCompany. A URI names no file: its probe is kMissing,
// and OpenableCompanyFile gives the server's reason.
std::string CompanyFileProblem(const std::string& path, CompanyFile what);

// The company file's own name: `path` with every symbolic link and "."
// or ".." resolved, so that the lock, key and log files beside it are the
// same whatever name a session typed. A file with more than one hard link
// is refused (kHostFailure, *error saying so): two names would give two
// sets of those files for one database, and SQLite's own log and lock files
// go by name too.
Status CompanyFilePath(const std::string& path, std::string* real, std::string* error = nullptr);

// What every opener of a company runs first: the file at `path` (through
// any symbolic links) is a company this program can open, and *real is its
// own name (CompanyFilePath). A URI (company_address.h) is connected to
// and its database judged: *real is the URI. kHostFailure with *error
// naming `path` (a URI without its password) otherwise: a server that
// cannot be reached, a database without a company, a role that may not
// read its tables.
Status OpenableCompanyFile(const std::string& path, std::string* real,
                           std::string* error = nullptr);

// Makes an empty company database at `path`. Refuses, changing nothing,
// when anything already exists there (a company or any other file):
// kHostFailure with *error naming the path. The file appears complete or
// not at all: it is built beside the target (CompanyBuild) and moved into
// place.
Status CreateCompany(const std::string& path, std::string* error = nullptr);

// A company built in a private folder beside its path and moved into place
// only when complete, so that a create killed at any moment leaves the path
// as it was. The folder is "<path>.qm-new-XXXXXX"; its destructor removes it
// with what is left in it. A folder of that name that a killed build left
// behind is removed by the next Begin for the same path once it is older
// than kLeftoverBuildAge (a younger one may belong to a build still running).
class CompanyBuild {
 public:
  static constexpr int kLeftoverBuildAgeSeconds = 3600;

  // Refuses (kHostFailure, *error naming the path) when anything is at
  // `path` already; otherwise makes the folder and an empty company in it.
  static Status Begin(const std::string& path, std::unique_ptr<CompanyBuild>* out,
                      std::string* error = nullptr);
  ~CompanyBuild();
  CompanyBuild(const CompanyBuild&) = delete;
  CompanyBuild& operator=(const CompanyBuild&) = delete;

  // The company file to fill; every connection to it must be closed before
  // Finish. It keeps SQLite's rollback journal while it is filled (each
  // page then goes into the file once); a filler may switch it to WAL on
  // its last connection once done ("PRAGMA journal_mode = WAL").
  const std::string& file() const { return file_; }

  // Switches the file to WAL when the filler did not, syncs it and moves it
  // to the path. Never replaces: something that appeared at the path
  // meanwhile stays, and the build is refused.
  Status Finish(std::string* error = nullptr);

 private:
  CompanyBuild(std::string path, std::string folder);
  std::string path_, folder_, file_;
};

// Removes the folders and files named "<path>.qm-new-XXXXXX" beside `path`
// whose last change is older than `age_seconds`. Nothing else is touched.
void RemoveLeftoverBuilds(const std::string& path, int age_seconds);

}  // namespace host::db
