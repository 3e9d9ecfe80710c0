// The EFT writer of a posting run and of the re-creation (POSTTYPE 3): the
// views it reads, the payment file of an EFT batch from its first entry to
// its close, and its delivery.
//
// The file of a batch is written into a temporary file beside its final
// name (eft_file.h). EftBatchEnd finishes (and signs) it and queues it; the
// run renames every queued file into place after its commit
// (EftFilesDeliver) or removes them when it rolls back (EftOutputAbort,
// run_steps.h). The re-creation delivers at its close.
//
// Every failure of the writer counts one EFT error of the run
// (RunState::eft_errors) and answers its status; the posting run then
// fails (38005), and no file of the run is delivered.
#pragma once

#include "batch_posting.h"
#include "posting.h"

namespace qm::posting {

// At the start of a batch (EFTInit): 0 when the batch is no EFT batch or the
// file support is ready; the failure (already reported) otherwise.
Status EftInit(Instance& in);
// The EFT check of the current entry (part of the entry check, after the
// duplicate reference search): with the EFT application active, an EFT
// batch and the entry's SWEFT set, the payee must belong to the entry and be
// approved with an account and a bank name, and the entry must be a payment;
// else 38072 and 1000 (the run fails).
Status EftEntryCheck(Instance& in, const ViewRecord& h);
// The entry's records into the batch's file (after its header-level
// records); opens the file at the first entry.
Status EftEntryWrite(Instance& in, const ViewRecord& h);
// After the batch's last entry: the trailer, the EFT views released, the
// file closed, finished, signed and queued.
Status EftBatchEnd(Instance& in);
// After the run's commit: every queued file renamed into place. A rename
// that fails posts 38044 with the file's path (the file must be written
// again by POSTTYPE 3) and answers its status.
Status EftFilesDeliver(Instance& in);

}  // namespace qm::posting
