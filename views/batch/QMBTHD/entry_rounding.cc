// QM0010 entry header: the rounding differences of a multicurrency entry
// go into its last detail line when the entry is saved. Each line converts
// its own amount and rounds it, so the lines' bank, functional and payee
// amounts can miss the entry's by a cent or so; the last line (in key
// order) takes the difference, so that the lines add up to the entry.
//
// The payee amounts are compared signed: a line holds its payee amount
// positive, and summing those as they are would miss the entry's by twice
// its credits in an entry with lines on both sides (and the last line
// would take that as a "rounding" difference).
#include <string>

#include "entry_header.h"
#include "framework/routines.h"
#include "host/core/decimal.h"
#include "framework/view_record.h"
#include "host/runtime/subview_calls.h"
#include "framework/slots.h"

namespace qm::batch::entry {

using namespace framework;
using host::core::Decimal;

namespace {

constexpr int kAmountSize = 10, kAmountDecimals = 3;
constexpr std::int32_t kTxExclHc = QMBTHD::TXEXCLHC, kTxExclBc = QMBTHD::TXEXCLBC,
                       kTxExclMc = QMBTHD::TXEXCLMC;

Decimal AmountAt(const std::uint8_t* p) {
  Decimal v;
  return host::core::PackedRead(p, kAmountSize, kAmountDecimals, &v) == 0 ? v : Decimal();
}
Decimal Own(Instance& in, std::int32_t field) { return AmountAt(in.FieldPtr(field)); }
Decimal Of(QmViewHandle v, std::int32_t field) {
  std::uint8_t bytes[kAmountSize] = {};
  return SvGet(v, field, bytes, kAmountSize) == 0 ? AmountAt(bytes) : Decimal();
}
Status PutAmount(QmViewHandle v, std::int32_t field, const Decimal& value) {
  std::uint8_t bytes[kAmountSize] = {};
  if (host::core::PackedWrite(value, kAmountSize, kAmountDecimals, bytes) != 0)
    return vs::kInvalidValue;
  return SvPut(v, field, bytes, kAmountSize, 0);
}
// A line keeps its payee amount positive; it counts with the sign of the
// line's own amount, so that the lines of both sides add up to the entry's
// signed payee amount.
Decimal Signed(QmViewHandle v, std::int32_t field) {
  const Decimal value = Of(v, field);
  return Of(v, detail::DTLAMOUNT).Sign() < 0 ? value.Negate() : value;
}
Decimal Plus(const Decimal& a, const Decimal& b) {
  Decimal r;
  return a.Add(b, &r) == 0 ? r : a;
}
Decimal Minus(const Decimal& a, const Decimal& b) {
  Decimal r;
  return a.Sub(b, &r) == 0 ? r : a;
}

}  // namespace

Status RoundIntoLastLine(Instance& in) {
  const QmViewHandle details = framework::ComposedPair(in, kDetails);
  const auto& home = framework::SessionBlockOf(in).home_currency;
  const std::string functional(home.data(), home.size());
  if (details.instance == 0 || framework::SessionBlockOf(in).multicurrency == 0 ||
      FieldText(in, CHARGECODE) == "99" ||
      (FieldText(in, BK2GLCURSR) == functional && FieldText(in, BT2GLCURSR) == functional))
    return 0;
  Decimal bank, gl, misc;
  std::string last;
  Status s = SvBrowse(details, EntryFilter(in).c_str(), 1);
  while (!IsError(s) && SvFetch(details) == 0) {
    bank = Plus(bank, Of(details, detail::BKAMOUNT));
    gl = Plus(gl, Of(details, detail::GLAMOUNT));
    misc = Plus(misc, Signed(details, detail::MISCAMOUNT));
    last = framework::ViewRecord(details).Text(detail::DETAILNO);
  }
  if (IsError(s) || last.empty()) return s;
  const Decimal bank_diff = Minus(Minus(Own(in, BANKAMOUNT), Own(in, kTxExclBc)), bank);
  const Decimal gl_diff = Minus(Minus(Own(in, FUNCAMOUNT), Own(in, kTxExclHc)), gl);
  const Decimal misc_diff = Minus(Minus(Own(in, MISCAMOUNT), Own(in, kTxExclMc)), misc);
  if (bank_diff.IsZero() && gl_diff.IsZero() && misc_diff.IsZero()) return 0;
  s = framework::ViewRecord(details).PutText(detail::BATCHID, FieldText(in, BATCHID));
  if (!IsError(s))
    s = framework::ViewRecord(details).PutText(detail::ENTRYNO, FieldText(in, ENTRYNO));
  if (!IsError(s)) s = framework::ViewRecord(details).PutText(detail::DETAILNO, last);
  if (!IsError(s)) s = SvRead(details);
  if (!IsError(s) && !bank_diff.IsZero())
    s = PutAmount(details, detail::BKAMOUNT, Plus(Of(details, detail::BKAMOUNT), bank_diff));
  if (!IsError(s) && !gl_diff.IsZero()) {
    // The line's own functional amount, not a new entry rate.
    const std::int16_t on = 1, off = 0;
    s = SvPut(details, detail::SWIGNORE, &on, sizeof on, 0);
    if (!IsError(s))
      s = PutAmount(details, detail::GLAMOUNT, Plus(Of(details, detail::GLAMOUNT), gl_diff));
    SvPut(details, detail::SWIGNORE, &off, sizeof off, 0);
  }
  if (!IsError(s) && !misc_diff.IsZero())
    s = PutAmount(details, detail::MISCAMOUNT,
                  Plus(Signed(details, detail::MISCAMOUNT), misc_diff).Abs());
  if (!IsError(s)) s = SvUpdate(details);
  return s;
}

}  // namespace qm::batch::entry
