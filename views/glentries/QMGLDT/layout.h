// QM0035 QM G/L detail line (table QMGLDT): the record layout, its field
// numbers and keys. The lines of a QM G/L entry; key 2 orders the
// consolidation (sequence, bank, date, account).
#pragma once

#include <cstdint>

#include "framework/definition.h"

namespace qm::glentries::QMGLDT {

using host::core::FieldType;

inline constexpr const char* kRotoId = "QM0035";
inline constexpr const char* kTable = "QMGLDT";
inline constexpr const char* kSourceName = "qmgldt";  // names the view in trace lines
// The last stored field, SOURCETYPE, starts at 509 and takes 2 bytes, so the record ends at 511. A
// field added or widened in kStored has to move this figure too.
inline constexpr std::uint16_t kLength = 511;
inline constexpr std::uint16_t kDescriptions = 5460;  // the view's name; field n at + n

inline constexpr std::int32_t BSEQUENCE = 1;
inline constexpr std::int32_t ESEQUENCE = 2;
inline constexpr std::int32_t DSEQUENCE = 3;
// The four audit fields have a place in the record but no number, so ACCOUNT is field 4 although
// it is the eighth entry of kStored.
inline constexpr std::int32_t ACCOUNT = 4;
inline constexpr std::int32_t SRCECUR = 5;
inline constexpr std::int32_t DESC = 6;
inline constexpr std::int32_t REFERENCE = 7;
// Signed: the consolidation adds a positive amount to the account's debit and a negative one to
// its credit.
inline constexpr std::int32_t TRANSAMT = 8;
inline constexpr std::int32_t TRANSQTY = 9;
inline constexpr std::int32_t SRCEAMT = 10;
inline constexpr std::int32_t SRCEDEC = 11;
inline constexpr std::int32_t RATETYPE = 12;
inline constexpr std::int32_t RATEDATE = 13;
inline constexpr std::int32_t CONVRATE = 14;
inline constexpr std::int32_t RATESPREAD = 15;
inline constexpr std::int32_t RATEMTCHCD = 16;
inline constexpr std::int32_t RATEOPER = 17;
inline constexpr std::int32_t COMMENTS = 18;
inline constexpr std::int32_t ACCOUNTUF = 19;
inline constexpr std::int32_t ACCTDESC = 20;
inline constexpr std::int32_t BANK = 21;
inline constexpr std::int32_t TRANSDATE = 22;
inline constexpr std::int32_t OPTTRTYPE = 23;
inline constexpr std::int32_t SOURCEAPP = 24;
inline constexpr std::int32_t SOURCETYPE = 25;
// The field tables in gl_detail.cc are sized from this, and the key names start one past it: 5460
// + 25 + 1 = 5486 for the first key.
inline constexpr std::int32_t kLastField = 25;

// These widths repeat the byte lengths of the same fields in kStored, so the two change together.
inline constexpr int kAccountSize = 45;
inline constexpr int kDescSize = 60;
inline constexpr int kCommentsSize = 120;

// The kinds of line (OPTTRTYPE).
inline constexpr std::int16_t kBankLine = 1;  // also the rounding line
// Lines of a type other than kBankLine take their optional fields from a journal detail, not from
// the journal header.
inline constexpr std::int16_t kDetailLine = 3;
inline constexpr std::int16_t kRecoverableTax = 4;
inline constexpr std::int16_t kExpensedTax = 5;
inline constexpr std::int16_t kAllocatedTax = 6;

// Each offset is the previous offset plus the previous length: ACCOUNT at 36 with 45 bytes puts
// SRCECUR at 81. Amounts and quantities keep 3 decimals, the two rates 7.
inline constexpr framework::FieldRecord kStored[] = {
    {"BSEQUENCE", 0, 4, FieldType::kInt32, 0},
    {"ESEQUENCE", 4, 4, FieldType::kInt32, 0},
    {"DSEQUENCE", 8, 4, FieldType::kInt32, 0},
    {"AUDTDATE", 12, 5, FieldType::kDate, 0},
    {"AUDTTIME", 17, 5, FieldType::kTime, 0},
    {"AUDTUSER", 22, 8, FieldType::kText, 0},
    {"AUDTORG", 30, 6, FieldType::kText, 0},
    {"ACCOUNT", 36, 45, FieldType::kText, 0},
    {"SRCECUR", 81, 3, FieldType::kText, 0},
    {"DESC", 84, 60, FieldType::kText, 0},
    {"REFERENCE", 144, 60, FieldType::kText, 0},
    {"TRANSAMT", 204, 10, FieldType::kDecimal, 3},
    {"TRANSQTY", 214, 10, FieldType::kDecimal, 3},
    {"SRCEAMT", 224, 10, FieldType::kDecimal, 3},
    {"SRCEDEC", 234, 2, FieldType::kInt16, 0},
    {"RATETYPE", 236, 2, FieldType::kText, 0},
    {"RATEDATE", 238, 5, FieldType::kDate, 0},
    {"CONVRATE", 243, 8, FieldType::kDecimal, 7},
    {"RATESPREAD", 251, 8, FieldType::kDecimal, 7},
    {"RATEMTCHCD", 259, 2, FieldType::kInt16, 0},
    {"RATEOPER", 261, 2, FieldType::kInt16, 0},
    {"COMMENTS", 263, 120, FieldType::kText, 0},
    {"ACCOUNTUF", 383, 45, FieldType::kText, 0},
    {"ACCTDESC", 428, 60, FieldType::kText, 0},
    {"BANK", 488, 12, FieldType::kText, 0},
    {"TRANSDATE", 500, 5, FieldType::kDate, 0},
    {"OPTTRTYPE", 505, 2, FieldType::kInt16, 0},
    {"SOURCEAPP", 507, 2, FieldType::kText, 0},
    {"SOURCETYPE", 509, 2, FieldType::kText, 0},
};

// Identifies one line. A new line gets the first two segments from its entry and only DSEQUENCE is
// its own.
inline constexpr std::int32_t kKey0[] = {BSEQUENCE, ESEQUENCE, DSEQUENCE};
inline constexpr std::int32_t kKey1[] = {BSEQUENCE, ESEQUENCE, DSEQUENCE, BANK, TRANSDATE, ACCOUNT};
// With sequence, bank and date fixed, the lines come back account by account whatever entry they
// belong to, which lets the consolidation total an account in one pass. ESEQUENCE and DSEQUENCE at
// the end keep lines on the same account apart.
inline constexpr std::int32_t kKey2[] = {BSEQUENCE, BANK,      TRANSDATE,
                                         ACCOUNT,   ESEQUENCE, DSEQUENCE};
// Key names follow the field descriptions.
inline constexpr framework::KeyEntry kKeys[] = {
    {kDescriptions + kLastField + 1, 0, kKey0},
    {kDescriptions + kLastField + 2, 0, kKey1},
    {kDescriptions + kLastField + 3, 0, kKey2},
};

}  // namespace qm::glentries::QMGLDT
