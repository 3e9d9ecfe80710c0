// What the cash book reports screen QM7100 hands its reports and the
// transaction header view: the report chosen, the view filter that tells
// whether any transaction lies in the ranges, and the report's selection
// formula. Pure functions of the user's choices, so each shape is tested as
// a table.
#pragma once

#include <string>

#include "host/core/date_time.h"

namespace screens::reports {

// The choices read from the screen at print time.
struct CashBookChoices {
  std::string bank;        // the bank's code
  bool reconciliation = false;  // report type: the cash book or the reconciliation report
  bool by_date = false;         // sequence: references or dates
  std::string reference_from, reference_to;  // as typed
  host::core::Date date_from, date_to;
  bool use_period = false;
  int year_from = 0, period_from = 0, year_to = 0, period_to = 0;
  int periods_a_year = 12;
  bool reversals = false, locked_only = false, comments_only = false;
};

// The reconciliation report starts every range at this date.
inline constexpr host::core::Date kReconciliationFrom{19800101};

// The From date the reports use: 1980-01-01 on the reconciliation report.
host::core::Date CashBookFromDate(const CashBookChoices& c);

// The report printed: the balance-only report when no transaction lies in
// the ranges, else by type, sequence and (cash book only) Print Details.
const char* ChooseCashBookReport(bool reconciliation, bool balance_only, bool by_date,
                                 bool details);

// The view filter of the transaction header view: the bank, the dates as
// yyyymmdd numbers, the references right-aligned in 12, the period
// condition with Use Period, and on the reconciliation report the status
// neither 1 nor 3. Every text goes in through FilterQuote.
std::string CashBookFilter(const CashBookChoices& c);
// The view filter of the bank's transactions dated after the To date.
std::string LaterTransactionsFilter(const CashBookChoices& c);

// The report's selection formula over QMTRHD, every text through the report
// language's literal routine; with `balance_only` only the bank's record of
// QMBANK.
std::string CashBookFormula(const CashBookChoices& c, bool balance_only);

}  // namespace screens::reports
