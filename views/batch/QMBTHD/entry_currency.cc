// QM0010 entry header: the entry's amount in four currencies and the three
// rate blocks that convert the bank's, the entry's and the miscellaneous
// code's currency into the functional currency.
//
// Each block has eight fields from its base: functional currency, rate
// type, source currency, rate date, rate, spread, operation, date matching.
// When two blocks share a source currency, the one just set is copied into
// the other, except that a rate the user typed into the target is kept.
#include <string>

#include "entry_header.h"
#include "framework/session_lines.h"
#include "framework/message_posting.h"
#include "framework/routines.h"
#include "host/core/bytes.h"
#include "host/core/date_time.h"
#include "host/core/decimal.h"
#include "host/services/currency_converter.h"
#include "host/services/error_list.h"
#include "host/services/rates.h"
#include "host/services/session.h"
#include "framework/view_record.h"
#include "framework/slots.h"

namespace qm::batch::entry {

using namespace framework;
using host::core::Decimal;

namespace {

enum Offset : std::int32_t { kCurHm, kRtTyp, kCurSr, kRtDate, kRate, kSprd, kOp, kDtMth };
constexpr int kRateBytes = 8, kRatePlaces = 7, kAmountBytes = 10, kAmountPlaces = 3;

int BlockIndex(std::int32_t base) { return base == kBankBlock ? 0 : base == kEntryBlock ? 1 : 2; }

bool& Typed(Instance& in, std::int32_t base) { return StateOf(in).rate_typed[BlockIndex(base)]; }

std::string Functional(const Instance& in) {
  const auto& c = framework::SessionBlockOf(in).home_currency;
  return host::core::TextGet(reinterpret_cast<const std::uint8_t*>(c.data()), c.size());
}
bool Multicurrency(const Instance& in) { return framework::SessionBlockOf(in).multicurrency != 0; }

// The entry's amounts and the blocks' rates and spreads are its own decimal
// fields: read and written by the framework's one rule, so an amount or rate
// the field cannot hold is refused by the field's name.
Decimal EntryAmount(Instance& in, std::int32_t field) { return FieldDecimal(in, field); }
Status SetEntryAmount(Instance& in, std::int32_t field, const Decimal& value) {
  return SetFieldDecimal(in, field, value);
}
Decimal BlockRate(Instance& in, std::int32_t field) { return FieldDecimal(in, field); }
// A rate of 1, a rate copied from another block's field of the same size or
// one the rate table answers, which keeps its rates in fields of this size:
// each fits, so a rate write has no failure to answer.
void SetBlockRate(Instance& in, std::int32_t field, const Decimal& value) {
  SetFieldDecimal(in, field, value);
}
const Decimal kOne = Decimal::FromInt(1);

host::core::Date DateOf(Instance& in, std::int32_t field) {
  host::core::Date d;
  host::core::DateRead(in.FieldPtr(field), &d);
  return d;
}

// The decimals of a currency; 2 when the host does not know it.
std::int16_t DecimalsOf(Instance& in, const std::string& code) {
  const host::services::Session* s = SessionOf(in);
  host::services::Currency found;
  if (s == nullptr || s->data().FindCurrency(code, &found) != 0) return 2;
  return static_cast<std::int16_t>(found.decimals);
}

// The missing-rate warning: message 35610 (currency, functional currency,
// rate type) followed by 35611 (the rate date), posted as one warning.
void MissingRate(Instance& in, const std::string& currency, const std::string& rate_type,
                 host::core::Date date) {
  host::services::Session* s = SessionOf(in);
  if (!Multicurrency(in) || ChecksOff(in) || currency.empty() || s == nullptr) return;
  const std::string date_text = Digits(date.year(), 4) + "-" + Digits(date.month(), 2) + "-" +
                                Digits(date.day(), 2);
  const host::services::ErrorList& errors = s->errors();
  const std::string text =
      errors.Format("QM", 35610, {currency, Functional(in), rate_type}) + " " +
      errors.Format("QM", 35611, {date_text, "", ""});
  s->errors().Append({"QM", 35610, host::services::kPriorityWarning, text});
}

// Looks the block's currency up for the rate type and date and sets the
// block; a rate not found makes the rate 1 and warns. `keep_typed` leaves a
// typed rate as it is.
bool SetBlock(Instance& in, std::int32_t base, const std::string& rate_type,
              host::core::Date date, bool keep_typed = true) {
  const std::string currency = FieldText(in, base + kCurSr);
  const host::services::Session* s = SessionOf(in);
  host::services::FoundRate found;
  if (currency == Functional(in)) {
    // The functional currency converts into itself at 1: no table to ask.
    found.rate = kOne;
    found.rate_date = date;
  }
  const bool ok = currency == Functional(in) ||
                  s != nullptr && host::services::LookupRate(s->data(), Functional(in), rate_type,
                                                             currency, date, &found) == 0;
  if (!ok) {
    SetBlockRate(in, base + kRate, kOne);
    MissingRate(in, currency, rate_type, date);
    return false;
  }
  SetFieldText(in, base + kRtTyp, rate_type);
  SetFieldText(in, base + kCurHm, Functional(in));
  host::core::DateWrite(date, in.FieldPtr(base + kRtDate));
  if (!(keep_typed && Typed(in, base))) SetBlockRate(in, base + kRate, found.rate);
  SetBlockRate(in, base + kSprd, found.spread);
  SetFieldInt16(in, base + kOp, static_cast<std::int16_t>(found.operation));
  SetFieldInt16(in, base + kDtMth, static_cast<std::int16_t>(found.matching));
  return true;
}

// Copies block `from` into block `to` when they share the source currency.
void CopyBlock(Instance& in, std::int32_t from, std::int32_t to) {
  if (FieldText(in, from + kCurSr) != FieldText(in, to + kCurSr)) return;
  for (const std::int32_t o : {kRtTyp, kCurHm, kRtDate, kSprd, kOp, kDtMth}) {
    const int size = FieldOf(in.def(), from + o).size;
    std::copy_n(in.FieldPtr(from + o), size, in.FieldPtr(to + o));
  }
  if (!Typed(in, to)) SetBlockRate(in, to + kRate, BlockRate(in, from + kRate));
}

// The other two blocks of a block.
struct Others {
  std::int32_t a, b;
};
Others OthersOf(std::int32_t base) {
  if (base == kEntryBlock) return {kMiscBlock, kBankBlock};
  if (base == kBankBlock) return {kEntryBlock, kMiscBlock};
  return {kEntryBlock, kBankBlock};
}
void CopyToOthers(Instance& in, std::int32_t base) {
  const Others o = OthersOf(base);
  CopyBlock(in, base, o.a);
  CopyBlock(in, base, o.b);
}

// Converts between a source currency and the functional currency at the
// block's rate, rate type and date.
Status Convert(Instance& in, std::int32_t base, const Decimal& amount, bool to_functional,
               Decimal* out) {
  const host::services::Session* s = SessionOf(in);
  if (s == nullptr) return vs::kGeneral;
  host::services::CurrencyConverter converter;
  const std::string currency = FieldText(in, base + kCurSr);
  if (host::services::CurrencyConverter::Create(*s, currency, Functional(in),
                                                DateOf(in, base + kRtDate), &converter) != 0) {
    framework::SessionTrace(in, "Currency conversion create error");
    return vs::kGeneral;
  }
  converter.SetRateType(FieldText(in, base + kRtTyp));
  host::services::FoundRate found;
  const bool in_table =
      host::services::LookupRate(s->data(), Functional(in), FieldText(in, base + kRtTyp),
                                 currency, DateOf(in, base + kRtDate), &found) == 0;
  std::int16_t op = FieldInt16(in, base + kOp);
  if (!in_table && op != 1 && op != 2) op = 1;
  if (converter.ForceRate(BlockRate(in, base + kRate),
                          static_cast<host::services::RateOperation>(op)) != 0) {
    framework::SessionTrace(in, "Currency conversion rate force error");
    return vs::kGeneral;
  }
  const Status c = to_functional ? converter.ToFunctional(amount, out)
                                 : converter.ToSource(amount, out);
  return c == 0 ? 0 : vs::kGeneral;
}

}  // namespace

// A currency of the entry must be one the host knows. The entry's own
// currency must also suit its bank: an A/P or A/R entry of a multicurrency
// bank kept in another currency than the functional one is in the bank's or
// the payee's currency (35627), and one in another currency than the
// payee's must be carried by the Bank Services bank (35628); a bank that is
// not multicurrency takes the functional currency alone (35645), but in a
// batch transferred from another bank. The bank's rules judge the currency
// put; the record's verify checks only that its currencies exist, so that
// an entry its writer put as given (a refund of converted documents) is
// saved as it stands.
int ValidCurr(Instance& in, std::int32_t field, const std::uint8_t* value) {
  if (ChecksOff(in) || !Multicurrency(in)) return 1;
  constexpr std::string_view kRoutine = "ValidCurr";
  const std::string code = host::core::TextGet(value, FieldOf(in.def(), field).size);
  const host::services::Session* s = SessionOf(in);
  host::services::Currency found;
  if (s == nullptr || s->data().FindCurrency(code, &found) != 0)
    return Refuse(in, &kMirror, vs::kGeneral, kRoutine, 37307, {code});
  if (field != BT2GLCURSR || Verifying(in)) return 1;
  const QmViewHandle batch = BatchOf(in);
  if (batch.instance == 0) return 1;
  const ViewRecord control(batch);
  const std::string functional = Functional(in), bank = FieldText(in, BK2GLCURSR),
                    misc = FieldText(in, MS2GLCURSR);
  if (control.I16(batch_row::SWMCON) == 1) {
    const std::int16_t type = FieldInt16(in, ENTRYTYPE);
    if (type != 1 && type != 2) return 1;
    if (bank != functional && code != misc && code != bank)
      return Refuse(in, &kMirror, vs::kGeneral, kRoutine, 35627, {code});
    if (code == misc) return 1;
    const Status read = BankCurrencyRead(in, code);
    if (read == 0) return 1;
    return Refuse(in, &kMirror, IsError(read) ? read : vs::kGeneral, kRoutine, 35628,
                  {code, FieldText(in, BANKCODE)});
  }
  constexpr std::int16_t kTransferred = 8;
  if (control.I16(batch_row::ENTRYTYPE) == kTransferred || code == functional) return 1;
  return Refuse(in, &kMirror, vs::kGeneral, kRoutine, 35645,
                {code, FieldText(in, BANKCODE), functional});
}

Status RecomputeAmounts(Instance& in) {
  const Decimal total = EntryAmount(in, TOTAMOUNT);
  if (total.IsZero()) {
    for (const std::int32_t f : {FUNCAMOUNT, BANKAMOUNT, MISCAMOUNT, BTCHAMOUNT})
      SetEntryAmount(in, f, Decimal(0, kAmountPlaces));
    return 0;
  }
  if (FieldText(in, CHARGECODE) == "99") return 0;
  // The total is an amount of the same size as the four: it fits them.
  SetEntryAmount(in, BTCHAMOUNT, total);
  if (!Multicurrency(in)) {
    for (const std::int32_t f : {FUNCAMOUNT, BANKAMOUNT, MISCAMOUNT}) SetEntryAmount(in, f, total);
    return 0;
  }
  const std::string functional = Functional(in);
  const std::string entry_currency = FieldText(in, kEntryBlock + kCurSr);
  const std::string bank_currency = FieldText(in, kBankBlock + kCurSr);
  const std::string misc_currency = FieldText(in, kMiscBlock + kCurSr);
  Decimal func = total, bank, misc;
  if (entry_currency != functional) {
    const Status s = Convert(in, kEntryBlock, total, true, &func);
    if (IsError(s)) return s;
  }
  if (const Status s = SetEntryAmount(in, FUNCAMOUNT, func); IsError(s)) return s;
  if (bank_currency == functional) {
    bank = func;
  } else if (bank_currency == entry_currency) {
    bank = total;
  } else {
    const Status s = Convert(in, kBankBlock, func, false, &bank);
    if (IsError(s)) return s;
  }
  if (const Status s = SetEntryAmount(in, BANKAMOUNT, bank); IsError(s)) return s;
  if (misc_currency == functional) {
    misc = func;
  } else if (misc_currency == bank_currency) {
    misc = bank;
  } else if (misc_currency == entry_currency) {
    misc = total;
  } else {
    Status s = Convert(in, kMiscBlock, func, false, &misc);
    if (!IsError(s) && misc.Round(FieldInt16(in, MISCNODEC), &misc) != 0) s = vs::kGeneral;
    if (IsError(s)) return s;
  }
  return SetEntryAmount(in, MISCAMOUNT, misc);
}

Status MiscCurrencyFollows(Instance& in) {
  const std::string functional = Functional(in);
  const bool code_blank = FieldText(in, MISCCODE).empty();
  std::string currency = FieldText(in, MSCURR);
  if (FieldInt16(in, BTYPE) == kTransferBatch && !StateOf(in).transfer_currency.empty())
    currency = StateOf(in).transfer_currency;
  const bool multicurrency_bank =
      BatchOf(in).instance != 0 && framework::ViewRecord(BatchOf(in)).I16(batch_row::SWMCON) == 1;
  if (code_blank) {
    SetFieldText(in, kMiscBlock + kCurSr, functional);
    SetFieldText(in, kMiscBlock + kCurHm, functional);
    SetFieldText(in, kMiscBlock + kRtTyp,
                 std::string(framework::SessionBlockOf(in).rate_type.data(),
                             framework::SessionBlockOf(in).rate_type.size()));
    std::copy_n(in.FieldPtr(DATE), 5, in.FieldPtr(kMiscBlock + kRtDate));
    SetFieldInt16(in, kMiscBlock + kOp, 1);
    SetFieldInt16(in, kMiscBlock + kDtMth, 1);
    SetBlockRate(in, kMiscBlock + kRate, kOne);
    return RecomputeAmounts(in);
  }
  if (currency.empty()) return 0;
  if (multicurrency_bank && Multicurrency(in) && currency != FieldText(in, kEntryBlock + kCurSr)) {
    SetFieldText(in, kEntryBlock + kCurSr, currency);
    SetFieldInt16(in, BTCHNODEC, DecimalsOf(in, currency));
  }
  if (currency == FieldText(in, kMiscBlock + kCurSr)) return 0;
  SetFieldText(in, kMiscBlock + kCurSr, currency);
  SetFieldInt16(in, MISCNODEC, DecimalsOf(in, currency));
  Typed(in, kMiscBlock) = false;
  if (currency == FieldText(in, kEntryBlock + kCurSr)) {
    CopyBlock(in, kEntryBlock, kMiscBlock);
  } else if (currency == FieldText(in, kBankBlock + kCurSr)) {
    CopyBlock(in, kBankBlock, kMiscBlock);
  } else {
    SetBlock(in, kMiscBlock, FieldText(in, kMiscBlock + kRtTyp), DateOf(in, DATE));
    if (multicurrency_bank) CopyBlock(in, kMiscBlock, kEntryBlock);
  }
  return RecomputeAmounts(in);
}

void TaxClassDefaults(Instance& in) {
  const QmViewHandle batch = BatchOf(in);
  if (batch.instance == 0) return;
  const std::int16_t class_type = BatchRecord(in).I16(batch_row::CLASSTYPE);
  if (class_type != 0) SetFieldInt16(in, CLASSTYPE, class_type);
  for (int i = 0; i < 5; ++i) {
    const std::int16_t c = BatchRecord(in).I16(batch_row::TAXCLASS1 + i);
    if (c != 0) SetFieldInt16(in, TAXCLASS1 + i, c);
  }
  if (FieldText(in, TAXGROUP).empty()) {
    SetFieldText(in, TAXGROUP, BatchRecord(in).Text(batch_row::TAXGROUP));
    // The entry starts with the bank's group applied; a group the tax
    // services refuse leaves the entry without authorities (its message is
    // posted), to be put again.
    TaxGroup(in, FieldText(in, TAXGROUP), true);
  }
}

// The rate blocks of a new entry or another bank, from the batch row.
Status BankDefaults(Instance& in) {
  const QmViewHandle batch = BatchOf(in);
  if (batch.instance == 0) return 0;
  const std::string functional = Functional(in);
  for (const std::int32_t f : {kBankBlock + kCurHm, kEntryBlock + kCurHm, kMiscBlock + kCurHm,
                               kMiscBlock + kCurSr})
    SetFieldText(in, f, functional);
  if (FieldText(in, CODECURNRC).empty()) SetFieldText(in, CODECURNRC, functional);
  const std::string rate_type = BatchRecord(in).Text(batch_row::RATETYPE);
  if (!rate_type.empty()) SetFieldText(in, kEntryBlock + kRtTyp, rate_type);
  std::string bank_currency = BatchRecord(in).Text(batch_row::BKCURR);
  if (bank_currency.empty()) bank_currency = functional;
  SetFieldText(in, BKCURR, bank_currency);
  SetFieldText(in, kBankBlock + kCurSr, bank_currency);
  if (FieldText(in, kEntryBlock + kCurSr).empty())
    SetFieldText(in, kEntryBlock + kCurSr, bank_currency);
  TaxClassDefaults(in);
  SetFieldInt16(in, BTCHNODEC, DecimalsOf(in, bank_currency));
  if (Multicurrency(in) && !in.InMode(kModeValuesAsGiven)) {
    const std::string type = FieldText(in, kEntryBlock + kRtTyp);
    const host::core::Date date = DateOf(in, DATE);
    if (SetBlock(in, kBankBlock, type, date, false)) {
      // The entry block becomes the bank block, currency and rate too.
      if (StateOf(in).batch_source != kRetrieved) {
        SetFieldText(in, kEntryBlock + kCurSr, bank_currency);
        Typed(in, kEntryBlock) = false;
        CopyBlock(in, kBankBlock, kEntryBlock);
      }
    } else {
      SetBlockRate(in, kEntryBlock + kRate, kOne);
    }
  }
  if (FieldText(in, MISCCODE).empty()) {
    for (std::int32_t o = kRtTyp; o <= kDtMth; ++o) {
      if (o == kCurSr) continue;
      const int size = FieldOf(in.def(), kEntryBlock + o).size;
      std::copy_n(in.FieldPtr(kEntryBlock + o), size, in.FieldPtr(kMiscBlock + o));
    }
    SetFieldText(in, kMiscBlock + kCurSr, FieldText(in, kEntryBlock + kCurSr));
  }
  return 0;
}

// DATE: the entry block follows the new date when the table's rate for it
// differs; the blocks of the same currency follow it, the amounts are
// computed again.
Status RatesFollowDate(Instance& in) {
  if (!Multicurrency(in)) return RecomputeAmounts(in);
  if (in.InMode(kModeValuesAsGiven) && FieldText(in, kEntryBlock + kCurSr) == Functional(in))
    return 0;
  const host::services::Session* s = SessionOf(in);
  host::services::FoundRate found;
  const host::core::Date date = DateOf(in, DATE);
  if (s == nullptr ||
      host::services::LookupRate(s->data(), Functional(in), FieldText(in, kEntryBlock + kRtTyp),
                                 FieldText(in, kEntryBlock + kCurSr), date, &found) != 0 ||
      found.rate == BlockRate(in, kEntryBlock + kRate))
    return 0;
  const std::int16_t type = FieldInt16(in, ENTRYTYPE);
  if ((type == kApEntry || type == kArEntry) && !EntryAmount(in, APPLAMOUNT).IsZero())
    WarningPost(in, 35668);
  SetBlock(in, kEntryBlock, FieldText(in, kEntryBlock + kRtTyp), date);
  CopyToOthers(in, kEntryBlock);
  return RecomputeAmounts(in);
}

// A rate put into block `base`: a rate other than 0 and 1 is the user's and
// goes to the blocks of the same currency whose rates are not typed.
void RatePut(Instance& in, std::int32_t base) {
  const Decimal rate = BlockRate(in, base + kRate);
  if (rate.IsZero() || rate == kOne) {
    Typed(in, base) = false;
    return;
  }
  Typed(in, base) = true;
  const Others o = OthersOf(base);
  for (const std::int32_t other : {o.a, o.b})
    if (FieldText(in, other + kCurSr) == FieldText(in, base + kCurSr) && !Typed(in, other)) {
      SetBlockRate(in, other + kRate, rate);
      Typed(in, other) = true;
    }
}

// The spread test of a block's rate: warning 35633 when it lies outside
// the table rate's spread.
void SpreadTest(Instance& in, std::int32_t base) {
  const host::services::Session* s = SessionOf(in);
  host::services::FoundRate found;
  if (s == nullptr ||
      host::services::LookupRate(s->data(), Functional(in), FieldText(in, base + kRtTyp),
                                 FieldText(in, base + kCurSr), DateOf(in, base + kRtDate),
                                 &found) != 0 ||
      found.spread.IsZero())
    return;
  if (!host::services::RateWithinSpread(BlockRate(in, base + kRate), found.rate, found.spread))
    WarningPost(in, 35633, MessageArg::Text(FieldText(in, base + kCurSr)));
}

// The rate rules of a put of a rate block's field.
Status RateFieldChanged(Instance& in, std::int32_t field) {
  if (!Multicurrency(in)) return RecomputeAmounts(in);
  const std::string functional = Functional(in);
  const bool entry_functional = FieldText(in, kEntryBlock + kCurSr) == functional;
  if (in.InMode(kModeValuesAsGiven) && entry_functional &&
      (field == BT2GLRTTYP || field == BT2GLDATE || field == BT2GLCURSR))
    return 0;
  switch (field) {
    case BT2GLCURSR: {
      Typed(in, kEntryBlock) = false;
      SetFieldText(in, CHARGECODE, "01");
      const std::string currency = FieldText(in, kEntryBlock + kCurSr);
      SetFieldInt16(in, BTCHNODEC, DecimalsOf(in, currency));
      if (currency == FieldText(in, kMiscBlock + kCurSr))
        CopyBlock(in, kMiscBlock, kEntryBlock);
      else if (currency == FieldText(in, kBankBlock + kCurSr))
        CopyBlock(in, kBankBlock, kEntryBlock);
      else
        SetBlock(in, kEntryBlock, FieldText(in, kEntryBlock + kRtTyp), DateOf(in, DATE));
      return RecomputeAmounts(in);
    }
    case BT2GLRTTYP:
    case BT2GLDATE:
      SetFieldText(in, CHARGECODE, "01");
      SetBlock(in, kEntryBlock, FieldText(in, kEntryBlock + kRtTyp),
               field == BT2GLDATE ? DateOf(in, BT2GLDATE) : DateOf(in, DATE));
      CopyToOthers(in, kEntryBlock);
      return RecomputeAmounts(in);
    case BK2GLRTTYP:
    case BK2GLDATE:
      SetBlock(in, kBankBlock, FieldText(in, kBankBlock + kRtTyp),
               field == BK2GLDATE ? DateOf(in, BK2GLDATE) : DateOf(in, DATE), false);
      CopyToOthers(in, kBankBlock);
      return 0;
    case MS2GLRTTYP:
    case MS2GLDATE:
      SetBlock(in, kMiscBlock, FieldText(in, kMiscBlock + kRtTyp),
               field == MS2GLDATE ? DateOf(in, MS2GLDATE) : DateOf(in, MS2GLDATE));
      CopyToOthers(in, kMiscBlock);
      return RecomputeAmounts(in);
    case BK2GLRATE: {
      RatePut(in, kBankBlock);
      Status s = 0;
      if (FieldText(in, kBankBlock + kCurSr) == functional) {
        SetBlockRate(in, BK2GLRATE, kOne);
        return 0;
      }
      if (FieldText(in, kBankBlock + kCurSr) != FieldText(in, kEntryBlock + kCurSr)) {
        CopyBlock(in, kBankBlock, kMiscBlock);
        s = RecomputeAmounts(in);
      }
      SpreadTest(in, kBankBlock);
      return s;
    }
    case BT2GLRATE: {
      RatePut(in, kEntryBlock);
      if (entry_functional) {
        SetBlockRate(in, BT2GLRATE, kOne);
        return 0;
      }
      CopyToOthers(in, kEntryBlock);
      const Status s = RecomputeAmounts(in);
      SpreadTest(in, kEntryBlock);
      return s;
    }
    case MS2GLRATE: {
      RatePut(in, kMiscBlock);
      const Status s = RecomputeAmounts(in);
      SpreadTest(in, kMiscBlock);
      return s;
    }
    default:
      return 0;
  }
}

}  // namespace qm::batch::entry
