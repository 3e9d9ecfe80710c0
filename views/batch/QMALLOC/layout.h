// The allocation layers over the open documents, QM0047 (receipts, over the A/R open documents)
// and QM0048 (payments, over the A/P ones): the field IDs that screens and tests call them by.
// A layer's own fields answer to the roto ID's two letters above the field number; every other
// ID reaches the partner, the open documents of the ledger, by the partner's numbers.
#pragma once

#include <cstdint>

#include "modules/qm_layout.h"

// What both layers share: their first seventeen own fields and the partner's fields but the
// payer and the purchase order again.
namespace qm::batch::allocation_fields {

inline constexpr std::int32_t kOwn = 0x514D0000;  // "QM"

inline constexpr std::int32_t BATCHID = kOwn | 1;
inline constexpr std::int32_t ENTRYNO = kOwn | 2;
inline constexpr std::int32_t DETAILNO = kOwn | 3;
inline constexpr std::int32_t ACTIVECST = kOwn | 4;
inline constexpr std::int32_t APPLAMOUNT = kOwn | 5;
inline constexpr std::int32_t DISCOUNT = kOwn | 6;
inline constexpr std::int32_t ADJREF = kOwn | 7;
inline constexpr std::int32_t ADJDESC = kOwn | 8;
inline constexpr std::int32_t ADJAMOUNT = kOwn | 9;
inline constexpr std::int32_t SWAPPLY = kOwn | 10;
inline constexpr std::int32_t PENDAMOUNT = kOwn | 11;
inline constexpr std::int32_t PENDDISC = kOwn | 12;
inline constexpr std::int32_t PNDADJAMT = kOwn | 13;
inline constexpr std::int32_t MISCAMOUNT = kOwn | 14;
inline constexpr std::int32_t TOTAPAMT = kOwn | 15;
inline constexpr std::int32_t TOTAPDISC = kOwn | 16;
inline constexpr std::int32_t TOTUNAPPL = kOwn | 17;
// The partner's: the open documents' numbers, then the ledger's fields the partners add.
inline constexpr std::int32_t IDNATACCT = host::modules::QM0017::IDNATACCT;
inline constexpr std::int32_t IDINVC = host::modules::QM0017::IDINVC;
inline constexpr std::int32_t CNTPAYM = host::modules::QM0017::CNTPAYM;
inline constexpr std::int32_t TXTTRXTYPE = host::modules::QM0017::TXTTRXTYPE;
inline constexpr std::int32_t DATEINVC = host::modules::QM0017::DATEINVC;
inline constexpr std::int32_t DATEDUE = host::modules::QM0017::DATEDUE;
inline constexpr std::int32_t DATEDISC = host::modules::QM0017::DATEDISC;
inline constexpr std::int32_t AMTDUE = host::modules::QM0017::AMTDUE;
inline constexpr std::int32_t AMTDISC = host::modules::QM0017::AMTDISC;
inline constexpr std::int32_t SWSKIP = host::modules::QM0017::SWSKIP;
inline constexpr std::int32_t SWJOB = host::modules::QM0017::SWJOB;
inline constexpr std::int32_t SWPAID = 15;
inline constexpr std::int32_t AMTPYMRMTC = 16;
inline constexpr std::int32_t AMTDSCRMTC = 17;
inline constexpr std::int32_t AMTDUETC = 18;
inline constexpr std::int32_t IDORDRNBR = 19;
inline constexpr std::int32_t IDSHIPNBR = 21;

}  // namespace qm::batch::allocation_fields

