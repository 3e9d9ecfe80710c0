// The steps of a posting run that the run frame (run.cc) calls and other
// work fills in: the batch loop and the error batches, the sub-ledger
// checks and postings, the G/L records check and the transfer to G/L
// batches, the EFT output, and the cheque commands of QMPOST.
//
// Each is called at its place in the run with the run's state set up, its
// views open (opening.h) and, up to the commit, inside the run's database
// transaction. A step reports a failure through the diagnostics
// (diagnostics.h) and answers its status; the run then takes its failure
// path (rollback). Until a step is built it answers 0 and does nothing, so
// that a run over ready batches posts nothing and commits.
#pragma once

#include "posting.h"

namespace qm::posting {

// ---- Inside the run's transaction (batch_loop.cc, error_batches.cc, ledger_dispatch.cc) ----

// The batch loop over the run's range: selects, locks and posts each ready
// batch. Zeroes and fills the run's counters (batches posted, entries
// processed and refused, posting-error rows, something posted, EFT files,
// batch passed) and the bank totals it writes with UpdateBank. Answers 0 or
// the failure.
Status BatchesPost(Instance& in);
// Turns the entries the batch loop refused into error batches.
Status ErrorBatchesCreate(Instance& in);
// After the batch loop: each receipt and payment batch the run created
// takes the count and amount its documents added, one update a batch (the
// documents add to the batch's record, which the run does not write per
// document).
Status LedgerBatchTotalsWrite(Instance& in);
// Checks the totals of the sub-ledger batches the run created.
Status CheckPostedTotals(Instance& in);

// ---- G/L (gl_transfer.cc) ----

// POSTTYPE 0 only, when entries were posted: fails the run when the run's
// posting sequence has no QM G/L lines.
Status GlRecordsCheck(Instance& in);
// With TRNSFRGL 1 and something posted: the run's QM G/L entries into G/L
// batches. An answer above 0 other than 10 fails the run.
Status GlTransfer(Instance& in);
// After the commit (unless POSTTYPE 2, with AUTOPOSTGL and TRNSFRGL 1):
// posts the G/L batch the transfer created. Its failure reports its own
// messages and does not undo the committed run.
Status GlBatchPost(Instance& in);

// ---- After the commit (ledger_dispatch.cc) ----

// Posts the A/R, A/P and job-cost batches the run created (something
// posted only). Its failure does not undo the committed run.
Status SubledgerBatchesPost(Instance& in);

// ---- EFT (eft_writer.cc) ----

// Closes the EFT output of the run and removes every file it wrote and did
// not deliver (a run that rolls back delivers none).
void EftOutputAbort(Instance& in);
// POSTTYPE 3: writes the EFT file of a posted EFT batch again.
Status EftFileRecreate(Instance& in);

// ---- Cheques (cheques.cc, reference_checks.cc) ----

// POSTTYPE 2 with CHKSTATUS 0 or 1: numbers the void or alignment cheques.
Status ChequeNumbering(Instance& in);
// POSTTYPE 4: records the print status of the selected batches.
Status PrintStatusByBatch(Instance& in);
// The reference-range check of a print run (POSTTYPE 2 and 4 with
// SWCHKREF): true when a reference of the range is taken, or when the check
// could not tell (a problem posted: no batch, views that do not open ...).
Status ReferenceRangeCheck(Instance& in, bool* duplicates);
// POSTTYPE 5 with SWCHKREF: the references of the batch range; true as
// above.
Status BatchRangeReferenceCheck(Instance& in, bool* duplicates);

}  // namespace qm::posting
