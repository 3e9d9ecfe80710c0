// A stand-in for the transaction header view QM0018 in tests of the views
// that ask whether a bank has transactions: its key (BANKCODE, REFERENCE,
// UNIQUIFIER) and nothing else, with no checks, in a table of its own.
// Declared as QT0018 (so that none of the framework's per-view forms of
// QM0018 applies) and registered as QM0018 only in the registry a test
// writes for itself.
#include "table_double.h"

namespace qm::setup::testing {
namespace {

using namespace framework;
using host::core::FieldType;

constexpr FieldRecord kStored[] = {
    {"BANKCODE", 0, 12, FieldType::kText, 0},    {"REFERENCE", 12, 12, FieldType::kText, 0},
    {"UNIQUIFIER", 24, 4, FieldType::kInt32, 0}, {"AUDTDATE", 28, 5, FieldType::kDate, 0},
    {"AUDTTIME", 33, 5, FieldType::kTime, 0},    {"AUDTUSER", 38, 8, FieldType::kText, 0},
    {"AUDTORG", 46, 6, FieldType::kText, 0},
};
constexpr FieldEntry kFields[] = {
    {0, -1, 0, nullptr, nullptr, 0, 0},
    {2101, 0, 0, nullptr, nullptr, 0, 0},
    {2101, 0, 1, nullptr, nullptr, 0, 0},
    {2101, 0, 2, nullptr, nullptr, 0, 0},
};
constexpr std::int32_t kExposed[] = {1, 2, 3};
constexpr std::int32_t kKey0[] = {1, 2, 3};
constexpr KeyEntry kKeys[] = {{2260, 0, kKey0}};

constexpr ViewDefinition kDefinition{
    {"QMSTTRHD", 52, kStored}, {nullptr, 0, {}}, kFields, kExposed, kKeys, kNoSubviews, {}, {}};
const ViewLibrary kLibrary{kDefinition, DoubleConstants("QT0018", "qmsttrhd"), kDoubleHooks};

}  // namespace
}  // namespace qm::setup::testing

QM_VIEW_LIBRARY_ENTRY_POINTS(qm::setup::testing::kLibrary)
