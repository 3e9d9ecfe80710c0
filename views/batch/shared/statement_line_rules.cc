/*
 * Holds field rules for a statement line's row and the steps that carry its effect to the bank.
 * The field rules change the current row through the instance, while VarianceChange only computes
 * an amount, which AddToWorkingBalance can then add to a bank already read. InOneTransaction
 * supplies the frame in which two such steps succeed or fail together.
 */
#include "views/batch/shared/statement_line_rules.h"

#include <string>

#include "framework/message_posting.h"
#include "framework/routines.h"
#include "framework/session_block.h"
#include "framework/session_lines.h"
#include "framework/view_record.h"
#include "host/runtime/subview_calls.h"
#include "host/services/fiscal_calendar.h"
#include "views/batch/shared/batch_view.h"
#include "views/matching/QMRIMP/layout.h"
#include "views/setup/QMBANK/layout.h"

namespace qm::batch::statement_line {

using namespace framework;
using namespace matching::statement_line_head_fields;
using namespace matching::statement_line_fields;
using host::core::Decimal;

void SetRateDefaults(Instance& in, const RateFields& fields) {
  const SessionBlock& sb = SessionBlockOf(in);
  const std::string home(sb.home_currency.data(), sb.home_currency.size());
  SetFieldText(in, fields.home, home);
  SetFieldText(in, fields.source, home);
  SetFieldText(in, fields.rate_type, std::string(sb.rate_type.data(), sb.rate_type.size()));
  // The integer 10000000 with 7 decimals is 1.0000000.
  SetFieldDecimal(in, fields.rate, Decimal(10000000, 7));
  SetFieldInt16(in, fields.op, 1);
  SetFieldInt16(in, fields.date_method, 1);
}

void SetRateDefaults(Instance& in) {
  SetRateDefaults(in, {BT2GLCURHM, BT2GLRTTYP, BT2GLCURSR, BT2GLRATE, BT2GLOP, BT2GLDTMTH});
}

void EntryTypeChanged(Instance& in) {
  const std::int16_t type = FieldInt16(in, IENTRYTYPE);
  if (type != 0) {
    SetFieldText(in, DISTCODE, "");
    SetFieldText(in, ACCTID, "");
    if (type == 1) SetFieldText(in, QMREF, "");
  } else {
    SetFieldInt16(in, AUTOALLOC, 0);
  }
  SetFieldText(in, MISCCODE, "");
}

void PeriodChanged(Instance& in) {
  const std::string period = FieldText(in, PERIOD);
  // "3" becomes "03"; an empty or two-digit period stays as it is.
  if (period.size() == 1) SetFieldText(in, PERIOD, "0" + period);
}

Status SetFiscalPeriod(Instance& in, const host::core::Date& date) {
  host::services::Session* s = SessionOf(in);
  host::services::FiscalPeriodRef period;
  // Needs an instance with a session. On failure PERIOD and FISCYR keep their old values, and 2
  // March 2026 is reported as 02/03/26.
  if (host::services::PeriodOfDate(*s, date, &period) != 0) {
    ErrPost(in, 38330,
            MessageArg::Text(Digits(date.day(), 2) + "/" + Digits(date.month(), 2) + "/" +
                             Digits(date.year() % 100, 2)));
    return vs::kGeneral;
  }
  SetFieldText(in, PERIOD, Digits(period.period, 2));
  SetFieldText(in, FISCYR, Digits(period.year, 4));
  return 0;
}

// Starts from minus the stored difference, so an update replaces the row's earlier share instead
// of adding to it. With 5 stored, AMOUNT 120 and QMAMOUNT 112 the change is -5 + 8 = 3; if the row
// no longer counts, it is -5.
Decimal VarianceChange(Instance& in, const Decimal& stored_difference) {
  Decimal change(0, 3);
  change.Sub(stored_difference, &change);
  if (FieldInt16(in, IMPSTATUS) == 1) {
    Decimal now;
    FieldDecimal(in, AMOUNT).Sub(FieldDecimal(in, QMAMOUNT), &now);
    change.Add(now, &change);
  }
  return change;
}

Status AddToWorkingBalance(Instance& in, QmViewHandle bank, const Decimal& change) {
  const ViewRecord b(bank);
  Decimal balance = b.Dec(setup::QMBANK::WRKBANKBAL);
  balance.Add(change, &balance);
  Status s = b.PutDec(setup::QMBANK::WRKBANKBAL, balance);
  // A failed put skips the update and shares its trace; the post below runs only after a
  // successful update.
  if (!IsError(s)) s = SvUpdate(bank);
  if (IsError(s)) {
    SessionTrace(in, "UpdateVarianceInBank: Cannot Update bank.");
    return s;
  }
  s = SvPost(bank);
  if (IsError(s)) SessionTrace(in, "UpdateVarianceInBank: Cannot Update bank (post).");
  return s;
}

Status InOneTransaction(Instance& in, Status (*before)(Instance&), Status (*write)(Instance&)) {
  Status s = TransactionBegin(in);
  if (IsError(s)) return s;
  s = before(in);
  if (!IsError(s)) s = write(in);
  if (IsError(s)) {
    // The failing step's status is returned, not the rollback's.
    TransactionRollback(in);
    return s;
  }
  const Status committed = TransactionCommit(in);
  // After a good commit the write's own status is passed on, so one that is not 0 but no error
  // still reaches the caller.
  return IsError(committed) ? committed : s;
}

}  // namespace qm::batch::statement_line
