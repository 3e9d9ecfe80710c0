// Host transactions of an instance: nested at most ten deep.
#include "framework/transaction_modes.h"
#include "framework/routines.h"
#include "host/db/store_status.h"
#include "instance_access.h"

namespace qm::framework {
namespace {

constexpr int kMaxDepth = 10;

// Posts the text under the library's source name and sends the status through DbHandBack, the way
// the store's own statuses go back.
Status HostError(Instance& in, Status status, const char* what) {
  PostHostError(SessionOf(in), std::string(in.constants().source_name) + ": " + what);
  return DbHandBack(in, status);
}

// Commit and roll back take the innermost level; a failure other than 32766
// ends every level (the store has rolled them back).
Status End(Instance& in, bool commit) {
  if (Own(in).transaction_depth == 0)
    return HostError(in, vs::kNoTransaction, "no transaction to end");
  const Status s = commit ? Own(in).database->Commit() : Own(in).database->Rollback();
  if (DbIsError(s)) {
    // With the count at zero, a further commit or roll back gets kNoTransaction without reaching
    // the store, and the next begin opens level one again.
    Own(in).transaction_depth = 0;
    return DbFail(in, s);
  }
  --Own(in).transaction_depth;
  return DbHandBack(in, s);
}

enum class Level { kPlain, kJoined, kWhole };

Status BeginLevel(Instance& in, Level level) {
  // Tested before the store is asked: at depth 9 a begin still opens the tenth level, at depth 10
  // it is refused.
  if (Own(in).transaction_depth >= kMaxDepth)
    return HostError(in, vs::kTooManyTransactions, "too many nested transactions");
  host::db::Database& db = *Own(in).database;
  const Status s = level == Level::kJoined  ? db.BeginJoined()
                   : level == Level::kWhole ? db.BeginWhole()
                                            : db.Begin();
  // A failed begin leaves the depth as it was, so the caller owes no commit or roll back for it.
  if (DbIsError(s)) return DbFail(in, s);
  ++Own(in).transaction_depth;
  return DbHandBack(in, s);
}

}  // namespace

Status TransactionBegin(Instance& in) { return BeginLevel(in, Level::kPlain); }
Status TransactionBeginJoined(Instance& in) { return BeginLevel(in, Level::kJoined); }
Status TransactionBeginWhole(Instance& in) { return BeginLevel(in, Level::kWhole); }

// The snapshot is not counted in transaction_depth and so takes none of the ten levels. Without a
// database there is nothing to open and the answer is 0, as it is for a status that is no error.
Status ReadSnapshotBegin(Instance& in) {
  if (Own(in).database == nullptr) return 0;
  const Status s = Own(in).database->BeginReadSnapshot();
  return DbIsError(s) ? DbFail(in, s) : 0;
}

void ReadSnapshotEnd(Instance& in) {
  if (Own(in).database != nullptr) Own(in).database->EndReadSnapshot();
}

Status TransactionCommit(Instance& in) { return End(in, true); }
Status TransactionRollback(Instance& in) { return End(in, false); }

}  // namespace qm::framework
