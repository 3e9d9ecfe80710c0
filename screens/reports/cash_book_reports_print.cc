// The cash book reports screen's Print: the choices read from the controls,
// the bank's password, the ranges checked for transactions, the opening and
// statement balances worked out, and the report printed with its
// parameters.
#include "cash_book_reports_screen.h"

#include <string>

#include "host/core/decimal.h"
#include "host/core/text.h"
#include "host/report/report.h"
#include "host/ui/names.h"
#include "screens/framework/field_names.h"
#include "screens/framework/screen_messages.h"
#include "screens/framework/small_forms.h"
#include "screens/framework/text_routines.h"
#include "cash_book_reports_parts.h"

namespace screens::reports {

namespace ui = host::ui;
using framework::ReportPrinter;
using ui::Value;
using namespace cash_book_parts;

namespace {

// a + b exactly, as decimal text; a text that is no number counts 0.
std::string Sum(const std::string& a, const std::string& b) {
  // Parse answers 0 for success. On failure the operand is reset, so nothing half read can enter
  // the sum.
  host::core::Decimal x, y;
  if (host::core::Decimal::Parse(a, &x) != 0) x = {};
  if (host::core::Decimal::Parse(b, &y) != 0) y = {};
  return host::core::SumOf(x, y).ToString();
}

}  // namespace

// Takes one snapshot of the controls, which the filter, the balances and the report parameters
// then share, so that they all describe the same print. RunReport calls it after ReadBank, when
// the bank record has been read again.
CashBookChoices CashBookReportsScreen::Choices() {
  CashBookChoices c;
  std::string code;
  try {
    code = ds(kBank).FieldValue(N(Bank::BANKCODE)).Text();
  } catch (...) {
    errors().Clear();
  }
  // The record's own code goes first. The code in the box stands in both when the field could not
  // be read and when it is empty.
  c.bank = host::core::Trimmed(code.empty() ? BankCode() : code);
  // Index 1 is the second entry, in the order FillReportLists sets: 0 for the cash book, 1 for the
  // reconciliation. The sequence list below works alike, with 0 for reference and 1 for date, so
  // reordering those items would change the meaning here.
  c.reconciliation = control().Item(kReportList).Get(ui::props::kListIndex).Int() == 1;
  c.by_date = control().Item(kSequenceList).Get(ui::props::kListIndex).Int() == 1;
  c.reference_from = control().Item(kReferences, 0).Get(ui::props::kText).Text();
  c.reference_to = control().Item(kReferences, 1).Get(ui::props::kText).Text();
  c.date_from = ParseDate(control().Item(kDates, 0).Get(ui::props::kValue).Text());
  c.date_to = ParseDate(control().Item(kDates, 1).Get(ui::props::kValue).Text());
  // Years and periods are read whether or not this box is ticked; code that uses them must test
  // use_period first.
  c.use_period = Checked(kUsePeriod);
  c.year_from = control().Item(kPeriods, 0).Get("Year").Int();
  c.period_from = control().Item(kPeriods, 0).Get("Period").Int();
  c.year_to = control().Item(kPeriods, 1).Get("Year").Int();
  c.period_to = control().Item(kPeriods, 1).Get("Period").Int();
  // A company without a positive period count is taken to have 12, so this number is never zero or
  // negative.
  c.periods_a_year = main().company().fiscal_periods > 0 ? main().company().fiscal_periods : 12;
  c.reversals = Checked(kReversals);
  c.locked_only = Checked(kLockedOnly);
  c.comments_only = Checked(kCommentsOnly);
  return c;
}

// Answers false only when CheckBankPassword does, and DoPrint then stops before RunReport touches
// the data.
bool CashBookReportsScreen::AskPassword() {
  ui::DataSource& bank = ds(kBank);
  bool asked = false;
  try {
    if (bank.FieldValue(N(Bank::SWPWACTIVE)).Int() == 0) return true;
  } catch (...) {
    errors().Clear();
    return true;
  }
  framework::GetBankPassword(services(), &bank, &asked);
  messages().ShowErrors();
  if (!asked) return true;
  std::string name;
  try {
    name = host::core::Trimmed(bank.FieldValue(N(Bank::BANKNAME)).Text());
  } catch (...) {
    errors().Clear();
  }
  // The bank is named to the user's check by its trimmed name, or by its code if the name is blank
  // or could not be read.
  return framework::CheckBankPassword(services(), bank, name.empty() ? BankCode() : name);
}

// The blank code is refused first, because both the password step and the bank read depend on a
// chosen bank.
void CashBookReportsScreen::DoPrint() {
  if (BankCode().empty()) {
    messages().ShowErrorMsg(kBankBlank);
    return;
  }
  if (!AskPassword()) {
    desktop().mouse_pointer = ui::kPointerDefault;
    return;
  }
  RunReport();
}

// The order matters. ReadBank fills bank_, from which the balances are worked out; CheckRanges
// settles balance_only_, which helps choose the report; and the balances must be ready before
// SetParameters passes them on.
void CashBookReportsScreen::RunReport() {
  if (!main().CheckDateRange(control().Item(kDates, 0), control().Item(kDates, 1))) return;
  balance_only_ = false;
  // Not quiet, so a missing bank brings a message, and marked as printing, so the user's dates
  // stay in the pickers. Choices must come after this read.
  if (!ReadBank(false, true) || Printing()) return;
  const CashBookChoices c = Choices();
  CheckRanges(c);
  GetRangeBalances(c);
  if (c.reconciliation) GetStatementBalance(c);
  report_ = ChooseCashBookReport(c.reconciliation, balance_only_, c.by_date, Checked(kDetails));
  // The callback holds c by reference, so it has to run before RunReport returns.
  PrintReport(report_, [this, &c](ReportPrinter& printer) { SetParameters(printer, c); });
}

// Learns whether any transaction falls in the chosen ranges. It starts from "none", and one
// fetched row is enough to turn balance_only_ off; if the search throws, the answer stays at
// "none".
void CashBookReportsScreen::CheckRanges(const CashBookChoices& c) {
  filter_ = CashBookFilter(c);
  balance_only_ = true;
  try {
    ui::DataSource& rows = ds(kTransactions);
    rows.Init();
    rows.FilterSelect("", true, 1, 1);
    rows.FilterSelect(filter_, true, 3, 1);
    if (rows.FilterFetch(false)) balance_only_ = false;
  } catch (...) {
    errors().Clear();
  }
}

// Takes the balance from the bank record when the date meets a period boundary, and otherwise has
// the view work it out. The "0" set first is what the report gets if that work throws.
void CashBookReportsScreen::GetRangeBalances(const CashBookChoices& c) {
  opening_balance_ = "0";
  balance_view_run_ = false;
  try {
    ui::DataSource& range = ds(kRange);
    // The data source lives on between prints, so period limits from an earlier run are blanked
    // before a run that may not use periods.
    for (std::int32_t f : {Trhd::WKPDFROM, Trhd::WKPDTO, Trhd::WKYRFROM, Trhd::WKYRTO})
      range.Put(N(f), Value(std::string()), false);
    // A reconciliation is balanced at the end of its range and a cash book at the start. For 1 to
    // 31 March that is 31 March with balance type 2, or 1 March with type 1.
    const host::core::Date at = c.reconciliation ? c.date_to : c.date_from;
    if (!c.reconciliation && at == bank_.period_start) {
      // Adding "0" changes no amount, but turns a blank or unreadable text into a number.
      opening_balance_ = Sum(bank_.running_opening, "0");
      return;
    }
    if (c.reconciliation && at == bank_.period_end) {
      opening_balance_ = Sum(bank_.running_current, "0");
      return;
    }
    range.Put(N(Trhd::WKDATEFROM), Value(DateText(at)), false);
    range.Put(N(Trhd::WKBANKCODE), Value(c.bank), false);
    range.Put(N(Trhd::WKBALTYPE), Value(c.reconciliation ? 2 : 1), false);
    if (c.use_period) {
      // The fields take text of fixed width: period 3 of 2024 goes in as "03" and "2024".
      range.Put(N(Trhd::WKPDFROM), Value(framework::ZeroPad(std::to_string(c.period_from), 2)), false);
      range.Put(N(Trhd::WKPDTO), Value(framework::ZeroPad(std::to_string(c.period_to), 2)), false);
      range.Put(N(Trhd::WKYRFROM), Value(framework::ZeroPad(std::to_string(c.year_from), 4)), false);
      range.Put(N(Trhd::WKYRTO), Value(framework::ZeroPad(std::to_string(c.year_to), 4)), false);
    }
    range.Put(N(Trhd::PROCESSCMD), Value(3), false);
    // Process works on the fields put above, so they must all be in place by now, and Read then
    // fetches the result. The flag is set between the two and stays true even if the read fails.
    range.Process();
    balance_view_run_ = true;
    range.Read();
    std::string before;
    range.view().Get(QM_FIELD(Trhd, WKAMTBF), &before);
    // The view's amount comes on top of the bank's opening balance: 250 before the date and an
    // opening of 1000 give 1250.
    opening_balance_ = Sum(before, bank_.opening);
  } catch (...) {
    errors().Clear();
  }
}

// The reconciled balance at the statement date: the bank's running one at
// its period end, else its reconciled balance less what was reconciled on
// transactions dated after the statement date.
void CashBookReportsScreen::GetStatementBalance(const CashBookChoices& c) {
  statement_balance_ = "0";
  if (c.date_to == bank_.period_end) {
    statement_balance_ = Sum(bank_.running_reconciled, "0");
    return;
  }
  try {
    ui::DataSource& rows = ds(kTransactions);
    host::core::Decimal later;
    rows.Init();
    rows.FilterSelect(LaterTransactionsFilter(c), true, 1, 1);
    // Adds up the reconciled amounts of the later rows; a row whose amount does not parse adds
    // nothing. With 1000 reconciled and later rows of 200 and -50, the balance is 1000 - 150 =
    // 850.
    while (rows.FilterFetch(false)) {
      host::core::Decimal amount;
      if (host::core::Decimal::Parse(rows.FieldValue(QM_FIELD(Trhd, RECONAMNT)).Text(),
                                     &amount) == 0)
        later = host::core::SumOf(later, amount);
    }
    host::core::Decimal reconciled;
    if (host::core::Decimal::Parse(bank_.reconciled, &reconciled) != 0) reconciled = {};
    statement_balance_ = host::core::DifferenceOf(reconciled, later).ToString();
  } catch (...) {
    errors().Clear();
  }
}

// Runs as PrintReport's callback and relies on report_, balance_only_ and the balances that
// RunReport has already set.
void CashBookReportsScreen::SetParameters(ReportPrinter& printer, const CashBookChoices& c) {
  const auto param = [&](const std::string& name, const std::string& value) {
    SetParameter(printer, name, value);
  };
  if (report_ == "qmqmrf" || report_ == "qmqmdt") {
    param("HEADEROPT", Checked(kHeaderOptional) ? "1" : "0");
    param("DETAILOPT", Checked(kDetailOptional) ? "1" : "0");
    param("DETAILTAX", Checked(kDetailTax) ? "1" : "0");
  }
  // MCON: every currency only with Print Details and "All".
  const bool all_currencies =
      Checked(kDetails) && control().Item(kCurrency, 1).Get(ui::props::kValue).Bool();
  framework::PrintModule::SetStdReportParams(printer, services(), UIName(), all_currencies, "",
                                             host::core::Trimmed(main().user().user_id));
  // The standard parameters do not pass through param, so their names are noted here separately.
  for (const char* name : {"USERNAME", "SYSTEMDATE", "SYSTEMTIME", "MCON"}) NoteParameter(name);
  param("BANKRANGE", "Bank Code [" + c.bank + "]");
  param("ODLIMIT", Sum(bank_.overdraft, "0"));
  param("OPENINGBALANCE", opening_balance_);
  // Only a reconciliation has this balance worked out in RunReport; otherwise the member could
  // still hold an earlier print's value.
  if (c.reconciliation) param("STATEMENTBALANCE", statement_balance_);

  // The range lines: references and dates in the sequence's order, then
  // the periods.
  const auto range = [&](const std::string& from, const std::string& to, int blanks,
                         std::int32_t prefix, int position) {
    std::string lead = messages().GetMsg(prefix);
    const std::string name = std::to_string(position);
    // The position becomes the end of the parameter's name, so position 0 belongs to RANGEFROMTO0.
    // The lead text is handed over by pointer and therefore needs a variable of its own.
    framework::PrintModule::SetRangeParam(printer, services(), Value(from), Value(to),
                                          static_cast<std::int16_t>(blanks), &lead, name);
    NoteParameter("RANGEFROMTO" + name);
  };
  // In reference order the references take position 0 and the dates 1; in date order they change
  // places. The two conditions must stay opposite, or both lines would land on one parameter.
  range(c.reference_from, c.reference_to, kRefWidth, kReferencePrefix, c.by_date ? 1 : 0);
  range(DateText(CashBookFromDate(c)), DateText(c.date_to), kDateBlankLength, kDateItem,
        c.by_date ? 0 : 1);
  if (c.use_period) {
    // Period 3 of 2024 prints as "03 - 2024".
    const auto period = [](int p, int y) {
      return framework::ZeroPad(std::to_string(p), 2) + " - " + std::to_string(y);
    };
    range(period(c.period_from, c.year_from), period(c.period_to, c.year_to), kDateBlankLength,
          kPeriodPrefix, 2);
  }
  // The formula depends on balance_only_, so CheckRanges must have run for these same choices.
  printer.SetSelectionCriteria(CashBookFormula(c, balance_only_));
}

}  // namespace screens::reports
