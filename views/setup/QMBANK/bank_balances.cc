// QM0003 bank accounts: the computed fields a Get recomputes, the bank's
// balances in the functional currency and what Bank Services says of the
// bank now (multicurrency, inactive and since when).
#include <string>

#include "bank_balances.h"
#include "framework/message_posting.h"
#include "framework/routines.h"
#include "host/core/bytes.h"
#include "host/core/date_time.h"
#include "host/core/decimal.h"
#include "host/services/currency_converter.h"
#include "modules/bk_layout.h"
#include "modules/cs_layout.h"
#include "framework/view_record.h"
#include "host/runtime/subview_calls.h"
#include "framework/slots.h"

namespace qm::setup::banks {

using namespace framework;
namespace core = host::core;

namespace {

namespace BK0001 = host::modules::BK0001;
namespace CS0120 = host::modules::CS0120;

constexpr int kAmountSize = 10, kAmountDecimals = 3;
// The table of the transaction headers (QM0018) that the balance query sums.
constexpr std::string_view kTransactionTable = "QMTRHD";

// Functional-currency field and the bank-currency amount it shows.
struct Pair {
  std::int32_t functional, amount;
};
constexpr Pair kPairs[] = {
    {QMBANK::BALRUNOPHC, QMBANK::BALRUNOPEN},
    {QMBANK::BALRUNCUHC, QMBANK::BALRUNCURR},
    {QMBANK::BALRUNBKHC, QMBANK::BALRUNBANK},
    {QMBANK::OVERDRAFHC, QMBANK::AMTOVRDRFT},
};

core::Decimal& QuerySum(Instance& in) { return ViewStateOf<BankState>(in).query_sum; }

core::Decimal Amount(Instance& in, std::int32_t field) {
  core::Decimal d;
  core::PackedRead(in.FieldPtr(field), kAmountSize, kAmountDecimals, &d);
  return d;
}

bool Foreign(Instance& in) {
  const auto& home = framework::SessionBlockOf(in).home_currency;
  return FieldText(in, QMBANK::CODECURN) != std::string(home.data(), home.size());
}

void Trace(Instance& in, std::string_view what) {
  if (host::services::Session* s = SessionOf(in)) s->Trace(std::string(what));
}

// The amount at the rate of RATETYPE on the session date; a missing rate is
// forced to 1.
Status Convert(Instance& in, const core::Decimal& amount, core::Decimal* out) {
  const auto& home = framework::SessionBlockOf(in).home_currency;
  host::services::CurrencyConverter c;
  if (host::services::CurrencyConverter::Create(*SessionOf(in), FieldText(in, QMBANK::CODECURN),
                                                std::string(home.data(), home.size()),
                                                SessionOf(in)->date(), &c) != 0) {
    Trace(in, "Currency conversion create error");
    return vs::kGeneral;
  }
  c.SetRateType(FieldText(in, QMBANK::RATETYPE));
  core::Decimal rate;
  host::services::RateOperation op;
  if (c.CurrentRate(&rate, &op) != 0 &&
      c.ForceRate(core::Decimal(10000000, 7), host::services::RateOperation::kMultiply) != 0) {
    Trace(in, "Currency conversion rate force error");
    return vs::kGeneral;
  }
  core::Decimal converted;
  if (c.ToFunctional(amount, &converted) != 0) return vs::kGeneral;
  return converted.Round(FieldInt16(in, QMBANK::BANKNODEC), out);
}

Status FillFunctional(Instance& in, const Pair& p) {
  core::Decimal value = Amount(in, p.amount);
  if (Foreign(in)) {
    const bool queried =
        (p.functional == QMBANK::BALRUNCUHC || p.functional == QMBANK::BALRUNBKHC) &&
        Amount(in, QMBANK::BALOPENING).unscaled() != 0;
    if (queried) {
      value = QuerySum(in);
    } else if (Status s = Convert(in, Amount(in, p.amount), &value)) {
      return s;
    }
  }
  return core::PackedWrite(value, kAmountSize, kAmountDecimals, in.FieldPtr(p.functional));
}

// SWMCON, SWINACTIVE and INACTDATE from the Bank Services bank.
void RefreshFromBankServices(Instance& in, std::int32_t field) {
  QmViewHandle bank;
  if (!framework::SlotView(in, kBK0001, &bank) ||
      IsError(framework::ViewRecord(bank).PutText(BK0001::BANK, FieldText(in, QMBANK::BANKCODE))) ||
      IsError(SvRead(bank)))
    return;
  if (field != QMBANK::SWINACTIVE)
    host::core::StoreAt(framework::ViewRecord(bank).I16(BK0001::MULTICUR),
                        in.FieldPtr(QMBANK::SWMCON));
  if (in.InMode(framework::kModeNoChecks)) return;
  host::core::StoreAt(framework::ViewRecord(bank).I16(BK0001::INACTIVE),
                      in.FieldPtr(QMBANK::SWINACTIVE));
  SvGet(bank, BK0001::INACTDATE, in.FieldPtr(QMBANK::INACTDATE), 5);
}

}  // namespace

Status GetBank(Instance& in, std::int32_t field, void* buffer, std::int32_t size) {
  for (const Pair& p : kPairs)
    if (p.functional == field)
      if (Status s = FillFunctional(in, p)) return s;
  const bool balance =
      field >= QMBANK::BALRUNOPHC && field <= QMBANK::OVERDRAFHC && field != QMBANK::OVERDRAFT;
  if (balance || field == QMBANK::SWMCON || field == QMBANK::SWINACTIVE)
    RefreshFromBankServices(in, field);
  return VwGet(in, field, buffer, size);
}

Status QueryBalance(Instance& in) {
  QuerySum(in) = core::Decimal();
  if (!Foreign(in) || Amount(in, QMBANK::BALOPENING).unscaled() == 0) return 0;
  // A company without the transaction header table has no transactions: the
  // sum stays 0, and the query, which would fail on the missing table and
  // post the store's error to the session, is not run.
  if (DatabaseOf(in) != nullptr && !TableExists(in, kTransactionTable)) return 0;
  QmViewHandle q;
  if (!framework::SlotView(in, kCS0120, &q)) return 0;
  core::Date from, to;
  core::DateRead(in.FieldPtr(QMBANK::DATEPDSTRT), &from);
  core::DateRead(in.FieldPtr(QMBANK::DATEPDEND), &to);
  Status s = framework::ViewRecord(q).PutText(CS0120::QUERYID, "QMBANKGLSUM");
  if (!IsError(s))
    s = framework::ViewRecord(q).PutText(CS0120::PARAM1, FieldText(in, QMBANK::BANKCODE));
  if (!IsError(s)) s = framework::ViewRecord(q).PutText(CS0120::PARAM2, core::DateDigits(from));
  if (!IsError(s)) s = framework::ViewRecord(q).PutText(CS0120::PARAM3, core::DateDigits(to));
  if (!IsError(s)) s = SvProcess(q);
  if (IsError(s) || IsError(SvFetch(q))) return 0;  // no transactions in the range: 0
  std::uint8_t packed[kAmountSize];
  core::Decimal sum;
  if (!IsError(SvGet(q, CS0120::NUM2, packed, kAmountSize)) &&
      core::PackedRead(packed, kAmountSize, kAmountDecimals, &sum) == 0)
    QuerySum(in) = sum;
  return 0;
}

}  // namespace qm::setup::banks
