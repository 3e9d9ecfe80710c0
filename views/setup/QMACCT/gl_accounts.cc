// QM0046 the cash book's own G/L accounts (table QMACCT): the accounts that
// the setup and entry views check against while General Ledger is not
// active, with balances, period amounts and budgets. A single-block table
// view; its own rules are the defaults of a new record and the refusal of a
// blank account.
#include <string>

#include "QMACCT/layout.h"
#include "framework/messages.h"
#include "host/core/text.h"
#include "views/setup/shared/setup_view.h"

namespace qm::setup::gl_accounts {
namespace {

using namespace framework;
using host::core::FieldType;

// The width of ACCTID in kStored. ValidAccount reads this many bytes and builds its blank message
// argument to the same length, so it has to change together with the stored field.
constexpr int kAccountSize = 45;

// Each row gives name, offset, size, type and decimals. The rows leave no gaps: an offset is the
// previous offset plus the previous size, so PERIOD1 at 265 follows LYPERIOD13 at 255 with its 10
// bytes. The last row ends at 525 + 45 = 570, the record size given in kDefinition. Stored()
// refers to rows by position, so a row inserted in the middle shifts the indexes of those after
// it.
constexpr FieldRecord kStored[] = {
    {"ACCTID", 0, 45, FieldType::kText, 0}, {"AUDTDATE", 45, 5, FieldType::kDate, 0},
    {"AUDTTIME", 50, 5, FieldType::kTime, 0}, {"AUDTUSER", 55, 8, FieldType::kText, 0},
    {"AUDTORG", 63, 6, FieldType::kText, 0}, {"TEXTDESC", 69, 40, FieldType::kText, 0},
    {"ACCTTYPE", 109, 2, FieldType::kInt16, 0}, {"SWACTIVE", 111, 2, FieldType::kInt16, 0},
    {"INCOMETYPE", 113, 2, FieldType::kInt16, 0}, {"BALOPENING", 115, 10, FieldType::kDecimal, 3},
    {"BALCURRENT", 125, 10, FieldType::kDecimal, 3}, {"LYPERIOD1", 135, 10, FieldType::kDecimal, 3},
    {"LYPERIOD2", 145, 10, FieldType::kDecimal, 3}, {"LYPERIOD3", 155, 10, FieldType::kDecimal, 3},
    {"LYPERIOD4", 165, 10, FieldType::kDecimal, 3}, {"LYPERIOD5", 175, 10, FieldType::kDecimal, 3},
    {"LYPERIOD6", 185, 10, FieldType::kDecimal, 3}, {"LYPERIOD7", 195, 10, FieldType::kDecimal, 3},
    {"LYPERIOD8", 205, 10, FieldType::kDecimal, 3}, {"LYPERIOD9", 215, 10, FieldType::kDecimal, 3},
    {"LYPERIOD10", 225, 10, FieldType::kDecimal, 3}, {"LYPERIOD11", 235, 10, FieldType::kDecimal, 3},
    {"LYPERIOD12", 245, 10, FieldType::kDecimal, 3}, {"LYPERIOD13", 255, 10, FieldType::kDecimal, 3},
    {"PERIOD1", 265, 10, FieldType::kDecimal, 3}, {"PERIOD2", 275, 10, FieldType::kDecimal, 3},
    {"PERIOD3", 285, 10, FieldType::kDecimal, 3}, {"PERIOD4", 295, 10, FieldType::kDecimal, 3},
    {"PERIOD5", 305, 10, FieldType::kDecimal, 3}, {"PERIOD6", 315, 10, FieldType::kDecimal, 3},
    {"PERIOD7", 325, 10, FieldType::kDecimal, 3}, {"PERIOD8", 335, 10, FieldType::kDecimal, 3},
    {"PERIOD9", 345, 10, FieldType::kDecimal, 3}, {"PERIOD10", 355, 10, FieldType::kDecimal, 3},
    {"PERIOD11", 365, 10, FieldType::kDecimal, 3}, {"PERIOD12", 375, 10, FieldType::kDecimal, 3},
    {"PERIOD13", 385, 10, FieldType::kDecimal, 3}, {"BUDGET1", 395, 10, FieldType::kDecimal, 3},
    {"BUDGET2", 405, 10, FieldType::kDecimal, 3}, {"BUDGET3", 415, 10, FieldType::kDecimal, 3},
    {"BUDGET4", 425, 10, FieldType::kDecimal, 3}, {"BUDGET5", 435, 10, FieldType::kDecimal, 3},
    {"BUDGET6", 445, 10, FieldType::kDecimal, 3}, {"BUDGET7", 455, 10, FieldType::kDecimal, 3},
    {"BUDGET8", 465, 10, FieldType::kDecimal, 3}, {"BUDGET9", 475, 10, FieldType::kDecimal, 3},
    {"BUDGET10", 485, 10, FieldType::kDecimal, 3}, {"BUDGET11", 495, 10, FieldType::kDecimal, 3},
    {"BUDGET12", 505, 10, FieldType::kDecimal, 3}, {"BUDGET13", 515, 10, FieldType::kDecimal, 3},
    {"ACCTIDUF", 525, 45, FieldType::kText, 0},
};

// Values and strings pair up by position (type 0 with 15901, type 2 with 15903), and the count in
// the matching Presentation below is the length of both arrays.
constexpr std::int16_t kTypes[] = {0, 1, 2};
constexpr std::uint16_t kTypeStrings[] = {15901, 15902, 15903};
// Active (1) is listed before 0, unlike the other two lists, so the strings must keep that order
// too: 1 goes with 15906, 0 with 15907.
constexpr std::int16_t kActive[] = {1, 0};
constexpr std::uint16_t kActiveStrings[] = {15906, 15907};
constexpr std::int16_t kIncome[] = {0, 1};
constexpr std::uint16_t kIncomeStrings[] = {15904, 15905};
constexpr Presentation kTypeList{'L', 3, 0, nullptr, kTypes, kTypeStrings};
constexpr Presentation kActiveList{'L', 2, 0, nullptr, kActive, kActiveStrings};
constexpr Presentation kIncomeList{'L', 2, 0, nullptr, kIncome, kIncomeStrings};
// Shared by ACCTID and ACCTIDUF, so both account fields are presented alike.
constexpr Presentation kAccountMask{'M', 0, 15900, nullptr, nullptr, nullptr};

// The account may be anything but blank. Opened to load or activate data
// (modes 3, 6 and 10) the view takes what it is given.
int ValidAccount(Instance& in, std::int32_t, const std::uint8_t* value) {
  // Comes before the value is even read, so a load can store a blank account. The result is 1 to
  // accept and 0 to refuse, not a Status where 0 means success.
  if (ChecksOff(in)) return 1;
  const std::string text = host::core::TextGet(value, kAccountSize);
  host::services::Session* session = SessionOf(in);
  if (session) session->Trace("QMACCT account check: \"" + text + "\"");
  if (!text.empty()) return 1;
  // The refused account is empty, so the second argument is spelled out as 45 blanks, the full
  // width of the field.
  PostMessage(session, 37342, MessageArg::Text(""), MessageArg::Text(std::string(kAccountSize, ' ')));
  return 0;
}

// Builds the entry of view field n, backed by row `index` of kStored. Its first member is 9450 +
// n: 9451 for ACCTID, 9497 for ACCTIDUF, and the key entry takes the next number, 9498.
constexpr FieldEntry Stored(std::int32_t n, std::int32_t index, const Presentation* p = nullptr,
                            Validator v = nullptr) {
  return {static_cast<std::uint16_t>(9450 + n), 0, index, v, p, 0, 0};
}

// Entry 0 is a placeholder with no stored row (index -1), so that a field's number is also its
// position here. From field 2 on the row is n + 3, because the four audit columns in rows 1 to 4
// have no field: PERIOD1 is field 21 and row 24. Only ACCTID has a validator. The numbers must
// agree with layout.h.
constexpr FieldEntry kFields[] = {
    {0, -1, 0, nullptr, nullptr, 0, 0},
    Stored(1, 0, &kAccountMask, ValidAccount), Stored(2, 5), Stored(3, 6, &kTypeList), Stored(4, 7, &kActiveList),
    Stored(5, 8, &kIncomeList), Stored(6, 9), Stored(7, 10), Stored(8, 11),
    Stored(9, 12), Stored(10, 13), Stored(11, 14), Stored(12, 15),
    Stored(13, 16), Stored(14, 17), Stored(15, 18), Stored(16, 19),
    Stored(17, 20), Stored(18, 21), Stored(19, 22), Stored(20, 23),
    Stored(21, 24), Stored(22, 25), Stored(23, 26), Stored(24, 27),
    Stored(25, 28), Stored(26, 29), Stored(27, 30), Stored(28, 31),
    Stored(29, 32), Stored(30, 33), Stored(31, 34), Stored(32, 35),
    Stored(33, 36), Stored(34, 37), Stored(35, 38), Stored(36, 39),
    Stored(37, 40), Stored(38, 41), Stored(39, 42), Stored(40, 43),
    Stored(41, 44), Stored(42, 45), Stored(43, 46), Stored(44, 47),
    Stored(45, 48), Stored(46, 49), Stored(47, 50, &kAccountMask),
};

// All 47 fields in number order; the audit columns stay out because they have no field number.
constexpr std::int32_t kExposed[] = {
    1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24,
    25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47};
// The only key is the account alone, given as a field number and not as a row of kStored.
constexpr std::int32_t kKey0[] = {QMACCT::ACCTID};
constexpr KeyEntry kKeys[] = {{9498, 0, kKey0}};
constexpr SubviewEntry kSubviews[] = {{"", 0, 0, 0, 0}};

// 570 must stay equal to the end of the last row of kStored, or the record and its field offsets
// disagree.
constexpr ViewDefinition kDefinition{
    {"QMACCT", 570, kStored}, {nullptr, 0, {}}, kFields, kExposed, kKeys, kSubviews, {}, {}};

constexpr LibraryConstants kConstants{
    "QM0046", "qmacct", "67A", host::core::Date{20240101}, 9450, 9450, 31, 15, 0,
    {kSlotNone, kSlotNone, kSlotNone, kSlotNone, kSlotNone}};

// A new account is active, of type 0 and income type 0, with every amount
// zero (the blank record's amounts already are).
Status RecordDefaults(Instance& in) {
  // Active is the one default that differs from zero; type and income type 0 need no assignment.
  framework::SetFieldInt16(in, QMACCT::SWACTIVE, 1);
  return 0;
}

// Defined before kLibrary, which uses it: objects at namespace scope in one file are initialised
// in the order of their definitions.
const Hooks kHooks = SingleBlockHooks(RecordDefaults);
const ViewLibrary kLibrary{kDefinition, kConstants, kHooks};

}  // namespace
}  // namespace qm::setup::gl_accounts

// Stands outside the namespaces, hence the fully qualified name; it must be in this file because
// kLibrary sits in an unnamed namespace.
QM_VIEW_LIBRARY_ENTRY_POINTS(qm::setup::gl_accounts::kLibrary)
