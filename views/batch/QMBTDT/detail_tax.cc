// QM0011 detail lines: the tax of a line over the up to five authorities of
// its entry's tax group, through the Tax Services views (TX0003 the group,
// TX0002 the authorities, TX0004 the rates, TX0001 the classes and the
// calculation view TX0901), its split into recoverable, expensed and
// allocated parts in four currencies, and the commands that run over every
// line of the entry.
//
// A line's tax method (SWMANLTX) decides where the tax comes from: 0 the
// rate table, 1 the tax and base entered on the line (only their
// equivalents and splits are computed), 2 a line that is all tax. The tax
// a line adds on top of its amount is its TXEXCLTC; the roll-up moves the
// entry header's totals by it (detail_totals.cc).
#include <string>
#include <vector>

#include "detail_line.h"
#include "framework/session_lines.h"
#include "framework/message_posting.h"
#include "framework/routines.h"
#include "framework/standalone_slots.h"
#include "host/core/bytes.h"
#include "host/db/filter.h"
#include "framework/view_record.h"
#include "host/runtime/subview_calls.h"
#include "framework/slots.h"
#include "modules/tx_layout.h"

namespace qm::batch::line {

using namespace framework;
using framework::SlotView;

namespace {

// Tax Services fields the calculation reads and puts.
namespace group = host::modules::TX0003;
namespace authority = host::modules::TX0002;
namespace rates = host::modules::TX0004;
namespace classes = host::modules::TX0001;
namespace calc = host::modules::TX0901;
// The item axis of a tax class (TX0001 CLASSAXIS).
inline constexpr std::int16_t kItemClassAxis = 2;

// The header's entry without its batch control: its lines' tax cannot be
// recalculated.
constexpr std::int32_t kNoBatchToRecalculate = 35687;
constexpr std::int32_t kNoTaxViews = 37377, kBlankGroup = 37373, kNoRate = 37375,
                       kCancelFailed = 37376, kInsertFailed = 37378, kProcessFailed = 37379,
                       kUpdateFailed = 37380, kSalesGroupMissing = 37381,
                       kPurchasesGroupMissing = 37382, kClassMissing = 37386,
                       kClassOutside = 37387, kAuthorityMissing = 35660,
                       kNotIncludable = 35659;
// kLimitSize is the byte length of the minimum and maximum tax, which LoadAuthority reads raw and
// RunCalculation puts raw, so both ends must keep this one size.
constexpr int kRateFieldSize = 8, kRateFieldDecimals = 5, kLimitSize = 10;

// Rates are percents: a tax is multiplied by this before the division by its base, and a
// recoverable share is divided by it.
const Decimal kHundred = Decimal::FromInt(100);

Status PutInt16(QmViewHandle v, std::int32_t field, std::int16_t value) {
  return SvPut(v, field, &value, sizeof value, 0);
}

// Called when a calculation fails, so the next one asks for its slots afresh. After a success the
// views stay open for the next line. The classes view is left out, as the calculation does not use
// it.
void CloseTaxViews(Instance& in) {
  for (const int slot : {kTaxGroups, kTaxAuthorities, kTaxRates, kTaxCalculation})
    standalone::SubviewClose(in, slot);
}

// The rate of a line field as stored: 1.00000 after its tax was cleared.
void RatesToOne(Instance& in) {
  // 100000 unscaled with kRateFieldDecimals (5) reads as 1.00000. The write goes straight to the
  // field's bytes, so the packed size must match the field.
  for (int n = 0; n < kAuthorities; ++n)
    host::core::PackedWriteUnscaled(100000, kRateFieldSize, in.FieldPtr(RATETAX1 + n));
}

void ZeroRange(Instance& in, std::int32_t first, std::int32_t last) {
  // Both ends are included, and callers rely on consecutive field numbers: a field placed inside
  // one of their ranges is zeroed with the rest.
  for (std::int32_t f = first; f <= last; ++f) ZeroAmount(in, f);
}

// Loads one authority of the group into the work area (TX0002).
Status LoadAuthority(Instance& in, QmViewHandle v, TaxAuthority* a, std::uint8_t* min_tax,
                     std::uint8_t* max_tax) {
  Status s = SvInit(v);
  if (!IsError(s)) s = framework::ViewRecord(v).PutText(authority::AUTHORITY, a->code);
  // A failed put and an authority that is not found end alike, with the authority's code in the
  // message.
  if (IsError(s) || SvRead(v) != 0) {
    ErrPost(in, kAuthorityMissing, MessageArg::Text(a->code));
    return vs::kGeneral;
  }
  // The limits are handed on as stored bytes: RunCalculation puts them unchanged into the
  // authority's row of the calculation view.
  SvGet(v, authority::MINTAX, min_tax, kLimitSize);
  SvGet(v, authority::MAXTAX, max_tax, kLimitSize);
  a->description = framework::ViewRecord(v).Text(authority::DESC);
  const LineState& st = StateOf(in);
  if (st.class_type == kSalesClassType) {
    // Sales tax is owed in full: no recoverable or expensed part.
    a->recoverable = a->expensed = false;
    // The liability account travels in recoverable_account although nothing is recoverable,
    // because CalcLineTax copies that member to the header's ACCTREC1 fields. The early return
    // leaves the rate and the expense account as LoadGroup reset them.
    a->recoverable_account = framework::ViewRecord(v).Text(authority::LIABILITY);
    return 0;
  }
  a->recoverable = framework::ViewRecord(v).I16(authority::SWTAXRECVB) != 0;
  a->recoverable_rate = framework::ViewRecord(v).Dec(authority::RATERECOV);
  a->expensed = framework::ViewRecord(v).I16(authority::SWEXPSEP) != 0;
  a->expense_account = framework::ViewRecord(v).Text(authority::ACCTEXP);
  // For a purchase the account follows the first part that applies: recoverable, then expensed,
  // else blank. A blank one reaches the header too, and RecoverableAccounts fills it with the
  // line's own account when a line is inserted.
  a->recoverable_account = a->recoverable ? framework::ViewRecord(v).Text(authority::ACCTRECOV)
                           : a->expensed  ? a->expense_account
                                          : std::string();
  return 0;
}

// The group's authorities into the work area (TX0003), to the first blank.
Status LoadGroup(Instance& in, QmViewHandle v, const std::string& code) {
  LineState& st = StateOf(in);
  Status s = SvInit(v);
  if (!IsError(s)) s = framework::ViewRecord(v).PutText(group::GROUPID, code);
  if (!IsError(s)) s = PutInt16(v, group::TTYPE, st.class_type);
  if (IsError(s) || SvRead(v) != 0) {
    ErrPost(in, st.class_type == kSalesClassType ? kSalesGroupMissing : kPurchasesGroupMissing,
            MessageArg::Text(code));
    return vs::kGeneral;
  }
  st.tax_group = code;
  st.tax_count = 0;
  for (int n = 0; n < kAuthorities; ++n) {
    TaxAuthority& a = st.tax[n];
    // Wipes what an earlier group left in this slot, which also keeps reference empty when
    // group_switch2 is 0. Slots after the first blank authority are not wiped, so readers must
    // stay below tax_count.
    a = TaxAuthority{};
    a.code = framework::ViewRecord(v).Text(group::AUTHORITY1 + n);
    if (a.code.empty()) break;
    a.group_switch = framework::ViewRecord(v).I16(group::SWAUTH1 + n);
    a.group_switch2 = framework::ViewRecord(v).I16(group::SWSECOND1 + n);
    if (a.group_switch2 != 0) a.reference = framework::ViewRecord(v).Text(group::AUTHREF1 + n);
    ++st.tax_count;
  }
  // With at least one authority guaranteed here, RunCalculation can tell "none included" from "all
  // included" by comparing its count with 0 and with tax_count.
  if (st.tax_count == 0) {
    framework::SessionTrace(in, "Fatal Error: Tax Authority is empty.Cannot continue.");
    return vs::kGeneral;
  }
  return 0;
}

// The rate of authority n for the line's item class, from the rate table of
// the entry's buyer class (TX0004).
Status TableRate(Instance& in, QmViewHandle v, int n, std::int16_t buyer_class, Decimal* rate) {
  const LineState& st = StateOf(in);
  Status s = SvInit(v);
  if (!IsError(s)) s = framework::ViewRecord(v).PutText(rates::AUTHORITY, st.tax[n].code);
  if (!IsError(s)) s = PutInt16(v, rates::TTYPE, st.class_type);
  if (!IsError(s)) s = PutInt16(v, rates::BUYERCLASS, buyer_class);
  if (IsError(s) || SvRead(v) != 0) {
    ErrPost(in, kNoRate, MessageArg::Text(st.tax[n].code));
    return vs::kGeneral;
  }
  const std::int16_t item_class = FieldInt16(in, TAXCLASS1 + n);
  // The class is used as an offset from the BUYERCLASS field, where ten rates follow: class 3
  // reads the third field after it. A class outside 1 to 10 would read some other field as a rate,
  // so it is refused as a missing rate.
  if (item_class < 1 || item_class > 10) {
    ErrPost(in, kNoRate, MessageArg::Text(st.tax[n].code));
    return vs::kGeneral;
  }
  *rate = framework::ViewRecord(v).Dec(rates::BUYERCLASS + item_class);
  return 0;
}

// One authority's outcome, held at the same index as the authority in LineState's tax array.
struct LineTaxResult {
  Decimal tax, base, rate;
};

// The line's tax through the calculation view (TX0901): its pending rows
// cancelled, one row per tax authority with its limits, then for each
// authority the line's rate, inclusion and group switches, the line's
// amount calculated (command 2) and the results read back (or, for entered
// tax, the line's own figures).
Status RunCalculation(Instance& in, std::vector<LineTaxResult>* results) {
  LineState& st = StateOf(in);
  const QmViewHandle header = HeaderOf(in);
  QmViewHandle authorities, rate_table, calc;
  framework::SlotView(in, kTaxAuthorities, &authorities);
  framework::SlotView(in, kTaxRates, &rate_table);
  if (!framework::SlotView(in, kTaxCalculation, &calc)) return vs::kSubviewLoad;
  std::int16_t decimals = 2;
  SvGet(header, hdr::BTCHNODEC, &decimals, sizeof decimals);
  // The rows of the line calculated before would otherwise still be pending when this line's
  // authorities are inserted.
  Status s = SvCancel(calc);
  if (IsError(s)) {
    ErrPost(in, kCancelFailed);
    return s;
  }
  for (int n = 0; n < st.tax_count; ++n) {
    std::uint8_t min_tax[kLimitSize], max_tax[kLimitSize];
    s = LoadAuthority(in, authorities, &st.tax[n], min_tax, max_tax);
    if (IsError(s)) return s;
    s = framework::ViewRecord(calc).PutText(calc::AUTHORITY, st.tax[n].code);
    if (!IsError(s)) s = SvPut(calc, calc::MINTAX, min_tax, kLimitSize, 0);
    if (!IsError(s)) s = SvPut(calc, calc::MAXTAX, max_tax, kLimitSize, 0);
    if (!IsError(s)) s = framework::ViewRecord(calc).PutText(calc::AUTHDATA, "");
    if (!IsError(s)) s = SvInsert(calc);
    if (IsError(s)) {
      ErrPost(in, kInsertFailed);
      return s;
    }
  }
  s = PutInt16(calc, calc::DECIMALS, decimals);
  if (!IsError(s)) s = PutInt16(calc, calc::LINES, 1);
  if (!IsError(s)) s = SvInit(calc);
  if (IsError(s)) return s;
  const std::int16_t method = FieldInt16(in, SWMANLTX);
  // For entered tax the view still runs, but its tax and base are not read back: the line's own
  // figures are used, and the rate is worked out from them.
  const bool entered = method == kTaxEntered || method == kTaxOnly;
  int included = 0;
  for (int n = 0; n < st.tax_count; ++n) {
    const TaxAuthority& a = st.tax[n];
    Decimal rate;
    bool put_rate = true;
    if (st.batch_source == kReversals) {
      rate = Amount(in, RATETAX1 + n);  // a reversal keeps the rates it was entered with
    } else if (!entered) {
      s = TableRate(in, rate_table, n, framework::ViewRecord(header).I16(hdr::TAXCLASS1 + n),
                    &rate);
      if (IsError(s)) return s;
    } else if (const Decimal base = Amount(in, BASETAX1 + n); !base.IsZero()) {
      Decimal tax;
      // The rate implied by the entered figures, as a percent: tax 7.50 on a base of 100.00 gives
      // 750 / 100 = 7.50000.
      Amount(in, AMTTAX1 + n).Mul(kHundred, &tax);
      tax.Div(base, kRateFieldDecimals, &rate);
    } else {
      // With a zero base there is nothing to divide by, so the row is updated without a rate put
      // from here.
      put_rate = false;
    }
    const std::int16_t incl = FieldInt16(in, SWTAXINCL1 + n) == 1 ? 1 : 0;
    // The switch is first brought to 0 or 1, so the sum counts the included authorities and can be
    // compared with tax_count.
    included += incl;
    s = PutInt16(calc, calc::LINE, 1);
    if (!IsError(s)) s = framework::ViewRecord(calc).PutText(calc::LINEAUTH, a.code);
    if (!IsError(s) && put_rate) s = framework::ViewRecord(calc).PutDec(calc::RATE, rate, false);
    if (!IsError(s)) s = PutInt16(calc, calc::TAXINCL, incl);
    if (!IsError(s)) s = PutInt16(calc, calc::GRPSWITCH, a.group_switch);
    if (!IsError(s)) s = PutInt16(calc, calc::GRPSWITCH2, a.group_switch2);
    if (!IsError(s)) s = framework::ViewRecord(calc).PutText(calc::GRPREF, a.reference);
    if (!IsError(s)) s = SvUpdate(calc);
    if (IsError(s)) {
      ErrPost(in, kUpdateFailed, MessageArg::Text(st.bank_code));
      return s;
    }
  }
  // 1 when no authority's tax is inside the amount, 3 when all of them are, 2 for a mix: one
  // included out of three gives 2.
  const std::int16_t mode = included == 0 ? 1 : included == st.tax_count ? 3 : 2;
  Decimal b = Amount(in, DTLAMOUNT);
  const bool negative = b.Sign() < 0;
  // The view is given the amount without its sign, and the sign is put back on the results. A line
  // of -200.00 at 10 percent is calculated as 200.00 with tax 20.00 and stored as base -200.00 and
  // tax -20.00.
  b = b.Abs();
  s = framework::ViewRecord(calc).PutDec(calc::AMOUNT, b, false);
  if (!IsError(s)) s = PutInt16(calc, calc::CALCCMD, 2);
  if (!IsError(s)) s = PutInt16(calc, calc::INCLMODE, mode);
  if (!IsError(s)) s = PutInt16(calc, calc::CALCOPTION, 0);
  if (!IsError(s)) s = SvProcess(calc);
  if (IsError(s)) {
    ErrPost(in, kProcessFailed);
    return s;
  }
  // Sized before the walk, so every authority has an entry even if fewer rows are fetched.
  results->assign(st.tax_count, {});
  SvBrowse(calc, "", 1);
  // Rows are matched to authorities by position alone, so the walk has to return them in the order
  // of the authorities array.
  for (int n = 0; n < st.tax_count && SvFetch(calc) == 0; ++n) {
    LineTaxResult& r = (*results)[n];
    r.rate = framework::ViewRecord(calc).Dec(calc::TAXRATE);
    if (entered) {
      // Entered figures carry the line's own sign already, so they stay out of the sign change
      // below.
      r.tax = Amount(in, AMTTAX1 + n);
      r.base = Amount(in, BASETAX1 + n);
    } else {
      r.tax = framework::ViewRecord(calc).Dec(calc::TAXAMOUNT);
      r.base = framework::ViewRecord(calc).Dec(calc::TAXBASE);
      if (negative) {
        r.tax = r.tax.Negate();
        r.base = r.base.Negate();
      }
    }
  }
  return 0;
}

// Lets the calculation go on past a failed conversion and still report it: a later success does
// not hide an earlier error, and of several errors the last one is returned.
Status KeepStatus(Status last, Status s) { return IsError(s) ? s : last; }

}  // namespace

// Leaves the tax code and tax type alone, unlike ResetLineTax, which puts them back to their
// starting values before a whole entry is recalculated.
void ClearLineTax(Instance& in) {
  ZeroRange(in, BASETAX1, BASETAX1 + kAuthorities - 1);
  RatesToOne(in);
  for (const std::int32_t f : {TAXPERCNT, TAXAMOUNT, TOTTAX, AMTTAXTOBE}) ZeroAmount(in, f);
  ZeroRange(in, AMTTAX1, MSAMTINCTX);
  ZeroRange(in, AMTTAXREC1, TXEXCLMC);
}

void ResetLineTax(Instance& in) {
  SetFieldText(in, TAXCODE, "01");
  SetFieldInt16(in, TAXTYPE, 0);
  RatesToOne(in);
  ZeroRange(in, BASETAX1, BASETAX1 + kAuthorities - 1);
  for (const std::int32_t f : {TAXPERCNT, TAXAMOUNT, TOTTAX, AMTTAXTOBE}) ZeroAmount(in, f);
  ZeroRange(in, AMTTAX1, MSAMTINCTX);
  ZeroRange(in, AMTTAXREC1, AMTTAXEXP1 + kAuthorities - 1);
  ZeroRange(in, TXAMT1RC, TXTOTRC);
  ZeroRange(in, TXEXP1RC, TXEXP1HC + kAuthorities - 1);
}

// Loads the group, has RunCalculation work out tax, base and rate per authority, then stores and
// splits them. CalculateMCValue is given a field number rather than an amount, so each field must
// be set before its call. Group and calculation failures return before any result is stored.
Status CalcLineTax(Instance& in) {
  LineState& st = StateOf(in);
  const Decimal amount = Amount(in, DTLAMOUNT);
  // A zero amount carries no tax. This test comes before the allocation test, so an allocation
  // line whose amount became zero also loses its old tax.
  if (amount.IsZero()) {
    if (!Amount(in, AMTTAX1).IsZero()) ClearLineTax(in);
    return 0;
  }
  // An allocation line keeps the tax fields it has; nothing is calculated for it.
  if (FieldInt16(in, SWALLOCATE) == 1) return 0;
  const std::int16_t method = FieldInt16(in, SWMANLTX);
  // Starts from empty fields when no tax stands yet. Entered tax is exempt because its base may be
  // filled while its tax is still zero, and a reversal because its stored rates are needed by
  // RunCalculation.
  if (st.batch_source != kReversals && method != kTaxEntered && Amount(in, AMTTAX1).IsZero())
    ClearLineTax(in);
  QmViewHandle v;
  if (!framework::SlotView(in, kTaxGroups, &v) || !framework::SlotView(in, kTaxAuthorities, &v) ||
      !framework::SlotView(in, kTaxRates, &v)) {
    ErrPost(in, kNoTaxViews);
    return vs::kSubviewLoad;
  }
  const QmViewHandle header = HeaderOf(in);
  if (header.instance == 0) return vs::kSubviewLoad;
  const std::string group_code = framework::ViewRecord(header).Text(hdr::TAXGROUP);
  if (group_code.empty()) {
    ErrPost(in, kBlankGroup);
    return vs::kGeneral;
  }
  st.class_type = framework::ViewRecord(header).I16(hdr::CLASSTYPE);
  // Must be settled before LoadGroup: the group and rate keys, and the choice between sales and
  // purchase handling, all take the class type from the state.
  if (st.class_type == 0) st.class_type = 1;
  // The check above used v for three views in turn and left the rates view in it, so the groups
  // view is asked for again.
  framework::SlotView(in, kTaxGroups, &v);
  Status s = LoadGroup(in, v, group_code);
  std::vector<LineTaxResult> results;
  if (!IsError(s)) s = RunCalculation(in, &results);
  if (IsError(s)) {
    CloseTaxViews(in);
    return s;
  }
  std::int16_t decimals = 2;
  SvGet(header, hdr::BTCHNODEC, &decimals, sizeof decimals);
  const bool entered = method == kTaxEntered || method == kTaxOnly;
  Decimal total(0, kAmountDecimals), included(0, kAmountDecimals), excluded(0, kAmountDecimals),
      allocated(0, kAmountDecimals);
  bool any_allocated = false;
  Status last = 0;
  for (int n = 0; n < st.tax_count && n < static_cast<int>(results.size()); ++n) {
    const TaxAuthority& a = st.tax[n];
    const LineTaxResult& r = results[n];
    const Decimal t = r.tax;
    total.Add(t, &total);
    if (!entered || !Amount(in, BASETAX1 + n).IsZero()) SetAmount(in, AMTTAX1 + n, t);
    last = KeepStatus(last, CalculateMCValue(in, AMTTAX1 + n));
    SetAmount(in, BASETAX1 + n, r.base);
    last = KeepStatus(last, CalculateMCValue(in, BASETAX1 + n));
    SetAmount(in, RATETAX1 + n, r.rate);
    framework::ViewRecord(header).PutText(hdr::TXAU1DESC + n, a.description);
    framework::ViewRecord(header).PutText(hdr::ACCTREC1 + n, a.recoverable_account);
    last = KeepStatus(last, CalculateMCValue(in, TXAMT1RC + n, true));
    const Decimal line_tax = Amount(in, AMTTAX1 + n);
    // Included tax is already part of the line's amount, excluded tax comes on top. With 8.00
    // included and 5.00 excluded, TOTTAX is 13.00, TCAMTINCTX 8.00 and TXEXCLTC 5.00, and only the
    // 5.00 raises the header's totals through Rollup.
    if (FieldInt16(in, SWTAXINCL1 + n) == 1)
      included.Add(line_tax, &included);
    else
      excluded.Add(line_tax, &excluded);
    Decimal rest = t;
    // Tax of 10.00 with a recoverable rate of 60 gives 600 / 100 = 6.00 recoverable. The other
    // 4.00 is found by subtraction, not by its own percentage, so rounding does not open a gap
    // between the parts. It is allocated here, or expensed below if the authority expenses
    // separately.
    if (a.recoverable) {
      Decimal recoverable;
      t.Mul(a.recoverable_rate, &recoverable);
      recoverable.Div(kHundred, kAmountDecimals, &recoverable);
      recoverable.Round(decimals, &recoverable);
      SetAmount(in, AMTTAXREC1 + n, recoverable);
      last = KeepStatus(last, CalculateMCValue(in, AMTTAXREC1 + n));
      last = KeepStatus(last, CalculateMCValue(in, TXREC1RC + n, true));
      t.Sub(recoverable, &rest);
      if (!a.expensed) {
        rest.Round(decimals, &rest);
        SetAmount(in, TXALL1TC + n, rest);
        last = KeepStatus(last, CalculateMCValue(in, TXALL1TC + n));
        allocated.Add(rest, &allocated);
        any_allocated = true;
      }
    }
    if (a.expensed) {
      // The expensed part is what recovery left over, or the whole tax when nothing is
      // recoverable.
      SetAmount(in, AMTTAXEXP1 + n, a.recoverable ? rest : t);
      last = KeepStatus(last, CalculateMCValue(in, AMTTAXEXP1 + n));
      last = KeepStatus(last, CalculateMCValue(in, TXEXP1RC + n, true));
      framework::ViewRecord(header).PutText(hdr::ACCTEXP1 + n, a.expense_account);
    }
    // The whole tax is allocated. Sales tax takes this way too, since LoadAuthority turns both of
    // its switches off.
    if (!a.recoverable && !a.expensed) {
      allocated.Add(t, &allocated);
      any_allocated = true;
      SetAmount(in, TXALL1TC + n, t);
      last = KeepStatus(last, CalculateMCValue(in, TXALL1TC + n));
    }
  }
  // A line that is all tax keeps the total it already holds when the authorities add up to zero.
  if (method != kTaxOnly || !total.IsZero()) SetAmount(in, TOTTAX, total);
  last = KeepStatus(last, CalculateMCValue(in, TXTOTRC, true));
  SetAmount(in, TCAMTINCTX, included);
  last = KeepStatus(last, CalculateMCValue(in, TCAMTINCTX));
  // The flag decides, not the sum, so an allocated total of zero is still stored.
  if (any_allocated) {
    SetAmount(in, AMTTAXTOBE, allocated);
    last = KeepStatus(last, CalculateMCValue(in, AMTTAXTOBE));
    last = KeepStatus(last, CalculateMCValue(in, TXALLRC, true));
  }
  if (excluded.IsZero()) {
    // Every currency is zeroed at once, with no conversion. A value left from an earlier
    // calculation would otherwise be rolled into the header at the line's save.
    ZeroRange(in, TXEXCLTC, TXEXCLMC);
  } else {
    SetAmount(in, TXEXCLTC, excluded);
    last = KeepStatus(last, CalculateMCValue(in, TXEXCLTC));
  }
  return last;
}

Status TaxStep(Instance& in) { return CalcLineTax(in); }

// A line that is all tax, in a group of one authority: its amount is the
// authority's tax, and none of it comes on top of the amount.
Status TaxOnlyStep(Instance& in) {
  // A second authority would leave open how the amount divides between them, so such a line is
  // left untouched and the step succeeds. InsertRow refuses that case with a message before it
  // gets here.
  if (!StateOf(in).authorities[1].empty()) return 0;
  const Decimal amount = Amount(in, DTLAMOUNT);
  // Set before the calculation, which takes tax of this method from the line and would clear the
  // tax fields if it found AMTTAX1 at zero.
  SetAmount(in, AMTTAX1, amount);
  SetAmount(in, TOTTAX, amount);
  const Status s = CalcLineTax(in);
  // Done whatever the inclusion switch says and even after an error. A 50.00 line whose 50.00 tax
  // counted as excluded would move the header by 100.00.
  ZeroRange(in, TXEXCLTC, TXEXCLMC);
  return s;
}

// Returns 1 when the authority has this item class for the entry's class type, otherwise 0. With
// report false it posts no messages of its own, which lets ReCalcAllTax probe class after class
// quietly.
int CheckTaxClass(Instance& in, int n, std::int16_t tax_class, bool report) {
  if (tax_class < 1 || tax_class > 10) {
    if (report) {
      ErrPost(in, kClassOutside, MessageArg::Text(std::to_string(tax_class)));
      // The result says just yes or no, so the error is also merged into the pending status.
      framework::PendingOf(in) = Merge(framework::PendingOf(in), vs::kGeneral);
    }
    return 0;
  }
  const LineState& st = StateOf(in);
  QmViewHandle v;
  if (!framework::SlotView(in, kTaxClasses, &v)) return 0;
  Status s = SvInit(v);
  if (!IsError(s)) s = framework::ViewRecord(v).PutText(classes::AUTHORITY, st.authorities[n]);
  if (!IsError(s)) s = PutInt16(v, classes::CLASSTYPE, st.class_type);
  if (!IsError(s)) s = PutInt16(v, classes::CLASSAXIS, kItemClassAxis);
  if (!IsError(s)) s = PutInt16(v, classes::CLASS, tax_class);
  if (!IsError(s) && SvRead(v) == 0) return 1;
  if (report)
    ErrPost(in, kClassMissing, MessageArg::Text(std::to_string(tax_class)),
            MessageArg::Text(st.authorities[n]));
  return 0;
}

int CheckTaxInclSw(Instance& in, int n) {
  const LineState& st = StateOf(in);
  // Without tax tracking the switch has no effect to check, so it is accepted before any view is
  // opened.
  if (!st.tax_track) return 1;
  const std::string& code = st.authorities[n];
  QmViewHandle v;
  if (!framework::SlotView(in, kTaxAuthorities, &v)) return 0;
  Status s = SvInit(v);
  if (!IsError(s)) s = framework::ViewRecord(v).PutText(authority::AUTHORITY, code);
  if (IsError(s) || SvRead(v) != 0)
    return Refuse(in, &kMirror, vs::kGeneral, "CheckTaxInclSw", kAuthorityMissing, {code});
  if (framework::ViewRecord(v).I16(authority::INCLUDABLE) == 0)
    return Refuse(in, &kMirror, vs::kGeneral, "CheckTaxInclSw", kNotIncludable, {code});
  return 1;
}

namespace {

QmRequest OwnRequest(std::int32_t operation) {
  QmRequest r{};
  r.operation = operation;
  return r;
}

}  // namespace

// Runs step on each stored line of the entry as the current record, then updates that line. The
// step should only change fields of the record it is given: reading, saving and returning to the
// caller's line are done here.
Status ForEachEntryLine(Instance& in, Status (*step)(Instance&)) {
  // The entry is the composed header's: the lines roll into it, so they
  // must be its own even when the current line is another entry's. Its
  // context (authorities, class type) may have changed since the line was
  // initialised.
  std::string batch = FieldText(in, BATCHID), entry = FieldText(in, ENTRYNO);
  if (const QmViewHandle header = HeaderOf(in); header.instance != 0) {
    const framework::RecordRead& h = EntryContext(in, header);
    batch = h.Text(hdr::BATCHID);
    entry = h.Text(hdr::ENTRYNO);
    BatchContext(in);
  }
  // The line to come back to, kept apart from batch and entry, which may name the header's
  // different entry.
  const std::string current_batch = FieldText(in, BATCHID),
                    current_entry = FieldText(in, ENTRYNO), current = FieldText(in, DETAILNO);
  const bool existed = ExistsMark(in);
  // Copies, because the loop reads other lines into these same buffers. They are needed for a new
  // line, which has no stored record to read back.
  const std::vector<std::uint8_t> stored = RecordImageOf(in), computed = RecordImageOf(in, 1),
                                  rollup = RollupImageOf(in);
  const bool dirty = DirtyMark(in);
  // The entry's line numbers first, so that no write runs inside the walk.
  const std::string filter = "BATCHID = " + host::db::FilterQuote(batch) +
                             " AND ENTRYNO = " + host::db::FilterQuote(entry);
  QmRequest browse = OwnRequest(QM_OP_BROWSE);
  // The request holds a pointer into filter, so that string has to outlive the browse.
  browse.ptr[0] = const_cast<char*>(filter.c_str());
  browse.word4 = 1;
  std::vector<std::string> lines;
  Status s = RunOwn(in, browse);
  QmRequest fetch = OwnRequest(QM_OP_FETCH);
  while (!IsError(s) && RunOwn(in, fetch) == 0) lines.push_back(FieldText(in, DETAILNO));
  Status last = 0;
  for (const std::string& line : lines) {
    SetFieldText(in, BATCHID, batch);
    SetFieldText(in, ENTRYNO, entry);
    SetFieldText(in, DETAILNO, line);
    QmRequest read = OwnRequest(QM_OP_READ);
    // A line that cannot be read is passed over: stepping it would work on whatever record the
    // buffers hold.
    if (RunOwn(in, read) != 0) continue;
    last = step(in);
    QmRequest update = OwnRequest(QM_OP_UPDATE);
    const Status u = RunOwn(in, update);
    if (IsError(u)) last = u;
  }
  // Back on the line the command was given on.
  if (existed) {
    // The line is read again rather than restored from the copies, since the loop may have updated
    // it and the copies would bring its old figures back.
    SetFieldText(in, BATCHID, current_batch);
    SetFieldText(in, ENTRYNO, current_entry);
    SetFieldText(in, DETAILNO, current);
    QmRequest read = OwnRequest(QM_OP_READ);
    RunOwn(in, read);
  } else {
    RecordImageOf(in) = stored;
    RecordImageOf(in, 1) = computed;
    RollupImageOf(in) = rollup;
    // The reads in the loop marked a record as existing and positioned. The restored line is still
    // unsaved, and leaving the marks on would make it pass for a stored one.
    ExistsMark(in) = PositionedMark(in) = false;
    DirtyMark(in) = dirty;
  }
  return last;
}

Status ReCalcAllTax(Instance& in) {
  LineState& st = StateOf(in);
  // Nothing is recalculated for the system writer, nor while the class type is being put.
  if (in.InMode(kModeSystemWriter) || st.putting_class_type) return 0;
  const QmViewHandle header = HeaderOf(in);
  if (header.instance == 0) {
    framework::SessionTrace(in, "ERROR: ReCalcAllTax - QMBTHD view is NULL");
    return vs::kGeneral;
  }
  std::int32_t batch_instance = 0;
  SvGet(header, hdr::QMBCTLVW, &batch_instance, sizeof batch_instance);
  if (batch_instance == 0) {
    framework::SessionTrace(in, "ERROR: ReCalcAllTax - QMBCTL view is NULL");
    ErrPost(in, kNoBatchToRecalculate,
            MessageArg::Text(framework::ViewRecord(header).Text(hdr::ENTRYNO)),
            MessageArg::Text(framework::ViewRecord(header).Text(hdr::BATCHID)));
    return vs::kGeneral;
  }
  // The step is a plain function pointer, so the lambda cannot capture and takes its state from
  // the line it receives.
  return ForEachEntryLine(in, [](Instance& line) -> Status {
    LineState& ls = StateOf(line);
    // Comes before the tracking test, so lines of an entry without tax tracking still lose their
    // old tax.
    ResetLineTax(line);
    if (!ls.tax_track) return 0;
    for (int n = 0; n < kAuthorities; ++n) {
      if (ls.authorities[n].empty()) continue;
      // A class the authority does not have gives way to the lowest one it does: if 7 is missing
      // and 3 is the first found, the line gets 3. If none of the ten exists, the class stays as
      // it is.
      if (CheckTaxClass(line, n, FieldInt16(line, TAXCLASS1 + n), false) == 0)
        for (std::int16_t c = 1; c <= 10; ++c)
          if (CheckTaxClass(line, n, c, false) == 1) {
            SetFieldInt16(line, TAXCLASS1 + n, c);
            break;
          }
      // Inclusion is switched off where the authority does not allow it. Like the class, it must
      // be right before TaxStep, which picks the rate by class and the calculation mode by these
      // switches.
      if (FieldInt16(line, SWTAXINCL1 + n) == 1 && CheckTaxInclSw(line, n) == 0)
        SetFieldInt16(line, SWTAXINCL1 + n, 0);
    }
    return TaxStep(line);
  });
}

// Refreshes only the reporting amounts of the stored tax. Tax Services is not called, and the tax
// itself and its split stay as they are.
Status RecalculateEntryReporting(Instance& in) {
  if (in.InMode(kModeSystemWriter) || !StateOf(in).tax_track) return 0;
  ForEachEntryLine(in, [](Instance& line) -> Status {
    // Fifteen fields, five authorities for each of three kinds. Those at zero are skipped, while
    // the two totals are recomputed in any case.
    for (const std::int32_t first : {TXAMT1RC, TXREC1RC, TXEXP1RC})
      for (int n = 0; n < kAuthorities; ++n)
        if (!Amount(line, first + n).IsZero()) CalculateMCValue(line, first + n, true);
    CalculateMCValue(line, TXTOTRC, true);
    CalculateMCValue(line, TXALLRC, true);
    return 0;
  });
  return 0;
}

}  // namespace qm::batch::line
