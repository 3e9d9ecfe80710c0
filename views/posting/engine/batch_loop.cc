// QM0095 posting: the batch loop (batch_posting.h).
#include <algorithm>
#include <cstdio>

#include "batch_posting.h"
#include "diagnostics.h"
#include "framework/message_posting.h"
#include "framework/meters.h"
#include "framework/resource_locks.h"
#include "framework/routines.h"
#include "views/glentries/shared/gl_values.h"
#include "host/db/filter.h"
#include "host/services/session.h"
#include "run_steps.h"
#include "totals.h"

namespace qm::posting {

using namespace framework;
using host::core::Decimal;
using host::db::FilterQuote;

namespace {

constexpr Status kFailed = 1000;
constexpr Status kBankRefused = 9001;
constexpr std::int32_t kBatchMeter = 37961, kNotReady = 38068, kBatchLocked = 38034,
                       kBankNotAllowed = 38041, kMustPrint = 37988, kSingleRefCheques = 38062,
                       kEntryCount = 38026, kVanished = 38004, kControlUpdate = 38037;
constexpr std::int16_t kPrinted = 1, kPrintedCheques = 4, kInProgress = 5, kPosted = 3;
constexpr std::int16_t kModeAny = 10;
// The batch control's mode for the run's fetch (it skips no batch of a bank
// the user may not use).
constexpr std::int16_t kModeRunFetch = 12;
constexpr int kBankLockSize = 12;

// Where the G/L entry writers report: the run's messages and diagnostics.
class RunReport : public glentries::GLReport {
 public:
  explicit RunReport(Instance& in) : in_(in) {}
  void Error(std::int32_t number, std::string_view arg) override {
    ErrPost(in_, number, MessageArg::Text(arg));
  }
  void Message(std::int32_t number, std::string_view arg) override {
    MessagePost(in_, number, MessageArg::Text(arg));
  }
  void Diagnostic(std::string_view what) override { Diagnostics(in_, what, kFailed); }

