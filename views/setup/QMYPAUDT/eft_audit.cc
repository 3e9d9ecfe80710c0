// QM0104 the EFT audit (table QMYPAUDT): one row per change of a payee's
// bank details, written by the payee bank view (QM0102): a before-row with
// the stored values and an after-row with the new ones, numbered by an
// audit sequence (UNIQUIFIER, and as text in USERID). A plain table view:
// no checks and no hooks of its own.
#include "views/setup/shared/setup_view.h"

namespace qm::setup::eft_audit {
namespace {

using namespace framework;
using host::core::FieldType;

// Records are packed: each offset is the previous offset plus its size, and the last, 678 + 100,
// gives the 778 passed to kDefinition. Inserting or resizing a field shifts all later offsets and
// that total, and Stored below counts positions in this array.
constexpr FieldRecord kStored[] = {
    {"MISCCODE", 0, 12, FieldType::kText, 0},     {"BANKCODE", 12, 12, FieldType::kText, 0},
    {"USERID", 24, 8, FieldType::kText, 0},       {"DATE", 32, 5, FieldType::kDate, 0},
    {"UNIQUIFIER", 37, 4, FieldType::kInt32, 0},  {"AUDTDATE", 41, 5, FieldType::kDate, 0},
    {"AUDTTIME", 46, 5, FieldType::kTime, 0},     {"AUDTUSER", 51, 8, FieldType::kText, 0},
    {"AUDTORG", 59, 6, FieldType::kText, 0},      {"EFTDESC", 65, 50, FieldType::kText, 0},
    {"BANKNAME", 115, 50, FieldType::kText, 0},   {"ACCOUNT", 165, 30, FieldType::kText, 0},
    {"BRANCH", 195, 20, FieldType::kText, 0},     {"ACCTYPE", 215, 2, FieldType::kInt16, 0},
    {"BANKID", 217, 12, FieldType::kText, 0},     {"COVERTYPE", 229, 2, FieldType::kInt16, 0},
    {"COVERINFO", 231, 75, FieldType::kText, 0},  {"BENCODE", 306, 16, FieldType::kText, 0},
    {"EITYPE", 322, 2, FieldType::kInt16, 0},     {"PAYDETL", 324, 75, FieldType::kText, 0},
    {"BOPCATG", 399, 3, FieldType::kText, 0},     {"BOPREF", 402, 24, FieldType::kText, 0},
    {"BOPDESC", 426, 150, FieldType::kText, 0},   {"SWIFTCTY", 576, 2, FieldType::kText, 0},
    {"ADDINFO1", 578, 100, FieldType::kText, 0},  {"ADDINFO2", 678, 100, FieldType::kText, 0},
};

// Values and strings pair by position, so 0 shows 16602 and 4 shows 16606; the 5 in
// kAccountTypeList must match both lengths.
constexpr std::int16_t kAccountTypes[] = {0, 1, 2, 3, 4};
constexpr std::uint16_t kAccountTypeStrings[] = {16602, 16603, 16604, 16605, 16606};
constexpr Presentation kAccountTypeList{'L', 5, 0, nullptr, kAccountTypes, kAccountTypeStrings};
constexpr Presentation kPayeeMask{'M', 0, 16600, nullptr, nullptr, nullptr};
constexpr Presentation kBankMask{'M', 0, 16601, nullptr, nullptr, nullptr};

// Maps a field number to its position in kStored. Fields 1 to 5 sit at n - 1; later ones skip the
// four audit fields at positions 5 to 8, so field 6 reads position 9 (EFTDESC) and field 22
// position 25 (ADDINFO2).
constexpr FieldEntry Stored(std::int32_t n, const Presentation* p = nullptr) {
  return {static_cast<std::uint16_t>(10400 + n), 0, n <= 5 ? n - 1 : n + 3, nullptr, p, 0, 0};
}
// The entry at index 0 is a placeholder with no stored position, so that an entry's index equals
// its field number.
constexpr FieldEntry kFields[] = {
    {0, -1, 0, nullptr, nullptr, 0, 0},
    Stored(1, &kPayeeMask), Stored(2, &kBankMask), Stored(3), Stored(4), Stored(5), Stored(6),
    Stored(7), Stored(8), Stored(9), Stored(10, &kAccountTypeList), Stored(11), Stored(12),
    Stored(13), Stored(14), Stored(15), Stored(16), Stored(17), Stored(18), Stored(19), Stored(20),
    Stored(21), Stored(22),
};
constexpr std::int32_t kExposed[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11,
                                     12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22};
// Key parts are field numbers, not kStored positions. Only this key includes UNIQUIFIER, so rows
// that agree in payee, bank, USERID and date are told apart here and not by the other three keys.
constexpr std::int32_t kKey0[] = {1, 2, 3, 4, 5};
constexpr std::int32_t kKey1[] = {2, 3, 4, 1};
constexpr std::int32_t kKey2[] = {4, 3, 1};
constexpr std::int32_t kKey3[] = {3, 4, 1};
constexpr KeyEntry kKeys[] = {
    {10430, 0, kKey0}, {10431, 3, kKey1}, {10432, 3, kKey2}, {10433, 3, kKey3}};
// A C++ array cannot have zero elements, hence one nameless entry.
constexpr SubviewEntry kNoSubviews[] = {{"", 0, 0, 0, 0}};

constexpr ViewDefinition kDefinition{
    {"QMYPAUDT", 778, kStored}, {nullptr, 0, {}}, kFields, kExposed, kKeys, kNoSubviews, {}, {}};

constexpr LibraryConstants kConstants{
    "QM0104", "qmypaudt", "67A", host::core::Date{20240101}, 10400, 10400, 31, 15, 0,
    {kSlotNone, kSlotNone, kSlotNone, kSlotNone, kSlotNone}};

// Stays above kLibrary, because objects in one source file are initialised in the order they are
// defined.
const Hooks kHooks{};
const ViewLibrary kLibrary{kDefinition, kConstants, kHooks};

}  // namespace
}  // namespace qm::setup::eft_audit

QM_VIEW_LIBRARY_ENTRY_POINTS(qm::setup::eft_audit::kLibrary)
