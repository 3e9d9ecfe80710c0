#include "host/db/process_log_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <initializer_list>
#include <utility>
#include <variant>

#include "host/db/company_address.h"
#include "host/db/server_locks.h"
#include "sql_engine.h"

namespace host::db {

namespace {

using services::ProcessLogState;

constexpr std::chrono::milliseconds kBusyWait{30000};
constexpr std::string_view kLogSuffix = ".log";
// A log whose company file cannot be found is kept as a company is made:
// read and write for the owner, read for the group.
constexpr mode_t kLogModeWithoutCompany = 0640;

// The log's table (in the log file, or beside the company's tables on a
// server), numbered by the engine's counter key.
std::string Schema(const engine::Dialect& d) {
  return std::string("CREATE TABLE IF NOT EXISTS process_log (number ") + d.counter_key +
         ", date " + d.integer + " NOT NULL, time " + d.integer + " NOT NULL," +
         " program TEXT NOT NULL, key TEXT NOT NULL, value1 " + d.integer +
         " NOT NULL, value2 " + d.integer + " NOT NULL, state " + d.integer +
         " NOT NULL, text TEXT NOT NULL)";
}

std::string Fixed(std::string_view text, std::size_t width) {
  std::string out(text.substr(0, width));
  out.resize(width, ' ');
  return out;
}

using Arg = std::variant<std::int64_t, std::string_view>;

// One statement with its arguments bound in order (integers and texts);
// `row` sees each result row. kOk, or the engine's failure; *changes (when
// given): the rows it changed.
template <class Row>
engine::Result Run(engine::Connection& c, const char* sql, std::initializer_list<Arg> args,
                   Row&& row, std::int64_t* changes = nullptr) {
  std::unique_ptr<engine::Statement> st;
  if (engine::Result r = c.Prepare(sql, &st); r != engine::kOk) return r;
  int i = 1;
  for (const Arg& a : args) {
    if (const auto* n = std::get_if<std::int64_t>(&a))
      st->BindInt64(i++, *n);
    else
      st->BindText(i++, std::get<std::string_view>(a));
  }
  engine::Result r;
  while ((r = st->Step()) == engine::kRow) row(*st);
  if (changes) *changes = st->Changes();
  return r == engine::kDone ? engine::kOk : r;
}

engine::Result Run(engine::Connection& c, const char* sql, std::initializer_list<Arg> args,
                   std::int64_t* changes = nullptr) {
  return Run(c, sql, args, [](engine::Statement&) {}, changes);
}

bool OnServer(const std::string& path) { return EngineOf(path) == CompanyEngine::kPostgres; }

}  // namespace

std::string ProcessLogFilePath(const std::string& database_path) {
  if (OnServer(database_path)) return database_path;
  return database_path + std::string(kLogSuffix);
}

void RemoveProcessLog(const std::string& database_path) {
  if (OnServer(database_path)) return;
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

FileProcessLog::FileProcessLog(std::string path, const core::Clock* clock, std::string locks_of)
    : path_(std::move(path)), clock_(clock), locks_of_(std::move(locks_of)) {}

FileProcessLog::~FileProcessLog() = default;

Status FileProcessLog::Fail(std::string what) {
  last_error_ = "process log " + CompanyDisplayName(path_) + ": " + std::move(what);
  if (db_ != nullptr) last_error_ += ": " + db_->ErrorMessage();
  return status::kHostFailure;
}

Status FileProcessLog::Ready() {
  if (db_ != nullptr) return status::kOk;
  if (!OnServer(path_) && !MakeLogFile(path_)) return Fail("cannot be opened");
  engine::Options options;
  options.busy_timeout = kBusyWait;
  options.create = true;
  // Entries are committed one by one and never wait for a run that holds
  // the company's write lock.
  options.write_lock = false;
  std::string error;
  if (engine::Connection::Open(path_, options, &db_, &error) != engine::kOk)
    return Fail("cannot be opened: " + error);
  // Two sessions making the table at once on a server: the second's
  // CREATE may fail on the first's catalogue row; once made, it stands.
  engine::Result r = db_->Execute(Schema(db_->dialect()));
  if (r != engine::kOk) r = db_->Execute(Schema(db_->dialect()));
  if (r != engine::kOk) {
    const Status s = Fail("cannot be made");
    db_.reset();
    return s;
  }
  return status::kOk;
}

Status FileProcessLog::Add(const services::ProcessLogRecord& record, std::int32_t* entry) {
  if (Status s = Ready()) return s;
  const core::Clock& clock = clock_ != nullptr ? *clock_ : core::SystemClock();
  std::int64_t number = 0;
  const engine::Result r =
      Run(*db_,
          "INSERT INTO process_log (date, time, program, key, value1, value2, state, text)"
          " VALUES (?, ?, ?, ?, ?, ?, ?, ?) RETURNING number",
          {std::int64_t{clock.Today().ymd}, std::int64_t{clock.Now().hmsh},
           Fixed(record.program, services::kProcessLogProgramWidth),
           Fixed(record.key, services::kProcessLogKeyWidth), std::int64_t{record.value1},
           std::int64_t{record.value2}, std::int64_t{static_cast<int>(ProcessLogState::kRunning)},
           Fixed(record.text, services::kProcessLogTextWidth)},
          [&](engine::Statement& st) { number = st.Int64(0); });
  if (r != engine::kOk || number == 0) return Fail("cannot be written");
  *entry = static_cast<std::int32_t>(number);
  // The entry's activity lock; a lock that cannot be taken leaves the entry
  // without one (its run then looks ended to others, never the reverse).
  if (!locks_of_.empty() && locks_ == nullptr) OpenCompanyLocks(locks_of_, &locks_);
  if (locks_ != nullptr && locks_->Lock(EntryLockName(*entry)) == status::kOk)
    mine_.push_back(*entry);
  return status::kOk;
}

Status FileProcessLog::UpdateText(std::int32_t entry, std::string_view text) {
  if (Status s = Ready()) return s;
  std::int64_t changed = 0;
  if (Run(*db_, "UPDATE process_log SET text = ? WHERE number = ?",
          {Fixed(text, services::kProcessLogTextWidth), std::int64_t{entry}},
          &changed) != engine::kOk)
    return Fail("cannot be written");
  return changed == 1 ? status::kOk : status::kNotFound;
}

Status FileProcessLog::End(std::int32_t entry, ProcessLogState state) {
  if (state == ProcessLogState::kRunning) return status::kInvalidValue;
  if (Status s = Ready()) return s;
  std::int64_t changed = 0;
  if (Run(*db_, "UPDATE process_log SET state = ? WHERE number = ?",
          {std::int64_t{static_cast<int>(state)}, std::int64_t{entry}}, &changed) != engine::kOk)
    return Fail("cannot be written");
  const bool ended = changed == 1;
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
  if (locks_of_.empty()) return true;
  if (locks_ == nullptr && OpenCompanyLocks(locks_of_, &locks_) != status::kOk) return true;
  return locks_->Test(EntryLockName(entry)) == status::kLockBusy;
}

Status ReadProcessLog(const std::string& path, std::vector<ProcessLogEntry>* out,
                      std::string* error) {
  out->clear();
  const bool on_server = OnServer(path);
  struct stat file {};
  if (!on_server && ::stat(path.c_str(), &file) != 0) return status::kOk;  // no run has logged yet
  engine::Options options;
  options.busy_timeout = kBusyWait;
  options.read_only = true;
  std::unique_ptr<engine::Connection> db;
  std::string reason;
  engine::Result r = engine::Connection::Open(path, options, &db, &reason);
  // A database on a server without the table: no run has logged yet.
  bool made = true;
  if (r == engine::kOk && on_server) {
    made = false;
    r = Run(*db,
            "SELECT COUNT(*) FROM information_schema.tables"
            " WHERE table_schema = current_schema() AND table_name = 'process_log'",
            {}, [&](engine::Statement& st) { made = st.Int64(0) > 0; });
  }
  if (r == engine::kOk && made)
    r = Run(*db,
            "SELECT number, date, time, program, key, value1, value2, state, text "
            "FROM process_log ORDER BY number",
            {}, [&](engine::Statement& st) {
              ProcessLogEntry e;
              e.number = static_cast<std::int32_t>(st.Int64(0));
              e.date = core::Date{static_cast<std::int32_t>(st.Int64(1))};
              e.time = core::Time{static_cast<std::int32_t>(st.Int64(2))};
              e.record.program = st.Text(3);
              e.record.key = st.Text(4);
              e.record.value1 = static_cast<std::int16_t>(st.Int64(5));
              e.record.value2 = static_cast<std::int16_t>(st.Int64(6));
              e.state = static_cast<ProcessLogState>(st.Int64(7));
              e.record.text = st.Text(8);
              out->push_back(std::move(e));
            });
  if (r != engine::kOk && error != nullptr)
    *error = CompanyDisplayName(path) + ": the process log cannot be read: " +
             (db ? db->ErrorMessage() : reason);
  return r == engine::kOk ? status::kOk : status::kHostFailure;
}

}  // namespace host::db
