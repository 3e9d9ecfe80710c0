// The process log of a company in a SQLite file of its own beside the
// company database (ProcessLogFilePath: the database path followed by
// ".log", as the lock and key files are named).
//
// Why not in the company file: a posting run holds the company file's write
// lock for its whole transaction, so a second run's entry would wait for it,
// and an entry written on the run's connection would roll back with the run.
// Here every Add, UpdateText and End is committed at once (WAL, synchronous
// FULL) on the session's own connection to the log file, so an entry
// survives whatever happens to the run (a rollback, a killed process) and
// other connections read it while the run goes on.
//
// The file has its company file's permission bits. The file and its table
// are made on the first Add; a session that never
// logs leaves no file. A log that cannot be opened or written answers
// kHostFailure (last_error() says why) and the caller goes on without it.
//
// Activity: a log given the company's lock file holds, for each entry it
// added and has not ended, a named lock of that file ("process log entry"
// and the number). The kernel frees it when the log (the session) goes or
// its process dies, so another session's activity test sees at once
// whether the adding session still lives. Without a lock file every running
// entry counts as active.
//
// One FileProcessLog is one session's connection: used by one thread at a
// time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/core/date_time.h"
#include "host/services/lock_table.h"
#include "host/services/process_log.h"

struct sqlite3;

namespace host::db {

// The log file of the company whose database is at `database_path`.
std::string ProcessLogFilePath(const std::string& database_path);
// Removes the log file of `database_path` (with its SQLite side files), if
// any: a company made where another one was starts with an empty log.
void RemoveProcessLog(const std::string& database_path);

// One entry as the file holds it.
struct ProcessLogEntry {
  std::int32_t number = 0;
  core::Date date;  // when it was added (the host's clock)
  core::Time time;
  services::ProcessLogRecord record;
  services::ProcessLogState state = services::ProcessLogState::kRunning;
};

class FileProcessLog final : public services::ProcessLog {
 public:
  // A log of the file at `path`; nothing is opened yet. `clock`: what stamps
  // an entry (null: the system clock).
  explicit FileProcessLog(std::string path, const core::Clock* clock = nullptr,
                          std::string lock_file = {});
  ~FileProcessLog() override;
  FileProcessLog(const FileProcessLog&) = delete;
  FileProcessLog& operator=(const FileProcessLog&) = delete;

  Status Add(const services::ProcessLogRecord& record, std::int32_t* entry) override;
  Status UpdateText(std::int32_t entry, std::string_view text) override;
  Status End(std::int32_t entry, services::ProcessLogState state) override;
  Status List(std::vector<services::ProcessLogListing>* out) override;
  bool Active(std::int32_t entry) override;

  const std::string& last_error() const { return last_error_; }

 private:
  Status Ready();
  Status Fail(std::string what);

  std::string path_;
  const core::Clock* clock_;
  std::string lock_file_;
  std::unique_ptr<services::LockOwner> locks_;  // opened at the first Add
  std::vector<std::int32_t> mine_;              // entries added here, not yet ended
  sqlite3* db_ = nullptr;
  std::string last_error_;
};

// Every entry of the log file at `path`, oldest first, on a connection of
// its own (read only). A missing file is an empty log (0); a file that
// cannot be read kHostFailure with *error saying why.
Status ReadProcessLog(const std::string& path, std::vector<ProcessLogEntry>* out,
                      std::string* error = nullptr);

}  // namespace host::db
