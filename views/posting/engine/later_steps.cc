// QM0095 posting: the steps of a run and the commands of QMPOST that are not
// built yet (run_steps.h). Each answers 0 and does nothing: a run creates
// no EFT file. The batch loop is batch_loop.cc, the cheque commands
// cheques.cc, the reference checks reference_checks.cc, the error batches
// error_batches.cc, the ledger batches ledger_dispatch.cc.
#include "run_steps.h"

namespace qm::posting {

void EftOutputAbort(Instance&) {}
Status EftFileRecreate(Instance&) { return 0; }

}  // namespace qm::posting
