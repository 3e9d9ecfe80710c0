#include "host/db/company.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "company_schema.h"
#include "host/db/company_address.h"
#include "host/db/process_log_file.h"
#include "sql_engine.h"
#include "sqlite_setup.h"

namespace host::db {

namespace {

namespace fs = std::filesystem;

std::uint32_t BigEndian32(const unsigned char* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         std::uint32_t{p[3]};
}

Status Refuse(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return status::kHostFailure;
}

// Runs the statements that make an empty company in the file `path`. The
// file keeps SQLite's rollback journal while it is built: its one big
// transaction then writes each page once, into the file, where a log would
// take every page and write it into the file again when the last
// connection closes. Nothing else opens the build, so no reader needs the
// log; Finish turns it on for the company's users.
engine::Result BuildSchema(engine::Connection& db) {
  const std::string pragmas = "PRAGMA application_id = " + std::to_string(kCompanyApplicationId) +
                              "; PRAGMA user_version = " + std::to_string(kCompanySchemaVersion) +
                              ";";
  engine::Result r = db.Execute(pragmas);
  if (r != engine::kOk) return r;
  if ((r = db.BeginWrite()) != engine::kOk) return r;
  for (std::string_view ddl : CompanySchema()) {
    if ((r = db.Execute(ddl)) != engine::kOk) {
      db.Rollback();
      return r;
    }
  }
  return db.Commit();
}

// The company file `file` opened as the build opens it: in the journal
// mode it is in.
engine::Result OpenBuild(const std::string& file, std::unique_ptr<engine::Connection>* out,
                         std::string* why) {
  engine::Options how;
  how.wal = false;
  return engine::Connection::Open(file, how, out, why);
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

// Builds are named "<path>" kBuildInfix "XXXXXX" (mkdtemp's six letters).
constexpr std::string_view kBuildInfix = ".qm-new-";

bool IsBuildName(const std::string& name, const std::string& prefix) {
  if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) return false;
  return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                     [](unsigned char c) { return std::isalnum(c) != 0; });
}

// The last change of `p` (never following a link) or of anything directly in it.
std::time_t NewestChange(const fs::path& p) {
  struct stat st {};
  if (::lstat(p.c_str(), &st) != 0) return std::time(nullptr);
  std::time_t newest = st.st_mtime;
  if (S_ISDIR(st.st_mode)) {
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(p, ec))
      if (::lstat(e.path().c_str(), &st) == 0) newest = std::max(newest, st.st_mtime);
  }
  return newest;
}

bool SyncFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

// The header is read through SQLite's own file layer, never by a plain
// open and close: closing any descriptor of a file drops every POSIX lock
// the process holds on it, so a probe beside an open connection (a second
// connection of a sign-on, a second session in one process) would leave
// that connection's shared lock released behind SQLite's back. Another
// process closing its last connection would then take the file as unused,
// checkpoint and remove the write-ahead log under the running connection,
// and damage the company. SQLite's layer keeps such a descriptor open
// until the process's last lock on the file is gone.
//
// That layer opens only resolved names (it refuses a symbolic link itself),
// so the path is resolved first and the file is read by its own name.
CompanyFile ProbeCompanyFile(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0)
    return errno == ENOENT ? CompanyFile::kMissing : CompanyFile::kUnreadable;
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr)  // a dangling link (or a loop of links)
    return errno == ENOENT ? CompanyFile::kMissing : CompanyFile::kUnreadable;
  const std::string real(resolved);
  std::free(resolved);
  if (::stat(real.c_str(), &st) != 0)
    return errno == ENOENT ? CompanyFile::kMissing : CompanyFile::kUnreadable;
  if (S_ISDIR(st.st_mode) || ::access(real.c_str(), R_OK) != 0) return CompanyFile::kUnreadable;
  if (InitializeSqlite() != SQLITE_OK) return CompanyFile::kUnreadable;
  sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
  if (vfs == nullptr) return CompanyFile::kUnreadable;
  std::vector<std::uint64_t> storage((static_cast<std::size_t>(vfs->szOsFile) + 7) / 8 + 1);
  auto* file = reinterpret_cast<sqlite3_file*>(storage.data());
  // A main database's name as the file layer expects it.
  sqlite3_filename name = sqlite3_create_filename(real.c_str(), "", "", 0, nullptr);
  if (name == nullptr) return CompanyFile::kUnreadable;
  int flags = 0;
  if (vfs->xOpen(vfs, name, file, SQLITE_OPEN_READONLY | SQLITE_OPEN_MAIN_DB, &flags) !=
      SQLITE_OK) {
    if (file->pMethods != nullptr) file->pMethods->xClose(file);
    sqlite3_free_filename(name);
    return CompanyFile::kUnreadable;
  }
  unsigned char header[100];
  const int rc = file->pMethods->xRead(file, header, sizeof header, 0);
  file->pMethods->xClose(file);
  sqlite3_free_filename(name);
  if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ) return CompanyFile::kUnreadable;
  if (rc == SQLITE_IOERR_SHORT_READ || std::memcmp(header, "SQLite format 3", 16) != 0)
    return CompanyFile::kNotSqlite;
  if (BigEndian32(header + 68) != kCompanyApplicationId) return CompanyFile::kForeign;
  if (BigEndian32(header + 60) > kCompanySchemaVersion) return CompanyFile::kNewer;
  return CompanyFile::kCompany;
}

