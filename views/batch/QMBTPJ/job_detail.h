// QM0015 job-cost detail (table QMBTPJDT): a detail line (QM0011) split
// into job lines, each naming a contract, project, category and resource or
// a charge code, with quantities, costs and billing. The record's field
// numbers and what job_detail.cc adds to the shared checks.
#pragma once

#include "job_cost.h"

namespace qm::batch::job::line {

inline constexpr std::int32_t kLastStored = QMBTPJDT::SWTAXINCL5, kFirstComputed = QMBTPJDT::CTUNIQ,
                              kLastField = QMBTPJDT::SWLOCKGRID;
inline constexpr std::int32_t kBillAmtHm = QMBTPJDT::BILLAMTHM, kExtCostHm = QMBTPJDT::EXTCOSTHM,
                              kTotCostHm = QMBTPJDT::TOTCOSTHM;

inline constexpr JobFields kJobFields = QM_JOB_FIELDS(QMBTPJDT);

extern const framework::ViewDefinition kDefinition;
extern const framework::LibraryConstants kConstants;

// CHARGECODE: blank passes; else the line's quantity, unit cost and rate
// are zeroed, its accounts blanked and the code checked.
int ValidChargeCode(Instance& in, std::int32_t field, const std::uint8_t* value);
// TRACCTID, WPACCTID: pass with a charge code; blank 37342; else the G/L
// account check in the entry's currency.
int ValidJobAccount(Instance& in, std::int32_t field, const std::uint8_t* value);

}  // namespace qm::batch::job::line
