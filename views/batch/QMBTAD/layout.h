// QM0013 adjustments of an applied document (table QMBTAD): the field numbers that other views,
// screens and tests call the view by. Numbers follow the stored fields, skipping the four audit
// fields; the computed fields start at 40.
#pragma once

#include <cstdint>

namespace qm::batch::QMBTAD {

inline constexpr const char* kRotoId = "QM0013";
inline constexpr const char* kTable = "QMBTAD";

inline constexpr std::int32_t BATCHID = 1;
inline constexpr std::int32_t ENTRYNO = 2;
inline constexpr std::int32_t DETAILNO = 3;
inline constexpr std::int32_t DOCNUMBER = 4;
inline constexpr std::int32_t PAYNUMBER = 5;
inline constexpr std::int32_t TRANSTYPE = 6;
inline constexpr std::int32_t SEQNO = 7;
inline constexpr std::int32_t DISTCODE = 8;
inline constexpr std::int32_t DISTAMOUNT = 9;
inline constexpr std::int32_t ACCTID = 10;
inline constexpr std::int32_t ACCTIDUF = 11;
inline constexpr std::int32_t CONTRACT = 12;
inline constexpr std::int32_t PROJECT = 13;
inline constexpr std::int32_t CATEGORY = 14;
inline constexpr std::int32_t RESOURCE = 15;
inline constexpr std::int32_t COSTCLASS = 16;
inline constexpr std::int32_t BILLTYPE = 17;
inline constexpr std::int32_t ITEMNO = 18;
inline constexpr std::int32_t UNITOFMEAS = 19;
inline constexpr std::int32_t QUANTITY = 20;
inline constexpr std::int32_t COST = 21;
inline constexpr std::int32_t DATEBILL = 22;
inline constexpr std::int32_t BILLRATE = 23;
inline constexpr std::int32_t BILLCUR = 24;
inline constexpr std::int32_t FMTCONTNO = 25;
inline constexpr std::int32_t DOCLINE = 26;
inline constexpr std::int32_t QMBTHDRVH = 40;
inline constexpr std::int32_t QMBTHDVW = 41;
inline constexpr std::int32_t SWFROMWEB = 42;
inline constexpr std::int32_t AMTREMAIN = 43;

}  // namespace qm::batch::QMBTAD
