// QM0095 posting: the G/L side of a run (run_steps.h). Not built yet: the
// QM G/L entries and the transfer to G/L batches fill these in; until then a
// run checks nothing and transfers nothing here.
#include "run_steps.h"

namespace qm::posting {

Status GlRecordsCheck(Instance&) { return 0; }
Status GlTransfer(Instance&) { return 0; }
Status GlBatchPost(Instance&) { return 0; }

}  // namespace qm::posting
