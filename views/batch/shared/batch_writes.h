// Writes into a batch while other sessions work on it: every batch view
// that writes an entry or anything under it (details, applied documents,
// adjustments, job-cost rows, payee) asks here first whether the batch
// still takes writes, as the batch is stored at that moment.
//
// A batch's row can change under a session that read it earlier: posting
// closes it, a deletion marks it deleted, another clerk's entry moves its
// counters. So the stored row is read at each write, never the copy the
// caller read before. Writes made inside a caller's database transaction
// (posting, a batch deletion, a batch generation) are the system's own
// runs, which hold the batch lock or a generation marker themselves; they
// are not asked, and their caller's rollback covers them.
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

// True when the write is the system's own run: inside a caller's database
// transaction, or by a system writer (instance mode 10).
bool SystemWrite(const Instance& in);

// Whether batch `batch_id` takes a write of entry `entry_no`: 0 when it is
// open (Open or Printed, active) and no other session holds its batch lock
// (tested as ValidPost does: taken and released at once, so the holder's
// own session passes), or no such batch is stored. Otherwise the refusal,
// 1000, with a message naming the batch, the entry and why. Nothing is
// asked for a system write. `stored` (when given) receives the row read.
Status BatchTakesWrites(Instance& in, std::string_view batch_id, std::string_view entry_no,
                        StoredBatch* stored = nullptr);

// The same for the record of a view whose key begins with BATCHID (field 1)
// and ENTRYNO (field 2): the entry header and everything under it.
Status RecordBatchTakesWrites(Instance& in);

}  // namespace qm::batch
