/*
 * Finds how many revision levels a view keeps by searching two sorted lists of roto IDs, with the
 * library's own count as the fallback.
 */
#include "framework/revision_forms.h"

#include <algorithm>

namespace qm::framework {
namespace {

// Keep both lists ascending: the binary search in RevisionLevelsOf can miss an ID that is out of
// order.
constexpr const char* kTwoLevels[] = {
    "QM0012", "QM0013", "QM0015", "QM0016", "QM0020", "QM0021", "QM0022", "QM0025",
    "QM0026", "QM0027", "QM0030", "QM0032", "QM0403", "QM0513", "QM0515", "QM0517",
};

constexpr const char* kOneLevel[] = {
    "QM0001", "QM0003", "QM0004", "QM0005", "QM0008", "QM0011", "QM0014", "QM0019", "QM0024",
    "QM0029", "QM0031", "QM0033", "QM0035", "QM0041", "QM0046", "QM0051", "QM0054", "QM0062",
    "QM0066", "QM0068", "QM0069", "QM0070", "QM0071", "QM0072", "QM0101", "QM0102", "QM0104",
    "QM0107", "QM0404", "QM0405", "QM0406", "QM0407", "QM0408", "QM0500", "QM0514", "QM0516",
    "QM0518", "QM0519", "QM0520", "QM0901",
};

// Searched in this order, so an ID entered in both lists would answer 2.
constexpr RevisionFormViews kRevisionForms[] = {{2, kTwoLevels}, {1, kOneLevel}};

}  // namespace

std::span<const RevisionFormViews> RevisionFormTable() { return kRevisionForms; }

int RevisionLevelsOf(std::string_view roto_id) {
  // Comparing as string views orders the characters, not the pointers; "QM0014" misses the first
  // list and gets 1 from the second.
  for (const RevisionFormViews& form : kRevisionForms)
    if (std::binary_search(form.roto_ids.begin(), form.roto_ids.end(), roto_id,
                           [](std::string_view a, std::string_view b) { return a < b; }))
      return form.levels;
  return 0;
}

int LibraryRevisionLevels(const ViewLibrary& library) {
  const int listed = RevisionLevelsOf(library.constants.roto_id);
  // A listed ID overrides a different count in the library.
  return listed != 0 ? listed : library.revision_levels;
}

}  // namespace qm::framework