std::string CompanyFileProblem(const std::string& company, CompanyFile what) {
  // A URI is shown without its password.
  const std::string path = CompanyDisplayName(company);
  // A server's database is no file: its probe finds nothing, and the
  // server says why once connected (CheckServerCompany).
  if (what == CompanyFile::kMissing && EngineOf(company) == CompanyEngine::kPostgres)
    return path + ": no company there (the server cannot be reached, or its database holds "
                  "no company)";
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

Status CompanyFilePath(const std::string& path, std::string* real, std::string* error) {
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr)
    return Refuse(error, path + ": cannot open (" + std::strerror(errno) + ")");
  std::string name(resolved);
  std::free(resolved);
  struct stat st {};
  if (::stat(name.c_str(), &st) != 0)
    return Refuse(error, path + ": cannot open (" + std::strerror(errno) + ")");
  if (st.st_nlink > 1)
    return Refuse(error, path + ": the company database has " + std::to_string(st.st_nlink) +
                             " hard links; it is opened by one name only (remove the other links)");
  *real = std::move(name);
  return status::kOk;
}

Status OpenableCompanyFile(const std::string& path, std::string* real, std::string* error) {
  if (EngineOf(path) == CompanyEngine::kPostgres) {
    if (Status s = CheckServerCompany(path, error)) return s;
    *real = path;
    return status::kOk;
  }
  if (const CompanyFile what = ProbeCompanyFile(path); what != CompanyFile::kCompany)
    return Refuse(error, CompanyFileProblem(path, what));
  return CompanyFilePath(path, real, error);
}

Status OpenEmptyServerDatabase(const std::string& uri, std::unique_ptr<engine::Connection>* out,
                               std::string* error) {
  std::unique_ptr<engine::Connection> c;
  std::string why;
  if (engine::Connection::Open(uri, {}, &c, &why) != engine::kOk) return Refuse(error, why);
  std::unique_ptr<engine::Statement> names;
  engine::Result r = c->Prepare(c->dialect().schema_names, &names);
  if (r == engine::kOk) r = names->Step();
  if (r == engine::kRow)
    return Refuse(error, CompanyDisplayName(uri) + ": the database is not empty; nothing changed");
  if (r != engine::kDone)
    return Refuse(error, CompanyDisplayName(uri) + ": cannot read the database's tables (" +
                             c->ErrorMessage() + "); nothing changed");
  names.reset();
  *out = std::move(c);
  return status::kOk;
}

