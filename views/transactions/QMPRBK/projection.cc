// QM0056 cash-flow projection, command 1: the projection of the selected
// banks (SWCASHACCT 1) over NOPERIODS fiscal periods from STRTPERIOD of
// FISCYR, written into the cash-flow table QM0037.
//
// QM0037 is one table for the company. The compute holds the company's
// named lock "QMCASHFLOW" while it runs, so a second compute is refused at
// once (33519) rather than overwriting the first one's rows, and it writes
// in one host transaction: a compute refused or cancelled, or a process
// killed midway, leaves the previous projection whole.
//
// The passes walk the detail lines of the open transactions (and, with
// SWHISTORY, of the history) in key 1 order (bank, account, reference). A
// line whose header is dated in a projection period is summed into groups:
// consecutive lines of the same group key (account, source code or segment
// value, by SORTSEQ) and period. A group's total goes to the inflow row of
// its key when positive, to the outflow row as its absolute value when
// negative, and nowhere when zero. Every line dated on or after the first
// period's start takes its movement off the banks' current balances, which
// gives the opening balance. Budgets then fill the periods of a row that
// have no movement, and the total and balance rows follow.
#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "QMACCT/layout.h"
#include "QMBANK/layout.h"
#include "QMCFLW/layout.h"
#include "QMHSDT/layout.h"
#include "QMHSHD/layout.h"
#include "QMPRBK/cash_flow.h"
#include "QMSRCE/layout.h"
#include "QMTRDT/layout.h"
#include "QMTRHD/layout.h"
#include "framework/chain.h"
#include "framework/message_posting.h"
#include "framework/meters.h"
#include "framework/resource_locks.h"
#include "framework/routines.h"
#include "framework/session_block.h"
#include "framework/slots.h"
#include "framework/standalone_slots.h"
#include "framework/view_record.h"
#include "host/core/decimal.h"
#include "host/core/text.h"
#include "host/db/filter.h"
#include "host/runtime/subview_calls.h"
#include "host/services/currency_converter.h"
#include "host/services/fiscal_calendar.h"
#include "host/services/session.h"
#include "modules/cs_layout.h"
#include "modules/gl_layout.h"
#include "views/transactions/shared/record_view.h"

namespace qm::transactions::QMPRBK {
namespace {

using namespace framework;
using host::core::Date;
using host::core::Decimal;
using host::db::FilterQuote;
namespace bank = setup::QMBANK;
namespace rows = transactions::QMCFLW;
namespace gl = host::modules;

constexpr std::string_view kLockName = "QMCASHFLOW";
constexpr std::size_t kSourceSize = 4;    // a source code's group key
constexpr std::size_t kSegmentSize = 15;  // a segment value's group key
using Amounts = std::array<Decimal, kMaxPeriods>;

Decimal Plus(const Decimal& a, const Decimal& b) { return host::core::SumOf(a, b); }
Decimal Minus(const Decimal& a, const Decimal& b) { return host::core::DifferenceOf(a, b); }

// The fields of a detail line and of its header, in the open transactions
// or in the history (the same names, other numbers).
struct PassFields {
  std::int32_t bank, reference, uniquifier, source, account, description, gl_amount, amount,
      excluded_home, excluded_bank, included_home, included_bank;
  std::int32_t header_bank, header_reference, header_uniquifier, header_date;
  int detail_slot, header_slot;
  std::int32_t meter_text;
};
constexpr PassFields kOpenPass{
    QMTRDT::BANKCODE, QMTRDT::REFERENCE, QMTRDT::UNIQUIFIER, QMTRDT::SRCECODE,
    QMTRDT::ACCTID,   QMTRDT::ACCTDESC,  QMTRDT::GLAMOUNT,   QMTRDT::AMOUNT,
    QMTRDT::TXEXCLHC, QMTRDT::TXEXCLBC,  QMTRDT::TXINCLHC,   QMTRDT::TXINCLBC,
    QMTRHD::BANKCODE, QMTRHD::REFERENCE, QMTRHD::UNIQUIFIER, QMTRHD::DATE,
    kDetailSlot,      kHeaderSlot,       kReadingTransactions};
constexpr PassFields kHistoryPass{
    QMHSDT::BANKCODE, QMHSDT::REFERENCE, QMHSDT::UNIQUIFIER, QMHSDT::SRCECODE,
    QMHSDT::ACCTID,   QMHSDT::ACCTDESC,  QMHSDT::GLAMOUNT,   QMHSDT::AMOUNT,
    QMHSDT::TXEXCLHC, QMHSDT::TXEXCLBC,  QMHSDT::TXINCLHC,   QMHSDT::TXINCLBC,
    QMHSHD::BANKCODE, QMHSHD::REFERENCE, QMHSHD::UNIQUIFIER, QMHSHD::DATE,
    kHistoryDetailSlot, kHistoryHeaderSlot, kReadingHistory};

struct Bank {
  std::string code, currency;
};

// A row of QM0037 as the compute builds it.
struct Row {
  std::string description;
  Amounts amounts{};
  std::array<bool, kMaxPeriods> budget{};
  std::set<std::string> accounts;  // segment mode: the accounts whose lines it holds
};
using RowKey = std::pair<std::int16_t, std::string>;

// The projection's parameters, read from the record at the start.
struct Parameters {
  int year = 0, periods = 0, start_period = 0, start_budget = 0;
  std::string budget_set;
  bool bank_currency = false, budgets = false, history = false, tax_included = false;
  std::int16_t sort = 0;
  std::string from, to;  // ACCTIDFR, ACCTIDTO without trailing blanks
  int segment = 0;
};

int Number(std::string_view text) {
  int n = 0;
  const auto trimmed = host::core::Trimmed(text);
  std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), n);
  return n;
}

