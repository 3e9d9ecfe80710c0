// QM0095 posting: error batches (error_batches.h).
#include "error_batches.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "batch_posting.h"
#include "diagnostics.h"
#include "framework/message_posting.h"
#include "framework/meters.h"
#include "framework/routines.h"
#include "gl_values.h"
#include "host/db/filter.h"
#include "host/services/session.h"
#include "run_steps.h"
#include "transfer_batches.h"

namespace qm::posting {

using namespace framework;
using host::db::FilterQuote;

namespace {

constexpr Status kFailed = 1000;
constexpr std::int32_t kErrorBatchDescription = 37957, kBatchMeter = 37961,
                       kCopyFailed = 38007;
constexpr std::int16_t kModeAny = 10, kPrintedChequesStatus = 4;
constexpr int kBatchDescriptionSize = 30;
constexpr std::string_view kWholeBatch = "00000";

// What the copy keeps while it runs.
struct Copy {
  std::string error_batch;       // the current error batch
  int entries = 0;               // its entries
  std::string entry_no;          // the error entry being written
  bool cheque_repointed = false;  // the last copied entry was a re-pointed printed cheque
};

// A posting-error row of the run.
struct ErrorRow {
  std::int32_t post_entry = 0;
  std::string batch_id, entry_no;
  std::int16_t kind = 0;
};

Status Failed(Instance& in, std::string_view what, Status s) {
  Diagnostics(in, what, s);
  return IsError(s) ? s : kFailed;
}

std::string Filter(std::initializer_list<std::pair<const char*, std::string>> equal) {
  std::string f;
  for (const auto& [name, value] : equal) {
    if (!f.empty()) f += " AND ";
    f += std::string(name) + " = " + FilterQuote(value);
  }
  return f;
}

// The condition on a sub-detail's payment number (a number, bare).
std::string PaymentFilter(const Rec& sd) {
  return " AND PAYNUMBER = " + std::to_string(sd.I16("PAYNUMBER"));
}

// Every field of `from` but the `skipped` ones into the same field of `to`
// (a view of the same roto ID): the record as stored, field by field.
Status CopyRecord(const Rec& to, const Rec& from, std::initializer_list<std::string_view> skipped) {
  std::int32_t count = 0;
  Status s = SvFieldCount(from.view(), &count);
  for (std::int32_t i = 1; i <= count && !IsError(s); ++i) {
    char name[16] = {};
    std::int32_t id = 0;
    if (IsError(SvFieldByIndex(from.view(), i, name, &id))) continue;
    std::string n(name, strnlen(name, 10));
    while (!n.empty() && n.back() == ' ') n.pop_back();
    bool skip = n.starts_with("AUDT");
    for (std::string_view k : skipped) skip = skip || n == k;
    if (skip) continue;
    std::int16_t info[4] = {};
    if (IsError(SvFieldInfo(from.view(), id, info)) || info[1] <= 0) continue;
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(info[1]));
    s = SvGet(from.view(), id, buffer.data(), info[1]);
    if (!IsError(s)) s = SvPut(to.view(), id, buffer.data(), info[1], 0);
  }
  return s;
}

// ErrBctlAdd: a new error batch for the source batch in the batch control.
Status ErrBctlAdd(Instance& in, Copy& copy) {
  const RunState& st = RunStateOf(in);
  const Rec src = SlotRec(in, kBatchControl), c = SlotRec(in, kErrControl);
  Steps s;
  s << SvInit(c.view()) << c.PutText("BANKCODE", src.Raw("BANKCODE")) << SvRecordInitEx(c.view(), 1);
  if (IsError(s.s)) return Failed(in, "ErrBctlAdd - Generate", kFailed);
  copy.error_batch = c.Raw("BATCHID");
  copy.entries = 0;
  char sequence[16];
  std::snprintf(sequence, sizeof sequence, "%6d", static_cast<int>(st.options.npstseqn));
  char description[kBatchDescriptionSize];
  MessageFormat(in, kErrorBatchDescription, copy.error_batch, sequence, {}, description,
                sizeof description);
  const bool deposit = src.I16("SWPRINTDEP") == 1;
  s << c.PutText("BANKCODE", src.Raw("BANKCODE"))
    << c.PutText("TEXTDESC", std::string_view(description, sizeof description))
    << c.CopySame(src, {"SRCELEDGER", "BATCHTYPE", "ENTRYTYPE", "BTCHDEC", "DEPNO", "DEPPREF",
                        "SWPRINTDEP", "USERID"})
    << c.PutI16("STATUS", 0) << c.PutI32("NEXTENTRY", 1) << c.PutI16("SWTOPOST", 0)
    << c.PutI16("SINGLEREF", deposit ? src.I16("SINGLEREF") : 0) << SvUpdate(c.view());
  if (IsError(s.s)) return Failed(in, "ErrBctlAdd - Update", s.s);
  return 0;
}

// ErrBctlUpdate: the error batch written back (STATUS 4 when its last entry
// was a printed cheque whose transaction now names it).
Status ErrBctlUpdate(Instance& in, const Copy& copy) {
  const Rec c = SlotRec(in, kErrControl);
  Steps s;
  if (copy.cheque_repointed) s << c.PutI16("STATUS", kPrintedChequesStatus);
  s << SvUpdate(c.view());
  if (IsError(s.s)) return Failed(in, "ErrBctlUpdate - Update", s.s);
  return 0;
}

// TrnsHdrUpdateChequeInfo: the transaction a printed cheque wrote names the
// error batch and entry instead of the refused entry.
Status TrnsHdrUpdateChequeInfo(Instance& in, const Rec& h, const Copy& copy, bool* repointed) {
  const BatchRun& b = BatchRunOf(in);
  *repointed = false;
  if (h.I16("SWPRINTDEP") == 1) return 0;
  const Rec tr = SlotRec(in, kTrHeaderSearch);
  const std::string filter =
      Filter({{"BANKCODE", b.bank.code.empty() ? h.Raw("BANKCODE") : b.bank.code},
              {"REFERENCE", EntryReference(h.Raw("REFERENCE"))}});
  Status s = SvBrowse(tr.view(), filter.c_str(), 1);
  if (IsError(s)) return Failed(in, "TrnsHdrUpdateChequeInfo - Update QMTRHD", s);
  while (!IsError(SvFetch(tr.view()))) {
    if (tr.Raw("BATCHID") != h.Raw("BATCHID") || tr.Raw("ENTRYNO") != h.Raw("ENTRYNO")) continue;
    Steps u;
    u << tr.PutText("BATCHID", copy.error_batch) << tr.PutText("ENTRYNO", copy.entry_no)
      << tr.Mode(kModeAny) << SvUpdate(tr.view());
    tr.Mode(0);
    if (IsError(u.s)) return Failed(in, "TrnsHdrUpdateChequeInfo - Update QMTRHD", u.s);
    *repointed = true;
  }
  return 0;
}

// The imported statement line of an entry of a generated batch (sources 6
// and 7) follows it into the error batch; only while the lines are served.
Status RepointStatementLine(Instance& in, const Rec& h, const Copy& copy) {
  const Rec line = SlotRec(in, kStatementLines);
  if (!line.open()) return 0;
  const Rec src = SlotRec(in, kBatchControl);
  Steps s;
  s << SvInit(line.view()) << SvOrder(line.view(), 5)
    << line.PutText("BANKCODE", src.Raw("BANKCODE")) << line.PutI32("COUNTER", h.I32("PLINCNTER"));
  if (IsError(s.s) || IsError(SvRead(line.view()))) return 0;
  if (line.I16("IMPSTATUS") != 1 || line.I16("SWFORBATCH") != 2) return 0;
  s << line.PutText("BATCHID", copy.error_batch) << SvUpdate(line.view());
  if (IsError(s.s)) return Failed(in, "ErrBtchAdd - Update QMRIMP", s.s);
  return 0;
}

// ErrSubDupAdj: the adjustments of the source sub-detail.
Status ErrSubDupAdj(Instance& in, const Rec& sd) {
  const Rec from = SlotRec(in, kBatchAdjustments), to = SlotRec(in, kErrAdjustments);
  const std::string filter =
      Filter({{"BATCHID", sd.Raw("BATCHID")}, {"ENTRYNO", sd.Raw("ENTRYNO")},
              {"DETAILNO", sd.Raw("DETAILNO")}, {"DOCNUMBER", sd.Raw("DOCNUMBER")}}) +
      PaymentFilter(sd);
  Status s = SvBrowse(from.view(), filter.c_str(), 1);
  while (!IsError(s) && !IsError(SvFetch(from.view()))) {
    Steps a;
    a << SvInit(to.view()) << CopyRecord(to, from, {"BATCHID", "ENTRYNO", "DETAILNO"})
      << SvInsert(to.view());
    if (IsError(a.s)) return Failed(in, "ErrSubDupAdj - Insert QMBTAD", a.s);
  }
  return IsError(s) ? Failed(in, "ErrSubDupAdj - Insert QMBTAD", s) : 0;
}

// ErrPJCDtlDup and ErrPJCSubDup: the job-cost lines under `filter`.
Status JobLines(Instance& in, int from_slot, int to_slot, const std::string& filter,
                std::string_view generate, std::string_view insert) {
  if (in.support.session_block.app_pm == 0) return 0;
  const Rec from = SlotRec(in, from_slot), to = SlotRec(in, to_slot);
  Status s = SvBrowse(from.view(), filter.c_str(), 1);
  if (IsError(s)) return Failed(in, generate, s);
  while (!IsError(SvFetch(from.view()))) {
    Steps j;
    j << SvRecordInitEx(to.view(), 0);
    if (IsError(j.s)) return Failed(in, generate, j.s);
    j << CopyRecord(to, from, {"BATCHID", "ENTRYNO", "DETAILNO", "DOCLINE", "SUBDETNO"})
      << SvInsert(to.view());
    if (IsError(j.s)) return Failed(in, insert, j.s);
  }
  return 0;
}

// ErrSubDup: the sub-details (applied documents) of an allocating detail,
// each marked SWPOSTED on its source.
Status ErrSubDup(Instance& in, const Rec& d) {
  const Rec from = SlotRec(in, kBatchSubDetail), to = SlotRec(in, kErrSubDetail);
  const std::string filter = Filter(
      {{"BATCHID", d.Raw("BATCHID")}, {"ENTRYNO", d.Raw("ENTRYNO")}, {"DETAILNO", d.Raw("DETAILNO")}});
  Status s = SvBrowse(from.view(), filter.c_str(), 1);
  if (IsError(s)) return Failed(in, "ErrSubDup - Insert QMBTSD", s);
  while (!IsError(SvFetch(from.view()))) {
    Steps c;
    c << SvInit(to.view()) << to.CopySame(from, {"DOCNUMBER", "PAYNUMBER", "DOCTYPE"})
      << CopyRecord(to, from, {"BATCHID", "ENTRYNO", "DETAILNO", "DOCNUMBER", "PAYNUMBER",
                               "DOCTYPE", "SWPOSTED"})
      << SvInsert(to.view());
    // Into the view's first revision level at once (the detail's insert
    // posts it): the second is given up by the next copy's put of its
    // document number, a segment of the view's parent link.
    c << SvRevisionPost(to.view(), 2);
    if (IsError(c.s)) return Failed(in, "ErrSubDup - Insert QMBTSD", c.s);
    const std::string documents =
        filter + " AND " + Filter({{"DOCNUMBER", from.Raw("DOCNUMBER")}}) + PaymentFilter(from);
    if (IsError(s = JobLines(in, kBatchJobSub, kErrJobSub, documents,
                             "ErrPJCSubDup - Generate QMBTPJSD",
                             "ErrPJCSubDup - Insert QMBTPJSD")))
      return s;
    c << from.PutI16("SWPOSTED", 1) << from.Mode(kModeAny) << SvUpdate(from.view());
    from.Mode(0);
    if (IsError(c.s)) return Failed(in, "ErrSubDup - Update QMBTSD", c.s);
    if (!from.Dec("ADJAMOUNT").IsZero() && IsError(ErrSubDupAdj(in, from))) return kFailed;
  }
  // The marks, held at the second revision level, are written before the
  // source detail moves on (which would give them up).
  s = SvRevisionPost(from.view(), 2);
  if (!IsError(s)) s = SvPost(from.view());
  if (IsError(s)) return Failed(in, "ErrSubDup - Update QMBTDT", s);
  return 0;
}

// The details of the source entry `h` into the error entry.
Status CopyDetails(Instance& in, const Rec& h, const Copy& copy) {
  RunState& st = RunStateOf(in);
  const Rec from = SlotRec(in, kBatchDetail), to = SlotRec(in, kErrDetail);
  const std::string entry_filter =
      Filter({{"BATCHID", h.Raw("BATCHID")}, {"ENTRYNO", h.Raw("ENTRYNO")}});
  Status s = SvBrowse(from.view(), entry_filter.c_str(), 1);
  if (IsError(s)) return Failed(in, "Error BatchCopy - Browse QMBTDT", s);
  std::vector<std::string> details;
  while (!IsError(SvFetch(from.view()))) details.push_back(from.Raw("DETAILNO"));
  for (const std::string& detail : details) {
    Steps c;
    c << SvInit(from.view()) << from.PutText("BATCHID", h.Raw("BATCHID"))
      << from.PutText("ENTRYNO", h.Raw("ENTRYNO")) << from.PutText("DETAILNO", detail)
      << SvRead(from.view());
    if (IsError(c.s)) return Failed(in, "Error BatchCopy - Read QMBTDT", c.s);
    c << SvRecordInitEx(to.view(), 0);
    if (IsError(c.s)) return Failed(in, "ErrDetlAdd - Insert", c.s);
    c << CopyRecord(to, from, {"BATCHID", "ENTRYNO", "DETAILNO"}) << to.PutI32("VALUES", 0);
    if (IsError(c.s)) return Failed(in, "ErrDetlAdd - Insert", c.s);
    char meter[64];
    std::snprintf(meter, sizeof meter, "%s %s %s", copy.error_batch.c_str(),
                  copy.entry_no.c_str(), detail.c_str());
    MeterText(in, kBatchMeter, meter);
    if (h.I16("ENTRYTYPE") != 0 && from.I16("SWALLOCATE") == 1 && IsError(ErrSubDup(in, from)))
      return kFailed;
    c << SvInsert(to.view());
    if (IsError(c.s)) return Failed(in, "Error BatchCopy - Insert QMBTDT", c.s);
    // The line's job-cost lines and optional fields once the line is there:
    // they keep two revision levels, and the line's insert merges neither
    // view's writes.
    const std::string detail_filter = entry_filter + " AND " + Filter({{"DETAILNO", detail}});
    if (from.I16("SWJOB") == 1 &&
        IsError(JobLines(in, kBatchJobDetail, kErrJobDetail, detail_filter,
                         "ErrPJCDtlDup - Generate QMBTPJDT", "ErrPJCDtlDup - Update QMBTPJDT")))
      return kFailed;
    if (IsError(CopyOptionalFields(in, kBatchDetailValues, detail_filter, kErrDetailValues,
                                   {{"BATCHID", copy.error_batch},
                                    {"ENTRYNO", copy.entry_no},
                                    {"DETAILNO", to.Raw("DETAILNO")}},
                                   "ErrOptDtlAdd - QMBTDTO_ERR")))
      return kFailed;
    // Merged and written now: the next line's init would drop them.
    for (int slot : {kErrJobDetail, kErrDetailValues}) {
      const QmViewHandle v = SlotPair(in, slot);
      if (v.instance == 0) continue;
      c << SvRevisionPost(v, 2) << SvPost(v);
      if (IsError(c.s)) return Failed(in, "ErrDetlAdd - Post", c.s);
    }
  }
  (void)st;
  return 0;
}

constexpr int kErrorViews[] = {kErrControl,   kErrHeader,  kErrDetail, kErrSubDetail,
                               kErrAdjustments, kErrJobSub, kErrJobDetail};

void SetErrorModes(Instance& in, std::int16_t mode) {
  for (int slot : kErrorViews)
    if (SlotPair(in, slot).instance != 0) SlotRec(in, slot).Mode(mode);
}

// One source entry (the header `h` fetched) into the error batch.
Status CopyEntry(Instance& in, const Rec& h, Copy& copy) {
  const Rec e = SlotRec(in, kErrHeader), payee = SlotRec(in, kBatchPayee),
            error_payee = SlotRec(in, kErrPayee);
  // Instance mode 10 on every error view for each entry: a refused entry
  // is copied as it is, and a post of the views gives their mode back.
  SetErrorModes(in, kModeAny);
  Steps s;
  s << SvRecordInitEx(e.view(), 0) << SvRecordInitEx(error_payee.view(), 0);
  if (IsError(s.s)) return Failed(in, "ErrBtchAdd - Generate", s.s);
  ++copy.entries;
  copy.entry_no = e.Raw("ENTRYNO");
  // ErrBtchAdd: the header as stored, the card fields included.
  s << CopyRecord(e, h, {"BATCHID", "ENTRYNO"});
  if (IsError(s.s)) return Failed(in, "ErrBtchAdd - Put QMBTHD", s.s);
  copy.cheque_repointed = false;
  if (h.I16("SWCHQPRN") == 1 && IsError(TrnsHdrUpdateChequeInfo(in, h, copy, &copy.cheque_repointed)))
    return kFailed;
  s << e.PutI16("SWCASH", 0) << e.CopyFrom(h, "CUSTCHQNO", "CUSTCHQNO")
    << e.PutI16("SWPOSTED", 0) << e.PutI32("VALUES", 0);
  if (IsError(s.s)) return Failed(in, "ErrBtchAdd - Put QMBTHD", s.s);
  const std::string entry_filter =
      Filter({{"BATCHID", h.Raw("BATCHID")}, {"ENTRYNO", h.Raw("ENTRYNO")}});
  if (payee.open() && !IsError(SvBrowse(payee.view(), entry_filter.c_str(), 1)) &&
      !IsError(SvFetch(payee.view()))) {
    s << CopyRecord(error_payee, payee, {"BATCHID", "ENTRYNO"}) << SvInsert(error_payee.view());
    if (IsError(s.s)) return Failed(in, "ErrBtchAdd - QMBTMS Insert", s.s);
  }
  const std::int16_t source = SlotRec(in, kBatchControl).I16("ENTRYTYPE");
  if ((source == 6 || source == 7) && RunStateOf(in).post_type != kCheques &&
      IsError(RepointStatementLine(in, h, copy)))
    return kFailed;
  if (IsError(CopyDetails(in, h, copy))) return kFailed;
  // ErrBtchInsert.
  s << e.Mode(kModeAny) << SvInsert(e.view());
  e.Mode(0);
  if (IsError(s.s)) return Failed(in, "ErrBtchInsert - Insert", s.s);
  // Instance mode 10 skips the entry view's roll-ups: the batch counts the
  // entry and moves its next entry number here.
  const Rec c = SlotRec(in, kErrControl);
  const std::int32_t next = std::max(c.I32("NEXTENTRY"), std::atoi(copy.entry_no.c_str()) + 1);
  s << c.PutI32("CNTENTRY", c.I32("CNTENTRY") + 1) << c.PutI32("NEXTENTRY", next);
  if (IsError(s.s)) return Failed(in, "ErrBtchInsert - Insert", s.s);
  for (int slot : {kErrDetail, kErrPayee, kErrSubDetail, kErrAdjustments, kErrJobDetail,
                   kErrJobSub, kErrDetailValues})
    if (SlotPair(in, slot).instance != 0) s << SvPost(SlotPair(in, slot));
  if (IsError(s.s)) return Failed(in, "ErrBtchInsert - Post", s.s);
  if (IsError(CopyOptionalFields(in, kBatchHeaderValues, entry_filter, kErrHeaderValues,
                                 {{"BATCHID", copy.error_batch}, {"ENTRYNO", copy.entry_no}},
                                 "ErrOptHdrAdd - QMBTHDO_ERR")))
    return kFailed;
  s << SvPost(SlotPair(in, kErrHeaderValues));
  if (IsError(s.s)) return Failed(in, "ErrOptHdrAdd - QMBTHDO_ERR", s.s);
  return 0;
}

// The entries of a posting-error row: its entry, or every entry of its
// batch for a row of the whole batch.
Status CopyEntries(Instance& in, const ErrorRow& row, Copy& copy) {
  const Rec h = SlotRec(in, kBatchHeader);
  const bool whole = row.entry_no == kWholeBatch;
  const std::string filter =
      whole ? Filter({{"BATCHID", row.batch_id}})
            : Filter({{"BATCHID", row.batch_id}, {"ENTRYNO", row.entry_no}});
  Status s = SvBrowse(h.view(), filter.c_str(), 1);
  if (IsError(s)) return Failed(in, "Error BatchCopy - Browse QMBTHD", s);
  std::vector<std::string> entries;
  while (!IsError(SvFetch(h.view()))) entries.push_back(h.Raw("ENTRYNO"));
  for (const std::string& entry : entries) {
    Steps r;
    r << SvInit(h.view()) << h.PutText("BATCHID", row.batch_id) << h.PutText("ENTRYNO", entry)
      << SvRead(h.view());
    if (IsError(r.s)) return Failed(in, "Error BatchCopy - Read QMBTHD", r.s);
    RunStateOf(in).entry = entry;
    // The messages the copy's views post are not the run's.
    host::services::Session* session = SessionOf(in);
    std::vector<host::services::PostedMessage> before;
    if (session != nullptr) before = session->errors().messages();
    s = CopyEntry(in, h, copy);
    if (session != nullptr) {
      session->errors().Clear();
      for (auto& m : before) session->errors().Append(std::move(m));
    }
    if (IsError(s)) return s;
  }
  return 0;
}

// PostErrUpdate: the posting-error row names its error batch.
Status PostErrUpdate(Instance& in, const ErrorRow& row, const Copy& copy) {
  const Rec e = SlotRec(in, kPostErrors);
  Steps s;
  s << SvInit(e.view()) << e.PutI32("POSTSEQ", RunStateOf(in).options.npstseqn)
    << e.PutI32("POSTENTRY", row.post_entry) << SvRead(e.view())
    << e.PutText("NEWBATCHID", copy.error_batch) << SvUpdate(e.view()) << SvPost(e.view());
  if (IsError(s.s)) return Failed(in, "PostErrUpdate - Update QMPERR", s.s);
  return 0;
}

// The run's posting-error rows, in order.
Status ErrorRows(Instance& in, std::vector<ErrorRow>* rows) {
  const std::int32_t sequence = RunStateOf(in).options.npstseqn;
  const Rec e = SlotRec(in, kPostErrors);
  const std::string filter =
      "POSTSEQ >= " + std::to_string(sequence) + " AND POSTENTRY >= 1";
  Steps s;
  s << SvInit(e.view()) << e.PutI32("POSTSEQ", sequence) << e.PutI32("POSTENTRY", 1)
    << SvBrowse(e.view(), filter.c_str(), 1);
  if (IsError(s.s)) return Failed(in, "Error BatchCopy - Browse QMPERR", s.s);
  while (!IsError(SvFetch(e.view()))) {
    if (e.I32("POSTSEQ") != sequence || e.I16("ERRORNO") == kind::kBankSecurity) continue;
    rows->push_back({e.I32("POSTENTRY"), e.Raw("BATCHID"), e.Raw("ENTRYNO"), e.I16("ERRORNO")});
  }
  return 0;
}

}  // namespace

