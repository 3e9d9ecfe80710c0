// The per-view forms in the traits rows: every view whose row gives it forms
// gets exactly the forms given for it, and a view without a row keeps the
// template's.
#include "framework/view_traits.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace qm::framework {
namespace {

using O = OpenForm;
using I = InitForm;
using C = ComposeForm;

// Holds a second, hand-written copy of the forms and compares it with the traits rows in both
// directions. The first test looks up the listed views through TraitsOf, then scans TraitsRows for
// views that have a form of their own but are not listed, and ends with the defaults of a view
// that has no row. The second test leaves views aside and checks what OpenParametersOf derives
// from an open form alone. A change to a view's forms therefore has to be made both in its row and
// in this table.
struct Expected {
  const char* roto_id;
  O open;
  // Compared with what SlotsKept() answers: -1 goes with the template's open form, while 0 is a
  // real count, as in the kNoSlots rows.
  int slots;
  // How many segments at the end of the key the parent link leaves out. With key segments of 6, 5,
  // 10 and 12 bytes, 1 links the first three (21 bytes), 2 the first two (11 bytes) and 4 none. A
  // 0 does not mean that the whole key is linked: first-generation views such as QM0054 have 0
  // here and no parent link.
  int link_trailing;
  I init;
  C compose;
  // Flags joined with |, compared as a whole, so a flag too many in a row fails just like a
  // missing one.
  std::uint32_t routines;
};

constexpr I kT = I::kTemplate;
constexpr C kCT = C::kTemplate;
// The template's open form alone does not make a view unlisted: QM0041 has it with an init form of
// its own, and QM0099 differs from the template only by a routine flag.
constexpr O kOT = O::kTemplate;

// View by view, the forms it is given (written out again here, so that a
// form missing from or misplaced in a row shows).
constexpr Expected kViews[] = {
    {"QM0001", O::kOneBlock, 6, 0, kT, kCT, 0},
    {"QM0003", O::kFirstGeneration, 18, 0, kT, kCT, 0},
    {"QM0004", O::kOneBlock, 7, 0, kT, kCT, 0},
    {"QM0005", O::kFirstGeneration, 7, 0, kT, kCT, 0},
    {"QM0008", O::kOneBlockNoHook, 2, 0, I::kWithoutCalcFields, kCT, 0},
    {"QM0009", kOT, -1, 1, kT, C::kChildLinks, 0},
    {"QM0011", kOT, -1, 1, kT, kCT, kInsertWithChildren},
    {"QM0014", O::kOneBlockNoHook, 6, 0, kT, kCT, 0},
    {"QM0018", kOT, -1, 1, I::kSubviewResetHeader, kCT, kReadWithSubviewReset},
    {"QM0019", O::kOneBlock, 13, 0, kT, C::kChildLinks, kInsertWithChildren | kLastKeySegInit},
    {"QM0021", O::kShortParentLink, 13, 2, I::kLineNumbered, kCT,
     kLastKeySegInit | kBlankCodeMessage},
    {"QM0022", O::kShortParentLink, 7, 4, I::kWithoutCalcFields, kCT, 0},
    {"QM0023", O::kWithoutRevisionsNoHook, 10, 0, I::kSubviewResetHistory, kCT, kSubviewKeyRead},
    {"QM0024", O::kOneBlockNoHook, 12, 0, kT, C::kParentCheckOwnMessage,
     kInsertWithChildren | kLastKeySegInit},
    {"QM0026", O::kTemplateOneSlot, 1, 1, I::kLineNumbered, C::kParentSlotOnly, kLastKeySegInit},
    {"QM0027", O::kShortParentLink, 7, 4, I::kWithoutCalcFields, kCT, 0},
    {"QM0028", O::kWithoutRevisionsNoHook, 9, 0, I::kSubviewResetHistory, C::kChildLinks, 0},
    {"QM0029", O::kOneBlockNoHook, 11, 0, kT, C::kChildLinks,
     kInsertWithChildren | kLastKeySegInit},
    {"QM0030", O::kTemplateOneSlot, 1, 1, I::kLineNumbered, C::kParentSlotOnly, kLastKeySegInit},
    {"QM0032", O::kTemplateOneSlot, 1, 1, I::kLineNumbered, C::kParentSlotOnly, kLastKeySegInit},
    {"QM0033", kOT, -1, 1, kT, kCT, kLastKeySegInit},
    {"QM0034", O::kWithoutRevisionsNoHook, 2, 0, kT, kCT, 0},
    {"QM0035", O::kOneBlockNoHook, 8, 0, I::kLineNumbered, kCT, kLastKeySegInit},
    {"QM0036", O::kWithoutRevisionsNoHook, 3, 0, I::kSubviewResetHistory, kCT, 0},
    {"QM0037", O::kFourSlots, 4, 0, I::kWithoutCalcFields, kCT, 0},
    {"QM0040", O::kSingleSlot, 1, 0, kT, kCT, 0},
    {"QM0041", kOT, -1, 1, I::kWithoutCalcFields, kCT, 0},
    {"QM0043", O::kFourSlots, 4, 0, I::kWithoutCalcFields, kCT, 0},
    {"QM0044", O::kSingleSlot, 1, 0, I::kWithoutCalcFields, kCT, 0},
    {"QM0046", kOT, -1, 1, I::kWithoutCalcFields, kCT, 0},
    {"QM0049", O::kWithoutRevisionsNoHook, 2, 0, I::kSubviewResetHistory, C::kChildLinks, 0},
    {"QM0050", O::kSingleSlot, 1, 0, kT, kCT, 0},
    {"QM0051", O::kFirstGeneration, 23, 0, kT, kCT, 0},
    {"QM0053", O::kNoSlots, 0, 0, kT, kCT, 0},
    {"QM0054", O::kFirstGeneration, 30, 0, kT, kCT, kReasonValidator},
    {"QM0056", O::kWithoutRevisions, 13, 0, kT, kCT, 0},
    {"QM0060", O::kNoSlots, 0, 0, I::kWithoutCalcFields, kCT, kBlankCodeRefused},
    {"QM0061", O::kNoSlots, 0, 0, I::kWithoutCalcFields, kCT, kBlankCodeRefused},
    {"QM0062", kOT, -1, 1, I::kLineNumbered, C::kParentSlotOnly, 0},
    {"QM0065", O::kSingleSlot, 1, 0, I::kSubviewResetHistory, kCT, 0},
    {"QM0066", kOT, -1, 1, kT, C::kParentSlotOnly, 0},
    {"QM0067", O::kSingleSlot, 1, 0, I::kSubviewResetHistory, kCT, 0},
    {"QM0068", O::kOneBlock, 13, 0, kT, kCT, 0},
    {"QM0069", O::kOneBlock, 8, 0, kT, kCT, 0},
    {"QM0070", O::kOneBlockNoHook, 4, 0, I::kWithoutCalcFields, kCT, 0},
    {"QM0072", O::kFirstGeneration, 30, 0, kT, kCT, kReasonValidator},
    {"QM0091", kOT, -1, 1, kT, kCT, kGetWithoutStoredBlock},
    {"QM0092", kOT, -1, 1, kT, kCT, kGetWithoutStoredBlock | kSubviewKeyRead},
    {"QM0093", O::kNoSlots, 0, 0, I::kWithoutCalcFields, kCT, 0},
    {"QM0094", kOT, -1, 1, kT, kCT, kGetWithoutStoredBlock | kSubviewKeyRead},
    {"QM0097", O::kWithoutRevisions, 7, 0, kT, kCT, 0},
    {"QM0099", kOT, -1, 1, kT, kCT, kSubviewKeyRead},
    {"QM0101", O::kOneBlock, 3, 0, kT, kCT, 0},
    {"QM0106", kOT, -1, 1, I::kSubviewResetHistory, kCT, 0},
    {"QM0107", kOT, -1, 1, kT, C::kParentSlotOnly, 0},
    {"QM0404", O::kFirstGenerationOptionalFields, 5, 0, kT, kCT, 0},
    {"QM0405", O::kFirstGenerationOptionalFields, 5, 0, kT, kCT, 0},
    {"QM0406", O::kFirstGenerationOptionalFields, 5, 0, kT, kCT, 0},
    {"QM0407", O::kFirstGenerationOptionalFields, 5, 0, kT, kCT, 0},
    {"QM0408", O::kFirstGenerationOptionalFields, 5, 0, kT, kCT, 0},
    {"QM0500", O::kFirstGenerationOptionalFields, 4, 0, kT, kCT, 0},
    {"QM0514", O::kFirstGenerationOptionalFields, 5, 0, kT, kCT, 0},
    {"QM0516", O::kFirstGenerationOptionalFields, 5, 0, kT, kCT, 0},
    {"QM0518", O::kFirstGenerationOptionalFields, 5, 0, kT, kCT, 0},
    {"QM0519", O::kFirstGenerationOptionalFields, 5, 0, kT, kCT, 0},
    {"QM0520", O::kFirstGenerationOptionalFields, 5, 0, kT, kCT, 0},
    {"QM0900", O::kWithoutRevisionsNoHook, 3, 0, I::kWithoutCalcFields, kCT, 0},
    {"QM0901", O::kOneBlockNoHook, 12, 0, I::kWithoutCalcFields, kCT, 0},
    {"QM0902", O::kWithoutRevisionsNoHook, 2, 0, I::kWithoutCalcFields, kCT, 0},
    {"QM0903", O::kNoSlots, 0, 0, I::kWithoutCalcFields, kCT, 0},
    {"QM0910", O::kWithoutRevisionsNoHook, 5, 0, kT, kCT, 0},
    {"QM0911", O::kSingleSlot, 1, 0, kT, kCT, 0},
    {"QM0912", O::kWithoutRevisionsNoHook, 3, 0, I::kWithoutCalcFields, kCT, 0},
    {"QM0913", O::kWithoutRevisionsNoHook, 8, 0, I::kWithoutCalcFields, kCT, 0},
    {"QM0914", O::kNoSlots, 0, 0, kT, kCT, 0},
};

TEST(PerViewFormsTest, EveryListedViewGetsItsForms) {
  std::set<std::string> expected;
  // These checks do not stop at the first mismatch, so one run reports them for the whole table;
  // the roto ID in the message tells which view is meant.
  for (const Expected& e : kViews) {
    // Collected for the reverse comparison after the loop.
    expected.insert(e.roto_id);
    const ViewTraits& f = TraitsOf(e.roto_id);
    EXPECT_EQ(f.open, e.open) << e.roto_id;
    EXPECT_EQ(f.SlotsKept(), e.slots) << e.roto_id;
    EXPECT_EQ(f.link_trailing, e.link_trailing) << e.roto_id;
    EXPECT_EQ(f.init, e.init) << e.roto_id;
    EXPECT_EQ(f.compose, e.compose) << e.roto_id;
    EXPECT_EQ(f.routines, e.routines) << e.roto_id;
  }

  // No row gives a view beyond those above any of these forms.
  std::set<std::string> listed;
  // A row counts as listed when its open, init or compose form is not the template's or it has a
  // routine flag. Rows that only set other traits, such as the meter's flags, may exist without an
  // entry in kViews. Slots and trailing segments are not looked at here, only in the loop above.
  for (const ViewTraits& r : TraitsRows())
    if (r.open != kOT || r.init != kT || r.compose != kCT || r.routines != 0)
      listed.insert(r.roto_id);
  // Fails both for a row missing from kViews and for an entry of kViews that has nothing but
  // template forms, since such a view never gets into the listed set.
  EXPECT_EQ(listed, expected);

  // The two lookups differ for a view without a row: TraitsRowOf answers null, while TraitsOf
  // still gives a reference, to traits that hold the template's values.
  EXPECT_EQ(TraitsRowOf("QT0403"), nullptr);
  const ViewTraits& none = TraitsOf("QT0403");
  EXPECT_EQ(none.open, O::kTemplate);
  EXPECT_EQ(none.SlotsKept(), -1);
  EXPECT_EQ(none.link_trailing, 1);
  EXPECT_EQ(none.init, I::kTemplate);
  EXPECT_EQ(none.compose, C::kTemplate);
  EXPECT_EQ(none.routines, 0u);
}

// Some forms come out alike here: kSingleSlot, kNoSlots and kFourSlots give the same three values
// as kWithoutRevisionsNoHook and are told apart by the slots checked in the table above.
// kShortParentLink and kTemplateOneSlot match the template except that they have no hook.
TEST(PerViewFormsTest, OpenFormsFixBlocksRevisionsAndHook) {
  struct Row {
    O form;
    int blocks;
    bool revisions, hook;
  };
  constexpr Row kRows[] = {
      {O::kTemplate, 0, true, true},
      {O::kFirstGeneration, 2, true, true},
      {O::kFirstGenerationOptionalFields, 2, true, true},
      {O::kOneBlock, 1, true, true},
      {O::kOneBlockNoHook, 1, true, false},
      {O::kWithoutRevisions, 1, false, true},
      {O::kWithoutRevisionsNoHook, 1, false, false},
      {O::kSingleSlot, 1, false, false},
      {O::kNoSlots, 1, false, false},
      {O::kFourSlots, 1, false, false},
      {O::kShortParentLink, 0, true, false},
      {O::kTemplateOneSlot, 0, true, false},
  };
  // Only the forms written in kRows are tried, so a new open form needs a row there to be checked
  // at all.
  for (const Row& r : kRows) {
    const OpenParameters p = OpenParametersOf(r.form);
    // The form is printed as its number, to be looked up in the declaration of OpenForm.
    EXPECT_EQ(p.blocks, r.blocks) << static_cast<int>(r.form);
    EXPECT_EQ(p.revisions, r.revisions) << static_cast<int>(r.form);
    EXPECT_EQ(p.open_hook, r.hook) << static_cast<int>(r.form);
  }
}

}  // namespace
}  // namespace qm::framework
