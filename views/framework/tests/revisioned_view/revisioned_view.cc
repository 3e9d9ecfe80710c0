/*
 * Derives two view libraries from the plain test view, replacing its roto ID, source name and
 * revision event hook. Both share one definition and one set of hooks, and differ in their
 * constants and in the revision depth given last.
 */
#include "revisioned_view/revisioned_view.h"

#include <string>

#include "framework/instance.h"
#include "framework/view_library.h"
#include "host/core/text.h"
#include "host/runtime/completion.h"
#include "test_view/test_view.h"
#include "test_view/test_view_hooks.h"

namespace qm::framework::revisionedview {
namespace {

Status RevisionEvent(Instance& in, std::int32_t operation) {
  // With C as the current record, operation -10100 gives "revision event -10100 C".
  host::runtime::Trace("revision event " + std::to_string(operation) + " " +
                           host::core::TextGet(in.FieldPtr(testview::kOptField), 12),
                       SessionIdOf(in));
  return 0;
}

LibraryConstants WithRoto(const char* roto_id, const char* source_name) {
  LibraryConstants c = testview::Constants();
  c.roto_id = roto_id;
  c.source_name = source_name;
  return c;
}

// Must stay above the libraries built from it, because objects here are initialised in order of
// definition.
const Hooks kHooks = [] {
  Hooks h = testview::TestViewHooks();
  h.revision_event = RevisionEvent;
  return h;
}();

const LibraryConstants kOneLevel = WithRoto(kOneLevelRotoId, "qmfwrev1");
const LibraryConstants kTwoLevels = WithRoto(kTwoLevelRotoId, "qmfwrev2");

}  // namespace

const ViewLibrary kOneLevelLibrary{testview::Definition(), kOneLevel, kHooks, true, 1};
const ViewLibrary kTwoLevelLibrary{testview::Definition(), kTwoLevels, kHooks, true, 2};

}  // namespace qm::framework::revisionedview
