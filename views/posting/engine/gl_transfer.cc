// QM0095 posting: the G/L side of a run (run_steps.h), through the transfer
// engine of the QM G/L entries (views/glentries/shared/gl_transfer.h) on
// the run's own subview slots.
#include "views/glentries/shared/gl_transfer.h"

#include "batch_posting.h"
#include "diagnostics.h"
#include "framework/routines.h"
#include "posting.h"
#include "run_steps.h"

namespace qm::posting {
namespace {

using glentries::GLTransfer;
using glentries::GLTransferSlots;

constexpr GLTransferSlots kSlots{
    .options = kOptions, .banks = kBank, .control = kGlCompany, .lines = kGlDetails,
    .entries = kGlEntries, .transactions = kTrHeaderSearch, .journal_headers = kPjHeader,
    .journal_header_values = kPjHeaderValues, .journal_detail_values = kPjDetailValues,
    .optional_setup = kOptFieldSetup, .gl_batches = kGlBatches, .gl_headers = kGlHeaders,
    .gl_lines = kGlLines, .gl_options = kGlOptions, .gl_sources = kGlSources,
    .gl_line_values = kGlLineValues, .gl_post = kGlPost, .gl_accounts = kGlAccounts,
    .gl_account_values = kGlAccountsExt, .control2 = kGlCompany2, .lines2 = kGlDetails2,
    .entries2 = kGlEntries2, .journal_details = kPjDetail};

constexpr Status kFailed = 1000;

}  // namespace

Status GlRecordsCheck(Instance& in) {
  const std::int32_t sequence = RunStateOf(in).options.npstseqn;
  GLTransfer transfer(in, kSlots);
  transfer.diagnostic = [&in, sequence](std::string_view what) {
    DiagnosticsSequence(in, what, 0, sequence);
  };
  return transfer.GLTRecordsCheck(sequence);
}

Status GlTransfer(Instance& in) {
  RunState& st = RunStateOf(in);
  GLTransfer transfer(in, kSlots);
  transfer.diagnostic = [&in](std::string_view what) { Diagnostics(in, what, kFailed); };
  // A reversal batch's G/L batch goes back to its caller through GLBATCHID.
  transfer.reversal_batch = BatchRunOf(in).batch_source == kReversalSource;
  transfer.batch_number_out = [&in](std::string_view batch) {
    framework::SetFieldText(in, kGlBatchId, batch);
  };
  if (framework::IsError(transfer.Start())) return kFailed;
  // The run's own sequence (read before UpdateCompany advanced it), for
  // every posting type that transfers.
  const Status s = transfer.GLTTransfer(st.options.npstseqn, st.post_type,
                                        SessionBlockOf(in).app_gl == 1);
  st.gl_batch = transfer.gl_batch();
  return s;
}

Status GlBatchPost(Instance& in) {
  GLTransfer transfer(in, kSlots);
  // A reversal batch's G/L batch is posted by its caller.
  transfer.reversal_batch = BatchRunOf(in).batch_source == kReversalSource;
  transfer.set_gl_batch(RunStateOf(in).gl_batch);
  // A batch left unposted because it does not balance is a failed step
  // too: the run's log entry ends with errors.
  const Status s = transfer.GLTPostBatch();
  return transfer.batch_refused() && !IsError(s) ? kFailed : s;
}

}  // namespace qm::posting