std::string ServerCompanyProblem(const std::string& name, engine::Connection& c,
                                 engine::Result read, int version) {
  if (read == engine::kError)
    return name + ": not a company database (" + c.ErrorMessage() + ")";
  if (read == engine::kRights)
    return name + ": the role may not read the company's tables (" + c.ErrorMessage() + ")";
  if (read != engine::kOk) return name + ": cannot open (" + c.ErrorMessage() + ")";
  if (version > static_cast<int>(kCompanySchemaVersion))
    return CompanyFileProblem(name, CompanyFile::kNewer);
  return "";
}

Status CheckServerCompany(const std::string& uri, std::string* error) {
  engine::Options how;
  how.read_only = true;
  std::unique_ptr<engine::Connection> c;
  std::string why;
  if (engine::Connection::Open(uri, how, &c, &why) != engine::kOk) return Refuse(error, why);
  int version = 0;
  const engine::Result read = ReadSchemaVersion(*c, &version);
  if (std::string problem = ServerCompanyProblem(CompanyDisplayName(uri), *c, read, version);
      !problem.empty())
    return Refuse(error, std::move(problem));
  return status::kOk;
}

engine::Result WriteServerSchema(engine::Connection& c) {
  const engine::Dialect& d = c.dialect();
  engine::Result r = engine::kOk;
  for (std::string_view ddl : CompanySchema())
    if (r == engine::kOk) r = c.Execute(SchemaStatement(ddl, d));
  if (r == engine::kOk && d.filter_functions) r = c.Execute(d.filter_functions);
  if (r == engine::kOk)
    r = c.Execute(std::string("CREATE TABLE host_schema_version (version ") + d.integer +
                  " NOT NULL); INSERT INTO host_schema_version VALUES (" +
                  std::to_string(kCompanySchemaVersion) + ")");
  return r;
}

namespace {

// A company in the empty database `uri` on a server: the host's tables and
// the layout version in one transaction, so a failure leaves it empty.
Status CreateServerCompany(const std::string& uri, std::string* error) {
  std::unique_ptr<engine::Connection> c;
  if (Status s = OpenEmptyServerDatabase(uri, &c, error)) return s;
  engine::Result r = c->BeginWrite();
  if (r == engine::kOk) r = WriteServerSchema(*c);
  if (r == engine::kOk) r = c->Commit();
  if (r != engine::kOk) {
    const std::string why = c->ErrorMessage();
    if (c->InTransaction()) c->Rollback();
    return Refuse(error, CompanyDisplayName(uri) + ": cannot create (" + why + "); nothing changed");
  }
  return status::kOk;
}

}  // namespace

Status CreateCompany(const std::string& path, std::string* error) {
  if (EngineOf(path) == CompanyEngine::kPostgres) return CreateServerCompany(path, error);
  std::unique_ptr<CompanyBuild> build;
  if (Status s = CompanyBuild::Begin(path, &build, error)) return s;
  return build->Finish(error);
}

CompanyBuild::CompanyBuild(std::string path, std::string folder)
    : path_(std::move(path)), folder_(std::move(folder)), file_(folder_ + "/company.db") {}

CompanyBuild::~CompanyBuild() {
  std::error_code ec;
  fs::remove_all(folder_, ec);
}

Status CompanyBuild::Begin(const std::string& path, std::unique_ptr<CompanyBuild>* out,
                           std::string* error) {
  // A build is a file beside the target; a server's database is no file.
  if (EngineOf(path) == CompanyEngine::kPostgres)
    return Refuse(error, CompanyDisplayName(path) +
                             ": a company on a PostgreSQL server is not built this way yet; "
                             "nothing changed");
  const CompanyFile what = ProbeCompanyFile(path);
  if (what == CompanyFile::kCompany || what == CompanyFile::kNewer)
    return Refuse(error, path + ": already holds a company; nothing changed");
  if (what != CompanyFile::kMissing)
    return Refuse(error, path + ": a file of another kind is there; nothing changed");
  RemoveLeftoverBuilds(path, kLeftoverBuildAgeSeconds);

  std::string folder = path + std::string(kBuildInfix) + "XXXXXX";
  if (::mkdtemp(folder.data()) == nullptr)
    return Refuse(error, path + ": cannot create (" + std::strerror(errno) + ")");
  std::unique_ptr<CompanyBuild> build(new CompanyBuild(path, folder));
  // A company is shared like any file the user creates: read and write for
  // the group, less the umask (the folder itself stays private).
  const int fd = ::open(build->file_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0660);
  if (fd < 0) return Refuse(error, path + ": cannot create (" + std::strerror(errno) + ")");
  ::close(fd);

  {
    std::unique_ptr<engine::Connection> db;
    std::string why;
    if (OpenBuild(build->file_, &db, &why) != engine::kOk)
      return Refuse(error, path + ": cannot create (" + why + ")");
    if (BuildSchema(*db) != engine::kOk)
      return Refuse(error, path + ": cannot create (" + db->ErrorMessage() + ")");
  }
  *out = std::move(build);
  return status::kOk;
}

