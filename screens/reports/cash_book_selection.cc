/*
 * Turns the user's choices into three texts: the report's name, a filter for the transaction
 * header view and a selection formula for the report. The filter and the formula are built apart
 * because their field names and literals differ, but both use the same From date, reference
 * alignment and period condition, so they work over the same ranges. The comments-only and
 * locked-only choices narrow the formula alone. Nothing is kept between calls, so the functions
 * can be called in any order.
 */
#include "cash_book_selection.h"

#include <cstdio>
#include <functional>

#include "QMBANK/layout.h"
#include "QMTRHD/layout.h"
#include "host/db/filter.h"
#include "host/report/formula.h"
#include "screens/framework/field_names.h"
#include "screens/framework/filter_texts.h"
#include "screens/framework/text_routines.h"

namespace screens::reports {

namespace QMBANK = qm::setup::QMBANK;
namespace QMTRHD = qm::transactions::QMTRHD;
using framework::Condition;
using framework::TextCondition;
using framework::TextRange;

namespace {

// References compare as text, so a typed one is padded on the left to this width first. Padded, 42
// sorts before 100; unpadded it would sort after it.
constexpr int kRefBoxWidth = 12;

// Periods compare as text too: 9 must become 09 to sort before 10.
std::string Two(int n) { return framework::ZeroPad(std::to_string(n), 2); }
// Eight digits with leading zeros, so 1980-01-01 gives 19800101 and a zero date gives eight zeros.
std::string Ymd(host::core::Date d) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%08d", static_cast<int>(d.ymd));
  return buf;
}

// How one language writes a condition: its field names, its literal
// routine and its not-equal operator.
struct Dialect {
  std::string year, period;
  // Wraps the year and period values. CashBookFilter passes the view's quoting here,
  // CashBookFormula the report's.
  std::function<std::string(std::string_view)> quote;
};

// The fiscal period condition: within one year, across two, or across
// more (a To year before the From year takes this shape too: the tail of
// the From year and the head of the To year).
std::string PeriodCondition(const CashBookChoices& c, const Dialect& d) {
  const std::string y1 = d.quote(std::to_string(c.year_from)), y2 = d.quote(std::to_string(c.year_to));
  const std::string p1 = d.quote(Two(c.period_from)), p2 = d.quote(Two(c.period_to));
  const std::string last = d.quote(Two(c.periods_a_year)), first = d.quote("01");
  const std::string &Y = d.year, &P = d.period;
  const int years = c.year_to - c.year_from;
  // A From period after the To period matches nothing here, as no period can meet both bounds.
  if (years == 0) return "((" + Y + " = " + y1 + " AND " + P + " >= " + p1 + " AND " + P + " <= " + p2 + "))";
  // With 12 periods a year, a range from 2021 period 11 takes periods 11 and 12 of 2021 here.
  const std::string head = "(" + Y + " = " + y1 + " AND " + P + " >= " + p1 + " AND " + P + " <= " + last + ")";
  const std::string tail = "(" + Y + " = " + y2 + " AND " + P + " >= " + first + " AND " + P + " <= " + p2 + ")";
  if (years == 1) return "(" + head + " OR " + tail + ")";
  // From 2021 to 2024 the middle part takes 2022 and 2023 whole. With the years reversed it
  // matches nothing, leaving the head and the tail. The outer brackets keep the ORs together when
  // the callers append this with AND.
  return "(" + head + " OR (" + Y + " > " + y1 + " AND " + Y + " < " + y2 + ") OR " + tail + ")";
}

}  // namespace

host::core::Date CashBookFromDate(const CashBookChoices& c) {
  return c.reconciliation ? kReconciliationFrom : c.date_from;
}

const char* ChooseCashBookReport(bool reconciliation, bool balance_only, bool by_date,
                                 bool details) {
  // The balance-only case is tested before the sequence, and Print Details has no effect on this
  // type.
  if (reconciliation) return balance_only ? "qmrcbl" : by_date ? "qmrcdt" : "qmrcrf";
  if (balance_only) return "qmqmbl";
  if (by_date) return details ? "qmqmdt" : "qmqmds";
  return details ? "qmqmrf" : "qmqmrs";
}

