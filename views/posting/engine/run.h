// The posting run: what Process of QMPOST does for POSTTYPE 0, 1, every
// value without a command of its own, and 2 with CHKSTATUS 2 or more.
//
// In order: the rights check; a process-log entry (key: company ID and
// "QMPOST  "); the named lock "QMPOST" (refused: 38052, answer 0); the
// meter (refused: 37343, answer 0); the posting views (opening.h); one
// database transaction (a savepoint inside a caller's) around the options
// read, the batch loop, the error batches, the posting sequence, the
// sub-ledger checks, the G/L records check and the G/L transfer
// (run_steps.h); the commit; then, outside the transaction, the G/L batch
// and the sub-ledger batches are posted, the views closed and the summary
// posted. "QMPOST" is released and the log entry ended on every way out.
//
// A failure after the views began to open rolls everything back and
// answers 1000; the log entry keeps the text of the last failing routine
// and ends "completed with errors". A failure after the commit does not undo
// the run: the run answers the commit's status and the log entry ends
// "completed with errors".
#pragma once

#include "posting.h"

namespace qm::posting {

// Rights: a run needs "QMPSTBL" or "QM1500"; SWLOCKTR 1 also "QMLOCKR".
// Refused: message 10123 and 1000, nothing written.
Status PostingRun(Instance& in);

}  // namespace qm::posting
