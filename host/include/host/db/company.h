// Company database files: making an empty company and recognising one.
//
// A company database is an SQLite file whose header carries the host's
// application ID and a schema version; it holds the host's own tables
// (dictionary, application register, sessions, locks, process log and the
// company data the session services read; docs/store.md lists them) and
// one table per view table created later.
#pragma once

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
  kUnreadable,  // there, but cannot be read (no permission, a folder)
};

CompanyFile ProbeCompanyFile(const std::string& path);
// A one-line reason naming the file, for every value but kCompany.
std::string CompanyFileProblem(const std::string& path, CompanyFile what);

// Makes an empty company database at `path`. Refuses, changing nothing,
// when anything already exists there (a company or any other file):
// kHostFailure with *error naming the path. The file appears complete or
// not at all: it is built beside the target and linked into place.
Status CreateCompany(const std::string& path, std::string* error = nullptr);

}  // namespace host::db
