// The rules the bank adjustments (QMADJ) and the imported statement lines
// (QMRIMP) share: both rows carry the statement line's fields
// (views/matching/QMRIMP/layout.h) number for number, so a new row's rate
// defaults, the effects of an entry type or a period put, the fiscal period
// of a date and the bank's working balance following a row are written once
// here.
#pragma once

#include "framework/instance.h"
#include "host/core/decimal.h"
#include "host/core/date_time.h"
#include "host/runtime/request.h"

namespace qm::batch::statement_line {

using framework::Instance;
using framework::Status;

// The bank-to-G/L rate fields of a view: BT2GLCURHM, BT2GLRTTYP, BT2GLCURSR,
// BT2GLRATE, BT2GLOP and BT2GLDTMTH.
struct RateFields {
  std::int32_t home, rate_type, source, rate, op, date_method;
};
// A new row's bank-to-G/L rate: the home currency on both sides, the
// session's rate type, rate 1, operator 1 and date method 1; without
// `fields`, the statement line's.
void SetRateDefaults(Instance& in, const RateFields& fields);
void SetRateDefaults(Instance& in);

// IENTRYTYPE put: an entry of a type (1 or 2) loses its distribution code and
// account (type 1 its cash book reference too), one of no type its automatic
// allocation; either loses its miscellaneous code.
void EntryTypeChanged(Instance& in);

// PERIOD put as one digit: the leading zero added.
void PeriodChanged(Instance& in);

// PERIOD and FISCYR of `date` from the fiscal calendar: 1000 after 38330
// (the date as dd/mm/yy) when the calendar has none.
Status SetFiscalPeriod(Instance& in, const host::core::Date& date);

// What the row does to its bank's working balance: the stored row's
// difference (`stored_difference`, 0 when the stored row did not count) out,
// the row's own AMOUNT - QMAMOUNT in when it counts (IMPSTATUS 1).
host::core::Decimal VarianceChange(Instance& in, const host::core::Decimal& stored_difference);

// Adds `change` to WRKBANKBAL of the bank read in `bank` and writes and posts
// the bank, tracing a failure as the variance update does.
Status AddToWorkingBalance(Instance& in, QmViewHandle bank, const host::core::Decimal& change);

// `before` then `write` in one transaction: either failing rolls both back.
Status InOneTransaction(Instance& in, Status (*before)(Instance&), Status (*write)(Instance&));

}  // namespace qm::batch::statement_line
