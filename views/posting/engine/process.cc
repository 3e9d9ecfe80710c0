// QM0095 posting: the view's field checks and hooks and the dispatch of
// Process by POSTTYPE.
#include <cstring>
#include <string>

#include "framework/message_posting.h"
#include "host/core/bytes.h"
#include "framework/routines.h"
#include "framework/system_run.h"
#include "framework/standalone_slots.h"
#include "host/db/filter.h"
#include "run.h"
#include "run_steps.h"
#include "QMBANK/layout.h"
#include "QMBCTL/layout.h"
#include "framework/slots.h"
#include "host/runtime/subview_calls.h"
#include "framework/view_record.h"

namespace qm::posting {

using namespace framework;

namespace {

constexpr Status kBankRefused = 9001;
constexpr std::int32_t kBankNotAllowed = 37364, kBankMissing = 37320;
constexpr std::int32_t kEftResult = 37989;
// A range of ready batches asked for when no batch is ready to post.
constexpr std::int32_t kNoReadyBatch = 38081;

// QM0009 batch control fields and its key ACTIVESW + BATCHID.
namespace batch_fields {
constexpr std::int32_t kBatchId = qm::batch::QMBCTL::BATCHID,
                       kActiveSw = qm::batch::QMBCTL::ACTIVESW;
constexpr std::int32_t kKeyActive = 2;
}  // namespace batch_fields

std::string ValueText(const std::uint8_t* value, int size) {
  std::string text(reinterpret_cast<const char*>(value), static_cast<std::size_t>(size));
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// The first ready batch walking `forward` from the key put before; empty
// when there is none.
std::string ReadyBatch(QmViewHandle batches, bool forward) {
  const std::string filter = "ACTIVESW = " + host::db::FilterQuote("A") + " AND SWTOPOST = 1";
  if (IsError(SvOrder(batches, batch_fields::kKeyActive))) return {};
  const ViewRecord batch(batches);
  if (!forward) {
    batch.PutText(batch_fields::kActiveSw, "B");
    batch.PutText(batch_fields::kBatchId, "zzzzzz");
  }
  if (IsError(SvBrowse(batches, filter.c_str(), forward ? 1 : 0))) return {};
  if (SvFetch(batches) != 0) return {};
  return batch.Text(batch_fields::kBatchId);
}

// POSTTYPE 2 (CHKSTATUS 0 or 1) and 4: `command` in a transaction of its
// own. A transaction that cannot begin is the command's failure: answering
// 0 would count spoiled forms as recorded. For the same reason a command
// that failed answers its failure after the rollback, not the rollback's 0.
Status InTransaction(Instance& in, Status (*command)(Instance&)) {
  const SystemRun run(in, "posting");
  if (const Status begun = TransactionBegin(in); IsError(begun)) return begun;
  const Status s = command(in);
  if (!IsError(s)) return TransactionCommit(in);
  const Status rolled_back = TransactionRollback(in);
  return IsError(rolled_back) ? rolled_back : s;
}

// A reference check answers in SWPOSTDUP; a check that could not run
// answers 1 there too (reference_checks.cc), with its messages posted, so
// the check's own status (0) is Process's answer.
Status ReferenceCheck(Instance& in, Status (*check)(Instance&, bool*)) {
  bool duplicates = true;
  const Status s = check(in, &duplicates);
  const std::int16_t flag = duplicates ? 1 : 0;
  host::core::StoreAt(flag, in.FieldPtr(kSwPostDup));
  return s;
}

}  // namespace

int ValidBankCode(Instance& in, std::int32_t field, const std::uint8_t* value) {
  if (in.InMode(kModeSystemWriter)) return 1;
  const std::string code = ValueText(value, kBankCodeSize);
  Status s = vs::kSubviewLoad;
  QmViewHandle bank;
  if (SlotView(in, kBankCheck, &bank)) {
    s = SvInit(bank);
    if (!IsError(s)) s = ViewRecord(bank).PutText(setup::QMBANK::BANKCODE, code);
    if (!IsError(s)) s = SvRead(bank);
  }
  standalone::SubviewClose(in, kBankCheck);
  if (!IsError(s)) return 1;
  if (s == kBankRefused)
    ErrPost(in, kBankNotAllowed, MessageArg::Text(UserIdOf(in)), MessageArg::Text(code));
  else
    ErrPost(in, kBankMissing, MessageArg::Text(code));
  (void)field;
  return 0;
}

Status FillReadyRange(Instance& in) {
  const std::int16_t type = FieldInt16(in, kPostType);
  if (type == kCheques || type == kPrintStatus || FieldInt16(in, kPostRange) == kRangeAsPut)
    return 0;
  QmViewHandle batches;
  std::string first, last;
  if (SlotView(in, kRangeBatches, &batches)) {
    SvInit(batches);
    first = ReadyBatch(batches, true);
    if (!first.empty()) {
      SvInit(batches);
      last = ReadyBatch(batches, false);
    }
  }
  standalone::SubviewClose(in, kRangeBatches);
  if (first.empty()) {
    ErrPost(in, kNoReadyBatch);
    return vs::kGeneral;
  }
  SetFieldText(in, kBatchIdFr, first);
  SetFieldText(in, kBatchIdTo, last.empty() ? first : last);
  SetFieldText(in, kBankCodeFr, "");
  SetFieldText(in, kBankCodeTo, "ZZZZZZZZZZZ");
  return 0;
}

Status Dispatch(Instance& in) {
  switch (FieldInt16(in, kPostType)) {
    case kEftRecreate: {
      const Status s = EftFileRecreate(in);
      MessagePost(in, kEftResult, MessageArg::Text(IsError(s) ? "0" : "1"));
      return s;
    }
    case kCheques:
      if (FieldInt16(in, kChkStatus) >= kChequesAccepted) return PostingRun(in);
      if (FieldInt16(in, kSwChkRef) != 0) return ReferenceCheck(in, ReferenceRangeCheck);
      return InTransaction(in, ChequeNumbering);
    case kPrintStatus:
      if (FieldInt16(in, kSwChkRef) != 0) return ReferenceCheck(in, ReferenceRangeCheck);
      return InTransaction(in, PrintStatusByBatch);
    case kRangeCheck:
      if (FieldInt16(in, kSwChkRef) == 0) return 0;
      return ReferenceCheck(in, BatchRangeReferenceCheck);
    default:
      return PostingRun(in);
  }
}

Status CloseRun(Instance&) { return 0; }

}  // namespace qm::posting
