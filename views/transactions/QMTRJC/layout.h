// QM0022 transaction job-cost line (table QMTRJC): the record layout, its field numbers
// and keys. Field numbers follow the stored fields, skipping the four audit
// fields; computed fields come after them.
#pragma once

#include <cstdint>

#include "framework/definition.h"

namespace qm::transactions::QMTRJC {

using host::core::FieldType;

inline constexpr const char* kRotoId = "QM0022";
inline constexpr const char* kTable = "QMTRJC";
inline constexpr const char* kSourceName = "qmtrjc";  // names the view in trace lines
// Equals the end of the last stored field: SWTAXINCL5 starts at byte 754 and takes 2, which gives
// 756. Adding, removing or resizing a field changes this figure with it.
inline constexpr std::uint16_t kLength = 756;
// Field numbers are added to this base: BANKCODE is 4151 and SWTAXINCL5, field 47, is 4197. The
// key's name takes the next number, 4198, so a new field would collide with it unless the key's
// name moves up.
inline constexpr std::uint16_t kDescriptions = 4150;  // the view's name; field n at + n

inline constexpr std::int32_t BANKCODE = 1;
inline constexpr std::int32_t REFERENCE = 2;
inline constexpr std::int32_t UNIQUIFIER = 3;
inline constexpr std::int32_t DETAILNO = 4;
// This extra key field puts every later shared number one above its QMTRSD counterpart: DOCNUMBER
// is 6 here and 5 there. Number 9 is APPLAMOUNT here but DISCOUNT there, both 10-byte decimals, so
// a constant taken from the wrong layout would not show up as a type mismatch.
inline constexpr std::int32_t PJCUNIQ = 5;
inline constexpr std::int32_t DOCNUMBER = 6;
inline constexpr std::int32_t PAYNUMBER = 7;
inline constexpr std::int32_t DOCTYPE = 8;
// From here a number no longer matches its place in kStored. Fields 1 to 8 sit at index n - 1, but
// the audit fields fill indexes 8 to 11, so field 9 is at index 12 and field n at n + 3.
inline constexpr std::int32_t APPLAMOUNT = 9;
inline constexpr std::int32_t DISCOUNT = 10;
inline constexpr std::int32_t CONTRACT = 11;
inline constexpr std::int32_t PROJECT = 12;
inline constexpr std::int32_t CATEGORY = 13;
inline constexpr std::int32_t RESOURCE = 14;
inline constexpr std::int32_t CHARGECODE = 15;
inline constexpr std::int32_t TYPE = 16;
inline constexpr std::int32_t QUANTITY = 17;
inline constexpr std::int32_t ITEMNO = 18;
inline constexpr std::int32_t UNITOFMEAS = 19;
inline constexpr std::int32_t UNITCOST = 20;
inline constexpr std::int32_t EXTCOST = 21;
inline constexpr std::int32_t TOTCOST = 22;
inline constexpr std::int32_t COMMENTS = 23;
inline constexpr std::int32_t TRACCTID = 24;
inline constexpr std::int32_t WPACCTID = 25;
inline constexpr std::int32_t BILLTYPE = 26;
inline constexpr std::int32_t BILLRATE = 27;
inline constexpr std::int32_t BILLAMT = 28;
inline constexpr std::int32_t FMTCONTNO = 29;
// The HM amounts have no fixed distance from their namesakes: BILLAMT 28 pairs with 30, but
// EXTCOST 21 with 31 and TOTCOST 22 with 32. Address them by name, not by adding an offset.
inline constexpr std::int32_t BILLAMTHM = 30;
inline constexpr std::int32_t EXTCOSTHM = 31;
inline constexpr std::int32_t TOTCOSTHM = 32;
// Three runs of five start here, each in slot order, so slot i is at 32 + i, 37 + i and 42 + i;
// slot 3 is 35, 40 and 45.
inline constexpr std::int32_t TAXAUTH1 = 33;
inline constexpr std::int32_t TAXAUTH2 = 34;
inline constexpr std::int32_t TAXAUTH3 = 35;
inline constexpr std::int32_t TAXAUTH4 = 36;
inline constexpr std::int32_t TAXAUTH5 = 37;
inline constexpr std::int32_t TAXCLASS1 = 38;
inline constexpr std::int32_t TAXCLASS2 = 39;
inline constexpr std::int32_t TAXCLASS3 = 40;
inline constexpr std::int32_t TAXCLASS4 = 41;
inline constexpr std::int32_t TAXCLASS5 = 42;
inline constexpr std::int32_t SWTAXINCL1 = 43;
inline constexpr std::int32_t SWTAXINCL2 = 44;
inline constexpr std::int32_t SWTAXINCL3 = 45;
inline constexpr std::int32_t SWTAXINCL4 = 46;
inline constexpr std::int32_t SWTAXINCL5 = 47;
// Must stay equal to the highest field number. All 47 are stored fields, so this layout has no
// computed ones.
inline constexpr std::int32_t kLastField = 47;

// Entries are packed without padding: each offset is the previous offset plus its size, as
// AUDTDATE at 68 with 5 bytes puts AUDTTIME at 73. PJCUNIQ, a 4-byte integer, therefore starts at
// 38, off a 4-byte boundary. Resizing one entry shifts all offsets after it.
inline constexpr framework::FieldRecord kStored[] = {
    {"BANKCODE", 0, 12, FieldType::kText, 0},
    {"REFERENCE", 12, 12, FieldType::kText, 0},
    {"UNIQUIFIER", 24, 4, FieldType::kInt32, 0},
    {"DETAILNO", 28, 10, FieldType::kText, 0},
    {"PJCUNIQ", 38, 4, FieldType::kInt32, 0},
    {"DOCNUMBER", 42, 22, FieldType::kText, 0},
    {"PAYNUMBER", 64, 2, FieldType::kInt16, 0},
    {"DOCTYPE", 66, 2, FieldType::kInt16, 0},
    {"AUDTDATE", 68, 5, FieldType::kDate, 0},
    {"AUDTTIME", 73, 5, FieldType::kTime, 0},
    {"AUDTUSER", 78, 8, FieldType::kText, 0},
    {"AUDTORG", 86, 6, FieldType::kText, 0},
    {"APPLAMOUNT", 92, 10, FieldType::kDecimal, 3},
    {"DISCOUNT", 102, 10, FieldType::kDecimal, 3},
    {"CONTRACT", 112, 16, FieldType::kText, 0},
    {"PROJECT", 128, 16, FieldType::kText, 0},
    {"CATEGORY", 144, 16, FieldType::kText, 0},
    {"RESOURCE", 160, 24, FieldType::kText, 0},
    {"CHARGECODE", 184, 16, FieldType::kText, 0},
    {"TYPE", 200, 2, FieldType::kInt16, 0},
    {"QUANTITY", 202, 10, FieldType::kDecimal, 3},
    {"ITEMNO", 212, 16, FieldType::kText, 0},
    {"UNITOFMEAS", 228, 10, FieldType::kText, 0},
    {"UNITCOST", 238, 10, FieldType::kDecimal, 3},
    {"EXTCOST", 248, 10, FieldType::kDecimal, 3},
    {"TOTCOST", 258, 10, FieldType::kDecimal, 3},
    {"COMMENTS", 268, 250, FieldType::kText, 0},
    {"TRACCTID", 518, 45, FieldType::kText, 0},
    {"WPACCTID", 563, 45, FieldType::kText, 0},
    {"BILLTYPE", 608, 2, FieldType::kInt16, 0},
    {"BILLRATE", 610, 10, FieldType::kDecimal, 3},
    {"BILLAMT", 620, 10, FieldType::kDecimal, 3},
    {"FMTCONTNO", 630, 16, FieldType::kText, 0},
    {"BILLAMTHM", 646, 10, FieldType::kDecimal, 3},
    {"EXTCOSTHM", 656, 10, FieldType::kDecimal, 3},
    {"TOTCOSTHM", 666, 10, FieldType::kDecimal, 3},
    {"TAXAUTH1", 676, 12, FieldType::kText, 0},
    {"TAXAUTH2", 688, 12, FieldType::kText, 0},
    {"TAXAUTH3", 700, 12, FieldType::kText, 0},
    {"TAXAUTH4", 712, 12, FieldType::kText, 0},
    {"TAXAUTH5", 724, 12, FieldType::kText, 0},
    {"TAXCLASS1", 736, 2, FieldType::kInt16, 0},
    {"TAXCLASS2", 738, 2, FieldType::kInt16, 0},
    {"TAXCLASS3", 740, 2, FieldType::kInt16, 0},
    {"TAXCLASS4", 742, 2, FieldType::kInt16, 0},
    {"TAXCLASS5", 744, 2, FieldType::kInt16, 0},
    {"SWTAXINCL1", 746, 2, FieldType::kInt16, 0},
    {"SWTAXINCL2", 748, 2, FieldType::kInt16, 0},
    {"SWTAXINCL3", 750, 2, FieldType::kInt16, 0},
    {"SWTAXINCL4", 752, 2, FieldType::kInt16, 0},
    {"SWTAXINCL5", 754, 2, FieldType::kInt16, 0},
};

// The eight segments are fields 1 to 8 in order, the first 68 bytes of the record. PJCUNIQ comes
// before DOCNUMBER, so within one detail line the records sort by PJCUNIQ first, and a document
// number alone does not select a contiguous key range.
inline constexpr std::int32_t kKey0[] = {BANKCODE, REFERENCE, UNIQUIFIER, DETAILNO, PJCUNIQ, DOCNUMBER, PAYNUMBER, DOCTYPE};
// Key names follow the field descriptions; duplicates-allowed keys carry 3.
inline constexpr framework::KeyEntry kKeys[] = {
    {4198, 0, kKey0},
};

}  // namespace qm::transactions::QMTRJC