Status ErrorBatchesCreate(Instance& in) {
  RunState& st = RunStateOf(in);
  if (st.post_type == kCheques || st.errors_written == 0) return 0;
  SetErrorModes(in, kModeAny);
  std::vector<ErrorRow> rows;
  Copy copy;
  Status s = ErrorRows(in, &rows);
  std::string previous;
  const Rec control = SlotRec(in, kBatchControl);
  for (const ErrorRow& row : rows) {
    if (IsError(s)) break;
    st.batch = row.batch_id;
    st.entry = row.entry_no;
    Steps c;
    c << SvInit(control.view()) << control.PutText("BATCHID", row.batch_id)
      << SvRead(control.view());
    if (IsError(c.s)) {
      s = Failed(in, "Error BatchCopy - Read QMBCTL", c.s);
      break;
    }
    if (row.batch_id != previous && IsError(s = ErrBctlAdd(in, copy))) break;
    previous = row.batch_id;
    if (IsError(s = CopyEntries(in, row, copy)) || IsError(s = ErrBctlUpdate(in, copy)) ||
        IsError(s = PostErrUpdate(in, row, copy)))
      break;
  }
  SetErrorModes(in, 0);
  if (IsError(s)) {
    ErrPost(in, kCopyFailed);
    st.run_failed = true;
    return kFailed;
  }
  return 0;
}

}  // namespace qm::posting
