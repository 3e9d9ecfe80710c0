// Stand-ins for the imported statement lines QM0042 and their match groups
// QM0070 in tests of the entry header's delete: the fields the entry header
// reads and puts, under their field numbers, in tables of their own. One
// source, two libraries (QM_DOUBLE_GROUPS picks the match groups). Declared
// as QT1042 and QT1070 and registered as QM0042 and QM0070 only in the
// registry a test writes for itself.
#include <array>

#include "table_double.h"

namespace qm::batch::testing {
namespace {

using namespace framework;
using host::core::FieldType;

constexpr FieldEntry kUndefined{0, -1, 0, nullptr, nullptr, 0, 0};
constexpr FieldEntry Field(std::int32_t index) { return {2101, 0, index, nullptr, nullptr, 0, 0}; }

#if QM_DOUBLE_GROUPS
// QM0070: BANKCODE 1, UNIQUIFIER 2, STATUS 9; key BANKCODE, UNIQUIFIER.
constexpr FieldRecord kStored[] = {
    {"BANKCODE", 0, 12, FieldType::kText, 0},    {"UNIQUIFIER", 12, 4, FieldType::kInt32, 0},
    {"AUDTDATE", 16, 5, FieldType::kDate, 0},    {"AUDTTIME", 21, 5, FieldType::kTime, 0},
    {"AUDTUSER", 26, 8, FieldType::kText, 0},    {"AUDTORG", 34, 6, FieldType::kText, 0},
    {"STATUS", 40, 2, FieldType::kInt16, 0},
};
constexpr FieldEntry kFields[] = {kUndefined, Field(0),   Field(1),   kUndefined, kUndefined,
                                  kUndefined, kUndefined, kUndefined, kUndefined, Field(6)};
constexpr std::int32_t kExposed[] = {1, 2, 9};
constexpr std::int32_t kKey0[] = {1, 2};
constexpr KeyEntry kKeys[] = {{2260, 0, kKey0}};
constexpr const char* kTable = "QMSTMM";
constexpr std::uint16_t kLength = 42;
constexpr const char* kRotoId = "QT1070";
#else
// QM0042: BANKCODE 1, REFERENCE 2, COUNTER 3, UNIQUIFIER 9, IMPSTATUS 10,
// SWFORBATCH 20, SWBTCHPOST 65, BATCHID 66, ENTRYNO 67, SWPOSTTOQM 68,
// MTMUNIQ 92; key 0 BANKCODE, REFERENCE, COUNTER; key 5 BANKCODE, COUNTER
// (keys 1 to 4 stand in for the real view's others).
constexpr FieldRecord kStored[] = {
    {"BANKCODE", 0, 12, FieldType::kText, 0},    {"REFERENCE", 12, 30, FieldType::kText, 0},
    {"COUNTER", 42, 4, FieldType::kInt32, 0},    {"AUDTDATE", 46, 5, FieldType::kDate, 0},
    {"AUDTTIME", 51, 5, FieldType::kTime, 0},    {"AUDTUSER", 56, 8, FieldType::kText, 0},
    {"AUDTORG", 64, 6, FieldType::kText, 0},     {"SWFORBATCH", 70, 2, FieldType::kInt16, 0},
    {"BATCHID", 72, 6, FieldType::kText, 0},     {"ENTRYNO", 78, 5, FieldType::kText, 0},
    {"MTMUNIQ", 83, 4, FieldType::kInt32, 0},    {"UNIQUIFIER", 87, 4, FieldType::kInt32, 0},
    {"IMPSTATUS", 91, 2, FieldType::kInt16, 0},  {"SWBTCHPOST", 93, 2, FieldType::kInt16, 0},
    {"SWPOSTTOQM", 95, 2, FieldType::kInt16, 0},
};
constexpr auto MakeFields() {
  std::array<FieldEntry, 93> f{};
  for (auto& e : f) e = kUndefined;
  f[1] = Field(0);
  f[2] = Field(1);
  f[3] = Field(2);
  f[9] = Field(11);
  f[10] = Field(12);
  f[20] = Field(7);
  f[65] = Field(13);
  f[66] = Field(8);
  f[67] = Field(9);
  f[68] = Field(14);
  f[92] = Field(10);
  return f;
}
constexpr auto kFields = MakeFields();
constexpr std::int32_t kExposed[] = {1, 2, 3, 9, 10, 20, 65, 66, 67, 68, 92};
constexpr std::int32_t kKey0[] = {1, 2, 3};
constexpr std::int32_t kByCounter[] = {1, 3};
constexpr KeyEntry kKeys[] = {{2260, 0, kKey0},     {2260, 3, kByCounter}, {2260, 3, kByCounter},
                              {2260, 3, kByCounter}, {2260, 3, kByCounter}, {2260, 3, kByCounter}};
constexpr const char* kTable = "QMSTRIMP";
constexpr std::uint16_t kLength = 97;
constexpr const char* kRotoId = "QT1042";
#endif

constexpr ViewDefinition kDefinition{
    {kTable, kLength, kStored}, {nullptr, 0, {}}, kFields, kExposed, kKeys,
    setup::testing::kNoSubviews, {}, {}};
const ViewLibrary kLibrary{kDefinition, setup::testing::DoubleConstants(kRotoId, "qmstrimp"),
                           setup::testing::kDoubleHooks};

}  // namespace
}  // namespace qm::batch::testing

QM_VIEW_LIBRARY_ENTRY_POINTS(qm::batch::testing::kLibrary)