class Projection {
 public:
  explicit Projection(Instance& in) : in_(in), session_(SessionOf(in)) {}
  ~Projection() { End(); }

  Status Run();

 private:
  Status OpenViews(bool* opened);
  Status BuildBanks();
  Status BuildPeriods();
  Status Pass(const PassFields& f);
  Status WriteRows();
  Status LoadBudgets(const std::string& account, Amounts* out);
  Status LoadGlBudgets(const std::string& account, Amounts* out);
  Status LoadCashBookBudgets(const std::string& account, Amounts* out);
  void ApplyBudgets(std::int16_t type, Row* row, const Amounts& budgets) const;
  std::string Description(const std::string& key, const std::string& line_description,
                          bool* keep);
  bool SegmentValue(const std::string& account, std::string* value);
  void End();

  // The fiscal (year, period) of budget column n, from 0.
  std::pair<int, int> BudgetPeriod(int column) const;
  int PeriodsOf(int year) const;
  // The projection period of `date` (from 0), -1 before the projection, -2
  // after it or between periods.
  int Classify(Date date) const;

  Instance& in_;
  host::services::Session* session_;
  Parameters p_;
  SessionBlock block_;
  std::vector<Bank> banks_;
  std::unordered_set<std::string> bank_codes_;
  Decimal opening_;
  std::array<Date, kMaxPeriods> starts_{}, ends_{};
  std::map<RowKey, Row> rows_;
  std::unordered_map<std::string, std::string> segment_values_, source_descriptions_;
  std::unordered_set<std::string> missing_sources_;
  bool locked_ = false, meter_ = false, began_ = false;
};

std::pair<int, int> Projection::BudgetPeriod(int column) const {
  int year = p_.year;
  int period = (p_.start_budget > 0 ? p_.start_budget : p_.start_period) + column;
  while (period > PeriodsOf(year)) period -= PeriodsOf(year), ++year;
  return {year, period};
}

int Projection::PeriodsOf(int year) const {
  int count = 0;
  if (session_ != nullptr && host::services::FiscalPeriodCount(*session_, year, &count) == 0)
    return count;
  host::services::CompanyProfile profile;
  return session_ != nullptr && session_->data().Profile(&profile) == 0 ? profile.fiscal_periods
                                                                          : 12;
}

