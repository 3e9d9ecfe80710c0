// QM0095 posting: the A/R receipt or refund of an allocating detail of an
// A/R entry (ledger_dispatch.h).
#include "batch_posting.h"
#include "diagnostics.h"

namespace qm::posting {

Status ArDocumentPost(Instance& in, const Rec&, const Rec&, std::string_view,
                      std::string_view) {
  // The receipt and refund writers are not built yet: the entry is refused.
  BatchRunOf(in).ledgers.last_status = 1000;
  Diagnostics(in, "XApiPostAR", 1000);
  return 1000;
}

}  // namespace qm::posting
