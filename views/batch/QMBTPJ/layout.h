// The field numbers that other views, screens and tests call the job-cost line views by, one
// namespace a view.
// QM0015 job-cost lines of a detail line (table QMBTPJDT): numbers follow the stored fields,
// skipping the four audit fields; the computed fields follow them (from 47).
// QM0016 job-cost lines of an applied document (table QMBTPJSD): numbers follow the stored fields,
// skipping the four audit fields; the computed fields start at 40.
#pragma once

#include <cstdint>

namespace qm::batch::QMBTPJDT {

// The same id is written out in the view's kConstants, and the table name below in its
// kDefinition; they must agree.
inline constexpr const char* kRotoId = "QM0015";
inline constexpr const char* kTable = "QMBTPJDT";

// Fields 1 to 4 form the record's key, in this order. The definition file names its checks, list,
// maintained range and key by bare numbers, so a change here has to be carried over there by hand.
inline constexpr std::int32_t BATCHID = 1;
inline constexpr std::int32_t ENTRYNO = 2;
inline constexpr std::int32_t DETAILNO = 3;
inline constexpr std::int32_t SUBDETNO = 4;
// The ninth stored row but field 5, because the four audit rows before it are not counted.
inline constexpr std::int32_t APPLAMOUNT = 5;
inline constexpr std::int32_t DISCOUNT = 6;
inline constexpr std::int32_t CONTRACT = 7;
inline constexpr std::int32_t PROJECT = 8;
inline constexpr std::int32_t CATEGORY = 9;
inline constexpr std::int32_t RESOURCE = 10;
// A code here changes the rules for the line: the accounts may be blank, and with a zero quantity
// the cost follows the billing amount.
inline constexpr std::int32_t CHARGECODE = 11;
inline constexpr std::int32_t TOTAMOUNT = 12;
inline constexpr std::int32_t TOTDISC = 13;
inline constexpr std::int32_t TYPE = 14;
// Carries the sign for the whole line; billing and extended cost take theirs from it.
inline constexpr std::int32_t QUANTITY = 15;
inline constexpr std::int32_t ITEMNO = 16;
inline constexpr std::int32_t UNITOFMEAS = 17;
// Kept with six decimals, where the other amounts and rates have three.
inline constexpr std::int32_t UNITCOST = 18;
inline constexpr std::int32_t EXTCOST = 19;
inline constexpr std::int32_t TOTCOST = 20;
inline constexpr std::int32_t COMMENTS = 21;
// Has to stay next to WPACCTID, as the definition covers both with the single range 22 to 23.
inline constexpr std::int32_t TRACCTID = 22;
inline constexpr std::int32_t WPACCTID = 23;
inline constexpr std::int32_t BILLTYPE = 24;
inline constexpr std::int32_t BILLRATE = 25;
inline constexpr std::int32_t BILLAMT = 26;
// The contract number as the user's put is checked; CONTRACT has no check of its own in this view.
inline constexpr std::int32_t FMTCONTNO = 27;
inline constexpr std::int32_t DOCLINE = 28;
// This field and the next two hold functional-currency amounts, which job_detail.cc sets again
// after each recalculation.
inline constexpr std::int32_t BILLAMTHM = 29;
inline constexpr std::int32_t EXTCOSTHM = 30;
inline constexpr std::int32_t TOTCOSTHM = 31;
inline constexpr std::int32_t TAXAUTH1 = 32;
inline constexpr std::int32_t TAXAUTH2 = 33;
inline constexpr std::int32_t TAXAUTH3 = 34;
inline constexpr std::int32_t TAXAUTH4 = 35;
inline constexpr std::int32_t TAXAUTH5 = 36;
inline constexpr std::int32_t TAXCLASS1 = 37;
inline constexpr std::int32_t TAXCLASS2 = 38;
inline constexpr std::int32_t TAXCLASS3 = 39;
inline constexpr std::int32_t TAXCLASS4 = 40;
inline constexpr std::int32_t TAXCLASS5 = 41;
inline constexpr std::int32_t SWTAXINCL1 = 42;
inline constexpr std::int32_t SWTAXINCL2 = 43;
inline constexpr std::int32_t SWTAXINCL3 = 44;
inline constexpr std::int32_t SWTAXINCL4 = 45;
// The last stored field; job_detail.h takes kLastStored from it, so a stored field added later
// must move that too.
inline constexpr std::int32_t SWTAXINCL5 = 46;
// Follows straight on the stored fields here, whereas QMBTPJSD leaves a gap before its computed
// ones.
inline constexpr std::int32_t CTUNIQ = 47;
inline constexpr std::int32_t CONTSTYLE = 48;
// The first six characters are the key for reading the account set when an account has to be
// filled in.
inline constexpr std::int32_t IDACCTSET = 49;
inline constexpr std::int32_t COSTTYPE = 50;
inline constexpr std::int32_t INVTYPE = 51;
inline constexpr std::int32_t SWPNOTTM = 52;
inline constexpr std::int32_t SWBILLABLE = 53;
inline constexpr std::int32_t PROJTYPE = 54;
// The value 8 selects the second cost account when blank accounts are filled in.
inline constexpr std::int32_t REVREC = 55;
inline constexpr std::int32_t COSTDESC = 56;
inline constexpr std::int32_t UNAPPLIED = 57;
inline constexpr std::int32_t PROJSTYLE = 58;
// Also kLastField, which sets the size of the field table.
inline constexpr std::int32_t SWLOCKGRID = 59;

}  // namespace qm::batch::QMBTPJDT