int Projection::Classify(Date date) const {
  if (date < starts_[0]) return -1;
  for (int n = 0; n < p_.periods; ++n)
    if (starts_[n] <= date && date <= ends_[n]) return n;
  return -2;
}

// The subviews a compute works with; *opened false (status 0) when one
// cannot be opened.
Status Projection::OpenViews(bool* opened) {
  std::vector<int> slots = {kRowsSlot, kSourceSlot, kHeaderSlot, kDetailSlot, kCalendarSlot};
  if (p_.history) slots.insert(slots.end(), {kHistoryHeaderSlot, kHistoryDetailSlot});
  if (block_.app_gl != 0)
    slots.insert(slots.end(), {kGlAccountSlot, kSegmentSlot, kFiscalSetSlot});
  else
    slots.push_back(kAccountSlot);
  QmViewHandle v;
  *opened = std::all_of(slots.begin(), slots.end(),
                        [&](int slot) { return SlotView(in_, slot, &v); });
  return 0;
}

// The selected banks and the opening balance: the sum of their current
// balances, in the functional currency with CURROPT 0 (converted at the
// session date with the company's rate type), in their one currency with
// CURROPT 1.
Status Projection::BuildBanks() {
  QmViewHandle b;
  if (!SlotView(in_, kBankSlot, &b)) return vs::kSubviewLoad;
  const ViewRecord r(b);
  const std::string functional = host::core::Trimmed(
      std::string_view(block_.home_currency.data(), block_.home_currency.size()));
  Status s = ::SvBrowse(b, "", 1);
  while (!IsError(s) && ::SvFetch(b) == 0) {
    if (r.I16(bank::SWCASHACCT) != 1) continue;
    Bank entry{r.Text(bank::BANKCODE), r.Text(bank::CODECURN)};
    if (p_.bank_currency && !banks_.empty() && entry.currency != banks_.front().currency) {
      ErrPost(in_, kCurrenciesDiffer, MessageArg::Text(entry.code));
      return vs::kGeneral;
    }
    Decimal balance = r.Dec(bank::BALCURRENT);
    if (!p_.bank_currency && block_.multicurrency != 0 && entry.currency != functional) {
      host::services::CurrencyConverter c;
      if (host::services::CurrencyConverter::Create(*session_, entry.currency, functional,
                                                    session_->date(), &c) != 0 ||
          c.ToFunctional(balance, &balance) != 0) {
        TraceLine(in_, "Currency conversion create error");
        return vs::kGeneral;
      }
    }
    opening_ = Plus(opening_, balance);
    bank_codes_.insert(entry.code);
    banks_.push_back(std::move(entry));
  }
  if (IsError(s)) return s;
  if (banks_.empty()) {
    ErrPost(in_, kNoBank);
    return vs::kGeneral;
  }
  return 0;
}

// The dates of the periods, from STRTPERIOD of FISCYR on into the next
// years; a year the calendar (CS0002) lacks ends the table and NOPERIODS
// becomes the periods found. A first period the calendar cannot place is
// refused with 33517.
Status Projection::BuildPeriods() {
  QmViewHandle calendar;
  if (!SlotView(in_, kCalendarSlot, &calendar)) return vs::kSubviewLoad;
  const ViewRecord years(calendar);
  const auto year_known = [&](int year) {
    return !IsError(years.PutText(gl::CS0002::FSCYEAR, std::to_string(year))) &&
           !IsError(::SvRead(calendar));
  };
  int year = p_.year, period = p_.start_period, found = 0;
  bool known = year_known(year);
  const int wanted = std::min(p_.periods, PeriodsOf(year));
  while (known && found < wanted) {
    if (period > PeriodsOf(year)) {
      ++year, period = 1;
      if (!(known = year_known(year))) break;
    }
    Date start, end;
    if (host::services::FiscalPeriodDates(*session_, year, period, &start, &end) == 0) {
      starts_[found] = start, ends_[found] = end;
      SetFieldDate(in_, DATESTRT1 + found, start);
      SetFieldDate(in_, DATEEND1 + found, end);
    }
    ++found, ++period;
  }
  if (found == 0 || starts_[0].IsEmpty()) {
    ErrPost(in_, kPeriodsBeyondYear, MessageArg::Number(p_.year),
            MessageArg::Number(p_.periods));
    return vs::kGeneral;
  }
  p_.periods = found;
  SetFieldInt16(in_, NOPERIODS, static_cast<std::int16_t>(found));
  return 0;
}

