// QM0090 per-user statement import settings, one row per user, bank and
// uniquifier (key 0 USERID, BANKCODE, UNIQUIFIER): the fields and their numbers.
#pragma once

#include <cstdint>

#include "framework/definition.h"

namespace qm::matching::QMZQMUL {

using host::core::FieldType;

inline constexpr const char* kRotoId = "QM0090";
inline constexpr const char* kTable = "QMZQMUL";
// The stored records adjoin without gaps, so this is the end of the last one: SWMATCHERR at offset
// 655 plus 2 bytes gives 657. Resizing a record shifts the offsets after it and this total.
inline constexpr std::uint16_t kLength = 657;
inline constexpr std::uint16_t kDescriptions = 9240;  // the view's name; field n at + n

inline constexpr std::int32_t USERID = 1;
inline constexpr std::int32_t BANKCODE = 2;
// Zero marks a row not yet inserted: while it is zero, putting BANKCODE or SWSELECTD can load the
// bank's settings over the row. Insert then assigns the number.
inline constexpr std::int32_t UNIQUIFIER = 3;
// The check for 1 reads BANKCODE, DEFCODE, IMPFILE and BANKNO from the current record, so they
// must be set before it.
inline constexpr std::int32_t SWSELECTD = 4;
// Putting a rule set also overwrites BANKNO with that of its "OTHER" rule, when one is found.
inline constexpr std::int32_t DEFCODE = 5;
inline constexpr std::int32_t SWCLREREC = 6;
inline constexpr std::int32_t SWCLREPOST = 7;
inline constexpr std::int32_t SWMATCHAMT = 8;
inline constexpr std::int32_t SWMTCHUNRC = 9;
inline constexpr std::int32_t SWLCKTRNS = 10;
inline constexpr std::int32_t REMARKS = 11;
inline constexpr std::int32_t FORMAT = 12;
// With 1 here, IMPFILE may stay blank on insert and selection.
inline constexpr std::int32_t BANKNO = 13;
inline constexpr std::int32_t VERSION = 14;
inline constexpr std::int32_t BANKINFILE = 15;
inline constexpr std::int32_t IMPFILE = 16;
inline constexpr std::int32_t STMTDATE = 17;
inline constexpr std::int32_t LSTSTMTDTE = 18;
inline constexpr std::int32_t SWREVERSE = 19;
// Process reads this before it loads other rows over the record; values besides 0 and 1 change
// nothing.
inline constexpr std::int32_t PROCESSCMD = 20;
inline constexpr std::int32_t CUTOFFDATE = 21;
inline constexpr std::int32_t SWLATRSTDT = 22;
inline constexpr std::int32_t SWEARLSTDT = 23;
inline constexpr std::int32_t MATCHFLD = 24;
inline constexpr std::int32_t SWMATCHERR = 25;
// Sizes the field tables in user_banks.cc, so it must name the highest field number.
inline constexpr std::int32_t kLastField = SWMATCHERR;

// The order matters: user_banks.cc maps fields 1 to 3 to indexes 0 to 2 and later ones to n + 3,
// past the four audit records. SWSELECTD, field 4, is index 7.
inline constexpr framework::FieldRecord kStored[] = {
    {"USERID", 0, 8, FieldType::kText, 0},
    {"BANKCODE", 8, 12, FieldType::kText, 0},
    {"UNIQUIFIER", 20, 4, FieldType::kInt32, 0},
    {"AUDTDATE", 24, 5, FieldType::kDate, 0},
    {"AUDTTIME", 29, 5, FieldType::kTime, 0},
    {"AUDTUSER", 34, 8, FieldType::kText, 0},
    {"AUDTORG", 42, 6, FieldType::kText, 0},
    {"SWSELECTD", 48, 2, FieldType::kInt16, 0},
    {"DEFCODE", 50, 12, FieldType::kText, 0},
    {"SWCLREREC", 62, 2, FieldType::kInt16, 0},
    {"SWCLREPOST", 64, 2, FieldType::kInt16, 0},
    {"SWMATCHAMT", 66, 2, FieldType::kInt16, 0},
    {"SWMTCHUNRC", 68, 2, FieldType::kInt16, 0},
    {"SWLCKTRNS", 70, 2, FieldType::kInt16, 0},
    {"REMARKS", 72, 250, FieldType::kText, 0},
    {"FORMAT", 322, 2, FieldType::kInt16, 0},
    {"BANKNO", 324, 2, FieldType::kInt16, 0},
    {"VERSION", 326, 4, FieldType::kText, 0},
    {"BANKINFILE", 330, 50, FieldType::kText, 0},
    {"IMPFILE", 380, 250, FieldType::kText, 0},
    {"STMTDATE", 630, 5, FieldType::kDate, 0},
    {"LSTSTMTDTE", 635, 5, FieldType::kDate, 0},
    {"SWREVERSE", 640, 2, FieldType::kInt16, 0},
    {"PROCESSCMD", 642, 2, FieldType::kInt16, 0},
    {"CUTOFFDATE", 644, 5, FieldType::kDate, 0},
    {"SWLATRSTDT", 649, 2, FieldType::kInt16, 0},
    {"SWEARLSTDT", 651, 2, FieldType::kInt16, 0},
    {"MATCHFLD", 653, 2, FieldType::kInt16, 0},
    {"SWMATCHERR", 655, 2, FieldType::kBool, 0},
};

}  // namespace qm::matching::QMZQMUL
