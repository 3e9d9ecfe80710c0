// The batch's rule for the optional-field values of its entries and their
// lines (QM0403, QM0404): their libraries carry this file, which gives the
// values' writes the question every write under an entry asks.
#include "batch_writes.h"
#include "views/optional/optional_values.h"

namespace qm::batch {
namespace {

const bool kGuardInstalled = (optional::SetBatchEntryGuard(RecordBatchTakesWrites), true);

}  // namespace
}  // namespace qm::batch
