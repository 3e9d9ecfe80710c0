// QM0095 posting: the steps of a run and the commands of QMPOST that are not
// built yet (run_steps.h). Each answers 0 and does nothing: a run creates
// no sub-ledger batch and writes no EFT file. The batch loop is
// batch_loop.cc, the cheque commands cheques.cc, the reference checks
// reference_checks.cc.
#include "run_steps.h"

namespace qm::posting {

Status CheckPostedTotals(Instance&) { return 0; }
Status SubledgerBatchesPost(Instance&) { return 0; }
void EftOutputAbort(Instance&) {}
Status EftFileRecreate(Instance&) { return 0; }

}  // namespace qm::posting
