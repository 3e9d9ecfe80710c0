// QM0091 Create G/L Batch (process view QMGLTR, no stored rows): with
// SWCREATEGL 1, Process transfers every QM G/L control row not yet
// transferred, up to posting sequence THRPOSTSEQ, into a G/L batch (the
// transfer engine in range mode, shared/gl_transfer.h), and posts the batch
// when the options ask for it.
//
// The run holds the company's posting lock ("QMPOST") from start to end: it
// writes the same rows a posting run writes and transfers, so the two never
// run side by side; a run refused the lock writes nothing (38052). Each run
// has its own process-log entry ("QMGLTR"), which its diagnostics fill and
// which ends "completed with errors" when the run fails or its batch could
// not be posted.
#include <cstdio>
#include <string>

#include "QMGLTR/layout.h"
#include "framework/forms/process_form.h"
#include "framework/message_posting.h"
#include "framework/meters.h"
#include "framework/resource_locks.h"
#include "framework/session_block.h"
#include "framework/standalone_slots.h"
#include "framework/routines.h"
#include "framework/view_library.h"
#include "framework/forms/process_support.h"
#include "views/glentries/shared/gl_transfer.h"
#include "host/services/process_log.h"
#include "host/services/session.h"
#include "host/core/field_type.h"
#include "framework/slots.h"

namespace qm::glentries::QMGLTR {
namespace {

using namespace framework;
using host::core::FieldType;


constexpr FieldRecord kStored[] = {{"SWCREATEGL", 0, 2, FieldType::kInt16, 0},
                                   {"THRPOSTSEQ", 2, 4, FieldType::kInt32, 0}};
constexpr std::uint16_t kDescriptions = 5500;  // the view's name; field n at + n
constexpr FieldEntry kFields[] = {
    {0, -1, 0, nullptr, nullptr, 0, 0},
    {kDescriptions + SWCREATEGL, 0, 0, nullptr, nullptr, 0, 0},
    {kDescriptions + THRPOSTSEQ, 0, 1, nullptr, nullptr, 0, 0},
};
constexpr std::int32_t kExposed[] = {SWCREATEGL, THRPOSTSEQ};

constexpr SubviewEntry kSubviews[] = {
    {"QM0001", 0, 0, 0, 0}, {"QM0003", 0, 0, 0, 0}, {"QM0034", 0, 0, 0, 0},
    {"QM0035", 0, 0, 0, 0}, {"QM0036", 0, 0, 0, 0}, {"QM0018", 0, 0, 0, 0},
    {"QM0028", 0, 0, 0, 0}, {"QM0518", 0, 0, 0, 0}, {"QM0517", 0, 0, 0, 0},
    {"QM0031", 0, 0, 0, 0}, {"QM0097", 0, 0, 0, 0}, {"QM0500", 0, 0, 0, 0},
    {"GL0008", 0, 0, 0, 0}, {"GL0006", 0, 0, 0, 0}, {"GL0010", 0, 0, 0, 0},
    {"GL0005", 0, 0, 0, 0}, {"GL0002", 0, 0, 0, 0}, {"GL0402", 0, 0, 0, 0},
    {"GL0030", 0, 0, 0, 0}, {"GL0001", 0, 0, 0, 0}, {"GL0401", 0, 0, 0, 0},
    {"QM0034", 0, 0, 0, 0}, {"QM0035", 0, 0, 0, 0}, {"QM0036", 0, 0, 0, 0},
    {"QM0029", 0, 0, 0, 0},
};
// The slots of the list above, as the engine names them.
constexpr GLTransferSlots kSlots{
    .options = 0, .banks = 1, .control = 2, .lines = 3, .entries = 4, .transactions = 5,
    .journal_headers = 6, .journal_header_values = 7, .journal_detail_values = 8,
    .optional_setup = 11, .gl_batches = 12, .gl_headers = 13, .gl_lines = 14, .gl_options = 15,
    .gl_sources = 16, .gl_line_values = 17, .gl_post = 18, .gl_accounts = 19,
    .gl_account_values = 20, .control2 = 21, .lines2 = 22, .entries2 = 23,
    .journal_details = 24};

constexpr ViewDefinition kDefinition{
    {"QMGLTR", 6, kStored}, {nullptr, 0, {}}, kFields, kExposed, {}, kSubviews, {}, {}};
constexpr LibraryConstants kConstants{
    "QM0091", "qmgltr", "67A", host::core::Date{20240101}, kDescriptions, kDescriptions,
    31, 31, 0, {kSlotNone, kSlotNone, kSlotNone, kSlotNone, kSlotNone}};

constexpr std::int32_t kCaption = 35890;
constexpr std::int32_t kLockRefused = 38052;
constexpr std::int32_t kDiagnosticMessage = 37388;
constexpr const char* kPostingLock = "QMPOST";
constexpr const char* kProgram = "QMGLTR";
constexpr std::size_t kRoutineWidthOnError = 40;

// The run's process-log entry: added when the run starts (its text the
// caption), its text replaced by each diagnostic, ended with the run. A log
// that cannot be written leaves the run without an entry.
class RunLog {
 public:
  explicit RunLog(Instance& in) : in_(in) {
    host::services::Session* s = SessionOf(in_);
    if (s == nullptr) return;
    key_ = s->company_id();
    host::services::ProcessLogRecord record;
    ErrTextBuild(in_, key_, kProgram, kCaption, {}, {}, {}, &record);
    if (s->process_log().Add(record, &entry_) != 0) entry_ = 0;
  }
  // Replaces the entry's text with message `number`.
  void Message(std::int32_t number, std::string_view text1 = {}, std::string_view text2 = {},
               std::string_view text3 = {}) {
    host::services::Session* s = SessionOf(in_);
    if (s == nullptr || entry_ == 0) return;
    host::services::ProcessLogRecord record;
    ErrTextBuild(in_, key_, kProgram, number, text1, text2, text3, &record);
    s->process_log().UpdateText(entry_, record.text);
  }
  // The diagnostic of a failed step: message 37388 with the status in four
  // characters, the routine (40 characters at most after a failure), the
  // current QM batch and entry when there is one, and the last message of
  // the session's error list.
  void Diagnostic(std::string_view routine, Status status, std::string_view batch = {},
                  std::string_view entry = {}) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%4d", static_cast<int>(status));
    std::string text(status != 0 ? routine.substr(0, kRoutineWidthOnError) : routine);
    if (!batch.empty()) text += " Batch:" + std::string(batch) + "-" + std::string(entry);
    std::string last;
    host::services::Session* s = SessionOf(in_);
    if (s != nullptr && !s->errors().empty()) last = s->errors().messages().back().text;
    Message(kDiagnosticMessage, digits, text, last);
  }
  void End(bool failed) {
    host::services::Session* s = SessionOf(in_);
    if (s == nullptr || entry_ == 0) return;
    s->process_log().End(entry_, failed ? host::services::ProcessLogState::kCompletedWithErrors
                                        : host::services::ProcessLogState::kCompleted);
    entry_ = 0;
  }

