// The exports of the line test view under the roto ID QM_TEST_ROTO_ID.
#include "compose_views/compose_views.h"
#include "first_generation_views/first_generation_views.h"

namespace qm::framework::firstgenviews {
namespace {

using composeviews::kLineLibrary;

const LibraryConstants kRotoConstants = WithRoto(kLineLibrary.constants, QM_TEST_ROTO_ID);
const ViewLibrary kLibrary{kLineLibrary.definition, kRotoConstants, kLineLibrary.hooks, false, 1};

}  // namespace
}  // namespace qm::framework::firstgenviews

QM_VIEW_LIBRARY_ENTRY_POINTS(qm::framework::firstgenviews::kLibrary)
