// The first-generation roto-ID tables, as data, and their lookups.
#include "framework/first_generation.h"

#include "framework/roto_rows.h"

namespace qm::framework {
namespace {

// Each table is a separate choice, so one view can stand in several: QM0003 is in all nine variant
// tables, while QM0009 is in some and not in this one. The IDs ascend without duplicates in every
// table here; keep that when adding one, and read RotoListed before relying on any other order.
constexpr const char* kNoPartners[] = {
    "QM0001", "QM0003", "QM0004", "QM0005", "QM0008", "QM0031", "QM0033", "QM0037", "QM0038",
    "QM0040", "QM0041", "QM0043", "QM0044", "QM0046", "QM0050", "QM0051", "QM0053", "QM0054",
    "QM0055", "QM0056", "QM0057", "QM0058", "QM0060", "QM0061", "QM0063", "QM0069", "QM0070",
    "QM0071", "QM0072", "QM0090", "QM0091", "QM0092", "QM0093", "QM0094", "QM0095", "QM0096",
    "QM0097", "QM0099", "QM0100", "QM0101", "QM0102", "QM0104", "QM0105", "QM0502", "QM0900",
    "QM0901", "QM0902", "QM0903", "QM0910", "QM0911", "QM0912", "QM0913", "QM0999", "ZQ0099",
    "ZQ0100",
};

// All 28 of these views are in kVerifyWithoutTail as well, but not all are in kNoPartners: QM0009
// to QM0016 are only in the former of the two.
constexpr const char* kPutWithoutUndo[] = {
    "QM0003", "QM0005", "QM0009", "QM0010", "QM0011", "QM0012", "QM0013", "QM0014", "QM0015",
    "QM0016", "QM0018", "QM0024", "QM0031", "QM0033", "QM0035", "QM0038", "QM0042", "QM0051",
    "QM0054", "QM0059", "QM0067", "QM0068", "QM0072", "QM0090", "QM0101", "QM0102", "QM0106",
    "QM0107",
};

// Holds every view of kNoPartners except QM0913, plus others such as QM0009 and QM0107. The two
// lists look alike but must be edited separately.
constexpr const char* kRecordsWithoutRollups[] = {
    "QM0001", "QM0003", "QM0004", "QM0005", "QM0008", "QM0009", "QM0014", "QM0021", "QM0022",
    "QM0026", "QM0027", "QM0030", "QM0031", "QM0032", "QM0033", "QM0034", "QM0035", "QM0037",
    "QM0038", "QM0040", "QM0041", "QM0043", "QM0044", "QM0046", "QM0050", "QM0051", "QM0053",
    "QM0054", "QM0055", "QM0056", "QM0057", "QM0058", "QM0060", "QM0061", "QM0062", "QM0063",
    "QM0066", "QM0069", "QM0070", "QM0071", "QM0072", "QM0090", "QM0091", "QM0092", "QM0093",
    "QM0094", "QM0095", "QM0096", "QM0097", "QM0099", "QM0100", "QM0101", "QM0102", "QM0104",
    "QM0105", "QM0107", "QM0502", "QM0900", "QM0901", "QM0902", "QM0903", "QM0910", "QM0911",
    "QM0912", "QM0999", "ZQ0099", "ZQ0100",
};

// The longest of the variant tables, with 91 views. It contains all of kNoPartners,
// kPutWithoutUndo and kRecordsWithoutRollups, but not all of kAllSlotsPlain: QM0047, QM0048 and
// QM0052 are missing from it.
constexpr const char* kVerifyWithoutTail[] = {
    "QM0001", "QM0003", "QM0004", "QM0005", "QM0008", "QM0009", "QM0010", "QM0011", "QM0012",
    "QM0013", "QM0014", "QM0015", "QM0016", "QM0018", "QM0019", "QM0020", "QM0021", "QM0022",
    "QM0023", "QM0024", "QM0025", "QM0026", "QM0027", "QM0028", "QM0029", "QM0030", "QM0031",
    "QM0032", "QM0033", "QM0034", "QM0035", "QM0036", "QM0037", "QM0038", "QM0040", "QM0041",
    "QM0042", "QM0043", "QM0044", "QM0046", "QM0049", "QM0050", "QM0051", "QM0053", "QM0054",
    "QM0055", "QM0056", "QM0057", "QM0058", "QM0059", "QM0060", "QM0061", "QM0062", "QM0063",
    "QM0065", "QM0066", "QM0067", "QM0068", "QM0069", "QM0070", "QM0071", "QM0072", "QM0090",
    "QM0091", "QM0092", "QM0093", "QM0094", "QM0095", "QM0096", "QM0097", "QM0099", "QM0100",
    "QM0101", "QM0102", "QM0104", "QM0105", "QM0106", "QM0107", "QM0501", "QM0502", "QM0900",
    "QM0901", "QM0902", "QM0903", "QM0910", "QM0911", "QM0912", "QM0913", "QM0999", "ZQ0099",
    "ZQ0100",
};

// Membership does not follow from the other tables: QM0005 is in kPutWithoutUndo but not here,
// while QM0011 is in both.
constexpr const char* kProcessThroughHook[] = {
    "QM0001", "QM0003", "QM0009", "QM0010", "QM0011", "QM0012", "QM0013", "QM0015", "QM0018",
    "QM0033", "QM0038", "QM0042", "QM0049", "QM0050", "QM0051", "QM0054", "QM0055", "QM0056",
    "QM0059", "QM0062", "QM0063", "QM0065", "QM0068", "QM0069", "QM0072", "QM0090", "QM0091",
    "QM0092", "QM0094", "QM0095", "QM0096", "QM0097", "QM0099", "QM0100", "QM0101", "QM0102",
    "QM0105", "QM0106", "QM0107", "QM0502", "QM0913", "QM0999", "ZQ0099", "ZQ0100",
};

// These are the same 32 roto IDs as the rows of kIdListAnswers, and the two must change together.
// A view listed only here would use the variant while IdListAnswerOf has no row for it. In each
// row the answer is the base plus the segments: QM0051 has 1280 + 5 = 1285.
constexpr const char* kOwnIdList[] = {
    "QM0001", "QM0003", "QM0004", "QM0005", "QM0008", "QM0009", "QM0018", "QM0023", "QM0028",
    "QM0031", "QM0033", "QM0034", "QM0041", "QM0042", "QM0046", "QM0049", "QM0051", "QM0053",
    "QM0054", "QM0059", "QM0065", "QM0067", "QM0069", "QM0070", "QM0071", "QM0072", "QM0101",
    "QM0102", "QM0104", "QM0106", "QM0501", "QM0901",
};

// Contains every view of kPlainSlots and all nine of kTakingParent, and those two share no view.
// QM0004 is in neither: it has the variant, but no slot count and no parent slot.
constexpr const char* kAllSlotsPlain[] = {
    "QM0001", "QM0003", "QM0004", "QM0005", "QM0013", "QM0014", "QM0015", "QM0016", "QM0021",
    "QM0022", "QM0027", "QM0031", "QM0033", "QM0035", "QM0047", "QM0048", "QM0051", "QM0052",
    "QM0054", "QM0056", "QM0057", "QM0063", "QM0065", "QM0067", "QM0068", "QM0070", "QM0072",
    "QM0090", "QM0091", "QM0092", "QM0094", "QM0095", "QM0096", "QM0097", "QM0099", "QM0100",
    "QM0101", "QM0102", "QM0105", "QM0106", "QM0502", "QM0999", "ZQ0099",
};

// Holds every view of kNoPartners except QM0001, plus others such as QM0013 and QM0107.
constexpr const char* kAttributesWithoutLinks[] = {
    "QM0003", "QM0004", "QM0005", "QM0008", "QM0013", "QM0014", "QM0015", "QM0016", "QM0021",
    "QM0022", "QM0026", "QM0027", "QM0030", "QM0031", "QM0032", "QM0033", "QM0035", "QM0037",
    "QM0038", "QM0040", "QM0041", "QM0043", "QM0044", "QM0046", "QM0050", "QM0051", "QM0053",
    "QM0054", "QM0055", "QM0056", "QM0057", "QM0058", "QM0060", "QM0061", "QM0062", "QM0063",
    "QM0066", "QM0068", "QM0069", "QM0070", "QM0071", "QM0072", "QM0090", "QM0091", "QM0092",
    "QM0093", "QM0094", "QM0095", "QM0096", "QM0097", "QM0099", "QM0100", "QM0101", "QM0102",
    "QM0104", "QM0105", "QM0107", "QM0502", "QM0900", "QM0901", "QM0902", "QM0903", "QM0910",
    "QM0911", "QM0912", "QM0913", "QM0999", "ZQ0099", "ZQ0100",
};

// All 17 of these views are also in kOwnIdList and in kNoPartners.
constexpr const char* kStrictRevisionList[] = {
    "QM0001", "QM0003", "QM0004", "QM0005", "QM0008", "QM0031", "QM0041", "QM0046", "QM0051",
    "QM0054", "QM0069", "QM0070", "QM0071", "QM0072", "QM0101", "QM0104", "QM0901",
};

// One row for each variant that is a plain list of IDs. UsesVariant stops at the first row with
// the variant asked for, so a second row for the same variant would not be read.
// kPlainSubviewSlots has no row, because its views are those with a slot count in kPlainSlots.
constexpr VariantViews kVariants[] = {
    {Variant::kNoPartners, kNoPartners},
    {Variant::kPutWithoutUndo, kPutWithoutUndo},
    {Variant::kRecordsWithoutRollups, kRecordsWithoutRollups},
    {Variant::kVerifyWithoutTail, kVerifyWithoutTail},
    {Variant::kProcessThroughHook, kProcessThroughHook},
    {Variant::kOwnIdList, kOwnIdList},
    {Variant::kAllSlotsPlain, kAllSlotsPlain},
    {Variant::kAttributesWithoutLinks, kAttributesWithoutLinks},
    {Variant::kStrictRevisionList, kStrictRevisionList},
};

// Base, segments of key 0 and the answer of the views with their own IdList.
constexpr IdListAnswer kIdListAnswers[] = {
    {"QM0001", 256, 1, 257}, {"QM0003", 256, 1, 257},
    {"QM0004", 256, 1, 257}, {"QM0005", 256, 1, 257},
    {"QM0008", 256, 2, 258}, {"QM0009", 1040, 1, 1041},
    {"QM0018", 32, 3, 35}, {"QM0023", 32, 3, 35},
    {"QM0028", 32, 2, 34}, {"QM0031", 256, 2, 258},
    {"QM0033", 1152, 2, 1154}, {"QM0034", 16, 1, 17},
    {"QM0041", 256, 2, 258}, {"QM0042", 1056, 3, 1059},
    {"QM0046", 256, 1, 257}, {"QM0049", 32, 1, 33},
    {"QM0051", 1280, 5, 1285}, {"QM0053", 1024, 4, 1028},
    {"QM0054", 256, 4, 260}, {"QM0059", 1056, 3, 1059},
    {"QM0065", 32, 2, 34}, {"QM0067", 32, 1, 33},
    {"QM0069", 256, 1, 257}, {"QM0070", 256, 2, 258},
    {"QM0071", 256, 3, 259}, {"QM0072", 256, 4, 260},
    {"QM0101", 256, 1, 257}, {"QM0102", 256, 3, 259},
    {"QM0104", 256, 5, 261}, {"QM0106", 32, 1, 33},
    {"QM0501", 32, 1, 33}, {"QM0901", 256, 6, 262},
};

// The views with plain subview slots (the kPlainSubviewSlots variant) and
// their number of slots.
constexpr PlainSlotCount kPlainSlots[] = {
    {"QM0001", 6}, {"QM0003", 18}, {"QM0005", 7}, {"QM0051", 23},
    {"QM0052", 17}, {"QM0054", 30}, {"QM0063", 20}, {"QM0072", 30},
    {"QM0091", 25}, {"QM0092", 45}, {"QM0094", 6}, {"QM0095", 136},
    {"QM0096", 38}, {"QM0099", 46}, {"QM0100", 90}, {"QM0102", 5},
    {"QM0105", 9}, {"QM0999", 15}, {"ZQ0099", 5},
};

// The kAllSlotsPlain views whose slot 0 links their composed parent.
constexpr const char* kTakingParent[] = {
    "QM0013", "QM0014", "QM0015", "QM0016", "QM0021", "QM0022", "QM0027", "QM0035", "QM0068",
};

// No view stands in more than one of the three loader lists. SessionLoadersOf takes the first list
// that names the view, so a duplicate would be settled by the order of kLoaders.
constexpr const char* kLoadersAll[] = {
    "QM0001", "QM0003", "QM0004", "QM0009", "QM0010", "QM0013", "QM0018", "QM0019", "QM0038",
    "QM0042", "QM0054", "QM0056", "QM0059", "QM0066", "QM0069", "QM0072", "QM0090", "QM0091",
    "QM0092", "QM0094", "QM0095", "QM0096", "QM0097", "QM0101", "QM0102", "QM0107", "QM0999",
};
constexpr const char* kLoadersAppsAndProfile[] = {
    "QM0005", "QM0011", "QM0012", "QM0015", "QM0016", "QM0033", "QM0051", "QM0063", "QM0068",
};
constexpr const char* kLoadersApps[] = {"QM0099", "QM0100", "QM0105", "ZQ0099", "ZQ0100"};

constexpr SessionLoaderViews kLoaders[] = {
    {SessionLoaders::kAll, kLoadersAll},
    {SessionLoaders::kAppsAndProfile, kLoadersAppsAndProfile},
    {SessionLoaders::kApps, kLoadersApps},
};

}  // namespace

// The span points at constant data that lives as long as the program, so callers may keep it.
// Walking it does not show kPlainSubviewSlots.
std::span<const VariantViews> VariantTable() { return kVariants; }

// kPlainSubviewSlots is answered from the slot counts: QM0052 has 17 slots, so true, and QM0004
// has no row, so false. The other variants are looked up in their ID list, and a variant without a
// row in kVariants is false for every view.
bool UsesVariant(std::string_view roto_id, Variant variant) {
  if (variant == Variant::kPlainSubviewSlots) return PlainSlotsOf(roto_id) > 0;
  for (const VariantViews& v : kVariants)
    if (v.variant == variant) return RotoListed(v.roto_ids, roto_id);
  return false;
}

// The ID comes from the library's constants, not from the instance's own state, so the answer is
// the same for all instances of one library.
bool UsesVariant(const Instance& in, Variant variant) {
  return UsesVariant(in.constants().roto_id, variant);
}

std::span<const IdListAnswer> IdListAnswers() { return kIdListAnswers; }

// Points into the constant table, so the caller does not own the row; null for a view without one.
// QM0033 finds base 1152, 2 segments and answer 1154.
const IdListAnswer* IdListAnswerOf(std::string_view roto_id) {
  return RotoRow<IdListAnswer>(kIdListAnswers, roto_id);
}

std::span<const PlainSlotCount> PlainSlotCounts() { return kPlainSlots; }

// An unlisted view has 0 slots, and UsesVariant relies on that zero to mean that the variant is
// not used. A row with a count of 0 would therefore read as no row at all.
int PlainSlotsOf(std::string_view roto_id) {
  const PlainSlotCount* row = RotoRow<PlainSlotCount>(kPlainSlots, roto_id);
  return row != nullptr ? row->slots : 0;
}

std::span<const char* const> ViewsTakingParent() { return kTakingParent; }

// Slot 0 of QM0013 is kSlotParent and its slot 1 is 5; slot 0 of QM0001 is 5, as that view is not
// in kTakingParent. Neither the slot's range nor membership of kAllSlotsPlain is checked, so the
// result has meaning only for a view known to use that variant.
int AllPlainSlotKind(std::string_view roto_id, int slot) {
  return slot == 0 && RotoListed(kTakingParent, roto_id) ? kSlotParent : 5;
}

std::span<const SessionLoaderViews> SessionLoaderTable() { return kLoaders; }

// Lists are tried in the order of kLoaders: QM0099 is in neither of the first two and gets kApps
// from the third. A view in no list, such as QM0008, gets kNone.
SessionLoaders SessionLoadersOf(std::string_view roto_id) {
  for (const SessionLoaderViews& row : kLoaders)
    if (RotoListed(row.roto_ids, roto_id)) return row.loaders;
  return SessionLoaders::kNone;
}

}  // namespace qm::framework
