// QM0095 posting: tax tracking (tax_tracking.h).
#include "tax_tracking.h"

#include <array>
#include <string>

#include "batch_posting.h"
#include "diagnostics.h"
#include "framework/routines.h"
#include "host/services/currency_converter.h"
#include "modules/tx_layout.h"

namespace qm::posting {

using namespace framework;
using host::core::Decimal;
using namespace host::modules;

namespace {

// These are also the array bounds below: authorities run over the field suffixes 1 to 5, and tax
// classes over 1 to 10.
constexpr int kAuthorities = 5, kClasses = 10;
constexpr std::int16_t kPurchases = 2;
// Put into AUDITKEY before a record is initialised; for a header, the key is then read back from
// the view.
constexpr std::int32_t kGenerateKey = 0;
constexpr std::string_view kFailed = "TaxTrackingAdd - TXAUDH, TXAUDD";

// One tax class of one authority. The amounts are sums, while the rate is simply the last one
// taken from the detail.
struct ClassTotals {
  Decimal base, base_hc, tax, gl_tax, reporting, rate;
};
// The recoverable and expensed amounts are gathered as absolute values, so their sign has to be
// decided again when the header is filled.
struct AuthorityTotals {
  Decimal recoverable_hc, recoverable_tc, expensed_hc, expensed_tc;
  std::array<ClassTotals, kClasses> classes;
};
// The current detail's totals per authority (the session's).
struct TaxTotals {
  std::array<AuthorityTotals, kAuthorities> authorities;
};

// Answers a reference to shared state: TaxTrackingAmounts fills it, and GenerateHeader and
// AddDetails read it later for the same detail.
TaxTotals& TotalsOf(Instance& in) {
  if (host::services::Session* s = SessionOf(in)) return s->ModuleState<TaxTotals>("QMPOST");
  static thread_local TaxTotals no_session;
  return no_session;
}

// Both public routines ask this same question, so totals are gathered exactly when they can also
// be written.
bool Tracks(Instance& in) {
  return BatchRunOf(in).bank.tax_track == 1 && RunStateOf(in).post_type != kCheques;
}

// Turns a zero-based authority index into the field suffix: 0 gives "1", so "TAXAUTH" + N(0) is
// "TAXAUTH1".
std::string N(int n) { return std::to_string(n + 1); }

// `amount` converted from the entry's reporting currency (CODECURNRC) to
// its currency (BT2GLCURSR) at the reporting rate type on the reporting
// rate date, through the functional currency; unchanged when the two are
// the same.
Status ReportingToEntry(Instance& in, const ViewRecord& h, const Decimal& amount, Decimal* out) {
  const std::string from = h.Text("CODECURNRC"), to = h.Text("BT2GLCURSR");
  *out = amount;
  // A blank currency on either side also counts as nothing to convert, and the amount goes out as
  // it came in.
  if (from == to || from.empty() || to.empty()) return 0;
  const host::services::Session* session = SessionOf(in);
  // A missing session matters just here, where a conversion is really needed; equal currencies
  // have already been answered.
  if (session == nullptr) return vs::kGeneral;
  const std::string& functional = BatchRunOf(in).gl.functional_currency;
  const host::core::Date date = h.Day("RATEDATERC");
  const std::string rate_type = h.Text("RATETYPERC");
  Decimal value = amount;
  // Each step works on `value` in place, so the second one starts from the first one's result. The
  // converter is made for one source currency against the functional currency, hence a new one per
  // step.
  const auto step = [&](const std::string& source, bool to_functional) {
    host::services::CurrencyConverter c;
    Status s = host::services::CurrencyConverter::Create(*session, source, functional, date, &c);
    if (s == 0 && !rate_type.empty()) s = c.SetRateType(rate_type);
    if (s == 0) s = to_functional ? c.ToFunctional(value, &value) : c.ToSource(value, &value);
    return s;
  };
  Status s = 0;
  // From EUR to GBP with USD functional, the first step gives USD and the second GBP. When one
  // side is already the functional currency, its step is skipped.
  if (from != functional) s = step(from, true);
  if (s == 0 && to != functional) s = step(to, false);
  // A failed step is answered as a general error, whatever its own status was. `*out` then still
  // holds the unconverted amount, so the caller must check the status first.
  if (s != 0) return vs::kGeneral;
  *out = value;
  return 0;
}

// Hands back the status it was given, so that a caller can report, flag the run as failed and
// return in one statement.
Status Failed(Instance& in, std::string_view what, Status s) {
  Diagnostics(in, what, s);
  RunStateOf(in).run_failed = true;
  return s;
}

// The tax audit details of authority `n` under header `key`: the count of
// details written through *written.
Status AddDetails(Instance& in, const ViewRecord& h, const ViewRecord& d, int n, std::int32_t key,
                  int* written) {
  const ViewRecord td = SubviewRecord(in, kTX0012);
  const AuthorityTotals& a = TotalsOf(in).authorities[n];
  // Purchases are stored negated: a base of 100 and a tax of 5 are written as -100 and -5. The
  // rate keeps its sign.
  const bool negate = h.I16("CLASSTYPE") == kPurchases;
  const auto sign = [&](const Decimal& x) { return negate ? x.Negate() : x; };
  std::string description = d.Text("TEXTDESC");
  // A detail without its own text takes the entry's description.
  if (description.empty()) description = h.Text("TEXTDESC");
  for (int c = 0; c < kClasses; ++c) {
    const ClassTotals& t = a.classes[c];
    // The base tested here is the functional one (TXBSEnHC). A class with tax but no base, or base
    // but no tax, is still written.
    if (t.base_hc.IsZero() && t.tax.IsZero()) continue;
    Decimal converted;
    // Converted before the record is touched, so a failed conversion leaves no half-filled detail
    // and is reported under its own text.
    if (IsError(ReportingToEntry(in, h, t.base, &converted)))
      return Failed(in, "TaxTrackingAdd - Convert TXAUDD", vs::kGeneral);
    Chain s;
    // The record is initialised under key 0 and takes the header's key afterwards, which ties the
    // detail to a header that is not inserted yet.
    s.Then([&] { return td.PutI32(TX0012::AUDITKEY, kGenerateKey); })
        .Then([&] { return SvInit(td.view()); })
        .Then([&] { return td.PutI32(TX0012::AUDITKEY, key); })
        .Then([&] { return td.PutI16(TX0012::TAXCLASS, static_cast<std::int16_t>(c + 1)); })
        .Then([&] { return td.PutText(TX0012::DESC, description); })
        .Then([&] { return td.PutDec(TX0012::BASE, sign(t.base)); })
        .Then([&] { return td.PutDec(TX0012::BASEHC, sign(t.base_hc)); })
        .Then([&] { return td.PutDec(TX0012::RATE, t.rate); })
        .Then([&] { return td.PutDec(TX0012::TAX, sign(t.tax)); })
        .Then([&] { return td.PutDec(TX0012::TAXHC, sign(t.gl_tax)); })
        .Then([&] { return td.PutDec(TX0012::BASESRCE, sign(converted)); })
        .Then([&] { return td.PutDec(TX0012::TAXRC, sign(t.reporting)); })
        .Then([&] { return SvInsert(td.view()); })
        .Then([&] { return SvPost(td.view()); });
    if (s.failed()) return Failed(in, kFailed, s.status());
    // The caller inserts the header only if this count is above zero.
    ++*written;
  }
  return 0;
}

// The header of authority `n`, generated (not inserted): its key.
Status GenerateHeader(Instance& in, const ViewRecord& h, const ViewRecord& d, int n,
                      std::int32_t* key) {
  const ViewRecord th = SubviewRecord(in, kTX0011);
  Chain g;
  // With key 0 in place the initialisation makes the view supply a key, read back below for the
  // details. The header stays in the view's record until TaxTrackingAdd inserts it, so nothing may
  // initialise or read this view in between.
  g.Then([&] { return th.PutI32(TX0011::AUDITKEY, kGenerateKey); }).Then([&] {
    return SvRecordInitEx(th.view(), 0);
  });
  if (g.failed()) return Failed(in, "TaxTrackingAdd - Generate TXAUDH", g.status());
  *key = th.I32(TX0011::AUDITKEY);

  const BatchRun& b = BatchRunOf(in);
  const AuthorityTotals& a = TotalsOf(in).authorities[n];
  const std::int16_t class_type = h.I16("CLASSTYPE");
  const bool negate = class_type == kPurchases;
  const auto sign = [&](const Decimal& x) { return negate ? x.Negate() : x; };
  const std::string authority = h.Raw("TAXAUTH" + N(n));
  const std::string& functional = b.gl.functional_currency;
  std::string reference = h.Raw("REFERENCE");
  // On a deposit, a reference of blanks or NULs is replaced by the reference held in the batch
  // run.
  if (b.deposit && host::core::TrimmedTrailingBlanksAndNuls(reference).empty()) reference = b.entry_ref;
  // The recoverable totals turn with the detail amount: negated for a
  // positive purchase.
  const bool turn = negate && d.Dec("DTLAMOUNT").Sign() > 0;
  // The totals are absolute, so for a purchase with 5 recoverable, a DTLAMOUNT of 100 gives -5 and
  // a DTLAMOUNT of -100 gives 5. The document amounts use `sign` instead, because they still carry
  // their own sign.
  const auto turned = [&](const Decimal& x) { return turn ? x.Negate() : x; };
  // Trimmed and then read as a number: "03 " gives 3, and a blank period gives 0.
  const std::string period = host::core::TrimmedTrailingBlanksAndNuls(h.Raw("PERIOD"));

  Chain s;
  s.Then([&] { return th.PutText(TX0011::AUTHORITY, authority); })
      .Then([&] { return th.PutI16(TX0011::TAXCLASS, h.I16("TAXCLASS" + N(n))); })
      .Then([&] { return th.PutI16(TX0011::CLASSTYPE, class_type); })
      .Then([&] { return th.PutText(TX0011::FISCYEAR, h.Raw("FISCYR")); })
      .Then(
          [&] { return th.PutI16(TX0011::FISCPERIOD, static_cast<std::int16_t>(std::atoi(period.c_str()))); })
      .Then([&] { return th.PutText(TX0011::PARTYCODE, h.Raw("MISCCODE")); })
      .Then([&] { return th.PutDay(TX0011::DOCDATE, h.Day("DATE")); })
      .Then([&] { return th.PutText(TX0011::SRCEAPP, "QM"); })
      .Then([&] { return th.PutText(TX0011::GLSOURCE, b.gl_bank.gl_source); })
      .Then([&] { return th.PutText(TX0011::DOCREF, reference); })
      .Then([&] { return th.PutText(TX0011::DOCDESC, h.Text("TEXTDESC")); })
      .Then([&] { return th.PutI16(TX0011::SWMULTICUR, h.Text("BT2GLCURSR") != functional ? 1 : 0); })
      .Then([&] { return th.PutText(TX0011::FUNCCUR, functional); })
      .Then([&] { return th.PutText(TX0011::RATETYPE, h.Raw("BT2GLRTTYP")); })
      .Then([&] { return th.PutText(TX0011::SRCECUR, h.Raw("BT2GLCURSR")); })
      .Then([&] { return th.PutDay(TX0011::RATEDATE, h.Day("BT2GLDATE")); })
      .Then([&] {
        return th.PutDec(TX0011::RATE, h.Dec("BT2GLRATE"));
      })
      .Then([&] { return th.PutText(TX0011::ENTRYDESC, h.Text("TEXTDESC")); })
      .Then(
          [&] { return th.PutDec(TX0011::DOCAMT, sign(SumOf(d.Dec("DTLAMOUNT"), d.Dec("TXEXCLTC")))); })
      .Then(
          [&] { return th.PutDec(TX0011::DOCAMTHC, sign(SumOf(d.Dec("GLAMOUNT"), d.Dec("TXEXCLHC")))); })
      .Then([&] { return th.PutI16(TX0011::SRCEDEC, h.I16("BTCHNODEC")); })
      .Then([&] { return th.PutI16(TX0011::SWRECOV, a.recoverable_hc.IsZero() ? 0 : 1); })
      .Then([&] { return th.PutI16(TX0011::SWEXPENSED, a.expensed_hc.IsZero() ? 0 : 1); })
      .Then([&] { return th.PutDec(TX0011::RECOVHC, turned(a.recoverable_hc)); })
      .Then([&] { return th.PutDec(TX0011::RECOVTC, turned(a.recoverable_tc)); });
  if (!s.failed()) {
    // The authority's recoverable rate, when it is recoverable.
    const ViewRecord ta = SubviewRecord(in, kTaxAuthorities);
    // This lookup is optional. If the view is closed, the authority cannot be read or it is not
    // marked recoverable, the header goes on without a rate and the run does not fail.
    if (ta.open() && !IsError(SvInit(ta.view())) &&
        !IsError(ta.PutText(TX0002::AUTHORITY, authority)) && !IsError(SvRead(ta.view())) &&
        ta.I16(TX0002::SWTAXRECVB) == 1)
      s.Then([&] {
        return th.PutDec(TX0011::RATERECOV, ta.Dec(TX0002::RATERECOV));
      });
  }
  s.Then([&] { return th.PutText(TX0011::RPTCUR, h.Raw("CODECURNRC")); })
      .Then([&] { return th.PutText(TX0011::RPTRATETYP, h.Raw("RATETYPERC")); })
      .Then([&] { return th.PutDay(TX0011::RPTRATEDT, h.Day("RATEDATERC")); })
      .Then(
          [&] { return th.PutDec(TX0011::RPTRATE, h.Dec("RATERC")); })
      .Then([&] { return th.PutI16(TX0011::RPTRATEOP, h.I16("RATEOPRC")); })
      .Then([&] { return th.PutI16(TX0011::RPTRATEOP2, h.I16("RATEOPRC")); })
      .Then([&] { return th.PutDec(TX0011::RECOVTAX, sign(h.Dec("AMTRECTAX"))); });
  // Failures of the field puts before and after the authority lookup end up here, under the same
  // text as a failed detail.
  if (s.failed()) return Failed(in, kFailed, s.status());
  return 0;
}

}  // namespace

// Must run before TaxTrackingAdd for the same detail, which writes whatever totals this leaves
// behind.
void TaxTrackingAmounts(Instance& in, const ViewRecord& h, const ViewRecord& d) {
  if (!Tracks(in)) return;
  TaxTotals& totals = TotalsOf(in);
  // Starting from zero keeps the previous detail's amounts, and those of authorities this entry
  // does not use, out of the audit.
  totals = TaxTotals{};
  for (int n = 0; n < kAuthorities; ++n) {
    if (host::core::TrimmedTrailingBlanksAndNuls(h.Raw("TAXAUTH" + N(n))).empty()) continue;
    AuthorityTotals& a = totals.authorities[n];
    // The signs are dropped here; GenerateHeader gives the recoverable amounts theirs from the
    // class type and the detail amount.
    a.recoverable_hc = SumOf(a.recoverable_hc, d.Dec("TXREC" + N(n) + "HC").Abs());
    a.recoverable_tc = SumOf(a.recoverable_tc, d.Dec("AMTTAXREC" + N(n)).Abs());
    a.expensed_hc = SumOf(a.expensed_hc, d.Dec("TXEXP" + N(n) + "HC").Abs());
    a.expensed_tc = SumOf(a.expensed_tc, d.Dec("AMTTAXEXP" + N(n)).Abs());
    const int c = d.I16("TAXCLASS" + N(n));
    // A class outside 1 to 10 would index past the array. The authority keeps its recoverable and
    // expensed totals but has no class totals, so no audit detail and therefore no header is
    // written for it.
    if (c < 1 || c > kClasses) continue;
    // Class 3 is kept at index 2, and AddDetails turns the index back into TAXCLASS 3.
    ClassTotals& t = a.classes[c - 1];
    t.base = SumOf(t.base, d.Dec("BASETAX" + N(n)));
    t.base_hc = SumOf(t.base_hc, d.Dec("TXBSE" + N(n) + "HC"));
    t.tax = SumOf(t.tax, d.Dec("AMTTAX" + N(n)));
    t.gl_tax = SumOf(t.gl_tax, d.Dec("GLTAXAMT" + N(n)));
    t.reporting = SumOf(t.reporting, d.Dec("TXAMT" + N(n) + "RC"));
    // Assigned rather than added, since a rate is not a sum.
    t.rate = d.Dec("RATETAX" + N(n));
  }
}

// For each authority in turn: generate the header to get its key, write the details under that
// key, then insert the header. The first failure ends the work, and what was written before it is
// left to the run's rollback.
Status TaxTrackingAdd(Instance& in, const ViewRecord& h, const ViewRecord& d) {
  // A bank that does not track tax has no totals: nothing is written.
  if (!Tracks(in)) return 0;
  // The same slot GenerateHeader fills, so the insert below writes the header it prepared.
  const ViewRecord th = SubviewRecord(in, kTX0011);
  for (int n = 0; n < kAuthorities; ++n) {
    if (host::core::TrimmedTrailingBlanksAndNuls(h.Raw("TAXAUTH" + N(n))).empty()) continue;
    std::int32_t key = 0;
    Status s = GenerateHeader(in, h, d, n, &key);
    if (IsError(s)) return s;
    int written = 0;
    // Details go first because their count decides whether the header is wanted at all.
    if (IsError(s = AddDetails(in, h, d, n, key, &written))) return s;
    // The generated header is simply dropped; the next authority initialises the view's record
    // again.
    if (written == 0) continue;
    if (IsError(s = SvInsert(th.view()))) return Failed(in, kFailed, s);
  }
  return 0;
}

}  // namespace qm::posting
