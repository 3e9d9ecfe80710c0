// QM0095 posting: bank, account, company and miscellaneous-code totals,
// and the options read of a run.
#include "totals.h"

#include <array>
#include <charconv>

#include "QMMISC/layout.h"
#include "cheques.h"
#include "diagnostics.h"
#include "framework/message_posting.h"
#include "framework/resource_locks.h"
#include "framework/routines.h"
#include "framework/static_lists.h"
#include "framework/view_record.h"
#include "host/core/bytes.h"
#include "host/core/date_time.h"
#include "host/runtime/subview_calls.h"

namespace qm::posting {

using namespace framework;
using host::core::Decimal;

namespace {

// Every amount these routines add is a 10-byte field with 3 decimals.
constexpr int kAmountSize = 10, kAmountDecimals = 3;

// On success the answer is the view's own status, so a status that is not an error reaches the
// caller; an amount that cannot be decoded is an invalid value.
Status GetAmount(QmViewHandle view, std::int32_t field, Decimal* out) {
  std::uint8_t bytes[kAmountSize];
  const Status s = SvGet(view, field, bytes, kAmountSize);
  if (IsError(s)) return s;
  return host::core::PackedRead(bytes, kAmountSize, kAmountDecimals, out) == 0 ? s
                                                                              : vs::kInvalidValue;
}

// An amount that cannot be packed into the field is refused before the put, so the field keeps its
// old value.
Status PutAmount(QmViewHandle view, std::int32_t field, const Decimal& value) {
  std::uint8_t bytes[kAmountSize];
  if (host::core::PackedWrite(value, kAmountSize, kAmountDecimals, bytes) != 0)
    return vs::kInvalidValue;
  return SvPut(view, field, bytes, kAmountSize, 0);
}

// Adds `amount` to the field (get, add, put without verification).
Status AddAmount(QmViewHandle view, std::int32_t field, const Decimal& amount) {
  Decimal value;
  Status s = GetAmount(view, field, &value);
  if (IsError(s)) return s;
  // If the sum fails, the field is left as it was.
  if (value.Add(amount, &value) != 0) return vs::kInvalidValue;
  return PutAmount(view, field, value);
}

}  // namespace

// Loads the options into the run state. UpdateCompany takes the posting sequence from there, so
// this has to come first in a run.
Status OptionsRead(Instance& in) {
  using namespace options_fields;
  RunState& st = RunStateOf(in);
  const QmViewHandle options = SubviewPair(in, kOptions);
  // Instance 0 means the view is not open; the steps below are then skipped and the failure is
  // reported once.
  Status s = options.instance == 0 ? vs::kSubviewLoad : SvInit(options);
  if (!IsError(s)) s = SubviewRecord(in, kOptions).PutText(kOptionId, "QM01");
  if (!IsError(s)) s = SvRead(options);
  if (IsError(s)) {
    Diagnostics(in, "Read Company - Read QMOPTIO", s);
    return s;
  }
  RunOptions& o = st.options;
  // The field list, the sizes and the targets are parallel: the third entry of each is the posting
  // sequence, 4 bytes, into `npstseqn`. A new option needs its entry at the same place in all
  // three.
  static constexpr std::int32_t kFields[] = {kTrnsfrGl,   kConsolDate, kNPstSeqN,
                                             kGlConsolN,  kAppnToBtch, kFrcBtchLst,
                                             kAutoPostAp, kAutoPostAr, kAutoPostGl,
                                             kAutoPostPm};
  static constexpr std::int32_t kSizes[] = {2, 2, 4, 4, 2, 2, 2, 2, 2, 2};
  // Values land directly in the members' bytes, so each size above must equal the width of its
  // member.
  const std::array<std::uint8_t*, 10> to = {
      reinterpret_cast<std::uint8_t*>(&o.trnsfrgl),   reinterpret_cast<std::uint8_t*>(&o.consoldate),
      reinterpret_cast<std::uint8_t*>(&o.npstseqn),   reinterpret_cast<std::uint8_t*>(&o.glconsoln),
      reinterpret_cast<std::uint8_t*>(&o.appntobtch), reinterpret_cast<std::uint8_t*>(&o.frcbtchlst),
      reinterpret_cast<std::uint8_t*>(&o.autopostap), reinterpret_cast<std::uint8_t*>(&o.autopostar),
      reinterpret_cast<std::uint8_t*>(&o.autopostgl), reinterpret_cast<std::uint8_t*>(&o.autopostpm)};
  s = StaticBlkGet(options, StaticList{kFields, kSizes}, to);
  if (IsError(s)) Diagnostics(in, "Read Company - Read QMOPTIO", s);
  return s;
}

// Adds the run's totals to one bank record: read, add field by field, then a single update, so a
// failure on the way leaves the record unwritten. A failed read answers a general error, later
// failures their own status.
Status UpdateBank(Instance& in, std::string_view bank_code) {
  using namespace bank_fields;
  RunState& st = RunStateOf(in);
  // Accepting printed cheques has its own bank update and uses none of the totals below.
  if (st.post_type == kCheques) return ChequeBankUpdate(in, bank_code);
  const RunTotals& t = st.totals;
  const QmViewHandle bank = SubviewPair(in, kBank);
  Status s = bank.instance == 0 ? vs::kSubviewLoad : SvInit(bank);
  if (!IsError(s)) s = SubviewRecord(in, kBank).PutText(kBankCode, bank_code);
  if (!IsError(s)) s = SvRead(bank);
  if (IsError(s)) {
    Diagnostics(in, "UpdateBank - Read", s);
    return vs::kGeneral;
  }
  const std::int16_t recon = FieldInt16(in, kSwRecon);
  // The bank-side balances move for SWRECON 2 or 3, or when both the reversal-batch and
  // update-bank switches are on.
  const bool bank_balance = recon == 2 || recon == 3 ||
                            (FieldInt16(in, kSwRevBatch) != 0 && FieldInt16(in, kSwUpdtBank) != 0);
  s = AddAmount(bank, kBalRunOpen, t.before_period);
  if (!IsError(s)) s = AddAmount(bank, kBalRunCurr, t.in_period);
  Decimal current;
  // With a batch total of 500 and printed cheques of 120, the current balance rises by 380, while
  // the bank balance below takes the full 500.
  if (!IsError(s)) s = t.batch.Sub(t.printed_cheques, &current) == 0 ? s : vs::kInvalidValue;
  if (!IsError(s)) s = AddAmount(bank, kBalCurrent, current);
  if (!IsError(s) && bank_balance) {
    // Adjustments reconciled as they are posted count as reconciled too.
    const bool adjusted = recon == 3;
    // With a batch total of 500 and 20 of adjustments reconciled, mode 3 adds 520 and the other
    // cases add 500.
    s = AddAmount(bank, kBalBank, adjusted ? SumOf(t.batch, t.adjusted_reconciled) : t.batch);
    if (!IsError(s))
      s = AddAmount(bank, kBalRunBank,
                    adjusted ? SumOf(t.reconcilable, t.adjusted_reconciled) : t.reconcilable);
  }
  // The two line fields are touched together, and skipped when neither has anything to add.
  if (!IsError(s) && (!t.matched_lines.IsZero() || !t.reconciled_lines.IsZero())) {
    s = AddAmount(bank, kPlinMatch, t.matched_lines);
    if (!IsError(s)) s = AddAmount(bank, kPlinPrev, t.reconciled_lines);
  }
  if (!IsError(s)) {
    std::uint8_t date[5];
    host::core::DateWrite(SessionDateOf(in), date);
    s = SvPut(bank, kDateUpdt, date, sizeof date, 0);
  }
  // Replaces the bank's stored number with the run's, unlike the amounts, which are added.
  if (!IsError(s)) s = SvPut(bank, bank_fields::kUniquifier, &t.uniquifier, sizeof t.uniquifier, 0);
  if (!IsError(s)) s = SvUpdate(bank);
  if (!IsError(s)) s = SvPost(bank);
  if (IsError(s)) Diagnostics(in, "UpdateBank - QMBANK", s);
  return s;
}

// Adds the amount to one period total of the account. A blank account is an error, but a period
// that names no total is passed over with 0.
Status UpdateAcct(Instance& in, std::string_view account, std::string_view period,
                  const Decimal& amount) {
  using namespace account_fields;
  // Accepting printed cheques moves no total but the bank's (UpdateBank).
  if (SessionBlockOf(in).app_gl != 0 || RunStateOf(in).post_type == kCheques) return 0;
  if (account.find_first_not_of(' ') == std::string_view::npos) {
    Diagnostics(in, "UpdateAcct - Account blank", vs::kGeneral);
    ErrPost(in, 38017);
    return vs::kGeneral;
  }
  // The entry's fiscal period raises the current year's total of that
  // period (PERIOD1 to PERIOD13); the last year's stay as they were closed.
  int number = 0;
  // Period fields are padded: "03 " becomes "03". An all-blank period becomes empty, which the
  // parse below rejects.
  const std::string_view digits = period.substr(0, period.find_last_not_of(' ') + 1);
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  // The whole text must be a number from 1 to 13, so "5A", "14" and a blank period all leave the
  // account unread and unchanged.
  if (error != std::errc() || end != digits.data() + digits.size() || number < 1 || number > 13)
    return 0;
  const QmViewHandle accounts = SubviewPair(in, kAccounts);
  Status s = accounts.instance == 0 ? vs::kSubviewLoad : SvInit(accounts);
  if (!IsError(s)) s = SubviewRecord(in, kAccounts).PutText(kAcctId, account);
  if (!IsError(s)) s = SvRead(accounts);
  // The period fields are numbered one after another: period 5 is the field four after PERIOD1.
  if (!IsError(s)) s = AddAmount(accounts, kPeriod1 + number - 1, amount);
  if (!IsError(s)) s = SvUpdate(accounts);
  if (!IsError(s)) s = SvPost(accounts);
  if (IsError(s)) Diagnostics(in, "UpdateAcct - QMACCT", s);
  return s;
}

// Advances the posting sequence, starting from the value OptionsRead loaded into the run state.
Status UpdateCompany(Instance& in) {
  using namespace options_fields;
  const RunState& st = RunStateOf(in);
  if (st.post_type == kCheques) return 0;
  const QmViewHandle options = SubviewPair(in, kOptions);
  // The options record also holds the counters other work advances under
  // the options counter lock (batch numbers): the sequence is advanced
  // under it too, so that neither overwrites the other's change.
  bool read = true;
  // The record is read again inside the lock, so that the update writes back the other counters as
  // they stand now.
  const Status s = OptionsCounterUpdate(in, [&]() -> Status {
    Status r = options.instance == 0 ? vs::kSubviewLoad : SvInit(options);
    if (!IsError(r)) r = SubviewRecord(in, kOptions).PutText(kOptionId, "QM01");
    if (!IsError(r)) r = SvRead(options);
    if (IsError(r)) {
      read = false;
      return r;
    }
    // A sequence of 41 at the start of the run is stored as 42. The value in the run state is not
    // changed, so later steps still see 41.
    const std::int32_t next = st.options.npstseqn + 1;
    r = SvPut(options, kNPstSeqN, &next, sizeof next, 0);
    if (!IsError(r)) r = SvUpdate(options);
    if (!IsError(r)) r = SvPost(options);
    return r;
  });
  // `read` starts as true and turns false just when the record could not be read. A refused lock
  // or a failed write therefore reports 38038, a failed read 37306 with the table name.
  if (IsError(s) && !read) {
    Diagnostics(in, "UpdateCompany - QMOPTIO", s);
    ErrPost(in, 37306, MessageArg::Text("QMOPTIO"), MessageArg::Text("1"));
  } else if (IsError(s)) {
    Diagnostics(in, "UpdateCompany - QMOPTIO", s);
    ErrPost(in, 38038);
  }
  return s;
}

// A record that cannot be read is not an error here: the answer is 0 with `*found` false. Only a
// failure to set up the key is answered as a status, so callers must look at both.
Status PayeeRead(Instance& in, std::string_view code, bool* found) {
  const ViewRecord m = SubviewRecord(in, kMiscCodes);
  *found = false;
  Status s = SvInit(m.view());
  if (!IsError(s)) s = m.PutI16(setup::QMMISC::COMMAND, 1);
  if (!IsError(s)) s = m.PutText(setup::QMMISC::MISCCODE, code);
  if (!IsError(s)) *found = !IsError(SvRead(m.view()));
  return s;
}

Status UpdateMisc(Instance& in, std::string_view misc_code, const Decimal& amount) {
  if (misc_code.find_first_not_of(' ') == std::string_view::npos ||
      RunStateOf(in).post_type == kCheques)
    return 0;
  const QmViewHandle misc = SubviewPair(in, kMiscCodes);
  // Unlike the bank and account updates, a view that is not open is passed over without an error.
  if (misc.instance == 0) return 0;
  const ViewRecord m = SubviewRecord(in, kMiscCodes);
  bool found = false;
  Status s = PayeeRead(in, misc_code, &found);
  if (!IsError(s) && !found) return 0;
  // This covers two cases: a failed key setup answers its error, and a code that keeps no totals
  // answers a status that is not an error.
  if (IsError(s) || m.I16(setup::QMMISC::SWKEEPTOT) != 1) return s;
  // PayeeRead left the record in this same view, so the amount can be added and the record updated
  // without another read.
  s = AddAmount(misc, setup::QMMISC::YTDAMT, amount);
  if (!IsError(s)) s = SvUpdate(misc);
  if (!IsError(s)) s = SvPost(misc);
  if (IsError(s)) Diagnostics(in, "UpdateMisc - QMMISC", s);
  return s;
}

}  // namespace qm::posting
