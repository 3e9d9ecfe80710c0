// QM0021 transaction applied-document adjustment (table QMTRAD): the record layout, its field numbers
// and keys. Field numbers follow the stored fields, skipping the four audit
// fields; computed fields come after them.
#pragma once

#include <cstdint>

#include "framework/definition.h"

namespace qm::transactions::QMTRAD {

using host::core::FieldType;

// adjustment.cc reads these names from this namespace or, under QM_HISTORY, from that of QMHSAD,
// so a name it uses cannot be changed here alone.
inline constexpr const char* kRotoId = "QM0021";
inline constexpr const char* kTable = "QMTRAD";
inline constexpr const char* kSourceName = "qmtrad";  // names the view in trace lines
// The end of the last stored field: BILLCUR starts at 348 and takes 3 bytes.
inline constexpr std::uint16_t kLength = 351;
// Field 27 lands on 4147 and the key's name is 4148, so a field 28 would run into the key's number
// unless that moves too.
inline constexpr std::uint16_t kDescriptions = 4120;  // the view's name; field n at + n

inline constexpr std::int32_t BANKCODE = 1;
inline constexpr std::int32_t REFERENCE = 2;
inline constexpr std::int32_t UNIQUIFIER = 3;
inline constexpr std::int32_t DETAILNO = 4;
inline constexpr std::int32_t DOCNUMBER = 5;
inline constexpr std::int32_t PAYNUMBER = 6;
inline constexpr std::int32_t DOCTYPE = 7;
// The one key part that is not copied from the document; it separates the distributions of one
// document. It is text of 6 characters, not an integer.
inline constexpr std::int32_t SEQNO = 8;
// The audit fields are stored between SEQNO and this field, so number 8 is kStored[7] but number 9
// is kStored[12].
inline constexpr std::int32_t BATCHID = 9;
inline constexpr std::int32_t ENTRYNO = 10;
inline constexpr std::int32_t DISTCODE = 11;
inline constexpr std::int32_t DISTAMOUNT = 12;
inline constexpr std::int32_t ACCTID = 13;
inline constexpr std::int32_t ACCTIDUF = 14;
inline constexpr std::int32_t CONTRACT = 15;
inline constexpr std::int32_t PROJECT = 16;
inline constexpr std::int32_t CATEGORY = 17;
inline constexpr std::int32_t RESOURCE = 18;
inline constexpr std::int32_t COSTCLASS = 19;
inline constexpr std::int32_t BILLTYPE = 20;
inline constexpr std::int32_t ITEMNO = 21;
inline constexpr std::int32_t UNITOFMEAS = 22;
inline constexpr std::int32_t QUANTITY = 23;
inline constexpr std::int32_t COST = 24;
inline constexpr std::int32_t DATEBILL = 25;
inline constexpr std::int32_t BILLRATE = 26;
inline constexpr std::int32_t BILLCUR = 27;
// Field arrays in adjustment.cc hold kLastField + 1 entries, so that a field number, counted from
// 1, can be used directly as the index.
inline constexpr std::int32_t kLastField = 27;

// Offsets run without gaps, audit fields included: AUDTORG at 88 with 6 bytes puts BATCHID at 94.
// A changed size shifts every later offset and kLength.
inline constexpr framework::FieldRecord kStored[] = {
    {"BANKCODE", 0, 12, FieldType::kText, 0},
    {"REFERENCE", 12, 12, FieldType::kText, 0},
    {"UNIQUIFIER", 24, 4, FieldType::kInt32, 0},
    {"DETAILNO", 28, 10, FieldType::kText, 0},
    {"DOCNUMBER", 38, 22, FieldType::kText, 0},
    {"PAYNUMBER", 60, 2, FieldType::kInt16, 0},
    {"DOCTYPE", 62, 2, FieldType::kInt16, 0},
    {"SEQNO", 64, 6, FieldType::kText, 0},
    {"AUDTDATE", 70, 5, FieldType::kDate, 0},
    {"AUDTTIME", 75, 5, FieldType::kTime, 0},
    {"AUDTUSER", 80, 8, FieldType::kText, 0},
    {"AUDTORG", 88, 6, FieldType::kText, 0},
    {"BATCHID", 94, 6, FieldType::kText, 0},
    {"ENTRYNO", 100, 5, FieldType::kText, 0},
    {"DISTCODE", 105, 6, FieldType::kText, 0},
    {"DISTAMOUNT", 111, 10, FieldType::kDecimal, 3},
    {"ACCTID", 121, 45, FieldType::kText, 0},
    {"ACCTIDUF", 166, 45, FieldType::kText, 0},
    {"CONTRACT", 211, 16, FieldType::kText, 0},
    {"PROJECT", 227, 16, FieldType::kText, 0},
    {"CATEGORY", 243, 16, FieldType::kText, 0},
    {"RESOURCE", 259, 24, FieldType::kText, 0},
    {"COSTCLASS", 283, 2, FieldType::kInt16, 0},
    {"BILLTYPE", 285, 2, FieldType::kInt16, 0},
    {"ITEMNO", 287, 16, FieldType::kText, 0},
    {"UNITOFMEAS", 303, 10, FieldType::kText, 0},
    {"QUANTITY", 313, 10, FieldType::kDecimal, 3},
    {"COST", 323, 10, FieldType::kDecimal, 3},
    {"DATEBILL", 333, 5, FieldType::kDate, 0},
    {"BILLRATE", 338, 10, FieldType::kDecimal, 3},
    {"BILLCUR", 348, 3, FieldType::kText, 0},
};

// Covers bytes 0 to 69, everything stored ahead of the audit fields. With SEQNO last, the rows of
// one document share the first seven parts and follow each other in key order.
inline constexpr std::int32_t kKey0[] = {BANKCODE, REFERENCE, UNIQUIFIER, DETAILNO, DOCNUMBER, PAYNUMBER, DOCTYPE, SEQNO};
// Key names follow the field descriptions; duplicates-allowed keys carry 3.
inline constexpr framework::KeyEntry kKeys[] = {
    {4148, 0, kKey0},
};

}  // namespace qm::transactions::QMTRAD
