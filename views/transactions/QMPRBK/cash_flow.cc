// QM0056 cash-flow projection (process view QMPRBK, no table): a screen
// puts the parameters of a projection, runs Process and prints the rows the
// compute left in QM0037 under the period dates it left in the record.
//
// PROCESSCMD 1 computes (projection.cc); 2 sets SWCASHACCT of every bank
// that has it off, 3 clears it of every bank that has it on, each in one
// host transaction; any other command answers 0 and changes nothing.
#include <array>
#include <charconv>
#include <cstring>
#include <string>

#include "QMBANK/layout.h"
#include "QMPRBK/cash_flow.h"
#include "framework/forms/process_form.h"
#include "framework/forms/single_block.h"
#include "framework/message_posting.h"
#include "framework/routines.h"
#include "framework/session_block.h"
#include "framework/slots.h"
#include "framework/view_library.h"
#include "framework/view_record.h"
#include "host/services/company_data.h"
#include "host/services/fiscal_calendar.h"
#include "host/services/session.h"
#include "host/runtime/subview_calls.h"
#include "views/transactions/shared/record_view.h"

namespace qm::transactions::QMPRBK {
namespace {

using namespace framework;
namespace bank = setup::QMBANK;

// Value lists (application strings of the QM application).
constexpr std::int16_t kValues[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
constexpr std::uint16_t kPeriodStrings[] = {11713, 11714, 11715, 11716, 11717, 11718, 11719,
                                            11720, 11721, 11722, 11723, 11724, 11725};
constexpr std::uint16_t kBudgetStrings[] = {11726, 11727, 11728, 11729, 11730, 11731, 11732,
                                            11733, 11734, 11735, 11736, 11737, 11738};
constexpr std::uint16_t kCurrencyStrings[] = {11744, 11745};
constexpr std::uint16_t kSortStrings[] = {11746, 11747, 11748};
constexpr Presentation kPeriodList{'L', 13, 0, nullptr, kValues + 1, kPeriodStrings};
constexpr Presentation kBudgetList{'L', 13, 0, nullptr, kValues + 1, kBudgetStrings};
constexpr Presentation kCurrencyList{'L', 2, 0, nullptr, kValues, kCurrencyStrings};
constexpr Presentation kSortList{'L', 3, 0, nullptr, kValues, kSortStrings};

int ValidPeriods(Instance& in, std::int32_t field, const std::uint8_t* value);

constexpr std::array<FieldEntry, kLastField + 1> MakeFields() {
  auto f = RecordFields<kLastField>(kStored, {}, kDescriptions);
  f[NOPERIODS].presentation = &kPeriodList;
  f[NOPERIODS].validate = ValidPeriods;
  f[STRTBUDGET].presentation = &kBudgetList;
  f[CURROPT].presentation = &kCurrencyList;
  f[SORTSEQ].presentation = &kSortList;
  return f;
}
constexpr std::array<FieldEntry, kLastField + 1> kFields = MakeFields();
constexpr auto kExposed = AllFields<kLastField>();

constexpr SubviewEntry kSubviews[] = {
    Sub("QM0003"), Sub("QM0018"), Sub("QM0019"), Sub("QM0023"), Sub("QM0024"),
    Sub("QM0004"), Sub("QM0037"), Sub("QM0046"), Sub("CS0002"), Sub("GL0001"),
    Sub("GL0021"), Sub("GL0103"), Sub("CS0120")};

constexpr ViewDefinition kDefinition{
    {kTable, kLength, kStored}, {nullptr, 0, {}}, kFields, kExposed, {}, kSubviews, {}, {}};
constexpr LibraryConstants kConstants{
    kRotoId, "qmprbk", "67A", host::core::Date{20240101}, kDescriptions, kDescriptions, 31, 31,
    0, {kSlotNone, kSlotNone, kSlotNone, kSlotNone, kSlotNone}};

// NOPERIODS: the fiscal calendar must know that period of FISCYR (33517
// with the year and the value otherwise).
int ValidPeriods(Instance& in, std::int32_t, const std::uint8_t* value) {
  std::int16_t periods = 0;
  std::memcpy(&periods, value, sizeof periods);
  const std::string year = FieldText(in, FISCYR);
  const host::services::Session* s = SessionOf(in);
  host::core::Date start, end;
  int y = 0;
  const bool known = s != nullptr && !year.empty() &&
                     std::from_chars(year.data(), year.data() + year.size(), y).ec == std::errc{} &&
                     periods >= 1 && periods <= kMaxPeriods &&
                     host::services::FiscalPeriodDates(*s, y, periods, &start, &end) == 0;
  if (known) return 1;
  ErrPost(in, kPeriodsBeyondYear, MessageArg::Text(year), MessageArg::Number(periods));
  PendingOf(in) = Merge(PendingOf(in), vs::kInvalidValue);
  return 0;
}

// The defaults: the periods of the company's fiscal year, the year of the
// session date from its period 1, bank-currency amounts with tax, grouped by
// account (segment 1, the account segment).
Status RecordInit(Instance& in) {
  const host::services::Session* s = SessionOf(in);
  host::services::CompanyProfile profile;
  if (s != nullptr && s->data().Profile(&profile) == 0)
    SetFieldInt16(in, NOPERIODS, static_cast<std::int16_t>(profile.fiscal_periods));
  host::services::FiscalPeriodRef period;
  if (s != nullptr && host::services::PeriodOfDate(*s, s->date(), &period) == 0) {
    SetFieldText(in, FISCYR, std::to_string(period.year));
    SetFieldInt16(in, STRTPERIOD, 1);
  }
  SetFieldInt16(in, CURROPT, 1);
  SetFieldInt16(in, SWINCLTAX, 1);
  SetFieldText(in, SEGCODE, "000001");
  SetFieldText(in, SEGDESC, "Account");
  return 0;
}

// Commands 2 and 3: every bank whose SWCASHACCT is off (2: 0 or less) or
// on (3: above 0) is switched, in one transaction with the bank view's
// Post; the Post's status is the answer, and any failure leaves every bank
// as it was.
Status SwitchAllBanks(Instance& in, bool select) {
  QmViewHandle b;
  if (!SlotView(in, kBankSlot, &b)) return vs::kSubviewLoad;
  Status s = TransactionBegin(in);
  if (IsError(s)) return s;
  const ViewRecord banks(b);
  s = ::SvBrowse(b, "", 1);
  Status fetched = 0;
  while (!IsError(s) && (fetched = ::SvFetch(b)) == 0) {
    const std::int16_t now = banks.I16(bank::SWCASHACCT);
    if (select ? now > 0 : now <= 0) continue;
    s = banks.PutI16(bank::SWCASHACCT, select ? 1 : 0);
    if (!IsError(s)) s = ::SvUpdate(b);
  }
  if (!IsError(s) && fetched != vs::kEndOfFetch && fetched != host::status::kNoMoreRecords)
    s = fetched;
  if (!IsError(s)) s = ::SvPost(b);
  if (IsError(s)) {
    TransactionRollback(in);
    return s;
  }
  const Status committed = TransactionCommit(in);
  return IsError(committed) ? committed : s;
}

Status Process(Instance& in) {
  switch (FieldInt16(in, PROCESSCMD)) {
    case 1: return Compute(in);
    case 2: return SwitchAllBanks(in, true);
    case 3: return SwitchAllBanks(in, false);
    default: return 0;
  }
}

const Hooks kHooks = transactions::ShortPutProcessHooks(RecordInit, Process);
const ViewLibrary kLibrary{kDefinition, kConstants, kHooks};

}  // namespace
}  // namespace qm::transactions::QMPRBK

QM_VIEW_LIBRARY_FORM_ENTRY_POINTS(qm::transactions::QMPRBK::kLibrary,
                                  qm::framework::kProcessForm)