// QM0047 receipt allocation.
namespace qm::batch::QMALLOC {

using namespace allocation_fields;

inline constexpr const char* kRotoId = "QM0047";
inline constexpr const char* kTable = "QMALLOC";

inline constexpr std::int32_t SWPENDING = kOwn | 18;
inline constexpr std::int32_t AMTREMAIN = kOwn | 19;
inline constexpr std::int32_t PJCSDAMT = kOwn | 20;
inline constexpr std::int32_t PJCSDDISC = kOwn | 21;
inline constexpr std::int32_t SWCANCEL = kOwn | 22;
inline constexpr std::int32_t PONUMBER = kOwn | 23;
inline constexpr std::int32_t DOCNUMBER = kOwn | 24;
inline constexpr std::int32_t DOCTYPE = kOwn | 25;
inline constexpr std::int32_t DOCDATE = kOwn | 26;
inline constexpr std::int32_t SWJOBPP = kOwn | 27;
inline constexpr std::int32_t ALLOCMODE = kOwn | 28;
inline constexpr std::int32_t QMBTHDRVH = kOwn | 29;
inline constexpr std::int32_t QMBTHDVW = kOwn | 30;
inline constexpr std::int32_t QMBTDTRVH = kOwn | 31;
inline constexpr std::int32_t QMBTDTVW = kOwn | 32;
inline constexpr std::int32_t QMBTSDRVH = kOwn | 33;
inline constexpr std::int32_t QMBTSDVW = kOwn | 34;
inline constexpr std::int32_t QMBTADRVH = kOwn | 35;
inline constexpr std::int32_t QMBTADVW = kOwn | 36;
inline constexpr std::int32_t QMBTSDARVH = kOwn | 37;
inline constexpr std::int32_t QMBTSDAVW = kOwn | 38;
inline constexpr std::int32_t QMBTOBRVH = kOwn | 39;
inline constexpr std::int32_t QMBTOBVW = kOwn | 40;
inline constexpr std::int32_t IDCUST = 2;
inline constexpr std::int32_t IDCUSTPO = 20;

}  // namespace qm::batch::QMALLOC

// QM0048 A/P document application.
namespace qm::batch::QMAPOBS {

using namespace allocation_fields;

inline constexpr const char* kRotoId = "QM0048";
inline constexpr const char* kTable = "QMAPOBS";

inline constexpr std::int32_t SWNATACCT = kOwn | 18;
inline constexpr std::int32_t SORTIDX = kOwn | 19;
inline constexpr std::int32_t SWPENDING = kOwn | 20;
inline constexpr std::int32_t AMTREMAIN = kOwn | 21;
inline constexpr std::int32_t PJCSDAMT = kOwn | 22;
inline constexpr std::int32_t PJCSDDISC = kOwn | 23;
inline constexpr std::int32_t SWCANCEL = kOwn | 24;
inline constexpr std::int32_t PONUMBER = kOwn | 25;
inline constexpr std::int32_t DOCNUMBER = kOwn | 26;
inline constexpr std::int32_t DOCTYPE = kOwn | 27;
inline constexpr std::int32_t DOCDATE = kOwn | 28;
inline constexpr std::int32_t ALLOCMODE = kOwn | 29;
inline constexpr std::int32_t SWJOBPP = kOwn | 30;
inline constexpr std::int32_t IDCUST = kOwn | 31;
inline constexpr std::int32_t QMBTHDRVH = kOwn | 32;
inline constexpr std::int32_t QMBTHDVW = kOwn | 33;
inline constexpr std::int32_t QMBTDTRVH = kOwn | 34;
inline constexpr std::int32_t QMBTDTVW = kOwn | 35;
inline constexpr std::int32_t QMBTADRVH = kOwn | 36;
inline constexpr std::int32_t QMBTADVW = kOwn | 37;
inline constexpr std::int32_t QMBTSDRVH = kOwn | 38;
inline constexpr std::int32_t QMBTSDVW = kOwn | 39;
inline constexpr std::int32_t QMBTSDARVH = kOwn | 40;
inline constexpr std::int32_t QMBTSDAVW = kOwn | 41;
inline constexpr std::int32_t QMBTOBRVH = kOwn | 42;
inline constexpr std::int32_t QMBTOBVW = kOwn | 43;
inline constexpr std::int32_t IDVEND = 2;
inline constexpr std::int32_t IDPONBR = 20;

}  // namespace qm::batch::QMAPOBS