 private:
  Instance& in_;
  std::string key_;
  std::int32_t entry_ = 0;
};

// Opens the banks, the optional-field setup and the posting-journal views,
// and composes the journal views: the header with its lines and values, a
// line with its header and values, the values with their header or line.
// The transfer reads a journal entry's values through them.
Status OpenJournalViews(Instance& in, RunLog& log) {
  for (int slot : {kSlots.banks, kSlots.journal_detail_values, kSlots.journal_header_values,
                   kSlots.optional_setup, kSlots.journal_details, kSlots.journal_headers}) {
    if (const Status s = standalone::SubviewEnsureOpen(in, slot); IsError(s)) {
      log.Diagnostic("ComposeQMPjnlViews", s);
      return 1000;
    }
  }
  // QMPJDT's subview list holds QMPJDTO fourth.
  const standalone::ComposeRow rows[] = {
      {kSlots.journal_headers, 2, {kSlots.journal_details, kSlots.journal_header_values}},
      {kSlots.journal_details, 4, {kSlots.journal_headers, -1, -1, kSlots.journal_detail_values}},
      {kSlots.journal_header_values, 1, {kSlots.journal_headers}},
      {kSlots.journal_detail_values, 1, {kSlots.journal_details}},
  };
  if (const Status s = standalone::SubviewsCompose(in, rows); IsError(s)) {
    log.Diagnostic("ComposeQMPjnlViews", s);
    return 1000;
  }
  return 0;
}

// The run; false in *failed when it answered 0 and its G/L batch, if it was
// to be posted, was posted.
Status Run(Instance& in, RunLog& log, bool* failed) {
  GLTransfer engine(in, kSlots);
  Status s = engine.Start();
  if (!IsError(s)) s = OpenJournalViews(in, log);
  if (!IsError(s)) s = engine.RangeRun(FieldInt32(in, THRPOSTSEQ));
  standalone::SubviewsClose(in);
  *failed = IsError(s);
  if (!IsError(s) && engine.options.auto_post) {
    *failed = IsError(engine.GLTPostBatch()) || engine.batch_refused();
    standalone::SubviewsClose(in);
  }
  return s;
}

Status Process(Instance& in) {
  if (FieldInt16(in, SWCREATEGL) != 1) return 0;
  RunLog log(in);
  if (ResourceLock(in, kPostingLock) != 0) {
    ErrPost(in, kLockRefused);
    log.Message(kLockRefused);
    log.End(true);
    return 1000;
  }
  Status s = 1000;
  bool failed = true;
  if (MeterOpen(in, kCaption) == 0) {
    ErrPost(in, kCaption);
  } else {
    s = Run(in, log, &failed);
    MeterClose(in);
  }
  ResourceUnlock(in, kPostingLock);
  log.End(failed);
  return s;
}

Hooks MakeHooks() {
  Hooks h;
  h.open = SessionBlockOpen;
  h.close = framework::CloseWithSlots;
  h.get = ProcessGet;
  h.process = Process;
  return h;
}
const Hooks kHooks = MakeHooks();
const ViewLibrary kLibrary{kDefinition, kConstants, kHooks};

}  // namespace
}  // namespace qm::glentries::QMGLTR

QM_VIEW_LIBRARY_FORM_ENTRY_POINTS(qm::glentries::QMGLTR::kLibrary, qm::framework::kProcessForm)
