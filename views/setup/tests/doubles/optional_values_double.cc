// A stand-in for the optional-field value views that the command process
// QM0502 counts and browses (batch detail and header values, imported line
// values): BATCHID, ENTRYNO, OPTFIELD and VALUE in a table of its own, with
// key 1 leading with OPTFIELD as in the real views, and no checks. One
// source built as several libraries, each with its own table
// (QM_DOUBLE_TABLE) and test roto ID (QM_DOUBLE_ROTO_ID), named as the real
// view in the registry a test writes for itself.
#include "table_double.h"

namespace qm::setup::testing {
namespace {

using namespace framework;
using host::core::FieldType;

constexpr FieldRecord kStored[] = {
    {"BATCHID", 0, 6, FieldType::kText, 0},   {"ENTRYNO", 6, 5, FieldType::kText, 0},
    {"OPTFIELD", 11, 12, FieldType::kText, 0}, {"AUDTDATE", 23, 5, FieldType::kDate, 0},
    {"AUDTTIME", 28, 5, FieldType::kTime, 0}, {"AUDTUSER", 33, 8, FieldType::kText, 0},
    {"AUDTORG", 41, 6, FieldType::kText, 0},  {"VALUE", 47, 60, FieldType::kText, 0},
};
constexpr FieldEntry Field(std::int32_t index) { return {2101, 0, index, nullptr, nullptr, 0, 0}; }
constexpr FieldEntry kFields[] = {
    {0, -1, 0, nullptr, nullptr, 0, 0}, Field(0), Field(1), Field(2), Field(7),
};
constexpr std::int32_t kExposed[] = {1, 2, 3, 4};
constexpr std::int32_t kKey0[] = {1, 2, 3};
constexpr std::int32_t kKey1[] = {3, 1, 2};
constexpr KeyEntry kKeys[] = {{1015, 0, kKey0}, {1016, 0, kKey1}};

constexpr ViewDefinition kDefinition{
    {QM_DOUBLE_TABLE, 107, kStored}, {nullptr, 0, {}}, kFields, kExposed, kKeys, kNoSubviews, {},
    {}};
const ViewLibrary kLibrary{kDefinition, DoubleConstants(QM_DOUBLE_ROTO_ID, "qmstofv"),
                           kDoubleHooks};

}  // namespace
}  // namespace qm::setup::testing

QM_VIEW_LIBRARY_ENTRY_POINTS(qm::setup::testing::kLibrary)
