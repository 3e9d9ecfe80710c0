// The test view's definition tables.
#include "test_view/test_view.h"
#include "test_view/test_view_hooks.h"

namespace qm::framework::testview {
namespace {

using host::core::FieldType;

// Describes the test view as constant tables and joins them into the library the tests load. A
// field number is a position in kFields, whose entry leads to a block and an index in that block:
// kStored for fields 1 to 11, kComputed for 20 to 29. Keys and the exposed list use field numbers,
// not block indexes, so moving a stored field means changing its index in kFields, while
// renumbering one touches the lists as well.
constexpr FieldRecord kStored[] = {
    {"BATCHID", 0, 6, FieldType::kText, 0},     {"ENTRYNO", 6, 5, FieldType::kText, 0},
    {"DETAILNO", 11, 10, FieldType::kText, 0},  {"OPTFIELD", 21, 12, FieldType::kText, 0},
    {"AUDTDATE", 33, 5, FieldType::kDate, 0},   {"AUDTTIME", 38, 5, FieldType::kTime, 0},
    {"AUDTUSER", 43, 8, FieldType::kText, 0},   {"AUDTORG", 51, 6, FieldType::kText, 0},
    {"VALUE", 57, 60, FieldType::kText, 0},     {"TYPE", 117, 2, FieldType::kInt16, 0},
    {"LENGTH", 119, 2, FieldType::kInt16, 0},   {"DECIMALS", 121, 2, FieldType::kInt16, 0},
    {"ALLOWNULL", 123, 2, FieldType::kBool, 0}, {"VALIDATE", 125, 2, FieldType::kBool, 0},
    {"SWSET", 127, 2, FieldType::kInt16, 0},
};

// Must stay in field number order, because Computed derives the index from the number: VDESC,
// field 29, is entry 9.
constexpr FieldRecord kComputed[] = {
    {"VALINDEX", 0, 4, FieldType::kInt32, 0},    {"VALIFTEXT", 4, 60, FieldType::kText, 0},
    {"VALIFMONEY", 64, 10, FieldType::kDecimal, 3}, {"VALIFNUM", 74, 10, FieldType::kDecimal, 0},
    {"VALIFLONG", 84, 4, FieldType::kInt32, 0},  {"VALIFBOOL", 88, 2, FieldType::kBool, 0},
    {"VALIFDATE", 90, 5, FieldType::kDate, 0},   {"VALIFTIME", 95, 5, FieldType::kTime, 0},
    {"FDESC", 100, 60, FieldType::kText, 0},     {"VDESC", 160, 60, FieldType::kText, 0},
};

constexpr std::int16_t kTypeValues[] = {1, 100, 6, 8, 9, 3, 4};
// Paired with kTypeValues by position: value 100 is second there and takes string 10864.
constexpr std::uint16_t kTypeStrings[] = {10863, 10864, 10865, 10866, 10867, 10868, 10869};
constexpr std::int16_t kBoolValues[] = {0, 1};
constexpr std::uint16_t kBoolStrings[] = {10870, 10871};
constexpr std::int16_t kSetValues[] = {0, 1, 99};
// Shares its first two strings with kBoolStrings, so a change to either affects both lists; 99
// adds a third.
constexpr std::uint16_t kSetStrings[] = {10870, 10871, 10872};

// The second value is the length of both arrays and must change with them: 7 here, 2 and 3 below.
constexpr Presentation kTypeList{'L', 7, 0, nullptr, kTypeValues, kTypeStrings};
constexpr Presentation kBoolList{'L', 2, 0, nullptr, kBoolValues, kBoolStrings};
constexpr Presentation kSetList{'L', 3, 0, nullptr, kSetValues, kSetStrings};
constexpr Presentation kCodeMask{'M', 0, 10850, nullptr, nullptr, nullptr};

constexpr std::uint16_t kDescriptions = 16950;
constexpr std::uint32_t kReadOnly = kAttrEditable;  // the definition bit clears it at run time

// Takes the index separately from the number because the audit fields sit at 4 to 7 without field
// numbers: VALUE is field 5 but index 8. Its description is 16950 + 5 = 16955.
constexpr FieldEntry Stored(std::int32_t n, std::int32_t index, const Presentation* p = nullptr,
                            Validator v = nullptr) {
  return {static_cast<std::uint16_t>(kDescriptions + n), 0, index, v, p, 0, 0};
}
// Holds for n from 20 to 29; a smaller number would give a negative index.
constexpr FieldEntry Computed(std::int32_t n, std::uint32_t attributes = 0,
                              const Presentation* p = nullptr) {
  return {static_cast<std::uint16_t>(kDescriptions + n), 1, n - 20, nullptr, p, 0, attributes};
}
// Fills entry 0 and the gap from 12 to 19, eight entries, so that each later field keeps its
// number as its position.
constexpr FieldEntry kUndefined{0, -1, 0, nullptr, nullptr, 0, 0};

constexpr FieldEntry kFields[] = {
    kUndefined,
    Stored(1, 0), Stored(2, 1), Stored(3, 2), Stored(4, 3, &kCodeMask),
    Stored(5, 8), Stored(6, 9, &kTypeList), Stored(7, 10, nullptr, ValidLength),
    Stored(8, 11), Stored(9, 12, &kBoolList), Stored(10, 13, &kBoolList),
    Stored(11, 14, &kSetList),
    kUndefined, kUndefined, kUndefined, kUndefined,
    kUndefined, kUndefined, kUndefined, kUndefined,
    Computed(20, kReadOnly), Computed(21), Computed(22), Computed(23), Computed(24),
    Computed(25, 0, &kBoolList), Computed(26), Computed(27), Computed(28), Computed(29),
};

constexpr std::int32_t kExposed[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11,
                                     20, 21, 22, 23, 24, 25, 26, 27, 28, 29};

constexpr std::int32_t kKey0[] = {kBatchId, kEntryNo, kDetailNo, kOptField};
// The same four fields as key 0, with the optional field first.
constexpr std::int32_t kKey1[] = {kOptField, kBatchId, kEntryNo, kDetailNo};
constexpr KeyEntry kKeys[] = {{1015, 0, kKey0}, {1016, 0, kKey1}};

constexpr SubviewEntry kSubviews[] = {
    {"QM0011", 0x40, 0, 0, kSubviewListen}, {"CS0012", 0x40, 0, 0, 0},
    {"CS0011", 0x40, 0, 0, 0},              {"QM0501", 0x40, 0, 0, 0},
    {"QM0500", 0x40, 0, 0, 0},
};

constexpr RollupPair kRollups[] = {{kValIfLong, 91}};

// The block lengths are the end of each last field: 127 + 2 = 129 for SWSET and 160 + 60 = 220 for
// VDESC. The computed block has no table, hence the null name.
constexpr ViewDefinition kDefinition{
    {kTable, 129, kStored}, {nullptr, 220, kComputed}, kFields, kExposed, kKeys, kSubviews,
    {}, kRollups,
};

constexpr LibraryConstants kConstants{
    kRotoId, "qmfwtest", "56A", host::core::Date{20081023}, 714, 715, 31, 31, 305,
    {kSlotParent, 4, 5, 5, 5},
};

}  // namespace

const ViewLibrary kLibrary{kDefinition, kConstants, kHooks, false, 1};

// The tables are local to this source, so other builds reach them through these two functions.
// Being constexpr, they are ready even while other sources are still being initialised.
const ViewDefinition& Definition() { return kDefinition; }
const LibraryConstants& Constants() { return kConstants; }

}  // namespace qm::framework::testview