Status CompanyBuild::Finish(std::string* error) {
  const std::string failed = path_ + ": the company could not be completed; nothing changed";
  // The company's users share it through SQLite's log (WAL), kept in the
  // file (header bytes 18 and 19 are 2). A filler may have switched it on
  // its last connection, which had read the schema already; otherwise a
  // connection of its own switches it (reading the whole schema first).
  // With every connection of the build closed, that one is alone, and
  // closing it folds the log (just the switch) into the file; a log still
  // there would hold data the moved file lacks. (The header is read by a
  // plain descriptor: no connection of this process holds a lock on the
  // file that closing it could drop.)
  bool wal = false;
  if (const int fd = ::open(file_.c_str(), O_RDONLY | O_CLOEXEC); fd >= 0) {
    unsigned char versions[2] = {0, 0};
    wal = ::pread(fd, versions, 2, 18) == 2 && versions[0] == 2 && versions[1] == 2;
    ::close(fd);
  }
  // The pragma answers the mode the file is in, which is not WAL when the
  // switch failed.
  std::string mode = wal ? "wal" : "";
  if (!wal) {
    std::unique_ptr<engine::Connection> db;
    std::unique_ptr<engine::Statement> st;
    std::string why;
    if (OpenBuild(file_, &db, &why) == engine::kOk &&
        db->Prepare("PRAGMA journal_mode = WAL", &st) == engine::kOk && st->Step() == engine::kRow)
      mode = st->Text(0);
  }
  std::error_code ec;
  if (mode != "wal" || fs::exists(file_ + "-wal", ec) || !SyncFile(file_))
    return Refuse(error, failed);
  int rc = ::renameat2(AT_FDCWD, file_.c_str(), AT_FDCWD, path_.c_str(), RENAME_NOREPLACE);
  if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
    // A file system without the no-replace rename: link() never replaces
    // either, and the build's own name goes with the folder.
    rc = ::link(file_.c_str(), path_.c_str());
    if (rc == 0) ::unlink(file_.c_str());
  }
  if (rc != 0) {
    const int err = errno;
    if (err == EEXIST) return Refuse(error, path_ + ": something appeared there; nothing changed");
    return Refuse(error, path_ + ": cannot create (" + std::strerror(err) + ")");
  }
  SyncDirectoryOf(path_);
  // A log left by a company deleted at this path is not the new one's.
  RemoveProcessLog(path_);
  if (char* real = ::realpath(path_.c_str(), nullptr)) {
    RemoveProcessLog(real);
    std::free(real);
  }
  return status::kOk;
}

void RemoveLeftoverBuilds(const std::string& path, int age_seconds) {
  const fs::path target(path);
  const fs::path parent = target.has_parent_path() ? target.parent_path() : fs::path(".");
  const std::string prefix = target.filename().string() + std::string(kBuildInfix);
  const std::time_t now = std::time(nullptr);
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(parent, ec)) {
    const std::string name = e.path().filename().string();
    if (!IsBuildName(name, prefix)) continue;
    // A build still running changes its file; its folder's own time alone
    // would say nothing of that.
    if (now - NewestChange(e.path()) <= age_seconds) continue;
    fs::remove_all(e.path(), ec);
  }
}

}  // namespace host::db
