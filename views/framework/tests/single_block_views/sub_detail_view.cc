// A test library shaped like a transaction sub-detail view (QT0120, library
// QMFWSDTL, table QTSDTL): the sub-detail fields and the sub-detail
// RecordInitHook. Its composed parent is another instance of itself, whose
// fields 1 to 4 are the detail key the hook copies; key 1 (DOCNUMBER) is an
// order in which a parent is composed without linking its key.
#include "framework/forms/sub_detail.h"
#include "framework/routines.h"
#include "single_block_views/single_block_views.h"

namespace qm::framework::singleblock {
namespace {

using host::core::FieldType;

constexpr FieldRecord kStored[] = {
    {"BANKCODE", 0, 12, FieldType::kText, 0},    {"REFERENCE", 12, 12, FieldType::kText, 0},
    {"UNIQUIFIER", 24, 4, FieldType::kInt32, 0}, {"DETAILNO", 28, 10, FieldType::kText, 0},
    {"DOCTYPE", 38, 2, FieldType::kInt16, 0},    {"PAYNUMBER", 40, 4, FieldType::kInt32, 0},
    {"DOCNUMBER", 44, 22, FieldType::kText, 0},  {"AUDTDATE", 66, 5, FieldType::kDate, 0},
    {"AUDTTIME", 71, 5, FieldType::kTime, 0},    {"AUDTUSER", 76, 8, FieldType::kText, 0},
    {"AUDTORG", 84, 6, FieldType::kText, 0},     {"DATEDOC", 90, 5, FieldType::kDate, 0},
    {"SWJOB", 95, 2, FieldType::kInt16, 0},      {"APPLAMOUNT", 97, 10, FieldType::kDecimal, 3},
    {"DISCOUNT", 107, 10, FieldType::kDecimal, 3},
    {"ADJAMOUNT", 117, 10, FieldType::kDecimal, 3},
};
constexpr FieldEntry kFields[] = {
    {0, -1, 0, nullptr, nullptr, 0, 0},      {16921, 0, 0, nullptr, nullptr, 0, 0},
    {16921, 0, 1, nullptr, nullptr, 0, 0},   {16921, 0, 2, nullptr, nullptr, 0, 0},
    {16921, 0, 3, nullptr, nullptr, 0, 0},   {16921, 0, 4, nullptr, nullptr, 0, 0},
    {16921, 0, 5, nullptr, nullptr, 0, 0},   {16921, 0, 6, nullptr, nullptr, 0, 0},
    {16921, 0, 11, nullptr, nullptr, 0, 0},  {16921, 0, 12, nullptr, nullptr, 0, 0},
    {16921, 0, 13, nullptr, nullptr, 0, 0},  {16921, 0, 14, nullptr, nullptr, 0, 0},
    {16921, 0, 15, nullptr, nullptr, 0, 0},
};
constexpr std::int32_t kExposed[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
constexpr std::int32_t kKey0[] = {1, 2, 3, 4, 5, 6, 7};
constexpr std::int32_t kKey1[] = {7};
constexpr KeyEntry kKeys[] = {{1015, 0, kKey0}, {1016, 3, kKey1}};
constexpr SubviewEntry kSubviews[] = {{kSubDetailRotoId, 0, 0, 0, 0}};

constexpr ViewDefinition kDefinition{
    {"QTSDTL", 127, kStored}, {nullptr, 0, {}}, kFields, kExposed, kKeys, kSubviews, {}, {}};

constexpr LibraryConstants kConstants{
    kSubDetailRotoId, "qtsdtl", "56A", host::core::Date{20240101}, 16920, 16920, 31, 31, 0,
    {kSlotParent, kSlotNone, kSlotNone, kSlotNone, kSlotNone}};

Hooks MakeHooks() {
  Hooks h;
  h.record_init = SubDetailRecordInit;
  return h;
}
const Hooks kHooks = MakeHooks();
const ViewLibrary kLibrary{kDefinition, kConstants, kHooks};

}  // namespace
}  // namespace qm::framework::singleblock

QM_VIEW_LIBRARY_ENTRY_POINTS(qm::framework::singleblock::kLibrary)