// Strictly after the To date, where CashBookFilter stops on it, so no transaction meets both
// filters. References and periods play no part.
std::string LaterTransactionsFilter(const CashBookChoices& c) {
  return TextCondition(QM_FIELD(QMTRHD, BANKCODE), "=", c.bank) + " AND " +
         Condition(QM_FIELD(QMTRHD, DATE), ">", Ymd(c.date_to));
}

std::string CashBookFilter(const CashBookChoices& c) {
  const auto q = [](std::string_view v) { return host::db::FilterQuote(v); };
  const char* const date = QM_FIELD(QMTRHD, DATE);
  std::string f = TextCondition(QM_FIELD(QMTRHD, BANKCODE), "=", c.bank) + " AND " +
                  Condition(date, ">=", Ymd(CashBookFromDate(c))) + " AND " +
                  Condition(date, "<=", Ymd(c.date_to)) + " AND " +
                  TextRange(QM_FIELD(QMTRHD, REFERENCE),
                            framework::RightAlign(c.reference_from, kRefBoxWidth),
                            framework::RightAlign(c.reference_to, kRefBoxWidth));
  if (c.use_period) f += " AND " + PeriodCondition(c, {QM_FIELD(QMTRHD, FISCYR), QM_FIELD(QMTRHD, PERIOD), q});
  if (c.reconciliation) {
    const char* const reconciled = QM_FIELD(QMTRHD, RECONCILED);
    // Joined by AND because a status must differ from both; with OR every status would pass.
    f += " AND " + Condition(reconciled, "!=", 1) + " AND " + Condition(reconciled, "!=", 3);
  }
  return f;
}

std::string CashBookFormula(const CashBookChoices& c, bool balance_only) {
  const auto q = [](std::string_view v) { return host::report::FormulaText(v); };
  // Returns before any range is added, since this report selects on the bank's record and not on
  // transactions.
  if (balance_only) return Condition(QM_REPORT_FIELD(QMBANK, BANKCODE), "=", q(c.bank));
  const char* const reference = QM_REPORT_FIELD(QMTRHD, REFERENCE);
  const char* const date = QM_REPORT_FIELD(QMTRHD, DATE);
  const char* const reconciled = QM_REPORT_FIELD(QMTRHD, RECONCILED);
  std::string f = "(" + Condition(QM_REPORT_FIELD(QMTRHD, BANKCODE), "=", q(c.bank)) + " AND " +
                  Condition(reference, ">=", q(framework::RightAlign(c.reference_from, kRefBoxWidth))) +
                  " AND " +
                  Condition(reference, "<=", q(framework::RightAlign(c.reference_to, kRefBoxWidth))) + ")";
  // The date is compared as a number, so the quoted yyyymmdd text is converted back inside the
  // formula.
  f += " AND (" + Condition(date, ">=", "ToNumber(" + q(Ymd(CashBookFromDate(c))) + ")") + " AND " +
       Condition(date, "<=", "ToNumber(" + q(Ymd(c.date_to)) + ")") + ")";
  if (c.use_period)
    f += " AND " + PeriodCondition(c, {QM_REPORT_FIELD(QMTRHD, FISCYR), QM_REPORT_FIELD(QMTRHD, PERIOD), q});
  if (c.comments_only) f += " AND " + Condition(QM_REPORT_FIELD(QMTRHD, COMMENTS), ">", "\"\"");
  if (c.locked_only) f += " AND " + Condition(QM_REPORT_FIELD(QMTRHD, SWTRLOCKED), "<>", 0);
  // Status 1 is left out on the reconciliation report alone, status 3 on either report unless
  // reversals are chosen. A cash book with reversals therefore gets no status condition.
  if (c.reconciliation) {
    f += " AND (" + Condition(reconciled, "<>", 1) +
         (c.reversals ? "" : " AND " + Condition(reconciled, "<>", 3)) + ")";
  } else if (!c.reversals) {
    f += " AND (" + Condition(reconciled, "<>", 3) + ")";
  }
  return f;
}

}  // namespace screens::reports
