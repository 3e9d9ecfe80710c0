// QM0095 posting: the steps of a run and the commands of QMPOST that are not
// built yet (run_steps.h). Each answers 0 and does nothing: a run over ready
// batches posts nothing, creates no error or sub-ledger batch and writes no
// EFT file; the cheque commands and the reference checks change nothing
// (no reference is reported taken).
#include "run_steps.h"

namespace qm::posting {

Status BatchesPost(Instance& in) {
  RunState& st = RunStateOf(in);
  st.batches_posted = st.entries_processed = st.entries_refused = st.errors_written = 0;
  st.something_posted = st.eft_files = 0;
  st.batch_passed = false;
  return 0;
}
Status ErrorBatchesCreate(Instance&) { return 0; }
Status CheckPostedTotals(Instance&) { return 0; }
Status SubledgerBatchesPost(Instance&) { return 0; }
void EftOutputAbort(Instance&) {}
Status EftFileRecreate(Instance&) { return 0; }
Status ChequeNumbering(Instance&) { return 0; }
Status PrintStatusByBatch(Instance&) { return 0; }
Status ReferenceRangeCheck(Instance&, bool* duplicates) {
  *duplicates = false;
  return 0;
}
Status BatchRangeReferenceCheck(Instance&, bool* duplicates) {
  *duplicates = false;
  return 0;
}

}  // namespace qm::posting
