// QM0012 applied documents of a detail line (table QMBTSD): the field numbers that other views,
// screens and tests call the view by. Numbers follow the stored fields, skipping the four audit
// fields; the computed fields start at 40.
#pragma once

#include <cstdint>

namespace qm::batch::QMBTSD {

inline constexpr const char* kRotoId = "QM0012";
inline constexpr const char* kTable = "QMBTSD";

inline constexpr std::int32_t BATCHID = 1;
inline constexpr std::int32_t ENTRYNO = 2;
inline constexpr std::int32_t DETAILNO = 3;
inline constexpr std::int32_t DOCNUMBER = 4;
inline constexpr std::int32_t PAYNUMBER = 5;
inline constexpr std::int32_t SUBDETNO = 6;
inline constexpr std::int32_t DOCTYPE = 7;
inline constexpr std::int32_t APPLAMOUNT = 8;
inline constexpr std::int32_t DISCOUNT = 9;
inline constexpr std::int32_t DATEDOC = 10;
inline constexpr std::int32_t IDCUST = 11;
inline constexpr std::int32_t PONUMBER = 12;
inline constexpr std::int32_t NATCUSTID = 13;
inline constexpr std::int32_t ADJREF = 14;
inline constexpr std::int32_t ADJDESC = 15;
inline constexpr std::int32_t ADJAMOUNT = 16;
inline constexpr std::int32_t SWJOB = 17;
inline constexpr std::int32_t SWPOSTED = 18;
inline constexpr std::int32_t PJCSDAMT = 19;
inline constexpr std::int32_t PJCSDDISC = 20;
inline constexpr std::int32_t ENTRYTYPE = 21;
inline constexpr std::int32_t PROCESSCMD = 22;
inline constexpr std::int32_t PJCUNAPAMT = 23;
inline constexpr std::int32_t PJCUNAPDSC = 24;
inline constexpr std::int32_t QMBTADRVH = 40;
inline constexpr std::int32_t QMBTADVW = 41;
inline constexpr std::int32_t AMTREMAIN = 42;
inline constexpr std::int32_t APPLYMETH = 43;
inline constexpr std::int32_t PNDADJAMT = 44;
inline constexpr std::int32_t SELECTFROM = 45;

}  // namespace qm::batch::QMBTSD
