// A stand-in for a composed parent of the value views: the entry header
// QM0010 as far as they use it, its key BATCHID, ENTRYNO and the row
// counter VALUES (field 100), with no checks. Declared as QT0010 and named
// QM0010 only in the registry the test writes.
#include <array>

#include "views/setup/tests/doubles/table_double.h"

namespace qm::setup::testing {
namespace {

using namespace framework;
using host::core::FieldType;

constexpr FieldRecord kStored[] = {
    {"BATCHID", 0, 6, FieldType::kText, 0},  {"ENTRYNO", 6, 5, FieldType::kText, 0},
    {"AUDTDATE", 11, 5, FieldType::kDate, 0}, {"AUDTTIME", 16, 5, FieldType::kTime, 0},
    {"AUDTUSER", 21, 8, FieldType::kText, 0}, {"AUDTORG", 29, 6, FieldType::kText, 0},
    {"VALUES", 35, 4, FieldType::kInt32, 0},
};
constexpr std::int32_t kValues = 100;

constexpr std::array<FieldEntry, kValues + 1> Fields() {
  std::array<FieldEntry, kValues + 1> f{};
  for (auto& e : f) e = {0, -1, 0, nullptr, nullptr, 0, 0};
  f[1] = {2101, 0, 0, nullptr, nullptr, 0, 0};
  f[2] = {2101, 0, 1, nullptr, nullptr, 0, 0};
  f[kValues] = {2101, 0, 6, nullptr, nullptr, 0, 0};
  return f;
}
constexpr auto kFields = Fields();
constexpr std::int32_t kExposed[] = {1, 2, kValues};
constexpr std::int32_t kKey0[] = {1, 2};
constexpr KeyEntry kKeys[] = {{1015, 0, kKey0}};
constexpr ViewDefinition kDefinition{
    {"QMTBTHD", 39, kStored}, {nullptr, 0, {}}, kFields, kExposed, kKeys, kNoSubviews, {}, {}};
const ViewLibrary kLibrary{kDefinition, DoubleConstants("QT0010", "qmtbthd"), kDoubleHooks};

}  // namespace
}  // namespace qm::setup::testing

QM_VIEW_LIBRARY_ENTRY_POINTS(qm::setup::testing::kLibrary)
