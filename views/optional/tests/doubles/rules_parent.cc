// A stand-in for the statement matching rules view QM0051 as far as its
// value views (QM0405, QM0406) use it: the rule's key, the row counter
// VALUES (field 41) and the four handle fields 65 to 68 that receive the
// value views' handles, with no checks. Declared as QT0051 and named QM0051
// only in the registry the test writes.
#include <array>

#include "views/setup/tests/doubles/table_double.h"

namespace qm::setup::testing {
namespace {

using namespace framework;
using host::core::FieldType;

constexpr FieldRecord kStored[] = {
    {"DFAULTCODE", 0, 12, FieldType::kText, 0}, {"BANKNO", 12, 2, FieldType::kInt16, 0},
    {"CATEGORY", 14, 12, FieldType::kText, 0},  {"TRANSCODE", 26, 30, FieldType::kText, 0},
    {"UNIQUIFIER", 56, 4, FieldType::kInt32, 0}, {"AUDTDATE", 60, 5, FieldType::kDate, 0},
    {"AUDTTIME", 65, 5, FieldType::kTime, 0},   {"AUDTUSER", 70, 8, FieldType::kText, 0},
    {"AUDTORG", 78, 6, FieldType::kText, 0},    {"VALUES", 84, 4, FieldType::kInt32, 0},
};
constexpr FieldRecord kComputed[] = {
    {"QMZQDFHORH", 0, 4, FieldType::kInt32, 0}, {"QMZQDFHOVW", 4, 4, FieldType::kInt32, 0},
    {"QMZQDFDORH", 8, 4, FieldType::kInt32, 0}, {"QMZQDFDOVW", 12, 4, FieldType::kInt32, 0},
};
constexpr std::int32_t kValues = 41, kFirstHandle = 65, kLast = 68;

constexpr std::array<FieldEntry, kLast + 1> Fields() {
  std::array<FieldEntry, kLast + 1> f{};
  for (auto& e : f) e = {0, -1, 0, nullptr, nullptr, 0, 0};
  for (int n = 1; n <= 5; ++n) f[n] = {2101, 0, n - 1, nullptr, nullptr, 0, 0};
  f[kValues] = {2101, 0, 9, nullptr, nullptr, 0, 0};
  for (int n = kFirstHandle; n <= kLast; ++n)
    f[n] = {2101, 1, n - kFirstHandle, nullptr, nullptr, 0, 0};
  return f;
}
constexpr auto kFields = Fields();
constexpr std::int32_t kExposed[] = {1, 2, 3, 4, 5, kValues, 65, 66, 67, 68};
constexpr std::int32_t kKey0[] = {1, 2, 3, 4, 5};
constexpr KeyEntry kKeys[] = {{1015, 0, kKey0}};
constexpr ViewDefinition kDefinition{{"QMTZQDF", 88, kStored}, {nullptr, 16, kComputed},
                                     kFields, kExposed, kKeys, kNoSubviews, {}, {}};
const ViewLibrary kLibrary{kDefinition, DoubleConstants("QT0051", "qmtzqdf"), kDoubleHooks};

}  // namespace
}  // namespace qm::setup::testing

QM_VIEW_LIBRARY_ENTRY_POINTS(qm::setup::testing::kLibrary)
