// A stand-in for the batch control view QM0009 in tests of the views that
// ask whether a bank has open batches: BATCHID (the key), BANKCODE,
// ACTIVESW and STATUS, with no checks, in a table of its own. Declared as
// QT0009 (so that none of the framework's per-view forms of QM0009 applies)
// and registered as QM0009 only in the registry a test writes for itself.
#include "table_double.h"

namespace qm::setup::testing {
namespace {

using namespace framework;
using host::core::FieldType;

constexpr FieldRecord kStored[] = {
    {"BATCHID", 0, 6, FieldType::kText, 0},    {"AUDTDATE", 6, 5, FieldType::kDate, 0},
    {"AUDTTIME", 11, 5, FieldType::kTime, 0},  {"AUDTUSER", 16, 8, FieldType::kText, 0},
    {"AUDTORG", 24, 6, FieldType::kText, 0},   {"BANKCODE", 30, 12, FieldType::kText, 0},
    {"ACTIVESW", 42, 1, FieldType::kText, 0},  {"STATUS", 43, 2, FieldType::kInt16, 0},
};
constexpr FieldEntry Field(std::int32_t index) { return {2101, 0, index, nullptr, nullptr, 0, 0}; }
constexpr FieldEntry kFields[] = {
    {0, -1, 0, nullptr, nullptr, 0, 0}, Field(0), Field(5), Field(6), Field(7),
};
constexpr std::int32_t kExposed[] = {1, 2, 3, 4};
constexpr std::int32_t kKey0[] = {1};
constexpr KeyEntry kKeys[] = {{2260, 0, kKey0}};

constexpr ViewDefinition kDefinition{
    {"QMSTBCTL", 45, kStored}, {nullptr, 0, {}}, kFields, kExposed, kKeys, kNoSubviews, {}, {}};
const ViewLibrary kLibrary{kDefinition, DoubleConstants("QT0009", "qmstbctl"), kDoubleHooks};

}  // namespace
}  // namespace qm::setup::testing

QM_VIEW_LIBRARY_ENTRY_POINTS(qm::setup::testing::kLibrary)
