// The revision depth of every revisioned view, in the traits rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "framework/view_traits.h"

namespace qm::framework {
namespace {

// Checks the table both ways. Each listed ID must have its depth, and the number of rows with a
// nonzero depth must equal the 16 + 41 = 57 IDs listed, so a view that gains or loses revisions in
// the traits must be changed here too.
TEST(RevisionForms, EveryListedViewGetsItsForm) {
  const char* two_levels[] = {"QM0012", "QM0013", "QM0015", "QM0016", "QM0020", "QM0021",
                              "QM0022", "QM0025", "QM0026", "QM0027", "QM0030", "QM0032",
                              "QM0403", "QM0513", "QM0515", "QM0517"};
  const char* one_level[] = {
      "QM0001", "QM0003", "QM0004", "QM0005", "QM0008", "QM0011", "QM0014", "QM0019",
      "QM0024", "QM0029", "QM0031", "QM0033", "QM0035", "QM0041", "QM0046", "QM0051",
      "QM0054", "QM0062", "QM0066", "QM0068", "QM0069", "QM0070", "QM0071", "QM0072",
      "QM0101", "QM0102", "QM0104", "QM0107", "QM0404", "QM0405", "QM0406", "QM0407",
      "QM0408", "QM0500", "QM0514", "QM0516", "QM0518", "QM0519", "QM0520", "QM0901",
      "QM0904"};
  for (const char* id : two_levels) EXPECT_EQ(TraitsOf(id).revision_levels, 2) << id;
  for (const char* id : one_level) EXPECT_EQ(TraitsOf(id).revision_levels, 1) << id;
  // Rows are looked up by binary search.
  const auto rows = TraitsRows();
  // The order is by the text of the ID. Equal neighbours pass this check, but a doubled revisioned
  // row would still upset the count below.
  EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end(), [](const ViewTraits& a, const ViewTraits& b) {
    return std::string_view(a.roto_id) < b.roto_id;
  }));
  const auto listed = std::count_if(rows.begin(), rows.end(),
                                    [](const ViewTraits& r) { return r.revision_levels != 0; });
  EXPECT_EQ(static_cast<std::size_t>(listed), std::size(two_levels) + std::size(one_level));
  // Depth 0 is the answer for views without revisions, and also for an empty ID.
  for (const char* id : {"QM0018", "QM0409", "QT0403", ""})
    EXPECT_EQ(TraitsOf(id).revision_levels, 0) << id;
}

}  // namespace
}  // namespace qm::framework
