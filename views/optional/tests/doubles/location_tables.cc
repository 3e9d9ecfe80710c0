// Stand-ins for the optional-field locations (QMOFH) and setup (QMOFD)
// tables with the stored layouts the value views read: plain single-block
// views without checks, so a test can write any setup row. Built as
// QT0501 or QT0500 (QM_LOCATION_TABLE picks which).
#include "table_double.h"

namespace qm::setup::testing {
namespace {

using namespace framework;
using host::core::FieldType;

constexpr FieldEntry Field(std::int32_t index) { return {2101, 0, index, nullptr, nullptr, 0, 0}; }
constexpr FieldEntry kNone{0, -1, 0, nullptr, nullptr, 0, 0};

#if QM_LOCATION_TABLE == 501
constexpr FieldRecord kStored[] = {
    {"LOCATION", 0, 2, FieldType::kInt16, 0},  {"AUDTDATE", 2, 5, FieldType::kDate, 0},
    {"AUDTTIME", 7, 5, FieldType::kTime, 0},   {"AUDTUSER", 12, 8, FieldType::kText, 0},
    {"AUDTORG", 20, 6, FieldType::kText, 0},   {"VALUES", 26, 4, FieldType::kInt32, 0},
};
constexpr FieldEntry kFields[] = {kNone, Field(0), Field(5)};
constexpr std::int32_t kExposed[] = {1, 2};
constexpr std::int32_t kKey0[] = {1};
constexpr KeyEntry kKeys[] = {{1010, 0, kKey0}};
constexpr ViewDefinition kDefinition{
    {"QMOFH", 30, kStored}, {nullptr, 0, {}}, kFields, kExposed, kKeys, kNoSubviews, {}, {}};
const ViewLibrary kLibrary{kDefinition, DoubleConstants("QT0501", "qmtofh"), kDoubleHooks};
#else
constexpr FieldRecord kStored[] = {
    {"LOCATION", 0, 2, FieldType::kInt16, 0},     {"OPTFIELD", 2, 12, FieldType::kText, 0},
    {"AUDTDATE", 14, 5, FieldType::kDate, 0},     {"AUDTTIME", 19, 5, FieldType::kTime, 0},
    {"AUDTUSER", 24, 8, FieldType::kText, 0},     {"AUDTORG", 32, 6, FieldType::kText, 0},
    {"DEFVAL", 38, 60, FieldType::kText, 0},      {"TYPE", 98, 2, FieldType::kInt16, 0},
    {"LENGTH", 100, 2, FieldType::kInt16, 0},     {"DECIMALS", 102, 2, FieldType::kInt16, 0},
    {"ALLOWNULL", 104, 2, FieldType::kBool, 0},   {"VALIDATE", 106, 2, FieldType::kBool, 0},
    {"INITFLAG", 108, 2, FieldType::kInt16, 0},   {"SWBANK", 110, 2, FieldType::kInt16, 0},
    {"SWCB", 112, 2, FieldType::kInt16, 0},       {"SWCLEARING", 114, 2, FieldType::kInt16, 0},
    {"SWTAXRECOV", 116, 2, FieldType::kInt16, 0}, {"SWTAXEXP", 118, 2, FieldType::kInt16, 0},
    {"SWAP", 120, 2, FieldType::kInt16, 0},       {"SWAR", 122, 2, FieldType::kInt16, 0},
    {"SWJC", 124, 2, FieldType::kInt16, 0},       {"SWREQUIRED", 126, 2, FieldType::kInt16, 0},
    {"SWSET", 128, 2, FieldType::kInt16, 0},
};
constexpr FieldEntry kFields[] = {kNone,     Field(0),  Field(1),  Field(6),  Field(7),
                                  Field(8),  Field(9),  Field(10), Field(11), Field(12),
                                  Field(13), Field(14), Field(15), Field(16), Field(17),
                                  Field(18), Field(19), Field(20), Field(21), Field(22)};
constexpr std::int32_t kExposed[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
constexpr std::int32_t kKey0[] = {1, 2};
constexpr KeyEntry kKeys[] = {{1005, 0, kKey0}};
constexpr ViewDefinition kDefinition{
    {"QMOFD", 130, kStored}, {nullptr, 0, {}}, kFields, kExposed, kKeys, kNoSubviews, {}, {}};
const ViewLibrary kLibrary{kDefinition, DoubleConstants("QT0500", "qmtofd"), kDoubleHooks};
#endif

}  // namespace
}  // namespace qm::setup::testing

QM_VIEW_LIBRARY_ENTRY_POINTS(qm::setup::testing::kLibrary)