// The value of the chosen segment of an account (GL0001), blank when the
// account or its segment is unknown; false when it is blank.
bool Projection::SegmentValue(const std::string& account, std::string* value) {
  auto [at, fresh] = segment_values_.try_emplace(account);
  if (fresh) {
    QmViewHandle accounts;
    if (OpenSlotView(in_, kGlAccountSlot, &accounts)) {
      const ViewRecord r(accounts);
      if (!IsError(r.PutText(gl::GL0001::ACCTID, account)) && !IsError(::SvRead(accounts)))
        at->second = r.Text(p_.segment == 0 ? gl::GL0001::ACCTFMTTD
                                            : gl::GL0001::ACSEGVAL01 + p_.segment - 1);
    }
  }
  *value = at->second;
  return !value->empty();
}

// A new row's description: the line's account description (accounts), the
// source code's (source codes; *keep false when QMSRCE lacks the code, and
// the group is left out), the segment value's (GL0021) or else the line's.
std::string Projection::Description(const std::string& key, const std::string& line_description,
                                    bool* keep) {
  *keep = true;
  if (p_.sort == 1) {
    if (missing_sources_.contains(key)) return *keep = false, std::string();
    auto at = source_descriptions_.find(key);
    if (at != source_descriptions_.end()) return at->second;
    QmViewHandle sources;
    if (!OpenSlotView(in_, kSourceSlot, &sources)) return *keep = false, std::string();
    const ViewRecord r(sources);
    if (IsError(r.PutText(setup::QMSRCE::SRCECODE, key)) || IsError(::SvRead(sources))) {
      missing_sources_.insert(key);
      return *keep = false, std::string();
    }
    return source_descriptions_[key] = r.Text(setup::QMSRCE::SRCEDESC);
  }
  if (p_.sort == 2 && p_.segment != 0) {
    QmViewHandle segments;
    if (OpenSlotView(in_, kSegmentSlot, &segments)) {
      char number[8];
      std::snprintf(number, sizeof number, "%06d", p_.segment);
      const ViewRecord r(segments);
      if (!IsError(r.PutText(gl::GL0021::IDSEG, number)) &&
          !IsError(r.PutText(gl::GL0021::SEGVAL, key)) && !IsError(::SvRead(segments)))
        return r.Text(gl::GL0021::SEGVALDESC);
    }
  }
  return line_description;
}

