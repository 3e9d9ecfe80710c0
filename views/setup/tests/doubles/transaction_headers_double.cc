// A stand-in for the transaction header view QM0018 in tests of the views
// that ask whether a bank has transactions: its key (BANKCODE, REFERENCE,
// UNIQUIFIER) and nothing else, with no checks, in a table of its own.
// Declared as QT0018 (so that none of the framework's per-view forms of
// QM0018 applies) and registered as QM0018 only in the registry a test
// writes for itself. Key 7 (the entry header's duplicate-reference search
// selects it) is the same key. Built a second time with QM_DOUBLE_HISTORY
// as the history headers QM0023 (QT0023, table QMSTHSHD), whose key is the
// same.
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
constexpr KeyEntry kKeys[] = {{2260, 0, kKey0}, {2260, 0, kKey0}, {2260, 0, kKey0},
                              {2260, 0, kKey0}, {2260, 0, kKey0}, {2260, 0, kKey0},
                              {2260, 0, kKey0}, {2260, 0, kKey0}};
#if QM_DOUBLE_HISTORY
constexpr const char* kTable = "QMSTHSHD";
constexpr const char* kRotoId = "QT0023";
#else
constexpr const char* kTable = "QMSTTRHD";
constexpr const char* kRotoId = "QT0018";
#endif

constexpr ViewDefinition kDefinition{
    {kTable, 52, kStored}, {nullptr, 0, {}}, kFields, kExposed, kKeys, kNoSubviews, {}, {}};
const ViewLibrary kLibrary{kDefinition, DoubleConstants(kRotoId, "qmsttrhd"), kDoubleHooks};

}  // namespace
}  // namespace qm::setup::testing

QM_VIEW_LIBRARY_ENTRY_POINTS(qm::setup::testing::kLibrary)
