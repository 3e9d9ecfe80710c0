// The RecordInitHook of the transaction sub-detail views (the single-block
// views of applied documents under a transaction detail line): a new
// sub-detail record belongs to its composed detail line and starts as an
// unapplied, undiscounted, unadjusted document dated today.
//
// SubDetailRecordInit, run after the record was blanked:
// - when the composed parent (slot 0) is open, BANKCODE, REFERENCE,
//   UNIQUIFIER and DETAILNO are copied from the parent's fields 1 to 4
//   (12, 12, 4 and 10 bytes); without a parent UNIQUIFIER becomes 1 and
//   DETAILNO "0000000200" (the first line number);
// - DATEDOC takes the current date of the session's clock;
// - PAYNUMBER, DOCTYPE and SWJOB become 0 and APPLAMOUNT, DISCOUNT and
//   ADJAMOUNT zero amounts.
// Fields are found by name; a view that lacks one of them skips it. A
// parent Get that fails is answered (through the hand-back with Get) and
// the fields copied before it stay.
#pragma once

#include "framework/instance.h"

namespace qm::framework {

Status SubDetailRecordInit(Instance& in);

}  // namespace qm::framework
