#include "host/db/process_log_file.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <initializer_list>
#include <utility>
#include <variant>

#include "sqlite_setup.h"

namespace host::db {

namespace {

using services::ProcessLogState;

constexpr int kBusyMilliseconds = 30000;
constexpr std::string_view kLogSuffix = ".log";
// A log whose company file cannot be found is kept as a company is made:
// read and write for the owner, read for the group.
constexpr mode_t kLogModeWithoutCompany = 0640;

constexpr const char* kSchema =
    "PRAGMA journal_mode = WAL;"
    "PRAGMA synchronous = FULL;"
    "CREATE TABLE IF NOT EXISTS process_log ("
    " number INTEGER PRIMARY KEY AUTOINCREMENT,"
    " date INTEGER NOT NULL, time INTEGER NOT NULL,"
    " program TEXT NOT NULL, key TEXT NOT NULL,"
    " value1 INTEGER NOT NULL, value2 INTEGER NOT NULL,"
    " state INTEGER NOT NULL, text TEXT NOT NULL);";

std::string Fixed(std::string_view text, std::size_t width) {
  std::string out(text.substr(0, width));
  out.resize(width, ' ');
  return out;
}

// One statement with its arguments bound in order (integers and texts);
// `row` sees each result row. SQLite's result code.
template <class Row>
int Run(sqlite3* db, const char* sql, std::initializer_list<std::variant<std::int64_t, std::string_view>> args,
        Row&& row) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  if (rc != SQLITE_OK) return rc;
  int i = 1;
  for (const auto& a : args) {
    if (const auto* n = std::get_if<std::int64_t>(&a))
      sqlite3_bind_int64(stmt, i++, *n);
    else {
      const std::string_view t = std::get<std::string_view>(a);
      sqlite3_bind_text(stmt, i++, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
    }
  }
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) row(stmt);
  sqlite3_finalize(stmt);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int Run(sqlite3* db, const char* sql,
        std::initializer_list<std::variant<std::int64_t, std::string_view>> args) {
  return Run(db, sql, args, [](sqlite3_stmt*) {});
}

std::string Text(sqlite3_stmt* stmt, int col) {
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
  return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt, col))) : "";
}

}  // namespace

std::string ProcessLogFilePath(const std::string& database_path) {
  return database_path + std::string(kLogSuffix);
}

void RemoveProcessLog(const std::string& database_path) {
  const std::string log = ProcessLogFilePath(database_path);
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) ::unlink((log + suffix).c_str());
}

namespace {

// The log file is its company's: made (or brought back) to the company
// file's permission bits, so that it is shared exactly as the company is.
// SQLite gives its -wal and -shm files the bits of this file.
bool MakeLogFile(const std::string& path) {
  mode_t mode = kLogModeWithoutCompany;
  struct stat company {};
  if (path.ends_with(kLogSuffix) &&
      ::stat(path.substr(0, path.size() - kLogSuffix.size()).c_str(), &company) == 0)
    mode = company.st_mode & 0666;
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, mode);
  if (fd < 0) return false;
  const bool done = ::fchmod(fd, mode) == 0;
  ::close(fd);
  return done;
}

}  // namespace

namespace {

std::string EntryLockName(std::int32_t entry) {
  return "process log entry " + std::to_string(entry);
}

}  // namespace

FileProcessLog::FileProcessLog(std::string path, const core::Clock* clock, std::string lock_file)
    : path_(std::move(path)), clock_(clock), lock_file_(std::move(lock_file)) {}

FileProcessLog::~FileProcessLog() {
  if (db_ != nullptr) sqlite3_close_v2(db_);
}

Status FileProcessLog::Fail(std::string what) {
  last_error_ = "process log " + path_ + ": " + std::move(what);
  if (db_ != nullptr) last_error_ += ": " + std::string(sqlite3_errmsg(db_));
  return status::kHostFailure;
}

Status FileProcessLog::Ready() {
  if (db_ != nullptr) return status::kOk;
  if (!MakeLogFile(path_)) return Fail("cannot be opened");
  sqlite3* db = nullptr;
  InitializeSqlite();
  const int rc = sqlite3_open_v2(path_.c_str(), &db,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                 nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_close_v2(db);
    return Fail("cannot be opened");
  }
  db_ = db;
  sqlite3_busy_timeout(db_, kBusyMilliseconds);
  if (sqlite3_exec(db_, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK) {
    const Status s = Fail("cannot be made");
    sqlite3_close_v2(db_);
    db_ = nullptr;
    return s;
  }
  return status::kOk;
}

Status FileProcessLog::Add(const services::ProcessLogRecord& record, std::int32_t* entry) {
  if (Status s = Ready()) return s;
  const core::Clock& clock = clock_ != nullptr ? *clock_ : core::SystemClock();
  const int rc = Run(db_,
                     "INSERT INTO process_log (date, time, program, key, value1, value2, state, "
                     "text) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                     {std::int64_t{clock.Today().ymd}, std::int64_t{clock.Now().hmsh},
                      Fixed(record.program, services::kProcessLogProgramWidth),
                      Fixed(record.key, services::kProcessLogKeyWidth),
                      std::int64_t{record.value1}, std::int64_t{record.value2},
                      std::int64_t{static_cast<int>(ProcessLogState::kRunning)},
                      Fixed(record.text, services::kProcessLogTextWidth)});
  if (rc != SQLITE_OK) return Fail("cannot be written");
  *entry = static_cast<std::int32_t>(sqlite3_last_insert_rowid(db_));
  // The entry's activity lock; a lock that cannot be taken leaves the entry
  // without one (its run then looks ended to others, never the reverse).
  if (!lock_file_.empty() && locks_ == nullptr)
    services::LockOwner::Open(lock_file_, &locks_);
  if (locks_ != nullptr && locks_->Lock(EntryLockName(*entry)) == status::kOk)
    mine_.push_back(*entry);
  return status::kOk;
}

