// Test libraries that stand in for views of the first generation and the
// per-view forms, which the framework chooses by roto ID: each is an
// existing test view (or the small header view below) built again under a
// roto ID that carries the forms under test, registered in the test
// registry only. The entry sources take the roto ID from the compile
// definition QM_TEST_ROTO_ID.
//
// - The test view (test_view/test_view.h) as QM0003: no partners, its own
//   IdList, the Put without undo, the strict RevisionList; and in the
//   revisioned build as QM0005, for the strict RevisionList's re-keying.
// - The line view (compose_views/compose_views.h) as QM0066 (records without
//   roll-ups, Verify without tail, attributes without links), as QM0010
//   (Put without undo, Verify without tail; roll-ups kept) and as QM0024
//   (a parent key too long answers message 32723).
// - The header view, a header with details composed in slots 0 to 3, as
//   QT0181 (the template), QM0018 (Init, Read and fetch cancel slots 0 and
//   1), QM0023 (Init cancels them), QM0011 (a new record is refused while
//   details are composed; Insert posts them first) and QM0009 (a child
//   whose key is not longer than the header's is refused with 32723).
#pragma once

#include <cstdint>

#include "framework/view_library.h"

namespace qm::framework::firstgenviews {

// The constants of a view under another roto ID.
inline LibraryConstants WithRoto(const LibraryConstants& constants, const char* roto_id) {
  LibraryConstants c = constants;
  c.roto_id = roto_id;
  return c;
}

inline constexpr const char* kTemplateHeaderRotoId = "QT0181";
// The header view's details: the revisioned test view (one level).
inline constexpr const char* kDetailRotoId = "QT0413";
inline constexpr int kHeaderSlots = 4;

namespace header {
enum Field : std::int32_t {
  kHeaderId = 1,  // text 6, key 0
  kDesc = 2,      // text 30
};
}  // namespace header

extern const ViewLibrary kHeaderLibrary;  // as QT0181

}  // namespace qm::framework::firstgenviews