// One pass over the detail lines of the open transactions or the history.
Status Projection::Pass(const PassFields& f) {
  QmViewHandle lines, headers;
  if (!OpenSlotView(in_, f.detail_slot, &lines) || !OpenSlotView(in_, f.header_slot, &headers))
    return vs::kSubviewLoad;
  const ViewRecord line(lines), header(headers);
  std::string filter = "BANKCODE >= " + FilterQuote(banks_.front().code) +
                       " AND BANKCODE <= " + FilterQuote(banks_.back().code);
  if (p_.sort == 1)
    filter += " AND SRCECODE >= " + FilterQuote(p_.from.substr(0, kSourceSize)) +
              " AND SRCECODE <= " + FilterQuote(p_.to.substr(0, kSourceSize));
  else if (p_.sort == 0)
    filter += " AND ACCTID >= " + FilterQuote(p_.from) + " AND ACCTID <= " + FilterQuote(p_.to);
  Status s = ::SvOrder(lines, 1);
  if (!IsError(s)) s = ::SvBrowse(lines, filter.c_str(), 1);
  if (IsError(s)) return s;

  // The header dates met so far (a header's lines need not be adjacent in
  // key 1 order); an empty date: no header.
  std::unordered_map<std::string, Date> dates;
  const auto header_date = [&](const std::string& code, const std::string& reference,
                               std::int32_t uniquifier) {
    const std::string key = code + '\x1f' + reference + '\x1f' + std::to_string(uniquifier);
    auto [at, fresh] = dates.try_emplace(key);
    if (fresh && !IsError(header.PutText(f.header_bank, code)) &&
        !IsError(header.PutText(f.header_reference, reference)) &&
        !IsError(header.PutI32(f.header_uniquifier, uniquifier)) && ::SvRead(headers) == 0)
      at->second = header.Day(f.header_date);
    return at->second;
  };

  // The group being summed.
  struct Group {
    bool open = false;
    std::string key, description;
    int period = 0;
    Decimal total;
    std::set<std::string> accounts;  // segment mode: whose budgets the row takes
  } group;
  const auto write = [&]() {
    if (!group.open || group.total.IsZero()) return;
    const std::int16_t type = group.total.unscaled() > 0 ? rows::kInflow : rows::kOutflow;
    auto at = rows_.find({type, group.key});
    if (at == rows_.end()) {
      bool keep = true;
      std::string description = Description(group.key, group.description, &keep);
      if (!keep) return;
      at = rows_.emplace(RowKey{type, group.key}, Row{std::move(description)}).first;
    }
    Row& row = at->second;
    row.amounts[group.period] = Plus(row.amounts[group.period], group.total.Abs());
    row.accounts.merge(group.accounts);
  };

  const std::string from15 = host::core::Fixed(p_.from, kSegmentSize);
  const std::string to15 = host::core::Fixed(p_.to, kSegmentSize);
  while ((s = ::SvFetch(lines)) == 0) {
    const std::string code = line.Text(f.bank);
    if (!bank_codes_.contains(code)) continue;
    const std::string reference = line.Text(f.reference);
    if (MeterText(in_, f.meter_text, code + " " + reference) == 1) return vs::kGeneral;
    const Date date = header_date(code, reference, line.I32(f.uniquifier));
    if (date.IsEmpty()) continue;
    const int period = Classify(date);
    if (period == -1) continue;  // in the banks' balances already

    const std::string account = line.Text(f.account);
    std::string key;
    if (p_.sort == 0) {
      key = account;
    } else if (p_.sort == 1) {
      key = line.Text(f.source);
    } else {
      if (!SegmentValue(account, &key)) continue;
      const std::string value15 = host::core::Fixed(key, kSegmentSize);
      if (value15 < from15 || value15 > to15) continue;
    }

    // The movement and the tax it leaves out.
    const Decimal amount = line.Dec(p_.bank_currency ? f.amount : f.gl_amount);
    const Decimal excluded = line.Dec(p_.bank_currency ? f.excluded_bank : f.excluded_home);
    const Decimal included = line.Dec(p_.bank_currency ? f.included_bank : f.included_home);
    Decimal movement = amount, tax = excluded;
    if (p_.tax_included) {
      movement = Plus(amount, excluded);
      tax = Decimal();
    } else if (!included.IsZero()) {
      movement = Minus(amount, included);
      tax = Plus(excluded, included);
    }
    opening_ = Minus(opening_, Plus(movement, tax));
    if (period < 0) continue;  // after the projection: the opening balance alone

    if (!group.open || group.key != key || group.period != period) {
      write();
      group = {true, key, line.Text(f.description), period, Decimal(), {}};
    }
    group.total = Plus(group.total, movement);
    if (p_.sort == 2) group.accounts.insert(account);
  }
  if (s != vs::kEndOfFetch && s != host::status::kNoMoreRecords && IsError(s)) return s;
  write();
  return 0;
}

// Budgets of an account for the projection's columns.
Status Projection::LoadBudgets(const std::string& account, Amounts* out) {
  *out = {};
  return block_.app_gl != 0 ? LoadGlBudgets(account, out) : LoadCashBookBudgets(account, out);
}

