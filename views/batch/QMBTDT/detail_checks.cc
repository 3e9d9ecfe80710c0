// QM0011 detail lines: the validation routines of the line's fields and the
// tax checks of a save. A refusal posts its message (priority 3) and, for
// the routines that name themselves, fills the error mirror fields.
//
// Instance modes 3, 6 and 10 switch the checks off, except that the tax
// class and tax-included checks still run in mode 10: a system writer's
// classes must exist for the entry's authorities.
#include <string>

#include "detail_line.h"
#include "framework/message_posting.h"
#include "host/runtime/subview_calls.h"
#include "framework/routines.h"
#include "host/core/bytes.h"
#include "host/core/text.h"
#include "host/db/filter.h"
#include "views/shared/source_code_check.h"

namespace qm::batch::line {

using namespace framework;

const ErrorMirror kMirror{QMERRNUM, QMERRDESC, QMERRFUNC};

namespace {

constexpr std::int32_t kBlankSource = 37341, kBlankAccount = 37342, kBadSwitch = 37304,
                       kZeroAmountTax = 35667, kBaseNegative = 35665, kBasePositive = 35666,
                       kTaxOnlyDiffers = 35674, kTaxAboveAmount = 35679;

// Modes 3, 6 and 10: no check at all.
bool Off(const Instance& in) { return ChecksOff(in); }
// Modes 3 and 6: the tax class checks off.
bool TaxClassChecksOff(const Instance& in) {
  return in.InMode(kModeNoValidation) || in.InMode(kModeNoChecks);
}

std::string ValueText(Instance& in, std::int32_t field, const std::uint8_t* value) {
  return host::core::TextGet(value, FieldOf(in.def(), field).size);
}

Decimal ValueAmount(Instance& in, std::int32_t field, const std::uint8_t* value) {
  const FieldRecord& f = FieldOf(in.def(), field);
  Decimal d(0, f.decimals);
  host::core::PackedRead(value, f.size, f.decimals, &d);
  return d;
}

// The amount as text with the entry's decimals, for a message.
std::string AmountText(Instance& in, const Decimal& amount) {
  std::int16_t decimals = 2;
  if (const QmViewHandle header = HeaderOf(in); header.instance != 0) {
    SvGet(header, hdr::BTCHNODEC, &decimals, sizeof decimals);
  }
  Decimal rounded;
  if (amount.Rescale(decimals, &rounded) != 0) rounded = amount;
  return rounded.ToString();
}

}  // namespace

int AcceptAll(Instance&, std::int32_t, const std::uint8_t*) { return 1; }

int ValidSrce(Instance& in, std::int32_t field, const std::uint8_t* value) {
  if (Off(in)) return 1;
  const std::string code = ValueText(in, field, value);
  // The message's second argument names the refused field by its number,
  // as the options view's does for its source codes.
  if (code.empty()) {
    return Refuse(in, &kMirror, vs::kGeneral, "ValidSrce", kBlankSource,
                  {code, std::to_string(field)});
  }
  QmViewHandle v;
  const Status s = ReadSourceCode(in, code, &v);
  if (s == vs::kSubviewLoad) return 0;  // the open has posted why
  if (!IsError(s)) return 1;
  return Refuse(in, &kMirror, vs::kGeneral, "ValidSrce", setup::kMsgSourceCodeMissing, {code});
}

int ValidAcctIdField(Instance& in, std::int32_t field, const std::uint8_t* value) {
  if (Off(in)) return 1;
  const std::string account = ValueText(in, field, value);
  if (account.empty())
    return Refuse(in, &kMirror, vs::kGeneral, "ValidAcctID", kBlankAccount);
  return ValidAcctId(in, account);
}

int ValidSwCash(Instance& in, std::int32_t field, const std::uint8_t* value) {
  const auto v = host::core::LoadAt<std::int16_t>(value);
  if (Off(in) || v == 0 || v == 1) return 1;
  char description[61] = {};
  LoadString(in, in.def().fields[field].description, description, sizeof description);
  return Refuse(in, nullptr, 0, "", kBadSwitch, {description, std::to_string(v)});
}

// A new code on an A/P or A/R line: the documents the line applied belong
// to the former payee and are deleted first.
int ValidMiscCode(Instance& in, std::int32_t field, const std::uint8_t* value) {
  const std::string code = ValueText(in, field, value);
  if (Off(in) || code.empty() || code == FieldText(in, MISCCODE)) return 1;
  DeleteSubDetails(in);
  return 1;
}

int ValidBaseTax(Instance& in, std::int32_t field, const std::uint8_t* value) {
  const Decimal base = ValueAmount(in, field, value);
  if (Off(in) || !StateOf(in).tax_track || base.IsZero()) return 1;
  const Decimal amount = Amount(in, DTLAMOUNT);
  if (amount.IsZero()) return Refuse(in, nullptr, 0, "", kZeroAmountTax);
  if (amount.Sign() > 0 && base.Sign() < 0) return Refuse(in, nullptr, 0, "", kBaseNegative);
  if (amount.Sign() < 0 && base.Sign() > 0) return Refuse(in, nullptr, 0, "", kBasePositive);
  return 1;
}

int ValidAmtTax(Instance& in, std::int32_t field, const std::uint8_t* value) {
  if (Off(in) || !StateOf(in).tax_track || ValueAmount(in, field, value).IsZero()) return 1;
  if (Amount(in, DTLAMOUNT).IsZero()) return Refuse(in, nullptr, 0, "", kZeroAmountTax);
  return 1;
}

// The allocation line of an A/P or A/R entry carries no tax: its classes
// and switches are set back by the field-change rule.
int ValidTaxClass(Instance& in, std::int32_t field, const std::uint8_t* value) {
  const int n = field - TAXCLASS1;
  const LineState& st = StateOf(in);
  if (TaxClassChecksOff(in) || !st.tax_track || (n > 0 && st.authorities[n].empty()) ||
      AllocationLine(in))
    return 1;
  const auto tax_class = host::core::LoadAt<std::int16_t>(value);
  if (CheckTaxClass(in, n, tax_class, true) == 1) return 1;
  ErrorMirrorSet(in, kMirror, vs::kGeneral, "ValidTaxClass" + std::to_string(n + 1), 37386,
                 {std::to_string(tax_class), st.authorities[n]});
  return 0;
}

int ValidTaxIncl(Instance& in, std::int32_t field, const std::uint8_t* value) {
  const int n = field - SWTAXINCL1;
  const LineState& st = StateOf(in);
  if (TaxClassChecksOff(in) || !st.tax_track || host::core::LoadAt<std::int16_t>(value) == 0 ||
      st.authorities[n].empty() || AllocationLine(in))
    return 1;
  return CheckTaxInclSw(in, n);
}

Status SaveTaxChecks(Instance& in) {
  const LineState& st = StateOf(in);
  if (st.no_tax_checks || !st.tax_track) return 0;
  const Decimal amount = Amount(in, DTLAMOUNT), tax = Amount(in, TOTTAX);
  const std::int16_t method = FieldInt16(in, SWMANLTX);
  Decimal difference;
  amount.Sub(tax, &difference);
  if (method == kTaxOnly && !difference.IsZero()) {
    ErrPost(in, kTaxOnlyDiffers);
    return vs::kGeneral;
  }
  const bool system = in.InMode(kModeValuesAsGiven) || ChecksOff(in);
  if (method == kTaxEntered && !Amount(in, TCAMTINCTX).IsZero() && !system) {
    const Decimal sign = Decimal::FromInt(amount.Sign() < 0 ? -1 : 1);
    Decimal signed_tax, signed_amount;
    tax.Mul(sign, &signed_tax);
    amount.Mul(sign, &signed_amount);
    Decimal over;
    signed_tax.Sub(signed_amount, &over);
    if (over.Sign() > 0) {
      ErrPost(in, kTaxAboveAmount, MessageArg::Text(AmountText(in, tax)),
              MessageArg::Text(AmountText(in, amount)));
      return vs::kGeneral;
    }
  }
  return 0;
}

}  // namespace qm::batch::line
