// The revision depth of each revisioned view, kept as data by roto ID.
//
// A revisioned view keeps its pending records in one revision level or in
// two (record_cache.h). The two-level form serves the views whose records
// are children of records that are themselves revisioned children (an
// optional-field value of a detail line, an adjustment of an applied
// document); every other revisioned view has one level. The one-level form
// differs in five places: a parent-link change discards level 1 (not level
// 2), RevisionPost acts for level 1 only, RevisionDirty answers for the one
// level whatever level is asked, RevisionList moves but never copies, and
// the parent's read and write events leave the revision path alone.
#pragma once

#include <span>
#include <string_view>

#include "framework/view_library.h"

namespace qm::framework {

struct RevisionFormViews {
  int levels;                             // 1 or 2
  std::span<const char* const> roto_ids;  // ascending
};
std::span<const RevisionFormViews> RevisionFormTable();

// 1 or 2 for a listed roto ID, 0 for any other.
int RevisionLevelsOf(std::string_view roto_id);
// The levels an instance of the library keeps: the table's answer for the
// library's roto ID, else the library's own ViewLibrary::revision_levels
// (libraries the table does not list, such as test views).
int LibraryRevisionLevels(const ViewLibrary& library);

}  // namespace qm::framework
