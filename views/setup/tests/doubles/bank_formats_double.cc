// A stand-in for the EFT format header view QM0106 in tests of the EFT bank
// view: BANKFORMAT (the key) and SWSEEDNO under their field numbers, with no
// checks, in a table of its own. Declared as QT0106 and registered as QM0106
// only in the registry a test writes for itself.
#include "table_double.h"

namespace qm::setup::testing {
namespace {

using namespace framework;
using host::core::FieldType;

constexpr FieldRecord kStored[] = {
    {"BANKFORMAT", 0, 12, FieldType::kText, 0}, {"AUDTDATE", 12, 5, FieldType::kDate, 0},
    {"AUDTTIME", 17, 5, FieldType::kTime, 0},   {"AUDTUSER", 22, 8, FieldType::kText, 0},
    {"AUDTORG", 30, 6, FieldType::kText, 0},    {"SWSEEDNO", 36, 2, FieldType::kBool, 0},
};
constexpr FieldEntry Field(std::int32_t index) { return {2101, 0, index, nullptr, nullptr, 0, 0}; }
constexpr FieldEntry kNone{0, -1, 0, nullptr, nullptr, 0, 0};
constexpr FieldEntry kFields[] = {
    kNone, Field(0), kNone, kNone, kNone, kNone, kNone, kNone,
    kNone, kNone,    kNone, kNone, kNone, Field(5),
};
constexpr std::int32_t kExposed[] = {1, 13};
constexpr std::int32_t kKey0[] = {1};
constexpr KeyEntry kKeys[] = {{2260, 0, kKey0}};

constexpr ViewDefinition kDefinition{
    {"QMSTFMTH", 38, kStored}, {nullptr, 0, {}}, kFields, kExposed, kKeys, kNoSubviews, {}, {}};
const ViewLibrary kLibrary{kDefinition, DoubleConstants("QT0106", "qmstfmth"), kDoubleHooks};

}  // namespace
}  // namespace qm::setup::testing

QM_VIEW_LIBRARY_ENTRY_POINTS(qm::setup::testing::kLibrary)
