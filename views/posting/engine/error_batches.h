// Error batches: after the batch loop, still inside the run's transaction,
// every entry posting refused is copied, with its payee, details,
// sub-details, adjustments, job-cost lines and optional fields, into a new
// batch of the same bank and type (one per source batch), through the
// third set of batch views (the error slots). The error batch is open
// (STATUS 0, or 4 when it holds printed cheques whose transactions were
// re-pointed to it), not ready to post, described by message 37957; each
// posting-error row records it in NEWBATCHID.
//
// Our rules beyond the letter of the copy:
// - Whole batch or single entry is decided per posting-error row: a row
//   with entry "00000" (the batch was refused whole) copies every entry of
//   its batch, any other row its own entry only.
// - The messages the copy itself posts are taken off the session's error
//   list; the run's earlier messages stay.
// - Every detail of a copied entry is copied (the row's detail number,
//   "0000000200" for an entry refusal, does not narrow the copy).
// - A printed cheque's transaction is re-pointed to the error batch.
//
// A failing copy posts 38007 and answers 1000; the run then rolls back.
// Nothing with POSTTYPE 2, for a run without posting-error rows, and for
// a batch refused by bank security (kind 19).
//
// The driver is ErrorBatchesCreate (run_steps.h).
#pragma once
