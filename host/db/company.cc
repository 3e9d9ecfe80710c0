#include "host/db/company.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "company_schema.h"

namespace host::db {

namespace {

std::uint32_t BigEndian32(const unsigned char* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         std::uint32_t{p[3]};
}

Status Refuse(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return status::kHostFailure;
}

// Runs the statements that make an empty company in the file `path`.
int BuildSchema(sqlite3* db) {
  const std::string pragmas = "PRAGMA application_id = " + std::to_string(kCompanyApplicationId) +
                              "; PRAGMA user_version = " + std::to_string(kCompanySchemaVersion) +
                              "; PRAGMA journal_mode = WAL;";
  int rc = sqlite3_exec(db, pragmas.c_str(), nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return rc;
  if ((rc = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr)) != SQLITE_OK) return rc;
  for (std::string_view ddl : CompanySchema()) {
    rc = sqlite3_exec(db, std::string(ddl).c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      return rc;
    }
  }
  return sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

void RemoveBuild(const std::string& temp) {
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) ::unlink((temp + suffix).c_str());
}

// Makes the new name durable: without it a power loss could forget the link.
void SyncDirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

CompanyFile ProbeCompanyFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? CompanyFile::kMissing : CompanyFile::kUnreadable;
  unsigned char header[100];
  const ssize_t n = ::pread(fd, header, sizeof header, 0);
  ::close(fd);
  if (n < 0) return CompanyFile::kUnreadable;
  if (n != static_cast<ssize_t>(sizeof header) ||
      std::memcmp(header, "SQLite format 3", 16) != 0)
    return CompanyFile::kNotSqlite;
  if (BigEndian32(header + 68) != kCompanyApplicationId) return CompanyFile::kForeign;
  if (BigEndian32(header + 60) > kCompanySchemaVersion) return CompanyFile::kNewer;
  return CompanyFile::kCompany;
}

std::string CompanyFileProblem(const std::string& path, CompanyFile what) {
  switch (what) {
    case CompanyFile::kMissing:
      return path + ": no such company database";
    case CompanyFile::kCompany:
      return "";
    case CompanyFile::kNewer:
      return path + ": company database made by a newer program; not opened";
    case CompanyFile::kForeign:
      return path + ": not a company database (an SQLite database of another program)";
    case CompanyFile::kUnreadable:
      return path + ": cannot be read";
    case CompanyFile::kNotSqlite:
      return path + ": not a company database (empty, damaged or not a database file)";
  }
  return path + ": not a company database";
}

Status CreateCompany(const std::string& path, std::string* error) {
  const CompanyFile what = ProbeCompanyFile(path);
  if (what == CompanyFile::kCompany || what == CompanyFile::kNewer)
    return Refuse(error, path + ": already holds a company; nothing changed");
  if (what != CompanyFile::kMissing)
    return Refuse(error, path + ": a file of another kind is there; nothing changed");

  std::string temp = path + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return Refuse(error, path + ": cannot create (" + std::strerror(errno) + ")");
  // mkstemp makes the file private; a company is shared like any file the
  // user creates (read and write for the group, less the umask).
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0660 & ~mask);
  ::close(fd);

  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(temp.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  if (rc == SQLITE_OK) rc = BuildSchema(db);
  std::string why = rc == SQLITE_OK ? "" : sqlite3_errmsg(db);
  // Closing the last connection checkpoints the WAL into the file.
  if (sqlite3_close(db) != SQLITE_OK && rc == SQLITE_OK) rc = SQLITE_ERROR;
  if (rc != SQLITE_OK) {
    RemoveBuild(temp);
    return Refuse(error, path + ": cannot create (" + why + ")");
  }
  // link() never replaces: a file that appeared meanwhile stays as it is.
  if (::link(temp.c_str(), path.c_str()) != 0) {
    const int err = errno;
    RemoveBuild(temp);
    if (err == EEXIST) return Refuse(error, path + ": something appeared there; nothing changed");
    return Refuse(error, path + ": cannot create (" + std::strerror(err) + ")");
  }
  RemoveBuild(temp);
  SyncDirectoryOf(path);
  return status::kOk;
}

}  // namespace host::db
