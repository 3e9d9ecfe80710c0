// QM0053 retrieval audit (table QMRTRV): one row for each document that
// retrieval could not bring into a cash book batch, with the reason
// (STATUS) and, for a batch view's refusal, that view's error fields.
// Field numbers follow the stored fields, skipping the four audit fields.
#pragma once

#include <cstdint>

#include "framework/definition.h"

namespace qm::transactions::QMRTRV {

using host::core::FieldType;

inline constexpr const char* kRotoId = "QM0053";
inline constexpr const char* kTable = "QMRTRV";
inline constexpr const char* kSourceName = "qmrtrv";  // names the view in trace lines
inline constexpr std::uint16_t kLength = 623;
inline constexpr std::uint16_t kDescriptions = 6300;  // the view's name; field n at + n

inline constexpr std::int32_t BANKCODE = 1;
inline constexpr std::int32_t UNIQUIFIER = 2;
inline constexpr std::int32_t DATERTRV = 3;
inline constexpr std::int32_t RECTYPE = 4;
inline constexpr std::int32_t SOURCEAPPL = 5;
inline constexpr std::int32_t QMBATCHID = 6;
inline constexpr std::int32_t QMENTRYNO = 7;
inline constexpr std::int32_t ARAPBATCH = 8;
inline constexpr std::int32_t ARAPENTRY = 9;
inline constexpr std::int32_t SERIAL = 10;
inline constexpr std::int32_t DTLAMOUNT = 11;
inline constexpr std::int32_t DATETRANS = 12;
inline constexpr std::int32_t REFERENCE = 13;
inline constexpr std::int32_t TEXTDESC = 14;
inline constexpr std::int32_t STATUS = 15;
inline constexpr std::int32_t USERID = 16;
inline constexpr std::int32_t QMUNIQUE = 17;
inline constexpr std::int32_t NOENTRIES = 18;
inline constexpr std::int32_t SWFOUNDQM = 19;
inline constexpr std::int32_t COMMENTS = 20;
inline constexpr std::int32_t DATEPRINT = 21;
inline constexpr std::int32_t SWPRINTED = 22;
inline constexpr std::int32_t QMERRNUM = 23;
inline constexpr std::int32_t QMERRDESC = 24;
inline constexpr std::int32_t QMERRFUNC = 25;
inline constexpr std::int32_t QMERRVIEW = 26;
inline constexpr std::int32_t kLastField = 26;

inline constexpr framework::FieldRecord kStored[] = {
    {"BANKCODE", 0, 12, FieldType::kText, 0},
    {"UNIQUIFIER", 12, 4, FieldType::kInt32, 0},
    {"DATERTRV", 16, 5, FieldType::kDate, 0},
    {"RECTYPE", 21, 2, FieldType::kInt16, 0},
    {"AUDTDATE", 23, 5, FieldType::kDate, 0},
    {"AUDTTIME", 28, 5, FieldType::kTime, 0},
    {"AUDTUSER", 33, 8, FieldType::kText, 0},
    {"AUDTORG", 41, 6, FieldType::kText, 0},
    {"SOURCEAPPL", 47, 2, FieldType::kText, 0},
    {"QMBATCHID", 49, 6, FieldType::kText, 0},
    {"QMENTRYNO", 55, 5, FieldType::kText, 0},
    {"ARAPBATCH", 60, 6, FieldType::kText, 0},
    {"ARAPENTRY", 66, 5, FieldType::kText, 0},
    {"SERIAL", 71, 4, FieldType::kInt32, 0},
    {"DTLAMOUNT", 75, 10, FieldType::kDecimal, 3},
    {"DATETRANS", 85, 5, FieldType::kDate, 0},
    {"REFERENCE", 90, 12, FieldType::kText, 0},
    {"TEXTDESC", 102, 60, FieldType::kText, 0},
    {"STATUS", 162, 2, FieldType::kInt16, 0},
    {"USERID", 164, 8, FieldType::kText, 0},
    {"QMUNIQUE", 172, 4, FieldType::kInt32, 0},
    {"NOENTRIES", 176, 4, FieldType::kInt32, 0},
    {"SWFOUNDQM", 180, 2, FieldType::kBool, 0},
    {"COMMENTS", 182, 120, FieldType::kText, 0},
    {"DATEPRINT", 302, 5, FieldType::kDate, 0},
    {"SWPRINTED", 307, 2, FieldType::kInt16, 0},
    {"QMERRNUM", 309, 4, FieldType::kInt32, 0},
    {"QMERRDESC", 313, 240, FieldType::kText, 0},
    {"QMERRFUNC", 553, 60, FieldType::kText, 0},
    {"QMERRVIEW", 613, 10, FieldType::kText, 0},
};

inline constexpr std::int32_t kKey0[] = {BANKCODE, UNIQUIFIER, DATERTRV, RECTYPE};
// Key names follow the field descriptions.
inline constexpr framework::KeyEntry kKeys[] = {
    {6330, 0, kKey0},
};

}  // namespace qm::transactions::QMRTRV
