// A stand-in for the transaction links QM0057 in the tests of setting a
// transaction linked to statement matching back to unreconciled: the fields
// the transaction header reads and writes, under their field numbers, in a
// table of its own. Declared as QT1057 and registered as QM0057 only in the
// registry a test writes for itself.
#include <array>

#include "table_double.h"

namespace qm::transactions::testing {
namespace {

using namespace framework;
using host::core::FieldType;

constexpr FieldEntry kUndefined{0, -1, 0, nullptr, nullptr, 0, 0};
constexpr FieldEntry Field(std::int32_t index) { return {2101, 0, index, nullptr, nullptr, 0, 0}; }

// BANKCODE 1, UNIQUIFIER 2, COUNTER 3, AMOUNT 6, BANKAMOUNT 26; key 0
// BANKCODE, UNIQUIFIER, COUNTER; key 1 BANKCODE, COUNTER.
constexpr FieldRecord kStored[] = {
    {"BANKCODE", 0, 12, FieldType::kText, 0},      {"UNIQUIFIER", 12, 4, FieldType::kInt32, 0},
    {"COUNTER", 16, 4, FieldType::kInt32, 0},      {"AUDTDATE", 20, 5, FieldType::kDate, 0},
    {"AUDTTIME", 25, 5, FieldType::kTime, 0},      {"AUDTUSER", 30, 8, FieldType::kText, 0},
    {"AUDTORG", 38, 6, FieldType::kText, 0},       {"AMOUNT", 44, 10, FieldType::kDecimal, 3},
    {"BANKAMOUNT", 54, 10, FieldType::kDecimal, 3},
};
constexpr auto MakeFields() {
  std::array<FieldEntry, 27> f{};
  for (auto& e : f) e = kUndefined;
  f[1] = Field(0);
  f[2] = Field(1);
  f[3] = Field(2);
  f[6] = Field(7);
  f[26] = Field(8);
  return f;
}
constexpr auto kFields = MakeFields();
constexpr std::int32_t kExposed[] = {1, 2, 3, 6, 26};
constexpr std::int32_t kKey0[] = {1, 2, 3};
constexpr std::int32_t kKey1[] = {1, 3};
constexpr KeyEntry kKeys[] = {{2260, 0, kKey0}, {2260, 3, kKey1}};

constexpr ViewDefinition kDefinition{
    {"QMSTTRZQ", 64, kStored}, {nullptr, 0, {}}, kFields, kExposed, kKeys,
    setup::testing::kNoSubviews, {}, {}};
const ViewLibrary kLibrary{kDefinition, setup::testing::DoubleConstants("QT1057", "qmsttrzq"),
                           setup::testing::kDoubleHooks};

}  // namespace
}  // namespace qm::transactions::testing

QM_VIEW_LIBRARY_ENTRY_POINTS(qm::transactions::testing::kLibrary)
