// QM0095 posting: the posting run (run.h).
#include "run.h"

#include "diagnostics.h"
#include "eft_writer.h"
#include "framework/forms/process_support.h"
#include "framework/message_posting.h"
#include "framework/meters.h"
#include "framework/transaction_modes.h"
#include "framework/resource_locks.h"
#include "framework/routines.h"
#include "framework/system_run.h"
#include "host/runtime/call_context.h"
#include "host/services/process_log.h"
#include "host/services/security.h"
#include "host/services/session.h"
#include "opening.h"
#include "run_steps.h"
#include "totals.h"

namespace qm::posting {

using namespace framework;
using host::services::ProcessLogState;

namespace {

constexpr std::string_view kPostingLock = "QMPOST";
constexpr std::int32_t kRightsRefused = 10123;
constexpr std::int32_t kMeterCaption = 37952, kMeterRange = 37960;
constexpr std::int32_t kLogStarted = 38053, kLockRefused = 38052, kOpeningFailed = 38061;
constexpr std::int32_t kMeterRefused = 37343, kBeginFailed = 38006, kRunFailed = 38005;
constexpr std::int32_t kOneBatch = 37965, kBatches = 37966, kNoBatch = 37967, kOneError = 37969,
                       kErrors = 37970, kEftFiles = 37989;

bool Granted(const Instance& in, std::string_view right) { return UserGranted(in, right); }

// A reversal view posts the reversal batch it generated with the right to
// reverse ("QMREV"), which it checked itself; a user allowed to reverse need
// not be allowed to post batches. The pass holds only for a run another view
// started (the reversal view) with SWREVBATCH 1: a screen or script putting
// SWREVBATCH itself still needs a posting right.
bool ReversalRun(Instance& in) {
  return host::runtime::CalledByView() && FieldInt16(in, kSwRevBatch) == 1 &&
         Granted(in, "QMREV");
}

// Adds the run's log entry. A log that cannot be written leaves a trace
// line; the run goes on without an entry.
void LogOpen(Instance& in) {
  RunState& st = RunStateOf(in);
  host::services::Session* s = SessionOf(in);
  if (s == nullptr) return;
  st.log_key = host::core::Fixed(s->company_id(), 6) + st.program;
  host::services::ProcessLogRecord record;
  ErrTextBuild(in, s->company_id(), st.program, kLogStarted, {}, {}, {}, &record);
  st.log_text = record.text;
  st.log_status = s->process_log().Add(record, &st.log_entry);
  if (st.log_status != 0) {
    st.log_entry = 0;
    s->Trace("QMPOST: the process log could not be written (status " +
             std::to_string(st.log_status) + ")");
  }
}

void LogEnd(Instance& in, ProcessLogState state) {
  RunState& st = RunStateOf(in);
  host::services::Session* s = SessionOf(in);
  if (s == nullptr || st.log_entry == 0) return;
  st.log_status = s->process_log().End(st.log_entry, state);
  if (st.log_status != 0)
    s->Trace("QMPOST: the process log entry could not be ended (status " +
             std::to_string(st.log_status) + ")");
  st.log_entry = 0;
}

void BlankCurrent(RunState& st) {
  st.batch.assign(kBatchIdSize, ' ');
  st.entry.assign(kEntryNoSize, ' ');
}

// The run failed once its meter was open (opening the views, beginning the
// transaction, the work inside it or the commit): everything the
// transaction wrote is undone, the views, meter and lock are let go, and the
// log entry ends with errors.
Status FailurePath(Instance& in) {
  RunState& st = RunStateOf(in);
  if (st.in_transaction) {
    TransactionRollback(in);
    st.in_transaction = false;
  }
  ClosePostingViews(in);
  CloseSubledgerViews(in);
  MeterClose(in);
  ResourceUnlock(in, kPostingLock);
  if (st.eft_errors > 0 || st.batch_passed) ErrPost(in, kRunFailed);
  // A run that rolled back posted nothing, whatever passed before: its
  // entry ends with errors, so that the log never shows it as done.
  LogEnd(in, ProcessLogState::kCompletedWithErrors);
  // No file of a run that rolled back is delivered.
  EftOutputAbort(in);
  return vs::kGeneral;
}

// What the run posted, in one message: its number and its arguments.
struct PostedResult {
  std::int32_t number;
  std::string first, second;
};

PostedResult PostedResultOf(const RunState& st) {
  const std::string sequence = std::to_string(st.options.npstseqn);
  if (st.batches_posted == 1) return {kOneBatch, sequence, {}};
  if (st.batches_posted > 1) return {kBatches, CountText(st.batches_posted), sequence};
  return {kNoBatch, {}, {}};
}

void PostSummary(Instance& in) {
  const RunState& st = RunStateOf(in);
  const PostedResult result = PostedResultOf(st);
  if (result.number == kBatches)
    MessagePost(in, result.number, MessageArg::Text(result.first), MessageArg::Text(result.second));
  else if (result.number == kOneBatch)
    MessagePost(in, result.number, MessageArg::Text(result.first));
  else
    MessagePost(in, result.number);
  if (st.errors_written == 1)
    MessagePost(in, kOneError);
  else if (st.errors_written > 1)
    MessagePost(in, kErrors, MessageArg::Text(CountText(st.errors_written)));
  if (st.eft_files > 0) MessagePost(in, kEftFiles, MessageArg::Text(CountText(st.eft_files)));
}

// The run's work inside its transaction (the options, the batch loop, the
// error batches, the posting sequence, the posted totals, the G/L records
// check and the G/L transfer): 0, or the failure (already reported).
Status InTransaction(Instance& in) {
  RunState& st = RunStateOf(in);
  if (IsError(OptionsRead(in))) return vs::kGeneral;
  MeterText(in, kMeterRange, st.batch_from + " - " + st.batch_to + " ");
  if (BatchesPost(in) != 0 || LedgerBatchTotalsWrite(in) != 0) return vs::kGeneral;
  BlankCurrent(st);
  if (ErrorBatchesCreate(in) != 0) return vs::kGeneral;
  BlankCurrent(st);
  if ((st.something_posted != 0 || st.errors_written > 0) && UpdateCompany(in) != 0)
    return vs::kGeneral;
  if (CheckPostedTotals(in) != 0) return vs::kGeneral;
  if (st.post_type == kPost && st.entries_processed > 0 &&
      st.entries_processed > st.entries_refused && GlRecordsCheck(in) != 0)
    return vs::kGeneral;
  if (st.options.trnsfrgl == 1 && st.something_posted != 0 && IsError(GlTransfer(in)))
    return vs::kGeneral;
  return 0;
}

}  // namespace

Status PostingRun(Instance& in) {
  RunState& st = RunStateOf(in);
  st = RunState{};
  st.post_type = FieldInt16(in, kPostType);

  if (!(Granted(in, "QMPSTBL") || Granted(in, "QM1500") || ReversalRun(in)) ||
      (FieldInt16(in, kSwLockTr) == 1 && !Granted(in, "QMLOCKR"))) {
    ErrPost(in, kRightsRefused);
    return vs::kGeneral;
  }

  LogOpen(in);
  if (ResourceLock(in, kPostingLock) != 0) {
    ErrPost(in, kLockRefused);
    LogMessage(in, kLockRefused);
    LogEnd(in, ProcessLogState::kCompletedWithErrors);
    return 0;
  }
  st.running = true;
  // The run writes the batches it closes (their entries, their status),
  // past the checks a user's writes into a closed batch meet.
  const SystemRun run(in, "posting");
  st.bank_from = FieldText(in, kBankCodeFr);
  st.bank_to = FieldText(in, kBankCodeTo);
  st.batch_from = host::core::Fixed(FieldText(in, kBatchIdFr), kBatchIdSize);
  st.batch_to = host::core::Fixed(FieldText(in, kBatchIdTo), kBatchIdSize);

  if (MeterOpen(in, kMeterCaption) == 0) {
    ErrPost(in, kMeterRefused);
    ResourceUnlock(in, kPostingLock);
    LogMessage(in, kMeterRefused);
    LogEnd(in, ProcessLogState::kCompletedWithErrors);
    st.running = false;
    return 0;
  }

  if (IsError(OpenPostingViews(in, st.post_type))) {
    LogMessage(in, kOpeningFailed);
    st.running = false;
    return FailurePath(in);
  }
  // A reversal's posting stands or falls with the reversal around it,
  // which undoes everything when the posting fails: its level takes no
  // savepoint under every entry's.
  if (IsError(ReversalRun(in) ? TransactionBeginJoined(in) : TransactionBegin(in))) {
    ErrPost(in, kBeginFailed);
    st.running = false;
    return FailurePath(in);
  }
  st.in_transaction = true;
  if (InTransaction(in) != 0) {
    st.running = false;
    return FailurePath(in);
  }
  const Status committed = TransactionCommit(in);
  st.in_transaction = false;
  if (IsError(committed)) {
    Diagnostics(in, "Posting - Commit", committed);
    st.running = false;
    return FailurePath(in);
  }

  // After the commit nothing undoes the run; a step that fails leaves the
  // log entry "completed with errors".
  bool after_commit_failed = false;
  after_commit_failed |= IsError(EftFilesDeliver(in));
  if (st.post_type != kCheques && st.options.autopostgl == 1 && st.options.trnsfrgl == 1)
    after_commit_failed |= IsError(GlBatchPost(in));
  Status answer = committed;
  const Status closed = ClosePostingViews(in);
  if (closed != 0) {
    answer = closed;
    after_commit_failed |= IsError(closed);
  }
  MeterClose(in);
  if (st.something_posted != 0) after_commit_failed |= IsError(SubledgerBatchesPost(in));
  CloseSubledgerViews(in);
  if (st.post_type != kCheques) PostSummary(in);
  ResourceUnlock(in, kPostingLock);
  // A run that went through ends its entry with what it posted; one that
  // failed after the commit keeps the failing step's diagnostic.
  if (!after_commit_failed && st.post_type != kCheques) {
    const PostedResult result = PostedResultOf(st);
    LogMessage(in, result.number, result.first, result.second);
  }
  LogEnd(in, after_commit_failed ? ProcessLogState::kCompletedWithErrors
                                 : ProcessLogState::kCompleted);
  st.running = false;
  return answer;
}

}  // namespace qm::posting
