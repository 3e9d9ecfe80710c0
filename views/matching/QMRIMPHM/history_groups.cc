// QM0071 many-to-many match groups of an import history (table QMRIMPHM):
// the groups of QMRIMPMM as they stood when the bank's reconciliation was
// posted, kept per import history (BANKCODE, SEQUENCENO). Every field takes
// any value.
#include "QMRIMPHM/layout.h"
#include "views/matching/shared/catalogue_fields.h"
#include "framework/view_library.h"

namespace qm::matching::history_groups {
namespace {

using namespace framework;
using host::core::FieldType;

// Defines a plain table view from constants alone: the record layout, the field numbering and a
// single key go into kDefinition, and an empty Hooks leaves all behaviour to the framework. It
// names no subviews, so callers set the bank and sequence themselves.
constexpr std::int32_t kFieldCount = QMRIMPHM::STATUS;
// Offsets run without gaps: STATUS at 136 with 2 bytes gives the record length 138 in kDefinition,
// which has to follow any change of size.
constexpr FieldRecord kStored[] = {
    {"BANKCODE", 0, 12, FieldType::kText, 0},
    {"SEQUENCENO", 12, 4, FieldType::kInt32, 0},
    {"UNIQUIFIER", 16, 4, FieldType::kInt32, 0},
    {"AUDTDATE", 20, 5, FieldType::kDate, 0},
    {"AUDTTIME", 25, 5, FieldType::kTime, 0},
    {"AUDTUSER", 30, 8, FieldType::kText, 0},
    {"AUDTORG", 38, 6, FieldType::kText, 0},
    {"DESC", 44, 60, FieldType::kText, 0},
    {"BKAMOUNT", 104, 10, FieldType::kDecimal, 3},
    {"QMAMOUNT", 114, 10, FieldType::kDecimal, 3},
    {"NOENTRIES", 124, 4, FieldType::kInt32, 0},
    {"CNTBANK", 128, 4, FieldType::kInt32, 0},
    {"CNTQM", 132, 4, FieldType::kInt32, 0},
    {"STATUS", 136, 2, FieldType::kInt16, 0},
};
// Skips the audit rows at indexes 3 to 6: number 3 maps to row 2 (UNIQUIFIER), number 4 to row 7
// (DESC).
constexpr FieldEntry Stored(std::int32_t n) {
  return {static_cast<std::uint16_t>(8600 + n), 0, n <= QMRIMPHM::UNIQUIFIER ? n - 1 : n + 3,
          nullptr, nullptr, 0, 0};
}
constexpr auto kFields = AllStoredFields<kFieldCount>(Stored);
constexpr auto kExposed = AllFieldNumbers<kFieldCount>();
// UNIQUIFIER tells apart the groups within one history.
constexpr std::int32_t kKey0[] = {QMRIMPHM::BANKCODE, QMRIMPHM::SEQUENCENO, QMRIMPHM::UNIQUIFIER};
constexpr KeyEntry kKeys[] = {{8600, 0, kKey0}};

constexpr ViewDefinition kDefinition{
    {"QMRIMPHM", 138, kStored}, {nullptr, 0, {}}, kFields, kExposed, kKeys, {}, {}, {}};
constexpr LibraryConstants kConstants{
    "QM0071", "qmrimphm", "67A", host::core::Date{20240101}, 8600, 8600, 31, 15, 256,
    {kSlotNone, kSlotNone, kSlotNone, kSlotNone, kSlotNone}};

// Hooks{} sets no record_init, so no defaults come from this view.
const ViewLibrary kLibrary{kDefinition, kConstants, Hooks{}};

}  // namespace
}  // namespace qm::matching::history_groups

QM_VIEW_LIBRARY_ENTRY_POINTS(qm::matching::history_groups::kLibrary)
