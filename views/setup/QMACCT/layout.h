// QM0046 the cash book's own G/L accounts (table QMACCT): the field numbers that other views,
// screens and tests call the view by. Numbers follow the stored fields, skipping the four audit
// fields.
#pragma once

#include <cstdint>

namespace qm::setup::QMACCT {

// The same ID that the view's LibraryConstants carry; the two are separate literals and have to be
// kept equal.
inline constexpr const char* kRotoId = "QM0046";
inline constexpr const char* kTable = "QMACCT";

// Field numbers start at 1, as entry 0 of the view's field table is a placeholder. This one also
// forms the view's only key.
inline constexpr std::int32_t ACCTID = 1;
// A field number is not a stored position: TEXTDESC is field 2 but row 5 of the stored fields,
// counted from 0, after the audit columns.
inline constexpr std::int32_t TEXTDESC = 2;
inline constexpr std::int32_t ACCTTYPE = 3;
// Set to 1 in a new record by the view.
inline constexpr std::int32_t SWACTIVE = 4;
inline constexpr std::int32_t INCOMETYPE = 5;
inline constexpr std::int32_t BALOPENING = 6;
inline constexpr std::int32_t BALCURRENT = 7;
// The amounts start here: from this field to BUDGET13 each is a 10-byte decimal with 3 decimals.
inline constexpr std::int32_t LYPERIOD1 = 8;
inline constexpr std::int32_t LYPERIOD2 = 9;
// Three runs of 13 consecutive numbers begin here, so a period's field can be computed: LYPERIODn
// is 7 + n, PERIODn is 20 + n and BUDGETn is 33 + n. For period 5 that gives 12, 25 and 38.
inline constexpr std::int32_t LYPERIOD3 = 10;
inline constexpr std::int32_t LYPERIOD4 = 11;
inline constexpr std::int32_t LYPERIOD5 = 12;
inline constexpr std::int32_t LYPERIOD6 = 13;
inline constexpr std::int32_t LYPERIOD7 = 14;
inline constexpr std::int32_t LYPERIOD8 = 15;
inline constexpr std::int32_t LYPERIOD9 = 16;
inline constexpr std::int32_t LYPERIOD10 = 17;
inline constexpr std::int32_t LYPERIOD11 = 18;
inline constexpr std::int32_t LYPERIOD12 = 19;
inline constexpr std::int32_t LYPERIOD13 = 20;
inline constexpr std::int32_t PERIOD1 = 21;
inline constexpr std::int32_t PERIOD2 = 22;
inline constexpr std::int32_t PERIOD3 = 23;
inline constexpr std::int32_t PERIOD4 = 24;
inline constexpr std::int32_t PERIOD5 = 25;
inline constexpr std::int32_t PERIOD6 = 26;
inline constexpr std::int32_t PERIOD7 = 27;
inline constexpr std::int32_t PERIOD8 = 28;
inline constexpr std::int32_t PERIOD9 = 29;
inline constexpr std::int32_t PERIOD10 = 30;
inline constexpr std::int32_t PERIOD11 = 31;
inline constexpr std::int32_t PERIOD12 = 32;
inline constexpr std::int32_t PERIOD13 = 33;
inline constexpr std::int32_t BUDGET1 = 34;
inline constexpr std::int32_t BUDGET2 = 35;
inline constexpr std::int32_t BUDGET3 = 36;
inline constexpr std::int32_t BUDGET4 = 37;
inline constexpr std::int32_t BUDGET5 = 38;
inline constexpr std::int32_t BUDGET6 = 39;
inline constexpr std::int32_t BUDGET7 = 40;
inline constexpr std::int32_t BUDGET8 = 41;
inline constexpr std::int32_t BUDGET9 = 42;
inline constexpr std::int32_t BUDGET10 = 43;
inline constexpr std::int32_t BUDGET11 = 44;
inline constexpr std::int32_t BUDGET12 = 45;
inline constexpr std::int32_t BUDGET13 = 46;
// Has the mask of ACCTID but not its validator, so a blank value here is not refused by the
// account check.
inline constexpr std::int32_t ACCTIDUF = 47;

}  // namespace qm::setup::QMACCT
