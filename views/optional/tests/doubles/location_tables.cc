// Stand-ins for the optional-field locations (QMOFH) and setup (QMOFD)
// tables with the stored layouts the value views read: plain single-block
// views without checks, so a test can write any setup row. Built as
// QT0501 or QT0500 (QM_LOCATION_TABLE picks which).
#include "views/optional/shared/optional_field_tables.h"
#include "views/setup/tests/doubles/table_double.h"

namespace qm::setup::testing {
namespace {

using namespace framework;

constexpr FieldEntry Field(std::int32_t index) { return {2101, 0, index, nullptr, nullptr, 0, 0}; }
constexpr FieldEntry kNone{0, -1, 0, nullptr, nullptr, 0, 0};

#if QM_LOCATION_TABLE == 501
constexpr FieldEntry kFields[] = {kNone, Field(0), Field(5)};
constexpr std::int32_t kExposed[] = {1, 2};
constexpr std::int32_t kKey0[] = {1};
constexpr KeyEntry kKeys[] = {{1010, 0, kKey0}};
constexpr ViewDefinition kDefinition{
    {"QMOFH", optional::kLocationsRecordLength, optional::kLocationsStored}, {nullptr, 0, {}}, kFields, kExposed, kKeys, kNoSubviews, {}, {}};
const ViewLibrary kLibrary{kDefinition, DoubleConstants("QT0501", "qmtofh"), kDoubleHooks};
#else
constexpr FieldEntry kFields[] = {kNone,     Field(0),  Field(1),  Field(6),  Field(7),
                                  Field(8),  Field(9),  Field(10), Field(11), Field(12),
                                  Field(13), Field(14), Field(15), Field(16), Field(17),
                                  Field(18), Field(19), Field(20), Field(21), Field(22)};
constexpr std::int32_t kExposed[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
constexpr std::int32_t kKey0[] = {1, 2};
constexpr KeyEntry kKeys[] = {{1005, 0, kKey0}};
constexpr ViewDefinition kDefinition{
    {"QMOFD", optional::kSetupRecordLength, optional::kSetupStored}, {nullptr, 0, {}}, kFields, kExposed, kKeys, kNoSubviews, {}, {}};
const ViewLibrary kLibrary{kDefinition, DoubleConstants("QT0500", "qmtofd"), kDoubleHooks};
#endif

}  // namespace
}  // namespace qm::setup::testing

QM_VIEW_LIBRARY_ENTRY_POINTS(qm::setup::testing::kLibrary)
