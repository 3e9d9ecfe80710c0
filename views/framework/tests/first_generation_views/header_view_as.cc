// The exports of the header test view under the roto ID QM_TEST_ROTO_ID.
#include "first_generation_views/first_generation_views.h"

namespace qm::framework::firstgenviews {
namespace {

const LibraryConstants kRotoConstants = WithRoto(kHeaderLibrary.constants, QM_TEST_ROTO_ID);
const ViewLibrary kLibrary{kHeaderLibrary.definition, kRotoConstants, kHeaderLibrary.hooks, false,
                           1};

}  // namespace
}  // namespace qm::framework::firstgenviews

QM_VIEW_LIBRARY_ENTRY_POINTS(qm::framework::firstgenviews::kLibrary)
