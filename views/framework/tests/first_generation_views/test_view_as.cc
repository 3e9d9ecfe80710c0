// The exports of the test view under the roto ID QM_TEST_ROTO_ID, in the
// revisioned build (one level) when QM_TEST_REVISIONED is defined true.
#include "first_generation_views/first_generation_views.h"
#include "test_view/test_view.h"
#include "test_view/test_view_hooks.h"

namespace qm::framework::firstgenviews {
namespace {

const LibraryConstants kRotoConstants = WithRoto(testview::Constants(), QM_TEST_ROTO_ID);
const Hooks kHooks = testview::TestViewHooks();
#ifndef QM_TEST_REVISIONED
#define QM_TEST_REVISIONED false
#endif
const ViewLibrary kLibrary{testview::Definition(), kRotoConstants, kHooks, QM_TEST_REVISIONED, 1};

}  // namespace
}  // namespace qm::framework::firstgenviews

QM_VIEW_LIBRARY_ENTRY_POINTS(qm::framework::firstgenviews::kLibrary)