// From the G/L fiscal sets of BUDGETSET: the account without separators;
// a set of the functional currency (CURROPT 0) or the banks' currency
// (CURROPT 1), any set in a company without multicurrency.
Status Projection::LoadGlBudgets(const std::string& account, Amounts* out) {
  QmViewHandle sets;
  if (!OpenSlotView(in_, kFiscalSetSlot, &sets)) return 0;
  std::string id;
  std::copy_if(account.begin(), account.end(), std::back_inserter(id),
               [](char c) { return std::string_view("*-./\\").find(c) == std::string_view::npos; });
  const std::string functional = host::core::Trimmed(
      std::string_view(block_.home_currency.data(), block_.home_currency.size()));
  const std::string currency = p_.bank_currency ? banks_.front().currency : functional;
  const ViewRecord r(sets);
  std::map<int, Amounts> years;  // each year's periods 1 to 13
  for (int column = 0; column < p_.periods; ++column) {
    const auto [year, period] = BudgetPeriod(column);
    auto [at, fresh] = years.try_emplace(year);
    if (fresh) {
      const std::string filter = "ACCTID = " + FilterQuote(id) +
                                 " AND FSCSYR = " + FilterQuote(std::to_string(year)) +
                                 " AND FSCSDSG = " + FilterQuote(p_.budget_set);
      Status s = ::SvBrowse(sets, filter.c_str(), 1);
      if (IsError(s)) return s;
      while (::SvFetch(sets) == 0) {
        if (block_.multicurrency != 0 && r.Text(gl::GL0103::FSCSCURN) != currency) continue;
        for (int k = 0; k < kMaxPeriods; ++k) at->second[k] = r.Dec(gl::GL0103::NETPERD1 + k);
        break;
      }
    }
    (*out)[column] = at->second[period - 1];
  }
  return 0;
}

// Without the G/L: BUDGET1 to BUDGET13 of the cash book's account.
Status Projection::LoadCashBookBudgets(const std::string& account, Amounts* out) {
  QmViewHandle accounts;
  if (!OpenSlotView(in_, kAccountSlot, &accounts)) return 0;
  const ViewRecord r(accounts);
  if (IsError(r.PutText(setup::QMACCT::ACCTID, account)) || ::SvRead(accounts) != 0) return 0;
  for (int column = 0; column < p_.periods; ++column)
    (*out)[column] = r.Dec(setup::QMACCT::BUDGET1 + BudgetPeriod(column).second - 1);
  return 0;
}

// A budget fills a column of the row without movement when its sign fits
// the row: a negative budget an inflow row, a positive one an outflow row.
void Projection::ApplyBudgets(std::int16_t type, Row* row, const Amounts& budgets) const {
  for (int n = 0; n < p_.periods; ++n) {
    const Decimal& b = budgets[n];
    if (!row->amounts[n].IsZero() || b.IsZero()) continue;
    if ((type == rows::kInflow) != (b.unscaled() < 0)) continue;
    row->amounts[n] = b.Abs();
    row->budget[n] = true;
  }
}

