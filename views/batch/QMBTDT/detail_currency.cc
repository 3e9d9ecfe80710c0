// QM0011 detail lines: a line's amounts in the functional, bank, payee and
// tax reporting currencies, at the rates stored on the entry header, and
// the commands that recompute them over the entry.
//
// Every conversion starts from the source (entry) currency: the functional
// amount h at the entry's rate; the bank and payee amounts from h at their
// own blocks' rates, except that a currency equal to the source's takes
// the source amount itself and one equal to the functional takes h, so no
// amount passes through a rate it does not need.
#include <string>

#include "detail_line.h"
#include "framework/session_lines.h"
#include "framework/message_posting.h"
#include "framework/routines.h"
#include "host/core/bytes.h"
#include "host/core/date_time.h"
#include "framework/view_record.h"
#include "host/runtime/subview_calls.h"
#include "host/services/currency_converter.h"
#include "host/services/rates.h"

namespace qm::batch::line {

using namespace framework;

namespace {


// The line fields a source field converts into (0: none).
struct Targets {
  std::int32_t source, functional, bank, payee, reporting;
};

bool Between(std::int32_t f, std::int32_t first, int count) {
  return f >= first && f < first + count;
}

Targets TargetsOf(std::int32_t f) {
  const int n5 = kAuthorities;
  if (f == DTLAMOUNT || f == DEBITAMT || f == CREDITAMT)
    return {DTLAMOUNT, GLAMOUNT, BKAMOUNT, MISCAMOUNT, 0};
  if (Between(f, AMTTAX1, n5)) {
    const int n = f - AMTTAX1;
    return {f, GLTAXAMT1 + n, BKTAXAMT1 + n, MISCTAX1 + n, 0};
  }
  if (f == TCAMTINCTX) return {f, GLAMTINCTX, BKAMTINCTX, MSAMTINCTX, 0};
  if (f == TXEXCLTC) return {f, TXEXCLHC, TXEXCLBC, TXEXCLMC, 0};
  if (Between(f, BASETAX1, n5)) return {f, TXBSE1HC + (f - BASETAX1), 0, 0, 0};
  if (Between(f, AMTTAXREC1, n5)) return {f, TXREC1HC + (f - AMTTAXREC1), 0, 0, 0};
  if (Between(f, AMTTAXEXP1, n5)) return {f, TXEXP1HC + (f - AMTTAXEXP1), 0, 0, 0};
  if (f == AMTTAXTOBE) return {f, TXALLHC, 0, 0, 0};
  if (Between(f, TXALL1TC, n5)) return {f, TXALL1HC + (f - TXALL1TC), 0, 0, 0};
  // The reporting fields, by the number CalculateMCValue is given.
  if (Between(f, TXAMT1RC, n5)) return {AMTTAX1 + (f - TXAMT1RC), 0, 0, 0, f};
  if (f == TXTOTRC) return {TOTTAX, 0, 0, 0, f};
  if (f == TXALLRC) return {AMTTAXTOBE, 0, 0, 0, f};
  if (Between(f, TXEXP1RC, n5)) return {AMTTAXEXP1 + (f - TXEXP1RC), 0, 0, 0, f};
  if (Between(f, TXREC1RC, n5)) return {AMTTAXREC1 + (f - TXREC1RC), 0, 0, 0, f};
  return {0, 0, 0, 0, 0};
}

void Trace(const Instance& in, std::string_view line) { framework::SessionTrace(in, line); }

host::core::Date HeaderDate(QmViewHandle header, std::int32_t field) {
  std::uint8_t bytes[5] = {};
  host::core::Date d;
  if (!IsError(SvGet(header, field, bytes, sizeof bytes))) host::core::DateRead(bytes, &d);
  return d;
}

using RateBlock = StoredRate;

RateBlock Block(QmViewHandle header, std::int32_t currency, std::int32_t rate_type,
                std::int32_t rate, host::core::Date date) {
  return {framework::ViewRecord(header).Text(currency),
          framework::ViewRecord(header).Text(rate_type), framework::ViewRecord(header).Dec(rate),
          date};
}

// A converted amount too large for any amount field: refused.
Status Overflow(Instance& in, const Decimal& amount) {
  PostViewMessage(in, msg::kInvalidValue, MessageArg::Text(amount.ToString()));
  return vs::kGeneral;
}

// The bank or payee amount of functional amount h (kGeneral when no
// converter can be made; a refused rate leaves the amount zero and answers
// 0, as the trace says).
Status BackFromFunctional(Instance& in, const RateBlock& block, const std::string& functional,
                          const Decimal& h, Decimal* out) {
  switch (ConvertAtStoredRate(in, block, functional, h, false, out)) {
    case Converted::kDone:
      return 0;
    case Converted::kNoConverter:
      Trace(in, "Currency conversion create error");
      return vs::kGeneral;
    case Converted::kRateRefused:
      Trace(in, "Currency conversion rate force error");
      *out = Decimal(0, kAmountDecimals);
      return 0;
    case Converted::kOverflow:
      return Overflow(in, h);
  }
  return 0;
}

// The payee sign: the payee amount is kept positive unless the line keeps
// its sign (a credit entered on an A/R line), or the entry totals zero and
// the line is an A/R line with a negative payee amount or an A/P line
// whose applied total is negative.
void PayeeAmount(Instance& in, const Decimal& p) {
  bool keep = StateOf(in).keep_sign;
  if (FieldInt16(in, SWZEROENT) != 0) {
    const std::int16_t type = FieldInt16(in, ENTRYTYPE);
    keep = keep || (type == kArEntry && p.Sign() < 0) ||
           (type == kApEntry && Amount(in, TOTAPPLAMT).Sign() < 0);
  }
  SetAmount(in, MISCAMOUNT, keep ? p : p.Abs());
}

// The allocation line's unapplied amount follows its payee amount.
void AllocationAmounts(Instance& in) {
  if (FieldInt16(in, SWALLOCATE) != 1) return;
  const Decimal misc = Amount(in, MISCAMOUNT);
  if (FieldInt16(in, ALLOCMODE) == 1) {
    ZeroAmount(in, TOTUNAPPL);
    SetAmount(in, TOTAPPLAMT, misc);
    return;
  }
  Decimal unapplied;
  misc.Sub(Amount(in, TOTAPPLAMT), &unapplied);
  SetAmount(in, TOTUNAPPL, unapplied);
}

// The entry header with the entry's rate date, source and functional
// currencies; false (traced) without a composed header.
struct EntryCurrencies {
  QmViewHandle header{};
  host::core::Date date;
  std::string source, functional;
};
bool CurrenciesOf(Instance& in, EntryCurrencies* c) {
  c->header = HeaderOf(in);
  if (c->header.instance == 0) {
    Trace(in, "CalculateMCValue in QMBTDT: vwQMBTHD is null.");
    return false;
  }
  c->date = HeaderDate(c->header, hdr::DATE);
  c->source = framework::ViewRecord(c->header).Text(hdr::BT2GLCURSR);
  c->functional = framework::ViewRecord(c->header).Text(hdr::MS2GLCURHM);
  if (c->functional.empty()) c->functional = Functional(in);
  return true;
}

bool IsAmount(std::int32_t f) { return f == DTLAMOUNT || f == DEBITAMT || f == CREDITAMT; }

}  // namespace

Status CalculateMCValue(Instance& in, std::int32_t field, bool reporting) {
  if (Amount(in, DTLAMOUNT).IsZero()) {
    for (const std::int32_t f : {GLAMOUNT, BKAMOUNT, MISCAMOUNT, TOTUNAPPL}) ZeroAmount(in, f);
    return 0;
  }
  const Targets t = TargetsOf(field);
  if (t.source == 0) return 0;
  const Decimal v = Amount(in, t.source);
  Status s = 0;
  if (!Multicurrency(in)) {
    if (IsAmount(field)) {
      PayeeAmount(in, v);
      s = SetAmount(in, GLAMOUNT, v);
      s = Merge(s, SetAmount(in, BKAMOUNT, v));
      AllocationAmounts(in);
      return s;
    }
    for (const std::int32_t f : {t.functional, t.bank, t.payee, t.reporting})
      if (f != 0) s = Merge(s, SetAmount(in, f, v));
    return s;
  }
  EntryCurrencies entry;
  if (!CurrenciesOf(in, &entry)) return 0;
  const QmViewHandle header = entry.header;
  const host::core::Date date = entry.date;
  const std::string& source = entry.source;
  const std::string& functional = entry.functional;
  if (reporting) {
    if (t.reporting == 0) return 0;
    const std::string currency = framework::ViewRecord(header).Text(hdr::CODECURNRC);
    if (currency == source || currency.empty()) return SetAmount(in, t.reporting, v);
    RateBlock block = Block(header, hdr::BT2GLCURSR, hdr::RATETYPERC, hdr::RATERC,
                            HeaderDate(header, hdr::RATEDATERC));
    Decimal r;
    const Converted c = ConvertAtStoredRate(in, block, currency, v, true, &r);
    if (c == Converted::kOverflow) return Overflow(in, v);
    if (c != Converted::kDone) return 0;
    return SetAmount(in, t.reporting, r);
  }
  // The functional amount; a source conversion that cannot be made leaves
  // the line's amounts as they were.
  Decimal h = v;
  if (source != functional) {
    const RateBlock block = Block(header, hdr::BT2GLCURSR, hdr::BT2GLRTTYP, hdr::BT2GLRATE, date);
    const Converted c = ConvertAtStoredRate(in, block, functional, v, true, &h);
    if (c == Converted::kOverflow) return Overflow(in, v);
    if (c != Converted::kDone) return 0;
  }
  if (t.functional != 0) s = SetAmount(in, t.functional, h);
  if (t.bank == 0 || IsError(s)) return s;
  const RateBlock bank = Block(header, hdr::BK2GLCURSR, hdr::BK2GLRTTYP, hdr::BK2GLRATE, date);
  Decimal b = h;
  if (bank.currency == source) {
    b = v;
  } else if (bank.currency != functional) {
    s = BackFromFunctional(in, bank, functional, h, &b);
    if (IsError(s)) return s;
  }
  s = SetAmount(in, t.bank, b);
  if (IsError(s)) return s;
  const RateBlock payee = Block(header, hdr::MS2GLCURSR, hdr::MS2GLRTTYP, hdr::MS2GLRATE, date);
  Decimal p = h;
  if (payee.currency == source) {
    p = v;
  } else if (payee.currency != functional) {
    s = BackFromFunctional(in, payee, functional, h, &p);
    if (IsError(s)) return s;
  }
  if (!IsAmount(field)) return SetAmount(in, t.payee, p);
  std::int16_t decimals = 2;
  SvGet(header, hdr::MISCNODEC, &decimals, sizeof decimals);
  p.Round(decimals, &p);
  PayeeAmount(in, p);
  AllocationAmounts(in);
  return 0;
}

Status RecalculateEntryCurrency(Instance& in) {
  if (!Multicurrency(in) || StateOf(in).rederiving_rate) return 0;
  ForEachEntryLine(in, [](Instance& line) -> Status {
    // The documents an allocation line applied were applied in the old
    // amounts: they go first.
    if (AllocationLine(line)) DeleteSubDetails(line);
    static constexpr std::int32_t kOrder[] = {
        DTLAMOUNT,     AMTTAX1,       AMTTAX1 + 1,   AMTTAX1 + 2,   AMTTAX1 + 3,
        AMTTAX1 + 4,   BASETAX1,      BASETAX1 + 1,  BASETAX1 + 2,  BASETAX1 + 3,
        BASETAX1 + 4,  AMTTAXREC1,    AMTTAXREC1 + 1, AMTTAXREC1 + 2, AMTTAXREC1 + 3,
        AMTTAXREC1 + 4, AMTTAXTOBE,   AMTTAXEXP1,    AMTTAXEXP1 + 1, AMTTAXEXP1 + 2,
        AMTTAXEXP1 + 3, AMTTAXEXP1 + 4, TXALL1TC,    TXALL1TC + 1,  TXALL1TC + 2,
        TXALL1TC + 3,  TXALL1TC + 4,  TXEXCLTC,      TCAMTINCTX};
    Status s = 0;
    for (const std::int32_t f : kOrder)
      if (!Amount(line, f).IsZero()) s = CalculateMCValue(line, f);
    return s;
  });
  return 0;
}

Status AmountsFromPayee(Instance& in) {
  const std::int16_t type = FieldInt16(in, ENTRYTYPE);
  if (type != kApEntry && type != kArEntry) return 0;
  const bool zero_entry = FieldInt16(in, SWZEROENT) == 1;
  const Decimal m = Amount(in, MISCAMOUNT);
  if (m.IsZero()) {
    for (const std::int32_t f : {CREDITAMT, DEBITAMT, DTLAMOUNT, BKAMOUNT, GLAMOUNT})
      ZeroAmount(in, f);
    if (!zero_entry) ZeroAmount(in, TOTAPPLAMT);
    return 0;
  }
  // The source amount o of payee amount m: an A/P line pays (a credit), an
  // A/R line receives (a debit).
  const auto set_source = [&](const Decimal& o) {
    SetAmount(in, DTLAMOUNT, o);
    if (type == kApEntry) {
      SetAmount(in, CREDITAMT, o);
      if (!(zero_entry && o.Sign() < 0)) SetAmount(in, DTLAMOUNT, o.Negate());
    } else {
      SetAmount(in, DEBITAMT, o);
    }
  };
  if (!Multicurrency(in)) {
    set_source(m);
    SetAmount(in, GLAMOUNT, Amount(in, DTLAMOUNT));
    SetAmount(in, BKAMOUNT, Amount(in, DTLAMOUNT));
    return 0;
  }
  EntryCurrencies entry;
  if (!CurrenciesOf(in, &entry)) return 0;
  const QmViewHandle header = entry.header;
  const host::core::Date date = entry.date;
  const std::string& source = entry.source;
  const std::string& functional = entry.functional;
  const RateBlock payee = Block(header, hdr::MS2GLCURSR, hdr::MS2GLRTTYP, hdr::MS2GLRATE, date);
  Decimal h = m;
  if (payee.currency != functional &&
      ConvertAtStoredRate(in, payee, functional, m, true, &h) != Converted::kDone)
    return 0;
  Decimal o = h;
  if (source == payee.currency) {
    o = m;
  } else if (source != functional) {
    const RateBlock block = Block(header, hdr::BT2GLCURSR, hdr::BT2GLRTTYP, hdr::BT2GLRATE, date);
    if (ConvertAtStoredRate(in, block, functional, h, false, &o) != Converted::kDone) return 0;
  }
  set_source(o);
  return CalculateMCValue(in, DTLAMOUNT);
}

Status RederiveEntryRate(Instance& in, const Decimal& old_functional) {
  LineState& st = StateOf(in);
  const QmViewHandle header = HeaderOf(in);
  if (header.instance == 0 || FieldInt16(in, ENTRYTYPE) != kGlEntry ||
      FieldInt16(in, SWIGNORE) == 1)
    return 0;
  const framework::ViewRecord h(header);
  const Decimal total = h.Dec(hdr::TOTAMOUNT);
  if (total.IsZero()) return 0;
  Decimal functional;
  h.Dec(hdr::FUNCAMOUNT).Sub(old_functional, &functional);
  functional.Add(Amount(in, GLAMOUNT), &functional);
  // The rate that turns the entry's total into the new functional total,
  // by the operation of the entry's rate table (source currency into the
  // functional currency, the entry's rate type and date).
  const host::services::Session* session = framework::SessionOf(in);
  const std::string source = h.Text(hdr::BT2GLCURSR), home = h.Text(hdr::BT2GLCURHM);
  const host::core::Date date = HeaderDate(header, hdr::DATE);
  host::services::CurrencyConverter converter;
  if (session == nullptr ||
      host::services::CurrencyConverter::Create(*session, source, home, date, &converter) != 0) {
    Trace(in, "Currency conversion create error");
    return vs::kGeneral;
  }
  // An entry in the functional currency has no table of its own: its rate
  // multiplies.
  host::services::FoundRate table;
  if (source != home &&
      host::services::LookupRate(session->data(), home, h.Text(hdr::BT2GLRTTYP), source, date,
                                 &table) != 0) {
    Trace(in, "Rate information not properly set.");
    return vs::kGeneral;
  }
  Decimal rate;
  if (host::services::DeriveRate(total, functional, table.operation, &rate) != 0) {
    Trace(in, "Numeric failure occurred.");
    return vs::kGeneral;
  }
  st.rederiving_rate = true;
  Status s = h.PutText(hdr::CHARGECODE, "99");
  if (!IsError(s)) s = h.PutDec(hdr::FUNCAMOUNT, functional, false);
  if (!IsError(s)) s = h.PutDec(hdr::BT2GLRATE, rate, false);
  st.rederiving_rate = false;
  return s;
}

}  // namespace qm::batch::line
