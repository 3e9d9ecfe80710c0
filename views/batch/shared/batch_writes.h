// Writes into a batch while other sessions work on it: every batch view
// that writes an entry or anything under it (details, applied documents,
// adjustments, job-cost rows, payee) asks here first whether the batch
// still takes writes, as the batch is stored at that moment.
//
// A batch's row can change under a session that read it earlier: posting
// closes it, a deletion marks it deleted, another clerk's entry moves its
// counters. So the stored row is read at each write, never the copy the
// caller read before. The system's own runs (posting, a batch deletion, a
// batch generation), which hold the batch lock or a generation marker
// themselves, name themselves (framework/system_run.h) or write as system
// writers (instance mode 10): they are not asked, and their own rollback
// covers them. Every other write is asked, inside a caller's database
// transaction too: an import's rows into a posted batch are refused as a
// user's would be.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/instance.h"

namespace qm::batch {

using framework::Instance;
using framework::Status;

// The stored row of a batch (QMBCTL), as far as a write needs it.
struct StoredBatch {
  bool found = false;
  std::int16_t status = 0;      // STATUS: 0 Open ... 5 Posting in Progress
  bool active = true;           // ACTIVESW "A"
  std::int32_t entries = 0;     // CNTENTRY
  std::int32_t next_entry = 0;  // NEXTENTRY
};

// Whether the stored batch is closed to entries for good: Deleted, Posted,
// Partially Posted, Posting in Progress, or inactive.
bool Closed(const StoredBatch& batch);

// Reads batch `batch_id`'s stored row through the instance's connection
// (inside its transaction, so a write of its own is seen). 0, with
// out->found false when there is no such row, or the store's failure.
Status ReadStoredBatch(Instance& in, std::string_view batch_id, StoredBatch* out);

// While it lives, the writes of batch `batch_id` that an entry's save makes
// after it asked the batch (its lines, payee and values posted with it, the
// roll-up into the batch row) are not asked again: the save asked once, for
// all of them, inside its own savepoint.
class BatchAsked {
 public:
  BatchAsked(const Instance& in, std::string_view batch_id);
  ~BatchAsked();
  BatchAsked(const BatchAsked&) = delete;
  BatchAsked& operator=(const BatchAsked&) = delete;

 private:
  void* state_ = nullptr;
  std::string kept_;
};

// Whether the batch row that the view `batch` holds (a composed batch
// control, as read) is closed, as Closed says; false without a batch.
bool ClosedAsHeld(QmViewHandle batch);

// True when the write is the system's own: a run that named itself
// (framework::SystemRun) or a system writer (instance mode 10). A caller's
// open transaction alone is none.
bool SystemWrite(const Instance& in);

// Whether batch `batch_id` takes a write of entry `entry_no`: 0 when it is
// open (Open or Printed, active) and no other session holds its batch lock
// (tested as ValidPost does: taken and released at once, so the holder's
// own session passes), or no such batch is stored. Otherwise the refusal,
// 1000, with a message naming the batch, the entry and why. Nothing is
// asked for a system write. `stored` (when given) receives the row read.
Status BatchTakesWrites(Instance& in, std::string_view batch_id, std::string_view entry_no,
                        StoredBatch* stored = nullptr);

// Whether the row of batch `batch_id` itself takes a write made inside a
// caller's database transaction that is no system run (an import's): 0 when
// the stored batch is open and no other session holds its lock, else 1000
// with a message naming the batch and why. Outside a caller's transaction
// the row is the batch screen's, which holds the batch's lock and whose puts
// the batch's status rules check (a Partially Posted batch may be readied
// again): nothing is asked there, nor for a system write.
Status BatchRowTakesWrites(Instance& in, std::string_view batch_id);

// The same for the record of a view whose key begins with BATCHID (field 1)
// and ENTRYNO (field 2): the entry header and everything under it.
Status RecordBatchTakesWrites(Instance& in);

// The batch control named by an entry header's handle fields (QMBCTLRVH,
// QMBCTLVW): the batch as the header's session holds it.
QmViewHandle BatchOfHeader(QmViewHandle header);

// Whether entry `entry_no`, new in this session, lost its number: the
// stored batch row's NEXTENTRY has passed it while the batch as this
// session holds it (`batch`, its composed batch control) still offered it,
// so another session saved an entry under that number meanwhile.
bool EntryNumberTaken(QmViewHandle batch, std::string_view entry_no, const StoredBatch& stored);

// The entry header's PROCESSCMD by which a row under the entry asks it
// whether its number was taken (EntryRowTakesWrites): when the entry is new
// and it was, the header refuses with 35685 and gives up the entry's
// pending rows as its own save does.
inline constexpr std::int16_t kNumberTakenCommand = 98;

// The insert of a new row under an entry (a detail line, the payee:
// BATCHID and ENTRYNO its fields 1 and 2) whose entry header is composed as
// `header`: RecordBatchTakesWrites, then `insert`. A row entered under a
// number another session has meanwhile saved an entry under is refused as
// the entry's save would be, by the header (35685: "... this entry was not
// saved and its lines were discarded"), the entry's pending rows given up:
// before `insert` when the stored batch shows it, and in place of the
// store's key check (naming only a table) when the other entry was saved
// between that look and `insert`. Such a row is never written into the
// other session's entry.
Status EntryRowInsert(Instance& in, QmViewHandle header, Status (*insert)(Instance&));

}  // namespace qm::batch
