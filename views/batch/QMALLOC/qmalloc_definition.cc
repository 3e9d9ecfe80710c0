// QM0047 receipt allocation (QMALLOC): the layer's own record (324 bytes,
// 40 fields, nothing stored), its shape and its exports. The partner beneath
// QM0047 is the A/R open documents (modules/qm/qm0017.cc).
#include "allocation.h"

namespace qm::batch::allocation {
namespace {

using namespace framework;
using host::core::FieldType;

// Fields 18 to 40 of the record, after the seventeen shared with QM0048. The two layers number
// their fields differently, DOCNUMBER being 24 here and 26 there, so the common code must reach
// them through kShape. kLast sizes the field tables below and has to stay the highest number.
enum Own : std::int32_t {
  kSwPending = OwnNumber(QMALLOC::SWPENDING), kAmtRemain = OwnNumber(QMALLOC::AMTREMAIN),
  kPjcSdAmt = OwnNumber(QMALLOC::PJCSDAMT), kPjcSdDisc = OwnNumber(QMALLOC::PJCSDDISC),
  kSwCancel = OwnNumber(QMALLOC::SWCANCEL), kPoNumber = OwnNumber(QMALLOC::PONUMBER),
  kDocNumber = OwnNumber(QMALLOC::DOCNUMBER), kDocType = OwnNumber(QMALLOC::DOCTYPE),
  kDocDate = OwnNumber(QMALLOC::DOCDATE), kSwJobPp = OwnNumber(QMALLOC::SWJOBPP),
  kAllocMode = OwnNumber(QMALLOC::ALLOCMODE), kHeaderRvh = OwnNumber(QMALLOC::QMBTHDRVH),
  kHeaderVw = OwnNumber(QMALLOC::QMBTHDVW), kDetailRvh = OwnNumber(QMALLOC::QMBTDTRVH),
  kDetailVw = OwnNumber(QMALLOC::QMBTDTVW), kSubRvh = OwnNumber(QMALLOC::QMBTSDRVH),
  kSubVw = OwnNumber(QMALLOC::QMBTSDVW), kAdjRvh = OwnNumber(QMALLOC::QMBTADRVH),
  kAdjVw = OwnNumber(QMALLOC::QMBTADVW), kSub2Rvh = OwnNumber(QMALLOC::QMBTSDARVH),
  kSub2Vw = OwnNumber(QMALLOC::QMBTSDAVW), kObRvh = OwnNumber(QMALLOC::QMBTOBRVH),
  kObVw = OwnNumber(QMALLOC::QMBTOBVW), kLast = kObVw,
};

// Rows stand in the order of the enum above. Each offset is the previous offset plus its length:
// SWPENDING at 187 takes 2 bytes, so AMTREMAIN starts at 189. The last row ends at 320 + 4 = 324,
// the record size in kDefinition, so a changed length moves all that follows.
constexpr FieldRecord kOwnFields[] = {
    {"SWPENDING", 187, 2, FieldType::kBool, 0},  {"AMTREMAIN", 189, 10, FieldType::kDecimal, 3},
    {"PJCSDAMT", 199, 10, FieldType::kDecimal, 3},  {"PJCSDDISC", 209, 10, FieldType::kDecimal, 3},
    {"SWCANCEL", 219, 2, FieldType::kBool, 0},  {"PONUMBER", 221, 22, FieldType::kText, 0},
    {"DOCNUMBER", 243, 22, FieldType::kText, 0},  {"DOCTYPE", 265, 2, FieldType::kInt16, 0},
    {"DOCDATE", 267, 5, FieldType::kDate, 0},  {"SWJOBPP", 272, 2, FieldType::kBool, 0},
    {"ALLOCMODE", 274, 2, FieldType::kInt16, 0},  {"QMBTHDRVH", 276, 4, FieldType::kInt32, 0},
    {"QMBTHDVW", 280, 4, FieldType::kInt32, 0},  {"QMBTDTRVH", 284, 4, FieldType::kInt32, 0},
    {"QMBTDTVW", 288, 4, FieldType::kInt32, 0},  {"QMBTSDRVH", 292, 4, FieldType::kInt32, 0},
    {"QMBTSDVW", 296, 4, FieldType::kInt32, 0},  {"QMBTADRVH", 300, 4, FieldType::kInt32, 0},
    {"QMBTADVW", 304, 4, FieldType::kInt32, 0},  {"QMBTSDARVH", 308, 4, FieldType::kInt32, 0},
    {"QMBTSDAVW", 312, 4, FieldType::kInt32, 0},  {"QMBTOBRVH", 316, 4, FieldType::kInt32, 0},
    {"QMBTOBVW", 320, 4, FieldType::kInt32, 0},
};
// The shared fields come first; the layer's own begin at byte 187.
constexpr auto kStored = JoinedRecords(kCommonFields, kOwnFields);

// SWAPPLY: not applied, applied by this line, by other entries only. The
// grid offers three document types of the eight the record can hold.
constexpr std::int16_t kApplyValues[] = {0, 1, 2};
// Paired with the values by position, not by number: 0 shows 16207, 1 shows 16206 and 2 shows
// 16208. Sorting this list would swap the first two texts.
constexpr std::uint16_t kApplyStrings[] = {16207, 16206, 16208};
constexpr std::int16_t kDocTypes[] = {0, 1, 2};
constexpr std::uint16_t kDocTypeStrings[] = {16209, 16210, 16211};
constexpr Presentation kApplyList{'L', 3, 0, nullptr, kApplyValues, kApplyStrings};
constexpr Presentation kDocTypeList{'L', 3, 0, nullptr, kDocTypes, kDocTypeStrings};

// Each range starts and ends on the same field, so each list belongs to one field only.
constexpr PresentedRange kPresented[] = {
    {{kSwApply, kSwApply}, &kApplyList}, {{kDocType, kDocType}, &kDocTypeList},
};
constexpr auto kFields = AllocationFieldTable<kLast>(9850, kPresented, kDocNumber);
constexpr auto kExposed = FieldsOneTo<kLast>();

constexpr ViewDefinition kDefinition{
    {"QMALLOC", 324, kStored}, {nullptr, 0, {}}, kFields, kExposed, {}, kNoSubviews, {}, {}};
// The 9850 here is the same number given to the field table above; change them together.
constexpr LibraryConstants kConstants = AllocationConstants("QM0047", "qmalloc", 9850);
const ViewLibrary kView{kDefinition, kConstants, kHooks, false, 1};

// Reaches TypesFilter through kShape and limits which open documents a receipt may be allocated
// against by number.
constexpr std::int16_t kNumberTypes[] = {3, 5, 10, 11};

}  // namespace

// Filled by position, and the field numbers are all plain integers, so two swapped entries would
// still compile and make the common code use the wrong field. The false marks this layer as not
// payables, so ValidAgainstNumber writes the line amount without negating it.
const AllocationShape kShape{
    kAmtRemain, kPjcSdAmt, kPjcSdDisc, kSwCancel, kPoNumber, kDocNumber, kDocType, kDocDate,
    kSwJobPp, kAllocMode, kHeaderRvh, kHeaderVw, kDetailRvh, kDetailVw, kSubRvh, kSubVw, kAdjRvh,
    kAdjVw, 2, false, kNumberTypes, 37901, 37902, 37903, 37904};

// AfterRevision is handed over here so that a post or cancel of this layer's revisions is passed
// on to the sub-detail view, as the layer stores nothing itself.
const LayerLibrary kLayer{
    kView, "WARNING: qmallocPost is no longer supported on non-revisioned views.",
    "WARNING: qmallocRevisionPost is no longer supported on non-revisioned views.",
    AfterRevision};

}  // namespace qm::batch::allocation

// Stands outside the namespace, so the layer is given by its full name.
QM_LAYER_LIBRARY_ENTRY_POINTS(qm::batch::allocation::kLayer)
