// The first-generation variants in the traits rows, and the operations of
// the variants that replace a whole handler.
#include "first_generation/first_generation.h"

#include <map>
#include <set>
#include <string>

#include "support_fixture.h"
#include "views/framework/instance_access.h"

namespace qm::framework::testing {
namespace {

// The roto IDs whose traits rows use a variant.
std::set<std::string> ViewsUsing(Variant variant) {
  // Several rows naming one roto ID count once here, so the sizes tested below are numbers of
  // distinct roto IDs, not of rows.
  std::set<std::string> views;
  for (const ViewTraits& row : TraitsRows())
    if (row.Uses(variant)) views.insert(row.roto_id);
  return views;
}

// Checks the rows in two ways: fixed totals catch a view added to or lost from a variant, and
// named views pin single values. A change to the rows that moves a view must change the numbers
// here too.
TEST(FirstGenerationTablesTest, RowsHoldTheirViews) {
  const std::map<Variant, std::size_t> sizes = {
      {Variant::kNoPartners, 54},          {Variant::kPutWithoutUndo, 29},
      {Variant::kRecordsWithoutRollups, 69}, {Variant::kVerifyWithoutTail, 93},
      {Variant::kProcessThroughHook, 45},  {Variant::kOwnIdList, 33},
      {Variant::kAllSlotsPlain, 44},       {Variant::kAttributesWithoutLinks, 71},
      {Variant::kStrictRevisionList, 17},  {Variant::kPlainSubviewSlots, 20}};
  std::map<Variant, std::set<std::string>> views;
  // Walks the enum by number, so its values must run from 0 without gaps. The lookup with at()
  // throws for a variant that has no entry in sizes, so a new variant needs its size added above.
  for (int v = 0; v < kVariantCount; ++v) {
    const auto variant = static_cast<Variant>(v);
    views[variant] = ViewsUsing(variant);
    EXPECT_EQ(views[variant].size(), sizes.at(variant)) << v;
  }

  // Own IdList: the same views as the variant, each answer base | segments.
  std::set<std::string> answered;
  for (const ViewTraits& row : TraitsRows()) {
    // An answer of 0 marks a row without its own list, as QM0010 shows below.
    if (row.id_list.answer == 0) continue;
    answered.insert(row.roto_id);
    EXPECT_EQ(row.id_list.base | row.id_list.segments, row.id_list.answer) << row.roto_id;
  }
  // Equality of the sets checks both directions: no row has an answer without the variant, and no
  // row has the variant without an answer.
  EXPECT_EQ(answered, views[Variant::kOwnIdList]);
  EXPECT_EQ(TraitsOf("QM0054").id_list.answer, 260);
  EXPECT_EQ(TraitsOf("QM0009").id_list.answer, 1041);
  EXPECT_EQ(TraitsOf("QM0010").id_list.answer, 0);

  // Plain subview slots and the parent-taking views are all-plain views.
  for (const std::string& id : views[Variant::kPlainSubviewSlots]) {
    EXPECT_GT(TraitsOf(id).PlainSlots(), 0) << id;
    EXPECT_TRUE(views[Variant::kAllSlotsPlain].count(id)) << id;
  }
  EXPECT_EQ(TraitsOf("QM0095").PlainSlots(), 124);  // the posting view's subview list
  EXPECT_EQ(TraitsOf("QM0009").PlainSlots(), 0);
  // Rows that take a parent answer kSlotParent for slot 0 and 5 for slot 1, while QM0054 below
  // answers 5 at slot 0 already.
  std::set<std::string> taking_parent;
  for (const ViewTraits& row : TraitsRows()) {
    if (!row.takes_parent) continue;
    taking_parent.insert(row.roto_id);
    EXPECT_TRUE(views[Variant::kAllSlotsPlain].count(row.roto_id)) << row.roto_id;
    EXPECT_EQ(row.AllPlainSlotKind(0), kSlotParent) << row.roto_id;
    EXPECT_EQ(row.AllPlainSlotKind(1), 5) << row.roto_id;
  }
  EXPECT_EQ(taking_parent.size(), 9u);
  EXPECT_EQ(TraitsOf("QM0054").AllPlainSlotKind(0), 5);

  // Session loaders.
  std::map<SessionLoaders, std::size_t> loaded;
  // The map starts a missing key at zero, so a loader set that no row uses would show up as a
  // count of 0 below.
  for (const ViewTraits& row : TraitsRows()) ++loaded[row.loaders];
  EXPECT_EQ(loaded[SessionLoaders::kAll], 28u);
  EXPECT_EQ(loaded[SessionLoaders::kAppsAndProfile], 9u);
  EXPECT_EQ(loaded[SessionLoaders::kApps], 5u);
  EXPECT_EQ(TraitsOf("QM0054").loaders, SessionLoaders::kAll);
  EXPECT_EQ(TraitsOf("QM0063").loaders, SessionLoaders::kAppsAndProfile);
  EXPECT_EQ(TraitsOf("ZQ0100").loaders, SessionLoaders::kApps);
  EXPECT_EQ(TraitsOf("QM0403").loaders, SessionLoaders::kNone);
}

// Calls the operation functions directly with a hand-built Call, without a traits lookup by roto
// ID, so the test view can run variants that its own row need not list.
TEST_F(SupportTest, OwnIdListAndNoPartners) {
  Instance& in = OpenHere();
  std::int32_t list[2] = {0, 0};
  // The count goes in as the room in the list, 2 entries, and comes back as the number of entries
  // written, 1.
  std::int32_t count = 2;
  QmRequest r{};
  r.operation = QM_OP_ID_LIST;
  r.instance = Own(in).handle;
  r.word2 = 1;  // the flags are not looked at
  r.ptr[0] = list;
  r.ptr[1] = &count;
  Call id_list{tv::kLibrary, r, &in};
  EXPECT_EQ(OpIdListOwn(id_list), 0);
  EXPECT_EQ(count, 1);
  // 305 has bit 2 clear, so ORing in the 4 segments gives 309.
  EXPECT_EQ(list[0], 305 | 4);  // the library's constant, key 0 of four segments
  // The request holds a pointer to count, so setting the variable is enough to make the next call
  // see a list with no room.
  count = 0;
  EXPECT_EQ(OpIdListOwn(id_list), 1081);

  // Starts at -1 so that the 0 expected below proves the operation wrote the count.
  std::int16_t views = -1;
  r = {};
  r.ptr[1] = &views;
  // No instance is passed: this answer must not depend on an open view.
  Call info{tv::kLibrary, r, nullptr};
  EXPECT_EQ(OpComposeInfoNone(info), 0);
  EXPECT_EQ(views, 0);
  Call compose{tv::kLibrary, r, &in};
  EXPECT_EQ(OpComposeNone(compose), 0);
}

}  // namespace
}  // namespace qm::framework::testing
