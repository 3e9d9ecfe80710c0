// QM0009 batch control: record initialisation, which gives a new batch its
// number from the options' NBTCHNUM and inserts it at once, so that the
// batch row exists as soon as its number is given.
#include <cstring>

#include "batch_control.h"
#include "framework/session_lines.h"
#include "host/runtime/subview_calls.h"
#include "framework/message_posting.h"
#include "framework/resource_locks.h"
#include "framework/standalone_slots.h"
#include "host/core/decimal.h"
#include "host/services/session.h"
#include "framework/slots.h"

namespace qm::batch::control {

using namespace framework;

namespace {

constexpr std::int32_t kBatchDescription = 11825;

// The next batch number: NBTCHNUM of the options record, raised by one
// under the options counter lock, so that two sessions never receive the
// same number. No number is given while a batch generation runs.
Status NextBatchNumber(Instance& in, std::int32_t* number) {
  for (const GenerationMarker* m : {&kMarkerMatchedLines, &kMarkerAdjustments, &kMarkerReversal})
    if (const Status busy = MarkerTest(in, *m); busy != 0) return busy;
  QmViewHandle options;
  if (!framework::SlotView(in, kOptions, &options)) return vs::kSubviewLoad;
  OptionsWait wait;
  wait.meter = true;
  const Status s = OptionsCounterUpdate(
      in,
      [&] {
        Status r = SvInit(options);
        if (!IsError(r)) r = SvRead(options);
        if (IsError(r)) {
          ErrPost(in, 37306, MessageArg::Text("QMOPTIO"));
          return r;
        }
        std::int32_t n = 0;
        r = SvGet(options, options::NBTCHNUM, &n, sizeof n);
        const std::int32_t next = n + 1;
        if (!IsError(r)) r = SvPut(options, options::NBTCHNUM, &next, sizeof next, 1);
        if (!IsError(r)) r = SvUpdate(options);
        if (!IsError(r)) r = SvPost(options);
        if (!IsError(r)) *number = n;
        return r;
      },
      wait);
  return s;
}

// A batch inserted under a number of its own (an imported batch, not one
// Init numbered) moves NBTCHNUM past it under the same lock, so that the
// next new batch does not take its number.
Status NumberPast(Instance& in, std::int32_t number) {
  QmViewHandle options;
  if (!framework::SlotView(in, kOptions, &options)) return vs::kSubviewLoad;
  return OptionsCounterUpdate(in, [&] {
    Status r = SvInit(options);
    if (!IsError(r)) r = SvRead(options);
    std::int32_t n = 0;
    if (!IsError(r)) r = SvGet(options, options::NBTCHNUM, &n, sizeof n);
    if (IsError(r) || n > number) return r;
    const std::int32_t next = number + 1;
    r = SvPut(options, options::NBTCHNUM, &next, sizeof next, 1);
    if (!IsError(r)) r = SvUpdate(options);
    if (!IsError(r)) r = SvPost(options);
    return r;
  });
}

Status Generate(Instance& in) {
  std::int32_t n = 0;
  const Status s = NextBatchNumber(in, &n);
  if (IsError(s)) return s;
  const std::string id = Digits(n, kBatchIdSize);
  SetFieldText(in, BATCHID, id);
  char text[30];
  MessageFormat(in, kBatchDescription, id, "", "", text, sizeof text);
  std::memcpy(in.FieldPtr(TEXTDESC), text, sizeof text);
  return s;
}

}  // namespace

Status Insert(Instance& in) {
  const Status s = VwInsert(in);
  if (IsError(s) || in.InMode(kModeSystemWriter)) return s;
  const std::string id = FieldText(in, BATCHID);
  const bool digits =
      !id.empty() && id.find_first_not_of("0123456789") == std::string::npos;
  return digits ? Merge(s, NumberPast(in, std::stoi(id))) : s;
}

Status RecordDefaults(Instance& in) {
  ControlState& st = StateOf(in);
  const SessionBlock& sb = framework::SessionBlockOf(in);
  SetFieldText(in, BATCHID, "000001");
  framework::SetFieldSessionDate(in, DATECREATE);
  framework::SetFieldSessionDate(in, DATEEDITED);
  framework::SetFieldSessionDate(in, EFTPRODATE);
  SetFieldText(in, BANKCODE, !st.new_bank.empty() ? st.new_bank : st.default_bank);
  SetFieldText(in, ACTIVESW, "A");
  SetFieldText(in, SRCELEDGER, "QM");
  SetFieldText(in, USERID, SessionUser(in));
  SetFieldInt32(in, NEXTENTRY, 1);
  // The yes/no lists start with Yes: the switches are set to No here.
  for (const std::int32_t f : {SWPRINTDEP, SINGLEREF, SWTOPOST, PROCESSCMD})
    SetFieldInt16(in, f, 0);
  st.security_min = st.security_max = 0;
  st.security_bank.clear();
  std::int16_t decimals = 3;
  if (sb.multicurrency == 0) {
    host::services::Currency currency;
    const std::string home(sb.home_currency.data(), sb.home_currency.size());
    if (host::services::Session* s = SessionOf(in);
        s != nullptr && s->data().FindCurrency(home, &currency) == 0)
      decimals = static_cast<std::int16_t>(currency.decimals);
  }
  SetFieldInt16(in, BTCHDEC, decimals);
  // The bank details of the bank the new batch takes.
  Status s = GetBankDetails(in, true, false);
  SetFieldText(in, DEPPREF, st.deposit_prefix);
  return IsError(s) ? 0 : s;
}

Status BatchInit(Instance& in, int mode) {
  if ((mode & 0x30) == 0x10) return 0;
  bool generate = false;
  switch (mode & 3) {
    case 1: generate = ZeroKey(in, BATCHID); break;
    case 2:
    case 3: generate = true; break;
    default: break;
  }
  const bool insert = generate && ((mode & 0x0C) == 0 || (mode & 0x0C) == 4);
  Status s = RecordInit(in, mode);
  if (IsError(s) || !generate) return s;
  const Status number = Generate(in);
  if (IsError(number)) {
    // No number: the record keeps the default key and nothing is written.
    SetFieldText(in, BATCHID, "000001");
    return number;
  }
  CleanRecord(in);
  if (insert) s = Merge(s, VwInsert(in));
  return s;
}

}  // namespace qm::batch::control