// Budgets, totals and balances, and every row inserted into QM0037.
Status Projection::WriteRows() {
  if (p_.budgets) {
    for (auto& [key, row] : rows_) {
      MeterText(in_, kReadingBudgets, key.second);
      Amounts budgets{};
      if (p_.sort == 2) {
        // Each account of the segment value counts once.
        for (const std::string& account : row.accounts) {
          Amounts one;
          if (Status s = LoadBudgets(account, &one); IsError(s)) return s;
          for (int n = 0; n < kMaxPeriods; ++n) budgets[n] = Plus(budgets[n], one[n]);
        }
      } else if (Status s = LoadBudgets(key.second, &budgets); IsError(s)) {
        return s;
      }
      ApplyBudgets(key.first, &row, budgets);
    }
  }
  Amounts inflows{}, outflows{}, net{}, openings{}, closings{};
  for (const auto& [key, row] : rows_) {
    MeterText(in_, kTotalling, key.second);
    Amounts& sum = key.first == rows::kInflow ? inflows : outflows;
    for (int n = 0; n < kMaxPeriods; ++n) sum[n] = Plus(sum[n], row.amounts[n]);
  }
  Decimal balance = opening_;
  for (int n = 0; n < kMaxPeriods; ++n) {
    net[n] = Minus(inflows[n], outflows[n]);
    if (n >= p_.periods) continue;
    openings[n] = balance;
    closings[n] = balance = Plus(balance, net[n]);
  }
  const std::pair<std::int16_t, const Amounts*> totals[] = {
      {rows::kTotalInflows, &inflows}, {rows::kTotalOutflows, &outflows}, {rows::kNet, &net},
      {rows::kOpening, &openings},     {rows::kClosing, &closings}};
  for (const auto& [type, amounts] : totals) rows_[{type, std::string()}].amounts = *amounts;

  QmViewHandle table;
  if (!OpenSlotView(in_, kRowsSlot, &table)) return vs::kSubviewLoad;
  const ViewRecord r(table);
  for (const auto& [key, row] : rows_) {
    Chain c;
    c.Run(::SvInit, r)
        .PutI16(r, rows::RECORDTYPE, key.first)
        .PutText(r, rows::ACCTID, key.second)
        .PutText(r, rows::ACCTDESC, row.description);
    for (int n = 0; n < kMaxPeriods; ++n)
      c.PutI16(r, rows::SWBUDGET1 + n, row.budget[n] ? 1 : 0)
          .PutDec(r, rows::AMOUNT1 + n, row.amounts[n]);
    c.Run(::SvInsert, r);
    if (c.failed()) return c.status();
  }
  return 0;
}

void Projection::End() {
  if (began_) TransactionRollback(in_);
  began_ = false;
  if (meter_) MeterClose(in_);
  meter_ = false;
  if (locked_) ResourceUnlock(in_, kLockName);
  locked_ = false;
}

Status Projection::Run() {
  if (session_ == nullptr) return vs::kGeneral;
  block_ = SessionBlockOf(in_);
  p_.year = Number(FieldText(in_, FISCYR));
  p_.periods = FieldInt16(in_, NOPERIODS);
  p_.start_period = FieldInt16(in_, STRTPERIOD);
  p_.start_budget = FieldInt16(in_, STRTBUDGET);
  p_.budget_set = FieldText(in_, BUDGETSET);
  p_.bank_currency = FieldInt16(in_, CURROPT) == 1;
  p_.sort = FieldInt16(in_, SORTSEQ);
  p_.from = FieldText(in_, ACCTIDFR);
  p_.to = FieldText(in_, ACCTIDTO);
  p_.segment = Number(FieldText(in_, SEGCODE));
  p_.budgets = FieldInt16(in_, SWBUDGETS) != 0;
  p_.history = FieldInt16(in_, SWHISTORY) != 0;
  p_.tax_included = FieldInt16(in_, SWINCLTAX) != 0;
  p_.periods = std::clamp(p_.periods, 0, kMaxPeriods);
  p_.start_period = std::max(p_.start_period, 1);

  if (ResourceLock(in_, kLockName) != 0) {
    ErrPost(in_, kComputeRunning);
    return vs::kGeneral;
  }
  locked_ = true;
  Status s = BuildBanks();
  if (IsError(s)) return s;
  bool opened = false;
  OpenViews(&opened);
  if (!opened) return 0;
  meter_ = MeterOpen(in_, kCaption) != 0;
  if (!meter_) {
    ErrPost(in_, kMeterMissing);
    return 0;
  }
  s = BuildPeriods();
  if (IsError(s)) return s;

  s = TransactionBegin(in_);
  if (IsError(s)) return s;
  began_ = true;
  QmViewHandle table;
  OpenSlotView(in_, kRowsSlot, &table);
  s = ::SvFilterDelete(table, "", 0);
  if (!IsError(s)) s = Pass(kOpenPass);
  if (!IsError(s) && p_.history) s = Pass(kHistoryPass);
  if (!IsError(s)) s = WriteRows();
  if (IsError(s)) return s;
  s = TransactionCommit(in_);
  began_ = false;
  return s;
}

}  // namespace

Status Compute(Instance& in) { return Projection(in).Run(); }

}  // namespace qm::transactions::QMPRBK
