// Transfer batches and the copies of batch rows that posting writes into
// batches of its own.
//
// A bank transfer is entered once, in a transfer batch (BATCHTYPE 1) of the
// paying bank; each entry's MISCCODE names the receiving bank. Posting a
// transfer entry writes the paying side as usual and, through the second
// set of batch views (the transfer slots), an entry of a batch of the
// receiving bank: batch source 8, ready to post, described by message 37976
// with the paying batch's number. Consecutive entries to one receiving bank
// go into one generated batch; a change of receiving bank starts another.
// Each receiving detail is its paying detail negated. Nothing happens for
// other batch types or with POSTTYPE 2.
//
// Everything is written inside the run's transaction (and the entry's
// savepoint): a failed run leaves no generated batch, and an entry refused
// after its transfer entry was begun gives back the generated batch's state
// with TransferRestore.
#pragma once

#include <cstdint>
#include <string>

#include "framework/chain.h"
#include "framework/view_record.h"
#include "posting.h"

namespace qm::posting {

// The run's memory of the generated batch being filled.
struct TransferState {
  std::string receiving_bank;  // blank: none yet in this paying batch
  std::string batch_id;        // the generated batch
  std::string entry_no;        // the generated entry of the current paying entry
};
TransferState& TransferStateOf(Instance& in);

// When a batch starts: forgets the receiving bank of the previous batch.
void TransferBatchStart(Instance& in);
// Before the entry's transaction header: the generated batch for the
// entry's receiving bank (the previous one marked ready when the bank
// changes), then a new entry in it. 0 or the failure (1000 or the status).
Status TransferBctlWrite(Instance& in, const ViewRecord& h);
Status TransferBtchGenerate(Instance& in, const ViewRecord& h);
// Per paying detail `d`: the receiving detail.
Status TransferDetlAdd(Instance& in, const ViewRecord& d);
// After the entry's details: the new entry inserted.
Status TransferBtchInsert(Instance& in);
// After the batch's last entry: the last generated batch marked ready.
Status TransferBatchEnd(Instance& in);
// An entry refused after its transfer entry was begun: the state as it
// was before (`before`), the transfer views' pending lines dropped.
void TransferRestore(Instance& in, const TransferState& before);

// Copies the optional-field rows of `source_slot` under `filter` into
// `target_slot`, each under the keys `keys` (name, value) of the new row:
// OPTFIELD, VALUE and the six attributes TYPE, LENGTH, DECIMALS, ALLOWNULL,
// VALIDATE, SWSET. The first failing insert ends the walk with the
// diagnostics `routine`; its status.
Status CopyOptionalFields(Instance& in, int source_slot, const std::string& filter,
                          int target_slot,
                          std::initializer_list<std::pair<const char*, std::string>> keys,
                          std::string_view routine);

}  // namespace qm::posting
