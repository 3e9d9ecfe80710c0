// QM0048 A/P document application (QMAPOBS): the layer's own record (340
// bytes, 43 fields, nothing stored), its shape and its exports. The partner
// beneath QM0048 is the A/P open documents (modules/qm/qm0017.cc).
#include "allocation.h"

namespace qm::batch::allocation {
namespace {

using namespace framework;
using host::core::FieldType;

// kLast must stay equal to the last field: both the field table and the exposed list are sized by
// it, so a field added after kObVw without moving kLast would be left out of both.
enum Own : std::int32_t {
  kSwNatAcct = OwnNumber(QMAPOBS::SWNATACCT), kSortIdx = OwnNumber(QMAPOBS::SORTIDX),
  kSwPending = OwnNumber(QMAPOBS::SWPENDING), kAmtRemain = OwnNumber(QMAPOBS::AMTREMAIN),
  kPjcSdAmt = OwnNumber(QMAPOBS::PJCSDAMT), kPjcSdDisc = OwnNumber(QMAPOBS::PJCSDDISC),
  kSwCancel = OwnNumber(QMAPOBS::SWCANCEL), kPoNumber = OwnNumber(QMAPOBS::PONUMBER),
  kDocNumber = OwnNumber(QMAPOBS::DOCNUMBER), kDocType = OwnNumber(QMAPOBS::DOCTYPE),
  kDocDate = OwnNumber(QMAPOBS::DOCDATE), kAllocMode = OwnNumber(QMAPOBS::ALLOCMODE),
  kSwJobPp = OwnNumber(QMAPOBS::SWJOBPP), kIdCust = OwnNumber(QMAPOBS::IDCUST),
  kHeaderRvh = OwnNumber(QMAPOBS::QMBTHDRVH), kHeaderVw = OwnNumber(QMAPOBS::QMBTHDVW),
  kDetailRvh = OwnNumber(QMAPOBS::QMBTDTRVH), kDetailVw = OwnNumber(QMAPOBS::QMBTDTVW),
  kAdjRvh = OwnNumber(QMAPOBS::QMBTADRVH), kAdjVw = OwnNumber(QMAPOBS::QMBTADVW),
  kSubRvh = OwnNumber(QMAPOBS::QMBTSDRVH), kSubVw = OwnNumber(QMAPOBS::QMBTSDVW),
  kSub2Rvh = OwnNumber(QMAPOBS::QMBTSDARVH), kSub2Vw = OwnNumber(QMAPOBS::QMBTSDAVW),
  kObRvh = OwnNumber(QMAPOBS::QMBTOBRVH), kObVw = OwnNumber(QMAPOBS::QMBTOBVW), kLast = kObVw,
};

// Each row is name, byte offset, size, type and decimals. The offsets run without gaps: SWNATACCT
// at 187 takes 2 bytes, so SORTIDX starts at 189, and QMBTOBVW at 336 takes 4, which ends the
// record at 340. Changing one size shifts each later offset and the record length in kDefinition.
// The rows keep the order of Own.
constexpr FieldRecord kOwnFields[] = {
    {"SWNATACCT", 187, 2, FieldType::kBool, 0},  {"SORTIDX", 189, 2, FieldType::kInt16, 0},
    {"SWPENDING", 191, 2, FieldType::kBool, 0},  {"AMTREMAIN", 193, 10, FieldType::kDecimal, 3},
    {"PJCSDAMT", 203, 10, FieldType::kDecimal, 3},  {"PJCSDDISC", 213, 10, FieldType::kDecimal, 3},
    {"SWCANCEL", 223, 2, FieldType::kBool, 0},  {"PONUMBER", 225, 22, FieldType::kText, 0},
    {"DOCNUMBER", 247, 22, FieldType::kText, 0},  {"DOCTYPE", 269, 2, FieldType::kInt16, 0},
    {"DOCDATE", 271, 5, FieldType::kDate, 0},  {"ALLOCMODE", 276, 2, FieldType::kInt16, 0},
    {"SWJOBPP", 278, 2, FieldType::kBool, 0},  {"IDCUST", 280, 12, FieldType::kText, 0},
    {"QMBTHDRVH", 292, 4, FieldType::kInt32, 0},  {"QMBTHDVW", 296, 4, FieldType::kInt32, 0},
    {"QMBTDTRVH", 300, 4, FieldType::kInt32, 0},  {"QMBTDTVW", 304, 4, FieldType::kInt32, 0},
    {"QMBTADRVH", 308, 4, FieldType::kInt32, 0},  {"QMBTADVW", 312, 4, FieldType::kInt32, 0},
    {"QMBTSDRVH", 316, 4, FieldType::kInt32, 0},  {"QMBTSDVW", 320, 4, FieldType::kInt32, 0},
    {"QMBTSDARVH", 324, 4, FieldType::kInt32, 0},  {"QMBTSDAVW", 328, 4, FieldType::kInt32, 0},
    {"QMBTOBRVH", 332, 4, FieldType::kInt32, 0},  {"QMBTOBVW", 336, 4, FieldType::kInt32, 0},
};
// The common fields come first and fill the bytes below 187, so a change in their length moves all
// offsets above.
constexpr auto kStored = JoinedRecords(kCommonFields, kOwnFields);

// Values and strings pair by position, not by value: 1 shows 16206, 0 shows 16207 and 2 shows
// 16208.
constexpr std::int16_t kApplyValues[] = {1, 0, 2};
constexpr std::uint16_t kApplyStrings[] = {16206, 16207, 16208};
// The values jump from 5 to 10 while the string numbers run on, so 10 pairs with 16215 and 11 with
// 16216.
constexpr std::int16_t kDocTypes[] = {0, 1, 2, 3, 4, 5, 10, 11};
constexpr std::uint16_t kDocTypeStrings[] = {16209, 16210, 16211, 16212,
                                             16213, 16214, 16215, 16216};
// Mode 2 is not offered, and string 16219 is left out with it, so 3 pairs with 16220.
constexpr std::int16_t kAllocModes[] = {0, 1, 3};
constexpr std::uint16_t kAllocModeStrings[] = {16217, 16218, 16220};
// The count is written by hand here and in the two lists below; it has to match the length of both
// arrays.
constexpr Presentation kApplyList{'L', 3, 0, nullptr, kApplyValues, kApplyStrings};
constexpr Presentation kDocTypeList{'L', 8, 0, nullptr, kDocTypes, kDocTypeStrings};
constexpr Presentation kAllocModeList{'L', 3, 0, nullptr, kAllocModes, kAllocModeStrings};

constexpr PresentedRange kPresented[] = {
    {{kSwApply, kSwApply}, &kApplyList},
    {{kDocType, kDocType}, &kDocTypeList},
    {{kAllocMode, kAllocMode}, &kAllocModeList},
};
// The same 9900 is given to AllocationConstants below; keep the two equal.
constexpr auto kFields = AllocationFieldTable<kLast>(9900, kPresented, kDocNumber);
constexpr auto kExposed = FieldsOneTo<kLast>();

constexpr ViewDefinition kDefinition{
    {"QMAPOBS", 340, kStored}, {nullptr, 0, {}}, kFields, kExposed, {}, kNoSubviews, {}, {}};
constexpr LibraryConstants kConstants = AllocationConstants("QM0048", "QMAPOBS", 9900);
const ViewLibrary kView{kDefinition, kConstants, kHooks, false, 1};

constexpr std::int16_t kNumberTypes[] = {3, 10};

}  // namespace

// The values are matched by position and many share one type, so two swapped names still compile.
// The order is not that of the record: the sub pair comes before the adjustment pair, and kSwJobPp
// before kAllocMode.
const AllocationShape kShape{
    kAmtRemain, kPjcSdAmt, kPjcSdDisc, kSwCancel, kPoNumber, kDocNumber, kDocType, kDocDate,
    kSwJobPp, kAllocMode, kHeaderRvh, kHeaderVw, kDetailRvh, kDetailVw, kSubRvh, kSubVw, kAdjRvh,
    kAdjVw, 1, true, kNumberTypes, 37926, 37927, 37928, 37929, kIdCust};

const LayerLibrary kLayer{
    kView, "WARNING: QMAPOBSPost is no longer supported on non-revisioned views.",
    "WARNING: QMAPOBSRevisionPost is no longer supported on non-revisioned views.",
    AfterRevision};

}  // namespace qm::batch::allocation

QM_LAYER_LIBRARY_ENTRY_POINTS(qm::batch::allocation::kLayer)
