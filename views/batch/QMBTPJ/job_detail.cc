// QM0015 job-cost detail (table QMBTPJDT): a detail line split into job
// lines. This file holds the view's Open, record initialisation from the
// composed detail line, the computed fields, the put rules that keep
// quantity, rate, billing and cost in step, the charge-code and account
// validators, Update, Delete, the roll-up into the line and the library;
// the contract, project, category and resource checks are the shared ones
// of job_cost_checks.cc.
#include <string>

#include "views/shared/account_check.h"
#include "framework/session_lines.h"
#include "framework/message_posting.h"
#include "framework/routines.h"
#include "framework/session_block.h"
#include "framework/view_library.h"
#include "host/core/bytes.h"
#include "host/core/date_time.h"
#include "host/core/text.h"
#include "views/batch/shared/batch_writes.h"
#include "job_detail.h"
#include "framework/view_record.h"
#include "host/runtime/subview_calls.h"
#include "framework/slots.h"
#include "modules/pm_layout.h"

namespace qm::batch::job::line {

using namespace framework;
using host::core::Decimal;

namespace {

constexpr std::int32_t kAccountBlank = 37342;
// Insert passes this to NumberLastSegment as the step for SUBDETNO, the last key segment.
constexpr int kLineStep = 1;
// Matches UNITCOST, which is stored with six decimals where the billing rate has three, so a unit
// cost derived from a typed total keeps its finer part.
constexpr int kUnitCostDecimals = 6;
constexpr setup::AccountCheckSlots kAccountSlots{kGlAccounts, kGlCurrencies, kGlLedgers,
                                                 kOwnAccounts};
// The entry header's fields the line reads (QM0010): its date, the rate
// block from the entry's currency to the functional one and its bank.
constexpr std::int32_t kHeaderDate = 6, kHeaderRateType = 27, kHeaderCurrency = 28,
                       kHeaderRate = 30, kHeaderFunctional = 34, kHeaderBank = 98;

const JobFields& F() { return kJobFields; }

// Clears what the last record left behind, then sets the field table again. The pointer must be
// set after the assignment, since the fresh JobState wipes it too. Open and RecordDefaults both
// come through here.
JobState& Fresh(Instance& in) {
  JobState& st = StateOf(in);
  st = JobState{};
  st.fields = &kJobFields;
  return st;
}

// The state is reset even when the session block fails to open, and the caller still gets that
// failure's status.
Status Open(Instance& in) {
  const Status s = SessionBlockOpen(in);
  Fresh(in);
  return s;
}

Decimal Zero3() { return Decimal(0, 3); }

// The bank's job-cost clearing account, when the bank clears job costs
// through one.
void BankClearingAccount(Instance& in, const std::string& code) {
  // Each step must succeed before the next is tried. A blank code, a missing view, a failed read
  // or a flag other than 1 leaves the clearing account as Fresh set it, and none of them is
  // reported.
  QmViewHandle v;
  if (code.empty() || !framework::SlotView(in, kBanks, &v)) return;
  if (!IsError(SvInit(v)) && !IsError(framework::ViewRecord(v).PutText(bank::BANKCODE, code)) &&
      SvRead(v) == 0 && framework::ViewRecord(v).I16(bank::SWCLRACCPJ) == 1)
    StateOf(in).job_cost_clearing = framework::ViewRecord(v).Text(bank::ACCTJCCLR);
}

// Fresh comes first because the rest fills the new state from the composed detail line. The entry
// header is reached through handles kept in that line, so without a line there is no header, and
// the currency, rate and bank stay unknown to the other methods.
Status RecordDefaults(Instance& in) {
  JobState& st = Fresh(in);
  const QmViewHandle line = framework::ComposedPair(in, kParent);
  if (line.instance != 0) {
    SetFieldText(in, F().batch_id, framework::ViewRecord(line).Text(detail::BATCHID));
    SetFieldText(in, F().entry_no, framework::ViewRecord(line).Text(detail::ENTRYNO));
    SetFieldText(in, F().detail_no, framework::ViewRecord(line).Text(detail::DETAILNO));
    st.entry_type = framework::ViewRecord(line).I16(detail::ENTRYTYPE);
    st.payer = framework::ViewRecord(line).Text(detail::MISCCODE);
    st.sw_job = framework::ViewRecord(line).I16(detail::SWJOB);
    st.sw_allocate = framework::ViewRecord(line).I16(detail::SWALLOCATE);
    st.header = HandlesIn(line, detail::QMBTHDRVH, detail::QMBTHDVW);
    if (st.header.instance != 0) {
      const std::int16_t d = framework::ViewRecord(st.header).I16(header::BTCHNODEC);
      if (d > 0) st.decimals = d;
      BankClearingAccount(in, framework::ViewRecord(st.header).Text(kHeaderBank));
    }
  } else {
    SetFieldText(in, F().batch_id, "000000");
    SetFieldText(in, F().entry_no, "00000");
    SetFieldText(in, F().detail_no, "0000000000");
  }
  SetFieldText(in, F().sub_det_no, "000000");
  // 2 is the one billing type under which FieldChanged keeps a billing rate and amount; it zeroes
  // both for the others.
  SetFieldInt16(in, F().bill_type, 2);
  SetAmount(in, F().doc_line, Decimal(1, 0));
  return 0;
}

// A loaded or new job line shows its contract's and project's values again.
Status CalcFields(Instance& in) {
  if (in.InMode(kModeSystemWriter) || !ChecksApply(in)) return 0;
  // The stored contract decides whether to check, but the formatted number is what gets checked,
  // as in the field table, where ValidContract hangs on FMTCONTNO. The check's result is dropped,
  // so a contract that no longer passes does not fail the read.
  if (!FieldText(in, F().contract).empty()) ContractCheck(in, FieldText(in, F().fmt_cont_no));
  if (!FieldText(in, F().project).empty()) ProjectCheck(in, FieldText(in, F().project));
  CostTypeName(in, FieldInt16(in, F().type));
  return 0;
}

// Rounds to the entry's decimals first, then widens to the three decimals that the amount fields
// store. With two decimals 12.347 becomes 12.35 and is stored as 12.350.
Decimal Rounded(const Decimal& d, int decimals) {
  Decimal r, out;
  d.Round(decimals, &r);
  r.Rescale(3, &out);
  return out;
}

// The amounts in the functional currency: in a multicurrency company whose
// entry is in another currency, converted at the entry's rate with the
// operation of the rate table for the entry's rate type and date; else the
// same. A conversion that cannot be made leaves the functional amount as
// it was.
void FunctionalAmounts(Instance& in) {
  const JobState& st = StateOf(in);
  struct Pair {
    std::int32_t from, to;
  };
  const Pair pairs[] = {{F().ext_cost, kExtCostHm}, {F().unit_cost, kTotCostHm},
                        {F().bill_rate, kBillAmtHm}};
  const auto& block = framework::SessionBlockOf(in);
  std::string functional = host::core::TextGet(
      reinterpret_cast<const std::uint8_t*>(block.home_currency.data()), block.home_currency.size());
  StoredRate rate;
  // Stays false without an entry header or outside a multicurrency company; the loop below then
  // copies the amounts unchanged.
  bool convert = false;
  if (st.header.instance != 0 && block.multicurrency != 0) {
    rate.currency = framework::ViewRecord(st.header).Text(kHeaderCurrency);
    // The entry's own functional currency wins over the session's; a blank one keeps the
    // session's.
    if (const std::string home = framework::ViewRecord(st.header).Text(kHeaderFunctional);
        !home.empty())
      functional = home;
    rate.rate_type = framework::ViewRecord(st.header).Text(kHeaderRateType);
    rate.rate = framework::ViewRecord(st.header).Dec(kHeaderRate);
    std::uint8_t date[5] = {};
    if (!IsError(SvGet(st.header, kHeaderDate, date, sizeof date)))
      host::core::DateRead(date, &rate.date);
    // A blank entry currency counts as functional, so no rate is looked for.
    convert = !rate.currency.empty() && rate.currency != functional;
  }
  for (const Pair& p : pairs) {
    const Decimal a = Amount(in, p.from);
    Decimal out = a;
    // Zero needs no rate and is stored as zero. A failed conversion skips this pair alone; the
    // others are still tried.
    if (convert && !a.IsZero() &&
        ConvertAtStoredRate(in, rate, functional, a, true, &out) != Converted::kDone)
      continue;
    Decimal stored;
    out.Rescale(3, &stored);
    SetAmount(in, p.to, stored);
  }
}

// Billing and cost follow the quantity, rate and unit cost.
void Recompute(Instance& in) {
  // The product is taken from absolute values and the quantity alone gives the sign, to billing
  // and cost alike. With two decimals, quantity -2.000, rate 15.000 and unit cost 10.500000 give
  // billing -30.000 and cost -21.000.
  const JobState& st = StateOf(in);
  const Decimal quantity = Amount(in, F().quantity);
  const bool charged = !FieldText(in, F().charge_code).empty();
  if (quantity.IsZero()) {
    // With no quantity there is nothing to multiply, so the billing amount is left as it stands. A
    // charge-code line takes that amount as its cost; other lines cost zero.
    SetAmount(in, F().ext_cost, charged ? Amount(in, F().bill_amt) : Zero3());
  } else {
    Decimal bill, cost;
    quantity.Abs().Mul(Amount(in, F().bill_rate).Abs(), &bill);
    quantity.Abs().Mul(Amount(in, F().unit_cost).Abs(), &cost);
    bill = Rounded(bill, st.decimals);
    cost = Rounded(cost, st.decimals);
    const bool negative = quantity.Sign() < 0;
    SetAmount(in, F().bill_amt, negative ? bill.Negate() : bill);
    SetAmount(in, F().ext_cost, negative ? cost.Negate() : cost);
  }
  // Must come last, since it converts the extended cost set just above.
  FunctionalAmounts(in);
}

// Rates and unit costs are kept positive because the sign of a line belongs to its quantity:
// -5.000 becomes 5.000.
void NonNegative(Instance& in, std::int32_t field) {
  const Decimal a = Amount(in, field);
  if (a.Sign() < 0) SetAmount(in, field, a.Negate());
}

// A blank category account takes the category's, else the contract's
// account set's.
void CategoryAccounts(Instance& in) {
  const JobState& st = StateOf(in);
  // An account already filled in is never replaced; with both filled, the account set need not be
  // read.
  if (!FieldText(in, F().wp_acct_id).empty() && !FieldText(in, F().tr_acct_id).empty()) return;
  // Revenue recognition 8 switches the cost account to the second one, both in the category's list
  // and in the account set. The billing account is the same either way.
  const bool second = FieldInt16(in, F().rev_rec) == 8;
  std::string set_cost, set_billing;
  QmViewHandle sets;
  if (framework::SlotView(in, kAccountSets, &sets)) {
    namespace PM0017 = host::modules::PM0017;
    const ViewRecord set(sets);
    set.PutText(PM0017::IDACCTSET, FieldText(in, F().id_acct_set).substr(0, 6));
    // A failed read leaves both set accounts empty, so a field whose category account is blank too
    // stays blank.
    if (SvRead(sets) == 0) {
      set_cost = set.Text(second ? PM0017::COSTACCT2 : PM0017::COSTACCT);
      set_billing = set.Text(PM0017::BILLACCT);
    }
  }
  if (FieldText(in, F().wp_acct_id).empty()) {
    const std::string category = st.category_accounts[second ? 1 : 0];
    SetFieldText(in, F().wp_acct_id, category.empty() ? set_cost : category);
  }
  if (FieldText(in, F().tr_acct_id).empty())
    SetFieldText(in, F().tr_acct_id,
                 st.category_accounts[2].empty() ? set_billing : st.category_accounts[2]);
}

// Runs after the put, so the field already holds its new value, and brings the dependent fields
// into step. Under these four modes the values are left exactly as given.
Status FieldChanged(Instance& in, std::int32_t field, const std::uint8_t* value, std::int32_t) {
  if (in.InMode(kModeValuesAsGiven) || in.InMode(kModeNoValidation) || in.InMode(kModeNoChecks) ||
      in.InMode(kModeSystemWriter))
    return 0;
  // A text value starting with a space is taken as blank, so clearing the category does not fill
  // in accounts.
  if (FieldOf(in.def(), field).type == host::core::FieldType::kText && value != nullptr &&
      value[0] == ' ')
    return 0;
  // Read once, before any branch changes the sign. The divisions below use its absolute value, so
  // a flipped sign does not disturb them.
  const Decimal quantity = Amount(in, F().quantity);
  if (field == F().category) {
    CategoryAccounts(in);
  } else if (field == F().bill_type) {
    if (FieldInt16(in, F().bill_type) != 2) {
      SetAmount(in, F().bill_rate, Zero3());
      SetAmount(in, F().bill_amt, Zero3());
    }
  } else if (field == F().quantity || field == F().bill_rate || field == F().unit_cost) {
    // A negative quantity is allowed and turns the line's amounts negative; a negative rate or
    // unit cost is turned positive before the products are taken.
    if (field != F().quantity) NonNegative(in, field);
    Recompute(in);
  } else if (field == F().bill_amt) {
    const Decimal bill = Amount(in, F().bill_amt);
    if (bill.Sign() < 0 && !quantity.IsZero()) SetAmount(in, F().quantity, quantity.Negate());
    // The rate is worked back from the amount, and Recompute then rebuilds the amount from the
    // rate, so the result can differ from what was typed. Quantity 30.000 and amount 100.000 give
    // rate 3.333 and, at two decimals, an amount of 99.990. A zero quantity cannot be divided by,
    // so the typed amount stays.
    if (!quantity.IsZero()) {
      Decimal rate;
      bill.Abs().Div(quantity.Abs(), 3, &rate);
      SetAmount(in, F().bill_rate, rate);
      Recompute(in);
    }
  } else if (field == F().ext_cost) {
    const Decimal cost = Amount(in, F().ext_cost);
    if (cost.Sign() < 0 && !quantity.IsZero()) SetAmount(in, F().quantity, quantity.Negate());
    // Works like the billing amount, but the six decimals lose less: cost 100.000 over quantity
    // 30.000 gives 3.333333, which multiplies back to 100.000 at two decimals. Recompute also
    // refreshes billing, as the quantity's sign may have changed.
    if (!quantity.IsZero()) {
      Decimal unit;
      cost.Abs().Div(quantity.Abs(), kUnitCostDecimals, &unit);
      SetAmount(in, F().unit_cost, unit);
      Recompute(in);
    }
  }
  return 0;
}

// The batch must accept writes before a number is drawn, and the number must be in the key before
// the record is written. If either step fails, nothing is inserted.
Status Insert(Instance& in) {
  if (const Status g = RecordBatchTakesWrites(in); IsError(g)) return g;
  if (ZeroKey(in, F().sub_det_no)) {
    const Status n = NumberLastSegment(in, F().sub_det_no, kLineStep);
    if (IsError(n)) return n;
  }
  return VwInsert(in);
}

// Modes 3 and 6 write nothing.
Status Update(Instance& in) {
  // Checked ahead of the modes, so a batch that refuses writes reports its error even when no
  // update would follow.
  if (const Status g = RecordBatchTakesWrites(in); IsError(g)) return g;
  if (in.InMode(kModeNoValidation) || in.InMode(kModeNoChecks)) return 1;
  const Status s = VwUpdate(in);
  if (!IsError(s)) framework::SessionTrace(in, "DoingUpdate...");
  return s;
}

Status Remove(Instance& in) {
  if (const Status g = RecordBatchTakesWrites(in); IsError(g)) return g;
  framework::SessionTrace(in, "SubTracting Totals...");
  return VwDelete(in);
}

// Cost into PJCCOST with the line's unapplied amount moved the other way;
// billing into PJCAMT; the quantity into PJCDISC.
Status Rollup(Instance& in, std::int32_t parent_field, std::int32_t operation,
              std::int32_t own_field, const std::uint8_t* old_value,
              const std::uint8_t* new_value) {
  if (in.InMode(kModeSystemWriter)) return 0;
  const QmViewHandle line = framework::ComposedPair(in, kParent);
  if (line.instance == 0) return 0;
  // Only the cost has a counterpart in the line; 0 stands for none, so billing and quantity move
  // just their own totals.
  const std::int32_t opposite = own_field == F().ext_cost ? detail::TOTUNAPPL : 0;
  return RollDecimal(line, parent_field, opposite, operation, old_value, new_value);
}

Hooks MakeHooks() {
  Hooks h;
  h.open = Open;
  h.close = framework::CloseWithSlots;
  h.record_init = RecordDefaults;
  h.calc_fields = CalcFields;
  h.field_changed = FieldChanged;
  h.insert = Insert;
  h.update = Update;
  h.remove = Remove;
  h.rollup = Rollup;
  return h;
}
// Must stay above kLibrary, which is built from it: objects in one source file are initialised in
// the order they are defined.
const Hooks kHooks = MakeHooks();
const ViewLibrary kLibrary{kDefinition, kConstants, kHooks};

}  // namespace

// Returns 1 to let the value pass and 0 to refuse it, with the reason merged into the pending
// status.
int ValidChargeCode(Instance& in, std::int32_t field, const std::uint8_t* value) {
  if (!ChecksApply(in) || in.InMode(kModeSystemWriter)) return 1;
  const std::string code = ValueText(in, field, value);
  if (code.empty()) return 1;
  // The line is cleared before the code is checked, so a refused code leaves it cleared as well. A
  // zero quantity also leads Recompute into the branch where cost follows the billing amount.
  SetAmount(in, F().quantity, Zero3());
  SetAmount(in, F().unit_cost, Decimal(0, kUnitCostDecimals));
  SetAmount(in, F().bill_rate, Zero3());
  SetFieldText(in, F().tr_acct_id, "");
  SetFieldText(in, F().wp_acct_id, "");
  const Status s = ChargeCodeCheck(in, code);
  // Only a status of exactly 0 passes; any other one, error or not, refuses the code.
  if (s == 0) return 1;
  framework::PendingOf(in) = Merge(framework::PendingOf(in), s);
  return 0;
}

int ValidJobAccount(Instance& in, std::int32_t field, const std::uint8_t* value) {
  if (!ChecksApply(in) || in.InMode(kModeSystemWriter)) return 1;
  // A charge-code line may have blank accounts, since ValidChargeCode blanks both of them itself.
  if (!FieldText(in, F().charge_code).empty()) return 1;
  const std::string account = ValueText(in, field, value);
  if (account.empty()) {
    // The field's name goes into the message because this one check serves both account fields.
    ErrPost(in, kAccountBlank, MessageArg::Text(account),
            MessageArg::Text(FieldOf(in.def(), field).name));
    return 0;
  }
  const JobState& st = StateOf(in);
  const std::string currency =
      st.header.instance != 0 ? framework::ViewRecord(st.header).Text(kHeaderCurrency) : "";
  const auto& block = framework::SessionBlockOf(in);
  const std::string functional(block.home_currency.data(), block.home_currency.size());
  setup::AccountCheckRequest request;
  request.account = account;
  request.currency = currency;
  // The session's currency is taken at full field width, so only as many characters as the entry's
  // currency has are compared. Without a header the currency is empty and no multicurrency account
  // is asked for.
  request.needs_multicurrency =
      !currency.empty() && currency != functional.substr(0, currency.size());
  setup::AccountFound found;
  return setup::ValidGLAccount(in, kAccountSlots, request, &found);
}

}  // namespace qm::batch::job::line

QM_VIEW_LIBRARY_ENTRY_POINTS(qm::batch::job::line::kLibrary)
