// A stand-in for the options view QM0001 in tests of the views that read the
// options record ("QM01"): its key and the default tax group (field 21), with
// no checks, in a table of its own. Registered only in the registry a test
// writes for itself.
#include "framework/forms/single_block.h"
#include "framework/routines.h"
#include "framework/view_library.h"
#include "views/setup/shared/setup_view.h"

namespace qm::setup::testing {
namespace {

using namespace framework;
using host::core::FieldType;

constexpr FieldRecord kStored[] = {
    {"OPTIONID", 0, 4, FieldType::kText, 0},     {"AUDTDATE", 4, 5, FieldType::kDate, 0},
    {"AUDTTIME", 9, 5, FieldType::kTime, 0},     {"AUDTUSER", 14, 8, FieldType::kText, 0},
    {"AUDTORG", 22, 6, FieldType::kText, 0},     {"DFTAXGROUP", 28, 12, FieldType::kText, 0},
};
constexpr FieldEntry kNone{0, -1, 0, nullptr, nullptr, 0, 0};
constexpr FieldEntry kFields[] = {
    kNone, {1801, 0, 0, nullptr, nullptr, 0, 0},
    kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone,
    kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone,
    {1802, 0, 5, nullptr, nullptr, 0, 0},
};
constexpr std::int32_t kExposed[] = {1, 21};
constexpr std::int32_t kKey0[] = {1};
constexpr KeyEntry kKeys[] = {{1840, 0, kKey0}};
constexpr SubviewEntry kSubviews[] = {{"", 0, 0, 0, 0}};

constexpr ViewDefinition kDefinition{
    {"QMSTOPT", 40, kStored}, {nullptr, 0, {}}, kFields, kExposed, kKeys, kSubviews, {}, {}};
constexpr LibraryConstants kConstants{
    "QM0001", "qmstopt", "67A", host::core::Date{20240101}, 1800, 1800, 31, 15, 0,
    {kSlotNone, kSlotNone, kSlotNone, kSlotNone, kSlotNone}};

const Hooks kHooks = SingleBlockHooks(nullptr);
const ViewLibrary kLibrary{kDefinition, kConstants, kHooks};

}  // namespace
}  // namespace qm::setup::testing

QM_VIEW_LIBRARY_ENTRY_POINTS(qm::setup::testing::kLibrary)
