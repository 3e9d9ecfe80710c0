// The process log of a company, on a connection of its own: for a company
// file, in a SQLite file beside it (ProcessLogFilePath: the database path
// followed by ".log", as the lock and key files are named); for a company
// on a PostgreSQL server, in a table of its database (ProcessLogFilePath:
// the company's URI itself).
//
// Why not on the company's connection: a posting run holds the company's
// write lock for its whole transaction, so a second run's entry would wait
// for it, and an entry written on the run's connection would roll back with
// the run. Here every Add, UpdateText and End is committed at once (a log
// file in WAL mode, synchronous FULL; on a server outside the company's
// write lock), so an entry survives whatever happens to the run (a
// rollback, a killed process) and other connections read it while the run
// goes on.
//
// A log file has its company file's permission bits. The file (or table) is
// made on the first Add; a session that never logs leaves none. A log that
// cannot be opened or written answers kHostFailure (last_error() says why)
// and the caller goes on without it.
//
// Activity: a log given its company (`locks_of`) holds, for each entry it
// added and has not ended, a named lock of that company ("process log
// entry" and the number; OpenCompanyLocks: the lock file, or the server's
// advisory locks). They are freed when the log (the session) goes or its
// process dies, so another session's activity test sees whether the adding
// session still lives. Without a company every running entry counts as
// active.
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

namespace host::db {

namespace engine {
class Connection;
}

// The log of the company `database_path` names: its log file, or for a
// company on a server the company's URI.
std::string ProcessLogFilePath(const std::string& database_path);
// Removes the log file of `database_path` (with its SQLite side files), if
// any: a company made where another one was starts with an empty log. (A
// company on a server keeps its log in its database.)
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
  // A log at `path` (ProcessLogFilePath); nothing is opened yet. `clock`:
  // what stamps an entry (null: the system clock). `locks_of`: the company
  // whose named locks carry the entries' activity (empty: none).
  explicit FileProcessLog(std::string path, const core::Clock* clock = nullptr,
                          std::string locks_of = {});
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
  std::string locks_of_;
  std::unique_ptr<services::LockOwner> locks_;  // opened at the first Add
  std::vector<std::int32_t> mine_;              // entries added here, not yet ended
  std::unique_ptr<engine::Connection> db_;
  std::string last_error_;
};

// Every entry of the log at `path`, oldest first, on a connection of its
// own (read only). A missing file (or table) is an empty log (0); a log that
// cannot be read kHostFailure with *error saying why.
Status ReadProcessLog(const std::string& path, std::vector<ProcessLogEntry>* out,
                      std::string* error = nullptr);

}  // namespace host::db
