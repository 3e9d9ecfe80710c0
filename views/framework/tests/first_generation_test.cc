// The first-generation roto-ID tables, and the operations of the variants
// that replace a whole handler.
#include "framework/first_generation.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "support_fixture.h"

namespace qm::framework::testing {
namespace {

std::set<std::string> SetOf(std::span<const char* const> ids) {
  return {ids.begin(), ids.end()};
}

bool Ascending(std::span<const char* const> ids) {
  return std::adjacent_find(ids.begin(), ids.end(), [](const char* a, const char* b) {
           return std::string(a) >= b;
         }) == ids.end();
}

TEST(FirstGenerationTablesTest, TablesHoldTheirViews) {
  const std::map<Variant, std::size_t> sizes = {
      {Variant::kNoPartners, 55},          {Variant::kPutWithoutUndo, 28},
      {Variant::kRecordsWithoutRollups, 67}, {Variant::kVerifyWithoutTail, 91},
      {Variant::kProcessThroughHook, 44},  {Variant::kOwnIdList, 32},
      {Variant::kAllSlotsPlain, 43},       {Variant::kAttributesWithoutLinks, 69},
      {Variant::kStrictRevisionList, 17}};
  std::map<Variant, std::set<std::string>> views;
  for (const VariantViews& v : VariantTable()) {
    EXPECT_TRUE(Ascending(v.roto_ids)) << static_cast<int>(v.variant);
    EXPECT_EQ(v.roto_ids.size(), sizes.at(v.variant)) << static_cast<int>(v.variant);
    views[v.variant] = SetOf(v.roto_ids);
  }
  EXPECT_EQ(views.size(), sizes.size());

  // Own IdList: the same views as the variant, each answer base | segments.
  std::set<std::string> answered;
  for (const IdListAnswer& a : IdListAnswers()) {
    answered.insert(a.roto_id);
    EXPECT_EQ(a.base | a.segments, a.answer) << a.roto_id;
  }
  EXPECT_EQ(answered, views[Variant::kOwnIdList]);
  EXPECT_EQ(IdListAnswerOf("QM0054")->answer, 260);
  EXPECT_EQ(IdListAnswerOf("QM0009")->answer, 1041);
  EXPECT_EQ(IdListAnswerOf("QM0010"), nullptr);

  // Plain subview slots and the parent-taking views are all-plain views.
  EXPECT_EQ(PlainSlotCounts().size(), 19u);
  for (const PlainSlotCount& p : PlainSlotCounts()) {
    EXPECT_GT(p.slots, 0) << p.roto_id;
    EXPECT_TRUE(views[Variant::kAllSlotsPlain].count(p.roto_id)) << p.roto_id;
  }
  EXPECT_EQ(PlainSlotsOf("QM0095"), 136);
  EXPECT_TRUE(UsesVariant("QM0054", Variant::kPlainSubviewSlots));
  EXPECT_FALSE(UsesVariant("QM0009", Variant::kPlainSubviewSlots));
  EXPECT_EQ(ViewsTakingParent().size(), 9u);
  for (const char* id : ViewsTakingParent()) {
    EXPECT_TRUE(views[Variant::kAllSlotsPlain].count(id)) << id;
    EXPECT_EQ(AllPlainSlotKind(id, 0), kSlotParent) << id;
    EXPECT_EQ(AllPlainSlotKind(id, 1), 5) << id;
  }
  EXPECT_EQ(AllPlainSlotKind("QM0054", 0), 5);

  // Session loaders: three disjoint lists.
  const std::map<SessionLoaders, std::size_t> loader_sizes = {
      {SessionLoaders::kAll, 27}, {SessionLoaders::kAppsAndProfile, 9}, {SessionLoaders::kApps, 5}};
  std::set<std::string> loaded;
  for (const SessionLoaderViews& row : SessionLoaderTable()) {
    EXPECT_TRUE(Ascending(row.roto_ids));
    EXPECT_EQ(row.roto_ids.size(), loader_sizes.at(row.loaders));
    for (const char* id : row.roto_ids) EXPECT_TRUE(loaded.insert(id).second) << id;
  }
  EXPECT_EQ(SessionLoadersOf("QM0054"), SessionLoaders::kAll);
  EXPECT_EQ(SessionLoadersOf("QM0063"), SessionLoaders::kAppsAndProfile);
  EXPECT_EQ(SessionLoadersOf("ZQ0100"), SessionLoaders::kApps);
  EXPECT_EQ(SessionLoadersOf("QM0403"), SessionLoaders::kNone);
}

TEST_F(SupportTest, OwnIdListAndNoPartners) {
  Instance& in = OpenHere();
  std::int32_t list[2] = {0, 0};
  std::int32_t count = 2;
  QmRequest r{};
  r.operation = QM_OP_ID_LIST;
  r.instance = in.handle;
  r.word2 = 1;  // the flags are not looked at
  r.ptr[0] = list;
  r.ptr[1] = &count;
  Call id_list{tv::kLibrary, r, &in};
  EXPECT_EQ(OpIdListOwn(id_list), 0);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(list[0], 305 | 4);  // the library's constant, key 0 of four segments
  count = 0;
  EXPECT_EQ(OpIdListOwn(id_list), 1081);

  std::int16_t views = -1;
  r = {};
  r.ptr[1] = &views;
  Call info{tv::kLibrary, r, nullptr};
  EXPECT_EQ(OpComposeInfoNone(info), 0);
  EXPECT_EQ(views, 0);
  Call compose{tv::kLibrary, r, &in};
  EXPECT_EQ(OpComposeNone(compose), 0);
}

}  // namespace
}  // namespace qm::framework::testing
