// Finding a view's traits row: once per library, by its roto ID.
#include "framework/view_traits.h"

#include <algorithm>

#include "framework/definition.h"
#include "framework/instance.h"
#include "framework/view_library.h"
#include "instance_access.h"

namespace qm::framework {
namespace {

// Looks up a view's traits row by roto ID and keeps the result on the library, so the search runs
// once per library. IDs without a row share this default row, whose static lifetime lets its
// address be cached like a table row's.
constexpr ViewTraits kTemplateRow{};

}  // namespace

OpenParameters OpenParametersOf(OpenForm form) {
  using O = OpenForm;
  switch (form) {
    case O::kFirstGeneration:
    case O::kFirstGenerationOptionalFields: return {2, true, true};
    case O::kOneBlock: return {1, true, true};
    case O::kOneBlockNoHook: return {1, true, false};
    case O::kWithoutRevisions: return {1, false, true};
    case O::kWithoutRevisionsNoHook:
    case O::kSingleSlot:
    case O::kNoSlots:
    case O::kFourSlots: return {1, false, false};
    case O::kShortParentLink:
    case O::kTemplateOneSlot: return {0, true, false};
    case O::kTemplate: break;
  }
  // Reached by kTemplate, and by a value outside the listed forms.
  return {0, true, true};
}

int ViewTraits::AllPlainSlotKind(int slot) const {
  return slot == 0 && takes_parent ? kSlotParent : 5;
}

// A zero link_trailing means no parent link, not a link over every segment. Otherwise the trailing
// segments are dropped: 3 segments with link_trailing 1 give 2, and 1 with 2 clamps to 0.
int ViewTraits::ParentLinkSegments(int segments) const {
  return link_trailing == 0 ? 0 : std::max(0, segments - link_trailing);
}

const ViewTraits* TraitsRowOf(std::string_view roto_id) {
  const std::span<const ViewTraits> rows = TraitsRows();
  // The binary search needs TraitsRows() sorted ascending by roto_id; a row out of order could be
  // missed.
  const auto it = std::lower_bound(
      rows.begin(), rows.end(), roto_id,
      [](const ViewTraits& row, std::string_view id) { return row.roto_id < id; });
  // lower_bound stops at the first ID not less than the wanted one, so equality must still be
  // checked.
  return it != rows.end() && it->roto_id == roto_id ? &*it : nullptr;
}

const ViewTraits& TraitsOf(std::string_view roto_id) {
  const ViewTraits* row = TraitsRowOf(roto_id);
  return row != nullptr ? *row : kTemplateRow;
}

const ViewTraits& TraitsOf(const ViewLibrary& library) {
  const ViewTraits* row = library.traits.get();
  if (row == nullptr) {
    // Never null, so a miss is cached too and not searched again.
    row = &TraitsOf(library.constants.roto_id);
    library.traits.set(row);
  }
  return *row;
}

const ViewTraits& TraitsOf(const Instance& in) { return TraitsOf(*Own(in).library); }

bool LibraryRevisioned(const ViewLibrary& library) {
  return TraitsOf(library).revision_levels != 0 || library.revisioned;
}

int LibraryRevisionLevels(const ViewLibrary& library) {
  const int levels = TraitsOf(library).revision_levels;
  // The library's own count applies only when the row has zero levels.
  return levels != 0 ? levels : library.revision_levels;
}

}  // namespace qm::framework