namespace qm::batch::QMBTPJSD {

inline constexpr const char* kRotoId = "QM0016";
inline constexpr const char* kTable = "QMBTPJSD";

// The names match those of QMBTPJDT but many numbers do not, so a number from one namespace must
// not be used on the other view.
inline constexpr std::int32_t BATCHID = 1;
inline constexpr std::int32_t ENTRYNO = 2;
inline constexpr std::int32_t DETAILNO = 3;
// This field and PAYNUMBER exist only here; they tie the job line to one applied document and are
// part of its key.
inline constexpr std::int32_t DOCNUMBER = 4;
inline constexpr std::int32_t PAYNUMBER = 5;
inline constexpr std::int32_t SUBDETNO = 6;
// From here to DOCLINE each number is two higher than in QMBTPJDT: APPLAMOUNT is 7 against 5,
// DOCLINE 30 against 28.
inline constexpr std::int32_t APPLAMOUNT = 7;
inline constexpr std::int32_t DISCOUNT = 8;
inline constexpr std::int32_t CONTRACT = 9;
inline constexpr std::int32_t PROJECT = 10;
inline constexpr std::int32_t CATEGORY = 11;
inline constexpr std::int32_t RESOURCE = 12;
inline constexpr std::int32_t CHARGECODE = 13;
inline constexpr std::int32_t TOTAMOUNT = 14;
inline constexpr std::int32_t TOTDISC = 15;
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
inline constexpr std::int32_t DOCLINE = 30;
// Takes 31, which is TOTCOSTHM in QMBTPJDT; this record stores no functional-currency amounts and
// no tax fields.
inline constexpr std::int32_t REMAINAMT = 31;
// The shared computed fields keep the order of QMBTPJDT, each seven lower: CTUNIQ is 40 against
// 47, SWLOCKGRID 52 against 59.
inline constexpr std::int32_t CTUNIQ = 40;
inline constexpr std::int32_t CONTSTYLE = 41;
inline constexpr std::int32_t IDACCTSET = 42;
inline constexpr std::int32_t COSTTYPE = 43;
inline constexpr std::int32_t INVTYPE = 44;
inline constexpr std::int32_t SWPNOTTM = 45;
inline constexpr std::int32_t SWBILLABLE = 46;
inline constexpr std::int32_t PROJTYPE = 47;
inline constexpr std::int32_t REVREC = 48;
inline constexpr std::int32_t COSTDESC = 49;
inline constexpr std::int32_t UNAPPLIED = 50;
inline constexpr std::int32_t PROJSTYLE = 51;
inline constexpr std::int32_t SWLOCKGRID = 52;
// Only this view has it. It comes after the shared computed fields, so their order is not
// disturbed.
inline constexpr std::int32_t APPLYTYPE = 53;

}  // namespace qm::batch::QMBTPJSD
