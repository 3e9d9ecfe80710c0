// A stand-in for the entry header view QM0010 in tests of the batch control
// view's deletion: its key (BATCHID, ENTRYNO) and REFERENCE, in a table of
// its own, whose Delete refuses an entry with the reference "FAIL" (the
// failure a deletion must roll back whole). Declared as QT1010 and
// registered as QM0010 only in the registry a test writes for itself.
#include "views/setup/tests/doubles/table_double.h"

namespace qm::batch::testing {
namespace {

using namespace framework;
using host::core::FieldType;

constexpr FieldRecord kStored[] = {
    {"BATCHID", 0, 6, FieldType::kText, 0},    {"ENTRYNO", 6, 5, FieldType::kText, 0},
    {"AUDTDATE", 11, 5, FieldType::kDate, 0},  {"AUDTTIME", 16, 5, FieldType::kTime, 0},
    {"AUDTUSER", 21, 8, FieldType::kText, 0},  {"AUDTORG", 29, 6, FieldType::kText, 0},
    {"REFERENCE", 35, 12, FieldType::kText, 0},
};
constexpr FieldEntry Field(std::int32_t index) { return {2101, 0, index, nullptr, nullptr, 0, 0}; }
constexpr FieldEntry kFields[] = {{0, -1, 0, nullptr, nullptr, 0, 0}, Field(0), Field(1),
                                  {0, -1, 0, nullptr, nullptr, 0, 0}, Field(6)};
constexpr std::int32_t kExposed[] = {1, 2, 4};
constexpr std::int32_t kKey0[] = {1, 2};
constexpr KeyEntry kKeys[] = {{2260, 0, kKey0}};

constexpr ViewDefinition kDefinition{
    {"QMSTBTHD", 47, kStored}, {nullptr, 0, {}}, kFields, kExposed, kKeys,
    setup::testing::kNoSubviews, {}, {}};

Status Remove(Instance& in) {
  if (FieldText(in, 4) == "FAIL") return vs::kGeneral;
  return VwDelete(in);
}

const Hooks kHooks = [] {
  Hooks h = setup::testing::kDoubleHooks;
  h.remove = Remove;
  return h;
}();
const ViewLibrary kLibrary{kDefinition, setup::testing::DoubleConstants("QT1010", "qmstbthd"),
                           kHooks};

}  // namespace
}  // namespace qm::batch::testing

QM_VIEW_LIBRARY_ENTRY_POINTS(qm::batch::testing::kLibrary)