Status FileProcessLog::UpdateText(std::int32_t entry, std::string_view text) {
  if (Status s = Ready()) return s;
  if (Run(db_, "UPDATE process_log SET text = ? WHERE number = ?",
          {Fixed(text, services::kProcessLogTextWidth), std::int64_t{entry}}) != SQLITE_OK)
    return Fail("cannot be written");
  return sqlite3_changes(db_) == 1 ? status::kOk : status::kNotFound;
}

Status FileProcessLog::End(std::int32_t entry, ProcessLogState state) {
  if (state == ProcessLogState::kRunning) return status::kInvalidValue;
  if (Status s = Ready()) return s;
  if (Run(db_, "UPDATE process_log SET state = ? WHERE number = ?",
          {std::int64_t{static_cast<int>(state)}, std::int64_t{entry}}) != SQLITE_OK)
    return Fail("cannot be written");
  const bool ended = sqlite3_changes(db_) == 1;
  if (ended) {
    const auto it = std::find(mine_.begin(), mine_.end(), entry);
    if (it != mine_.end()) {
      mine_.erase(it);
      locks_->UnlockNow(EntryLockName(entry));
    }
  }
  return ended ? status::kOk : status::kNotFound;
}

Status FileProcessLog::List(std::vector<services::ProcessLogListing>* out) {
  std::vector<ProcessLogEntry> entries;
  std::string error;
  if (ReadProcessLog(path_, &entries, &error) != status::kOk) {
    last_error_ = error;
    return status::kHostFailure;
  }
  out->clear();
  for (ProcessLogEntry& e : entries) out->push_back({e.number, std::move(e.record), e.state});
  return status::kOk;
}

bool FileProcessLog::Active(std::int32_t entry) {
  std::vector<services::ProcessLogListing> entries;
  if (List(&entries) != status::kOk) return false;
  const auto it = std::find_if(entries.begin(), entries.end(),
                               [&](const services::ProcessLogListing& e) {
                                 return e.number == entry;
                               });
  if (it == entries.end() || it->state != ProcessLogState::kRunning) return false;
  if (std::find(mine_.begin(), mine_.end(), entry) != mine_.end()) return true;
  if (lock_file_.empty()) return true;
  if (locks_ == nullptr && services::LockOwner::Open(lock_file_, &locks_) != status::kOk)
    return true;
  return locks_->Test(EntryLockName(entry)) == status::kLockBusy;
}

Status ReadProcessLog(const std::string& path, std::vector<ProcessLogEntry>* out,
                      std::string* error) {
  out->clear();
  sqlite3* db = nullptr;
  InitializeSqlite();
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc == SQLITE_CANTOPEN) {
    sqlite3_close_v2(db);
    return status::kOk;  // no run has logged yet
  }
  if (rc == SQLITE_OK) {
    sqlite3_busy_timeout(db, kBusyMilliseconds);
    rc = Run(db,
             "SELECT number, date, time, program, key, value1, value2, state, text "
             "FROM process_log ORDER BY number",
             {}, [&](sqlite3_stmt* stmt) {
               ProcessLogEntry e;
               e.number = sqlite3_column_int(stmt, 0);
               e.date = core::Date{sqlite3_column_int(stmt, 1)};
               e.time = core::Time{sqlite3_column_int(stmt, 2)};
               e.record.program = Text(stmt, 3);
               e.record.key = Text(stmt, 4);
               e.record.value1 = static_cast<std::int16_t>(sqlite3_column_int(stmt, 5));
               e.record.value2 = static_cast<std::int16_t>(sqlite3_column_int(stmt, 6));
               e.state = static_cast<ProcessLogState>(sqlite3_column_int(stmt, 7));
               e.record.text = Text(stmt, 8);
               out->push_back(std::move(e));
             });
  }
  if (rc != SQLITE_OK && error != nullptr)
    *error = path + ": the process log cannot be read: " + sqlite3_errmsg(db);
  sqlite3_close_v2(db);
  return rc == SQLITE_OK ? status::kOk : status::kHostFailure;
}

}  // namespace host::db
