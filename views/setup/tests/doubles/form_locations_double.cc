// A stand-in for the form location view QM0038 that refuses every cheque
// row ("C"): the setup wizard's bank step sees its second form location of a
// new bank refused after the first was inserted. The ten fields the wizard
// puts, with no checks, in a table of its own. Declared as QT0038 and
// registered as QM0038 only in the registry a test writes for itself.
#include "table_double.h"

namespace qm::setup::testing {
namespace {

using namespace framework;
using host::core::FieldType;

constexpr FieldRecord kStored[] = {
    {"BANKCODE", 0, 12, FieldType::kText, 0},   {"RECORDTYPE", 12, 10, FieldType::kText, 0},
    {"UNIQUIFIER", 22, 2, FieldType::kInt16, 0}, {"AUDTDATE", 24, 5, FieldType::kDate, 0},
    {"AUDTTIME", 29, 5, FieldType::kTime, 0},   {"AUDTUSER", 34, 8, FieldType::kText, 0},
    {"AUDTORG", 42, 6, FieldType::kText, 0},    {"LOCATION", 48, 10, FieldType::kText, 0},
    {"TEXTDESC", 58, 30, FieldType::kText, 0},  {"NEXTNO", 88, 12, FieldType::kText, 0},
    {"PREFIX", 100, 4, FieldType::kText, 0},    {"REPSTYLE", 104, 2, FieldType::kInt16, 0},
    {"REPFORMAT", 106, 2, FieldType::kInt16, 0}, {"LINESPPAGE", 108, 2, FieldType::kInt16, 0},
};
constexpr FieldEntry Field(std::int32_t index) { return {2101, 0, index, nullptr, nullptr, 0, 0}; }
constexpr FieldEntry kFields[] = {
    {0, -1, 0, nullptr, nullptr, 0, 0}, Field(0), Field(1), Field(2), Field(7), Field(8),
    Field(9), Field(10), Field(11), Field(12), Field(13),
};
constexpr std::int32_t kExposed[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
constexpr std::int32_t kKey0[] = {1, 2, 3};
constexpr KeyEntry kKeys[] = {{2260, 0, kKey0}};

constexpr ViewDefinition kDefinition{
    {"QMSTFORM", 110, kStored}, {nullptr, 0, {}}, kFields, kExposed, kKeys, kNoSubviews, {}, {}};

Status RefuseCheques(Instance& in) {
  if (FieldText(in, 2) == "C") return 1000;
  return VwInsert(in);
}

Hooks MakeHooks() {
  Hooks h = kDoubleHooks;
  h.insert = RefuseCheques;
  return h;
}
const Hooks kHooks = MakeHooks();
const ViewLibrary kLibrary{kDefinition, DoubleConstants("QT0038", "qmstform"), kHooks};

}  // namespace
}  // namespace qm::setup::testing

QM_VIEW_LIBRARY_ENTRY_POINTS(qm::setup::testing::kLibrary)
