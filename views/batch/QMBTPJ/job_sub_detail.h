// QM0016 job-cost sub-details (table QMBTPJSD): one applied document of a
// detail line (a QM0012 row) split into job lines that carry the applied
// amount and discount. The record and its field numbers.
#pragma once

#include "job_cost.h"

namespace qm::batch::job::sub {

inline constexpr std::int32_t kLastStored = QMBTPJSD::REMAINAMT, kFirstComputed = QMBTPJSD::CTUNIQ,
                              kLastField = QMBTPJSD::APPLYTYPE;
inline constexpr std::int32_t kDocNumber = QMBTPJSD::DOCNUMBER, kPayNumber = QMBTPJSD::PAYNUMBER,
                              kUnitCost = QMBTPJSD::UNITCOST, kExtCost = QMBTPJSD::EXTCOST,
                              kBillRate = QMBTPJSD::BILLRATE, kBillAmt = QMBTPJSD::BILLAMT;

// CHARGECODE (13) has no check in this view: the field table leaves it out
// of the shared checks (0).
inline constexpr JobFields kJobFields = QM_JOB_FIELDS(QMBTPJSD);

extern const framework::ViewDefinition kDefinition;
extern const framework::LibraryConstants kConstants;

}  // namespace qm::batch::job::sub