 private:
  Instance& in_;
};

}  // namespace

// The bank lock of a bank code: the code without trailing blanks and "_P",
// cut to 12 characters (a 12-character code is its own lock).
std::string BankLockName(std::string_view code) {
  std::string name(code.substr(0, code.find_last_not_of(' ') + 1));
  name += "_P";
  return name.substr(0, kBankLockSize);
}

namespace {

void BankUnlock(Instance& in) {
  BatchRun& b = BatchRunOf(in);
  if (!b.bank_lock.empty()) ResourceUnlock(in, b.bank_lock);
  b.bank_lock.clear();
}

// The batch control fields the run keeps, after every fetch.
void ReadBatch(Instance& in, const ViewRecord& c) {
  RunState& st = RunStateOf(in);
  BatchRun& b = BatchRunOf(in);
  b.batch_id = c.Raw("BATCHID");
  b.batch_desc = c.Text("TEXTDESC");
  b.source_ledger = c.Text("SRCELEDGER");
  b.batch_source = c.I16("ENTRYTYPE");
  b.batch_type = c.I16("BATCHTYPE");
  b.batch_status = c.I16("STATUS");
  b.cnt_entry = c.I32("CNTENTRY");
  b.multi_lock = c.I16("SWMULTLOCK");
  st.batch_type = b.batch_type;
  st.batch = b.batch_id;
  st.entry.assign(kEntryNoSize, ' ');
}

// Reads the bank of the batch into the run: 0, the read's status (9001:
// bank security refused it), or kind-coded failures through *error_kind.
Status BankCheck(Instance& in, std::string_view code, std::int16_t* error_kind) {
  BatchRun& b = BatchRunOf(in);
  const ViewRecord bank = SubviewRecord(in, kBank);
  Status s = bank.open() ? SvInit(bank.view()) : vs::kSubviewLoad;
  if (!IsError(s)) s = bank.PutText("BANKCODE", code);
  if (!IsError(s)) s = SvRead(bank.view());
  if (IsError(s)) {
    Diagnostics(in, "GetBank", s);
    *error_kind = s == kBankRefused ? kind::kBankSecurity : kind::kBankUnreadable;
    return s;
  }
  b.bank = BatchBank{};
  b.bank.code = bank.Raw("BANKCODE");
  b.bank.account = bank.Raw("ACCTID");
  b.bank.inactive = bank.I16("SWINACTIVE");
  b.bank.keep_alloc = bank.I16("KEEPALLOC");
  b.bank.dup_check = bank.I16("SWDUPCHECK");
  b.bank.tax_track = bank.I16("SWTAXTRACK");
  b.bank.period_start = bank.Day("DATEPDSTRT");
  b.bank.period_end = bank.Day("DATEPDEND");
  RunStateOf(in).totals.uniquifier = bank.I32("UNIQUIFIER");
  if (b.bank.inactive != 0) {
    *error_kind = kind::kBankInactive;
    return kFailed;
  }
  if (IsError(FindGLAcctRecord(in, b.bank.account, &b.bank.account_description))) {
    *error_kind = kind::kBankAccount;
    return kFailed;
  }
  glentries::GLBank& g = b.gl_bank;
  g = glentries::GLBank{};
  g.code = b.bank.code;
  g.account = b.bank.account;
  g.account_description = b.bank.account_description;
  g.gl_source = bank.Raw("GLSOURCE");
  g.decimals = bank.I16("BANKNODEC");
  g.clearing = bank.I16("SWCLRACCT") != 0;
  g.send_ref = bank.I16("SENDGLREF");
  g.send_desc = bank.I16("SENDGLDESC");
  g.send_comment = bank.I16("SENDGLCOM");
  g.send_ref_detail = bank.I16("SENDGLREFD");
  g.send_desc_detail = bank.I16("SENDGLDSTD");
  g.send_comment_detail = bank.I16("SENDGLCOMD");
  return 0;
}

// Bank Services' balancing switch of the bank (BK0001 field 17, keyed by
// the first 8 characters of the code); 0 when the record is not found.
std::int16_t BalancingSwitch(Instance& in, std::string_view code) {
  const ViewRecord bk = SubviewRecord(in, kBkBanks);
  if (!bk.open() || IsError(SvInit(bk.view()))) return 0;
  if (IsError(bk.PutText(1, code.substr(0, 8))) || IsError(SvRead(bk.view()))) return 0;
  return bk.I16(17);
}

// Marks the batch as being posted (ACTIVESW "I", STATUS 5).
Status MarkInProgress(Instance& in, const ViewRecord& c) {
  Status s = c.Mode(kModeAny);
  if (!IsError(s)) s = c.PutText("ACTIVESW", "I");
  if (!IsError(s)) s = c.PutI16("STATUS", kInProgress);
  if (!IsError(s)) s = SvUpdate(c.view());
  c.Mode(0);
  if (IsError(s)) Diagnostics(in, "BatchesPost - Update QMBCTL", s);
  return s;
}

// The run fails from inside the loop: locks given back, 38004 when the
// batch vanished, the run-failed flag.
Status LoopFailed(Instance& in, const ViewRecord& c) {
  RunState& st = RunStateOf(in);
  BatchRun& b = BatchRunOf(in);
  BatchUnlock(in);
  BankUnlock(in);
  bool exists = false;
  if (c.open() && (IsError(SvExists(c.view(), &exists)) || !exists))
    ErrPost(in, kVanished, MessageArg::Text(b.batch_id));
  st.run_failed = true;
  return kFailed;
}

// The selection of the run's batches.
std::string BatchFilter(Instance& in) {
  const RunState& st = RunStateOf(in);
  if (FieldInt16(in, kSwGetRange) == 0) return "BATCHID = " + FilterQuote(st.batch_from);
  return "BATCHID >= " + FilterQuote(st.batch_from) +
         " AND BATCHID <= " + FilterQuote(st.batch_to) +
         " AND BANKCODE >= " + FilterQuote(host::core::Fixed(st.bank_from, kBankCodeSize)) +
         " AND BANKCODE <= " + FilterQuote(host::core::Fixed(st.bank_to, kBankCodeSize)) +
         " AND SWTOPOST = 1 AND ACTIVESW = " + FilterQuote("A");
}

// One batch: 0 (posted or skipped), or 1000 when the run fails.
Status OneBatch(Instance& in, const ViewRecord& c) {
  RunState& st = RunStateOf(in);
  BatchRun& b = BatchRunOf(in);
  ReadBatch(in, c);
  const std::int16_t post_type = st.post_type;
  // A batch is ready when it is marked to post and still active: a batch
  // already posted (ACTIVESW "I") keeps SWTOPOST and would otherwise be
  // posted again when the run names it alone.
  const bool ready = c.I16("SWTOPOST") == 1 && c.Text("ACTIVESW") == "A";
  // Accepting cheques passes batches not marked to post, but never one
  // already posted: its entries have their transactions.
  if (!ready && (post_type != kCheques || c.Text("ACTIVESW") != "A")) {
    WarningPost(in, kNotReady, MessageArg::Text(b.batch_id));
    return 0;
  }
  if (ResourceLock(in, b.batch_id) != 0) {
    WarningPost(in, kBatchLocked, MessageArg::Text(b.batch_id));
    return 0;
  }
  b.batch_lock = b.batch_id;
  b.entries_in_batch = b.errors_in_batch = 0;
  st.totals = RunTotals{};
  MeterText(in, kBatchMeter, b.batch_id);

  std::int16_t error_kind = 0;
  const std::string bank_code = c.Raw("BANKCODE");
  const Status bank = BankCheck(in, bank_code, &error_kind);
  if (IsError(bank)) {
    b.error_kind = error_kind;
    b.entry_no = "00000";
    if (error_kind == kind::kBankSecurity) {
      char text[100];
      const host::services::Session* session = SessionOf(in);
      MessageFormat(in, kBankNotAllowed, session != nullptr ? session->user_id() : "",
                    host::core::TrimmedTrailingBlanksAndNuls(bank_code), {}, text, sizeof text);
      b.bank.code = bank_code;
      if (IsError(
              PostErrAdd(in, host::core::TrimmedTrailingBlanksAndNuls(std::string_view(text, sizeof text)))))
        return LoopFailed(in, c);
      BatchUnlock(in);
      return 0;
    }
    b.bank.code = bank_code;
    if (IsError(PostErrAdd(in)) || IsError(BctlUpdate(in))) return LoopFailed(in, c);
    BatchUnlock(in);
    return 0;
  }
  st.batch_passed = true;

  if (st.options.frcbtchlst == 1 && b.batch_status != kPrinted &&
      b.batch_status != kPrintedCheques && post_type != kCheques &&
      FieldInt16(in, kSwRevBatch) != 1 && b.batch_source != 4) {
    ErrPost(in, kMustPrint, MessageArg::Text(b.batch_id));
    BatchUnlock(in);
    return 0;
  }
  if (post_type != kCheques && IsError(MarkInProgress(in, c))) return LoopFailed(in, c);
  b.deposit = c.I16("SWPRINTDEP") == 1;
  b.single_ref = c.I16("SINGLEREF");
  if (post_type == kCheques && b.single_ref == 1) {
    ErrPost(in, kSingleRefCheques, MessageArg::Text(b.batch_id));
    BatchUnlock(in);
    return 0;
  }
  b.reversal = FieldInt16(in, kSwRevBatch) == 1 || b.batch_source == 4;
  b.adjustment = b.batch_source == 5;
  b.header_started = b.batch_accepted = false;
  b.deposit_ref.assign(kReferenceSize, ' ');
  if (b.deposit) {
    ++st.totals.uniquifier;
    // DEPNO holds the deposit number as digits (its last run of digits
    // counts, whatever stands before it).
    const std::string digits = host::core::TrimmedTrailingBlanksAndNuls(c.Raw("DEPNO"));
    std::size_t first = digits.size();
    while (first > 0 && digits[first - 1] >= '0' && digits[first - 1] <= '9') --first;
    std::int32_t number = 0;
    for (std::size_t i = first; i < digits.size() && number < 100000000; ++i)
      number = number * 10 + (digits[i] - '0');
    b.deposit_ref = DepositNumberText(number, c.Raw("DEPPREF"));
  }
  b.gl.balancing = BalancingSwitch(in, bank_code);
  b.gl.reversal_run = b.reversal;

  const std::string lock = BankLockName(bank_code);
  if (lock != b.bank_lock) {
    BankUnlock(in);
    // A refused bank lock does not stop the posting: it only tells other
    // work that the bank is being posted.
    if (ResourceLock(in, lock) == 0) b.bank_lock = lock;
  }

  if (BtchRead(in) != 0) return LoopFailed(in, c);
  if (b.entries_in_batch != b.cnt_entry && post_type != kCheques) {
    ErrPost(in, kEntryCount, MessageArg::Text(b.batch_id));
    return LoopFailed(in, c);
  }
  if (IsError(UpdateBank(in, bank_code))) return LoopFailed(in, c);
  ++st.batches_posted;
  if (IsError(BctlUpdate(in))) return LoopFailed(in, c);
  BatchUnlock(in);
  return 0;
}

}  // namespace

BatchRun& BatchRunOf(Instance& in) {
  if (host::services::Session* s = SessionOf(in)) return s->ModuleState<BatchRun>("QMPOST");
  static thread_local BatchRun no_session;
  return no_session;
}

std::string EntryFilter(const BatchRun& b) {
  return "BATCHID = " + FilterQuote(b.batch_id) + " AND ENTRYNO = " + FilterQuote(b.entry_no);
}

std::string DetailFilter(const BatchRun& b, std::string_view detail_no) {
  return EntryFilter(b) + " AND DETAILNO = " + FilterQuote(detail_no);
}

bool LedgerFieldsAllLeftOut(Instance& in, std::string_view ledger, std::int16_t location) {
  const RunState& st = RunStateOf(in);
  const WriterFills& held = st.fills;
  if (held.header_values_filter.empty() || held.header_values_filter != EntryFilter(BatchRunOf(in)))
    return false;
  for (const std::vector<WriterFills::HeldValue>& row : held.header_values) {
    const auto field = std::find_if(row.begin(), row.end(), [](const WriterFills::HeldValue& v) {
      return v.name == "OPTFIELD";
    });
    if (field == row.end()) return false;
    // The field as Raw reads it.
    std::string name(field->value.begin(), field->value.end());
    std::replace(name.begin(), name.end(), '\0', ' ');
    if (!st.ledger_fields_left_out.contains(LedgerFieldKey(ledger, location, name))) return false;
  }
  return true;
}

void BatchUnlock(Instance& in) {
  BatchRun& b = BatchRunOf(in);
  if (!b.batch_lock.empty()) ResourceUnlock(in, b.batch_lock);
  b.batch_lock.clear();
}

Status BatchesPost(Instance& in) {
  RunState& st = RunStateOf(in);
  st.batches_posted = st.entries_processed = st.entries_refused = st.errors_written = 0;
  st.something_posted = st.eft_files = 0;
  st.batch_passed = false;
  BatchRun& b = BatchRunOf(in);
  b = BatchRun{};
  static thread_local std::unique_ptr<RunReport> report;
  report = std::make_unique<RunReport>(in);
  b.gl.views = {SubviewPair(in, kGlCompany), SubviewPair(in, kGlEntries), SubviewPair(in, kGlDetails),
                SubviewPair(in, kBkCurrencies), SubviewPair(in, kGlAccounts)};
  b.gl.report = report.get();
  b.gl.sequence = st.options.npstseqn;
  b.gl.post_type = st.post_type;
  const auto& block = SessionBlockOf(in);
  b.gl.company_id =
      host::core::TrimmedTrailingBlanksAndNuls({block.company_id.data(), block.company_id.size()});
  b.gl.functional_currency =
      host::core::TrimmedTrailingBlanksAndNuls({block.home_currency.data(), block.home_currency.size()});

  const ViewRecord c = SubviewRecord(in, kBatchControl);
  Status s = c.open() ? SvInit(c.view()) : vs::kSubviewLoad;
  if (!IsError(s)) s = c.PutText("ACTIVESW", " ");
  if (!IsError(s)) s = c.PutText("BATCHID", "");
  if (!IsError(s)) s = SvOrder(c.view(), 0);
  const std::string filter = BatchFilter(in);
  if (!IsError(s)) s = SvBrowse(c.view(), filter.c_str(), 1);
  if (IsError(s)) {
    Diagnostics(in, "BatchesPost - Browse QMBCTL", s);
    st.run_failed = true;
    return kFailed;
  }
  for (;;) {
    // The batch control shows the run the batches of banks the user may not
    // use: the run's own read of the bank refuses each (kind 19).
    Status f = c.Mode(kModeRunFetch);
    if (!IsError(f)) f = SvFetch(c.view());
    c.Mode(0);
    if (IsError(f)) break;
    if (OneBatch(in, c) != 0) return kFailed;
  }
  BankUnlock(in);
  if (st.entries_processed > 0 && st.entries_processed > st.errors_written) {
    st.something_posted = 1;
    if (IsError(b.gl.GLTransCtlUpdate())) {
      st.run_failed = true;
      return kFailed;
    }
  } else if (IsError(b.gl.GLTransCtlCount())) {
    // The entries' held count is written whatever else the run does.
    st.run_failed = true;
    return kFailed;
  }
  return 0;
}

Status BctlUpdate(Instance& in) {
  RunState& st = RunStateOf(in);
  BatchRun& b = BatchRunOf(in);
  const ViewRecord c = SubviewRecord(in, kBatchControl);
  std::int16_t status = kPosted;
  Status s = 0;
  if (st.post_type == kCheques) {
    if (FieldInt16(in, kChkStyle) > 2) return 0;
    status = kPrintedCheques;
  } else {
    s = c.PutText("ACTIVESW", "I");
    if (!IsError(s)) s = c.PutI32("POSTSEQ", st.options.npstseqn);
    if (!IsError(s)) s = c.PutI32("CNTERROR", b.errors_in_batch);
  }
  if (!IsError(s)) s = c.PutI16("STATUS", status);
  if (!IsError(s)) s = c.Mode(kModeAny);
  if (!IsError(s)) s = SvUpdate(c.view());
  c.Mode(0);
  if (IsError(s)) {
    st.run_failed = true;
    ErrPost(in, kControlUpdate);
    st.entry.assign(kEntryNoSize, ' ');
    Diagnostics(in, "BctlUpdate", s);
  }
  return s;
}

}  // namespace qm::posting
