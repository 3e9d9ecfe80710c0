#include "host/db/server_locks.h"

#include <unistd.h>

#include <map>

#include "host/db/company_address.h"
#include "sql_engine.h"

namespace host::db {
namespace {

using Mode = services::LockSpace::Mode;

// The advisory locks of one connection, with the mode each key is held in
// here: the server counts a session's advisory locks, the lock table
// converts them, so each key is held at most once in each mode and a
// conversion takes the new mode before it gives up the old one.
class AdvisoryLockSpace final : public services::LockSpace {
 public:
  explicit AdvisoryLockSpace(std::unique_ptr<engine::Connection> c)
      : c_(std::move(c)), opened_by_(getpid()) {}
  // A child made by fork() shares the connection and with it the parent's
  // locks: only the opening process frees them.
  ~AdvisoryLockSpace() override {
    if (getpid() == opened_by_ && !held_.empty())
      Call(unlock_all_, "SELECT pg_advisory_unlock_all()", 0);
  }

  Status Set(Mode mode, std::int64_t offset, std::int64_t length) override {
    if (mode != Mode::kFree) return Take(mode, offset);
    auto it = held_.lower_bound(offset);
    const auto end = length == 0 ? held_.end() : held_.lower_bound(offset + length);
    Status result = status::kOk;
    while (it != end) {
      if (Status s = Give(it->second, it->first); s != status::kOk) {
        result = s;
        ++it;
      } else {
        it = held_.erase(it);
      }
    }
    return result;
  }

  Status Test(std::int64_t offset) const override {
    // Whether a session other than this one holds the key (granted), in
    // this database, in either mode.
    auto* self = const_cast<AdvisoryLockSpace*>(this);
    bool held = false;
    const Status s = self->Call(
        self->test_,
        "SELECT EXISTS (SELECT 1 FROM pg_locks WHERE locktype = 'advisory' AND granted"
        " AND objsubid = 1 AND pid <> pg_backend_pid()"
        " AND database = (SELECT oid FROM pg_database WHERE datname = current_database())"
        " AND classid::bigint = ? AND objid::bigint = ?)",
        offset, &held, true);
    if (s != status::kOk) return s;
    return held ? status::kLockBusy : status::kOk;
  }

  Status TestRecord(std::int64_t offset) const override {
    // Record locks are held only exclusively, and a shared hold is granted
    // unless another session holds the key so: taken and given back in one
    // statement, it answers in constant time, where Test's look at pg_locks
    // reads every lock of the server, this session's record locks among
    // them. Another session's take refused in that moment tries again
    // (LockOwner::LockRecord).
    auto* self = const_cast<AdvisoryLockSpace*>(this);
    bool free = false;
    const Status s = self->Call(self->test_record_,
                                "SELECT CASE WHEN pg_try_advisory_lock_shared(?1)"
                                " THEN pg_advisory_unlock_shared(?1) ELSE false END",
                                offset, &free);
    if (s != status::kOk) return s;
    return free ? status::kOk : status::kLockBusy;
  }

 private:
  Status Take(Mode mode, std::int64_t key) {
    const auto it = held_.find(key);
    const Mode now = it == held_.end() ? Mode::kFree : it->second;
    if (now == mode) return status::kOk;
    bool granted = false;
    const Status s =
        mode == Mode::kExclusive
            ? Call(try_exclusive_, "SELECT pg_try_advisory_lock(?)", key, &granted)
            : Call(try_shared_, "SELECT pg_try_advisory_lock_shared(?)", key, &granted);
    if (s != status::kOk) return s;
    if (!granted) return status::kLockBusy;
    if (now != Mode::kFree) Give(now, key);
    held_[key] = mode;
    return status::kOk;
  }

  Status Give(Mode mode, std::int64_t key) {
    bool done = false;
    return mode == Mode::kExclusive
               ? Call(unlock_exclusive_, "SELECT pg_advisory_unlock(?)", key, &done)
               : Call(unlock_shared_, "SELECT pg_advisory_unlock_shared(?)", key, &done);
  }

  // Runs the one-row statement `sql` (prepared into *st at first use) with
  // the key (split as pg_locks shows it when `split`) and reads its boolean.
  Status Call(std::unique_ptr<engine::Statement>& st, const char* sql, std::int64_t key,
              bool* answer = nullptr, bool split = false) {
    if (!st && c_->Prepare(sql, &st) != engine::kOk) return status::kHostFailure;
    if (split) {
      st->BindInt64(1, static_cast<std::int64_t>(static_cast<std::uint64_t>(key) >> 32));
      st->BindInt64(2, key & 0xffffffff);
    } else if (st->ParameterCount() > 0) {
      st->BindInt64(1, key);
    }
    const engine::Result r = st->Step();
    if (r == engine::kRow && answer) *answer = st->Int64(0) != 0;
    st->Reset();
    return r == engine::kRow ? status::kOk : status::kHostFailure;
  }

  std::unique_ptr<engine::Connection> c_;
  pid_t opened_by_;
  std::map<std::int64_t, Mode> held_;
  std::unique_ptr<engine::Statement> try_exclusive_, try_shared_, unlock_exclusive_,
      unlock_shared_, unlock_all_, test_, test_record_;
};

}  // namespace

Status OpenServerLocks(const std::string& uri, std::unique_ptr<services::LockOwner>* out,
                       std::string* error) {
  std::unique_ptr<engine::Connection> c;
  std::string reason;
  if (engine::Connection::Open(uri, {}, &c, &reason) != engine::kOk) {
    if (error) *error = reason + " (named locks)";
    return status::kHostFailure;
  }
  *out = services::LockOwner::OnSpace(std::make_unique<AdvisoryLockSpace>(std::move(c)));
  return status::kOk;
}

Status OpenCompanyLocks(const std::string& company, std::unique_ptr<services::LockOwner>* out,
                        std::string* error) {
  if (EngineOf(company) == CompanyEngine::kPostgres) return OpenServerLocks(company, out, error);
  const std::string file = services::LockFilePath(company);
  if (services::LockOwner::Open(file, out) == status::kOk) return status::kOk;
  if (error) *error = file + ": cannot open the company's lock file";
  return status::kHostFailure;
}

}  // namespace host::db
