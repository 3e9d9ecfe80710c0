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
#include "views/glentries/shared/gl_values.h"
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
std::string PaymentFilter(const ViewRecord& sd) {
  return " AND PAYNUMBER = " + std::to_string(sd.I16("PAYNUMBER"));
}

// Every field of `from` but the `skipped` ones into the same field of `to`
// (a view of the same roto ID): the record as stored, field by field.
Status CopyRecord(const ViewRecord& to, const ViewRecord& from,
                  std::initializer_list<std::string_view> skipped) {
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
  const ViewRecord src = SubviewRecord(in, kBatchControl), c = SubviewRecord(in, kErrControl);
  Chain s;
  s.Run(SvInit, c).PutText(c, "BANKCODE", src.Raw("BANKCODE")).Then([&] {
    return SvRecordInitEx(c.view(), 1);
  });
  if (IsError(s.status())) return Failed(in, "ErrBctlAdd - Generate", kFailed);
  copy.error_batch = c.Raw("BATCHID");
  copy.entries = 0;
  char sequence[16];
  std::snprintf(sequence, sizeof sequence, "%6d", static_cast<int>(st.options.npstseqn));
  char description[kBatchDescriptionSize];
  MessageFormat(in, kErrorBatchDescription, copy.error_batch, sequence, {}, description,
                sizeof description);
  const bool deposit = src.I16("SWPRINTDEP") == 1;
  s.PutText(c, "BANKCODE", src.Raw("BANKCODE"))
      .PutText(c, "TEXTDESC", std::string_view(description, sizeof description))
      .CopySame(c, src,
                {"SRCELEDGER", "BATCHTYPE", "ENTRYTYPE", "BTCHDEC", "DEPNO", "DEPPREF",
                 "SWPRINTDEP", "USERID"})
      .PutI16(c, "STATUS", 0)
      .PutI32(c, "NEXTENTRY", 1)
      .PutI16(c, "SWTOPOST", 0)
      .PutI16(c, "SINGLEREF", deposit ? src.I16("SINGLEREF") : 0)
      .Run(SvUpdate, c);
  if (IsError(s.status())) return Failed(in, "ErrBctlAdd - Update", s.status());
  return 0;
}

// ErrBctlUpdate: the error batch written back (STATUS 4 when its last entry
// was a printed cheque whose transaction now names it).
Status ErrBctlUpdate(Instance& in, const Copy& copy) {
  const ViewRecord c = SubviewRecord(in, kErrControl);
  Chain s;
  if (copy.cheque_repointed) s.PutI16(c, "STATUS", kPrintedChequesStatus);
  s.Run(SvUpdate, c);
  if (IsError(s.status())) return Failed(in, "ErrBctlUpdate - Update", s.status());
  return 0;
}

// TrnsHdrUpdateChequeInfo: the transaction a printed cheque wrote names the
// error batch and entry instead of the refused entry.
Status TrnsHdrUpdateChequeInfo(Instance& in, const ViewRecord& h, const Copy& copy,
                               bool* repointed) {
  const BatchRun& b = BatchRunOf(in);
  *repointed = false;
  if (h.I16("SWPRINTDEP") == 1) return 0;
  const ViewRecord tr = SubviewRecord(in, kTrHeaderSearch);
  const std::string filter =
      Filter({{"BANKCODE", b.bank.code.empty() ? h.Raw("BANKCODE") : b.bank.code},
              {"REFERENCE", EntryReference(h.Raw("REFERENCE"))}});
  Status s = SvBrowse(tr.view(), filter.c_str(), 1);
  if (IsError(s)) return Failed(in, "TrnsHdrUpdateChequeInfo - Update QMTRHD", s);
  while (!IsError(SvFetch(tr.view()))) {
    if (tr.Raw("BATCHID") != h.Raw("BATCHID") || tr.Raw("ENTRYNO") != h.Raw("ENTRYNO")) continue;
    Chain u;
    u.PutText(tr, "BATCHID", copy.error_batch)
        .PutText(tr, "ENTRYNO", copy.entry_no)
        .Mode(tr, kModeAny)
        .Run(SvUpdate, tr);
    tr.Mode(0);
    if (IsError(u.status()))
      return Failed(in, "TrnsHdrUpdateChequeInfo - Update QMTRHD", u.status());
    *repointed = true;
  }
  return 0;
}

// The imported statement line of an entry of a generated batch (sources 6
// and 7) follows it into the error batch; only while the lines are served.
Status RepointStatementLine(Instance& in, const ViewRecord& h, const Copy& copy) {
  const ViewRecord line = SubviewRecord(in, kStatementLines);
  if (!line.open()) return 0;
  const ViewRecord src = SubviewRecord(in, kBatchControl);
  Chain s;
  s.Run(SvInit, line)
      .Then([&] { return SvOrder(line.view(), 5); })
      .PutText(line, "BANKCODE", src.Raw("BANKCODE"))
      .PutI32(line, "COUNTER", h.I32("PLINCNTER"));
  if (IsError(s.status()) || IsError(SvRead(line.view()))) return 0;
  if (line.I16("IMPSTATUS") != 1 || line.I16("SWFORBATCH") != 2) return 0;
  s.PutText(line, "BATCHID", copy.error_batch).Run(SvUpdate, line);
  if (IsError(s.status())) return Failed(in, "ErrBtchAdd - Update QMRIMP", s.status());
  return 0;
}

// ErrSubDupAdj: the adjustments of the source sub-detail.
Status ErrSubDupAdj(Instance& in, const ViewRecord& sd) {
  const ViewRecord from = SubviewRecord(in, kBatchAdjustments),
                   to = SubviewRecord(in, kErrAdjustments);
  const std::string filter =
      Filter({{"BATCHID", sd.Raw("BATCHID")}, {"ENTRYNO", sd.Raw("ENTRYNO")},
              {"DETAILNO", sd.Raw("DETAILNO")}, {"DOCNUMBER", sd.Raw("DOCNUMBER")}}) +
      PaymentFilter(sd);
  Status s = SvBrowse(from.view(), filter.c_str(), 1);
  while (!IsError(s) && !IsError(SvFetch(from.view()))) {
    Chain a;
    a.Run(SvInit, to)
        .Then([&] {
          return CopyRecord(to, from, {"BATCHID", "ENTRYNO", "DETAILNO"});
        })
        .Run(SvInsert, to);
    if (IsError(a.status())) return Failed(in, "ErrSubDupAdj - Insert QMBTAD", a.status());
  }
  return IsError(s) ? Failed(in, "ErrSubDupAdj - Insert QMBTAD", s) : 0;
}

// ErrPJCDtlDup and ErrPJCSubDup: the job-cost lines under `filter`.
Status JobLines(Instance& in, int from_slot, int to_slot, const std::string& filter,
                std::string_view generate, std::string_view insert) {
  if (SessionBlockOf(in).app_pm == 0) return 0;
  const ViewRecord from = SubviewRecord(in, from_slot), to = SubviewRecord(in, to_slot);
  Status s = SvBrowse(from.view(), filter.c_str(), 1);
  if (IsError(s)) return Failed(in, generate, s);
  while (!IsError(SvFetch(from.view()))) {
    Chain j;
    j.Then([&] { return SvRecordInitEx(to.view(), 0); });
    if (IsError(j.status())) return Failed(in, generate, j.status());
    j.Then([&] {
       return CopyRecord(to, from, {"BATCHID", "ENTRYNO", "DETAILNO", "DOCLINE", "SUBDETNO"});
     }).Run(SvInsert, to);
    if (IsError(j.status())) return Failed(in, insert, j.status());
  }
  return 0;
}

// ErrSubDup: the sub-details (applied documents) of an allocating detail,
// each marked SWPOSTED on its source.
Status ErrSubDup(Instance& in, const ViewRecord& d) {
  const ViewRecord from = SubviewRecord(in, kBatchSubDetail), to = SubviewRecord(in, kErrSubDetail);
  const std::string filter = Filter(
      {{"BATCHID", d.Raw("BATCHID")}, {"ENTRYNO", d.Raw("ENTRYNO")}, {"DETAILNO", d.Raw("DETAILNO")}});
  Status s = SvBrowse(from.view(), filter.c_str(), 1);
  if (IsError(s)) return Failed(in, "ErrSubDup - Insert QMBTSD", s);
  while (!IsError(SvFetch(from.view()))) {
    Chain c;
    c.Run(SvInit, to)
        .CopySame(to, from, {"DOCNUMBER", "PAYNUMBER", "DOCTYPE"})
        .Then([&] {
          return CopyRecord(
              to, from,
              {"BATCHID", "ENTRYNO", "DETAILNO", "DOCNUMBER", "PAYNUMBER", "DOCTYPE", "SWPOSTED"});
        })
        .Run(SvInsert, to);
    // Into the view's first revision level at once (the detail's insert
    // posts it): the second is given up by the next copy's put of its
    // document number, a segment of the view's parent link.
    c.Then([&] { return SvRevisionPost(to.view(), 2); });
    if (IsError(c.status())) return Failed(in, "ErrSubDup - Insert QMBTSD", c.status());
    const std::string documents =
        filter + " AND " + Filter({{"DOCNUMBER", from.Raw("DOCNUMBER")}}) + PaymentFilter(from);
    if (IsError(s = JobLines(in, kBatchJobSub, kErrJobSub, documents,
                             "ErrPJCSubDup - Generate QMBTPJSD",
                             "ErrPJCSubDup - Insert QMBTPJSD")))
      return s;
    c.PutI16(from, "SWPOSTED", 1).Mode(from, kModeAny).Run(SvUpdate, from);
    from.Mode(0);
    if (IsError(c.status())) return Failed(in, "ErrSubDup - Update QMBTSD", c.status());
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
Status CopyDetails(Instance& in, const ViewRecord& h, const Copy& copy) {
  RunState& st = RunStateOf(in);
  const ViewRecord from = SubviewRecord(in, kBatchDetail), to = SubviewRecord(in, kErrDetail);
  const std::string entry_filter =
      Filter({{"BATCHID", h.Raw("BATCHID")}, {"ENTRYNO", h.Raw("ENTRYNO")}});
  Status s = SvBrowse(from.view(), entry_filter.c_str(), 1);
  if (IsError(s)) return Failed(in, "Error BatchCopy - Browse QMBTDT", s);
  std::vector<std::string> details;
  while (!IsError(SvFetch(from.view()))) details.push_back(from.Raw("DETAILNO"));
  for (const std::string& detail : details) {
    Chain c;
    c.Run(SvInit, from)
        .PutText(from, "BATCHID", h.Raw("BATCHID"))
        .PutText(from, "ENTRYNO", h.Raw("ENTRYNO"))
        .PutText(from, "DETAILNO", detail)
        .Run(SvRead, from);
    if (IsError(c.status())) return Failed(in, "Error BatchCopy - Read QMBTDT", c.status());
    c.Then([&] { return SvRecordInitEx(to.view(), 0); });
    if (IsError(c.status())) return Failed(in, "ErrDetlAdd - Insert", c.status());
    c.Then([&] {
       return CopyRecord(to, from, {"BATCHID", "ENTRYNO", "DETAILNO"});
     }).PutI32(to, "VALUES", 0);
    if (IsError(c.status())) return Failed(in, "ErrDetlAdd - Insert", c.status());
    char meter[64];
    std::snprintf(meter, sizeof meter, "%s %s %s", copy.error_batch.c_str(),
                  copy.entry_no.c_str(), detail.c_str());
    MeterText(in, kBatchMeter, meter);
    if (h.I16("ENTRYTYPE") != 0 && from.I16("SWALLOCATE") == 1 && IsError(ErrSubDup(in, from)))
      return kFailed;
    c.Run(SvInsert, to);
    if (IsError(c.status())) return Failed(in, "Error BatchCopy - Insert QMBTDT", c.status());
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
      const QmViewHandle v = SubviewPair(in, slot);
      if (v.instance == 0) continue;
      c.Then([&] { return SvRevisionPost(v, 2); }).Then([&] { return SvPost(v); });
      if (IsError(c.status())) return Failed(in, "ErrDetlAdd - Post", c.status());
    }
  }
  (void)st;
  return 0;
}

constexpr int kErrorViews[] = {kErrControl,   kErrHeader,  kErrDetail, kErrSubDetail,
                               kErrAdjustments, kErrJobSub, kErrJobDetail};

void SetErrorModes(Instance& in, std::int16_t mode) {
  for (int slot : kErrorViews)
    if (SubviewPair(in, slot).instance != 0) SubviewRecord(in, slot).Mode(mode);
}

// One source entry (the header `h` fetched) into the error batch.
Status CopyEntry(Instance& in, const ViewRecord& h, Copy& copy) {
  const ViewRecord e = SubviewRecord(in, kErrHeader), payee = SubviewRecord(in, kBatchPayee),
                   error_payee = SubviewRecord(in, kErrPayee);
  // Instance mode 10 on every error view for each entry: a refused entry
  // is copied as it is, and a post of the views gives their mode back.
  SetErrorModes(in, kModeAny);
  Chain s;
  s.Then([&] { return SvRecordInitEx(e.view(), 0); }).Then([&] {
    return SvRecordInitEx(error_payee.view(), 0);
  });
  if (IsError(s.status())) return Failed(in, "ErrBtchAdd - Generate", s.status());
  ++copy.entries;
  copy.entry_no = e.Raw("ENTRYNO");
  // ErrBtchAdd: the header as stored, the card fields included.
  s.Then([&] { return CopyRecord(e, h, {"BATCHID", "ENTRYNO"}); });
  if (IsError(s.status())) return Failed(in, "ErrBtchAdd - Put QMBTHD", s.status());
  copy.cheque_repointed = false;
  if (h.I16("SWCHQPRN") == 1 && IsError(TrnsHdrUpdateChequeInfo(in, h, copy, &copy.cheque_repointed)))
    return kFailed;
  s.PutI16(e, "SWCASH", 0)
      .CopyFrom(e, h, "CUSTCHQNO", "CUSTCHQNO")
      .PutI16(e, "SWPOSTED", 0)
      .PutI32(e, "VALUES", 0);
  if (IsError(s.status())) return Failed(in, "ErrBtchAdd - Put QMBTHD", s.status());
  const std::string entry_filter =
      Filter({{"BATCHID", h.Raw("BATCHID")}, {"ENTRYNO", h.Raw("ENTRYNO")}});
  if (payee.open() && !IsError(SvBrowse(payee.view(), entry_filter.c_str(), 1)) &&
      !IsError(SvFetch(payee.view()))) {
    s.Then([&] {
       return CopyRecord(error_payee, payee, {"BATCHID", "ENTRYNO"});
     }).Run(SvInsert, error_payee);
    if (IsError(s.status())) return Failed(in, "ErrBtchAdd - QMBTMS Insert", s.status());
  }
  const std::int16_t source = SubviewRecord(in, kBatchControl).I16("ENTRYTYPE");
  if ((source == 6 || source == 7) && RunStateOf(in).post_type != kCheques &&
      IsError(RepointStatementLine(in, h, copy)))
    return kFailed;
  if (IsError(CopyDetails(in, h, copy))) return kFailed;
  // ErrBtchInsert.
  s.Mode(e, kModeAny).Run(SvInsert, e);
  e.Mode(0);
  if (IsError(s.status())) return Failed(in, "ErrBtchInsert - Insert", s.status());
  // Instance mode 10 skips the entry view's roll-ups: the batch counts the
  // entry and moves its next entry number here.
  const ViewRecord c = SubviewRecord(in, kErrControl);
  const std::int32_t next = std::max(c.I32("NEXTENTRY"), std::atoi(copy.entry_no.c_str()) + 1);
  s.PutI32(c, "CNTENTRY", c.I32("CNTENTRY") + 1).PutI32(c, "NEXTENTRY", next);
  if (IsError(s.status())) return Failed(in, "ErrBtchInsert - Insert", s.status());
  for (int slot : {kErrDetail, kErrPayee, kErrSubDetail, kErrAdjustments, kErrJobDetail,
                   kErrJobSub, kErrDetailValues})
    if (SubviewPair(in, slot).instance != 0) s.Then([&] { return SvPost(SubviewPair(in, slot)); });
  if (IsError(s.status())) return Failed(in, "ErrBtchInsert - Post", s.status());
  if (IsError(CopyOptionalFields(in, kBatchHeaderValues, entry_filter, kErrHeaderValues,
                                 {{"BATCHID", copy.error_batch}, {"ENTRYNO", copy.entry_no}},
                                 "ErrOptHdrAdd - QMBTHDO_ERR")))
    return kFailed;
  s.Then([&] { return SvPost(SubviewPair(in, kErrHeaderValues)); });
  if (IsError(s.status())) return Failed(in, "ErrOptHdrAdd - QMBTHDO_ERR", s.status());
  return 0;
}

// The entries of a posting-error row: its entry, or every entry of its
// batch for a row of the whole batch.
Status CopyEntries(Instance& in, const ErrorRow& row, Copy& copy) {
  const ViewRecord h = SubviewRecord(in, kBatchHeader);
  const bool whole = row.entry_no == kWholeBatch;
  const std::string filter =
      whole ? Filter({{"BATCHID", row.batch_id}})
            : Filter({{"BATCHID", row.batch_id}, {"ENTRYNO", row.entry_no}});
  Status s = SvBrowse(h.view(), filter.c_str(), 1);
  if (IsError(s)) return Failed(in, "Error BatchCopy - Browse QMBTHD", s);
  std::vector<std::string> entries;
  while (!IsError(SvFetch(h.view()))) entries.push_back(h.Raw("ENTRYNO"));
  for (const std::string& entry : entries) {
    Chain r;
    r.Run(SvInit, h)
        .PutText(h, "BATCHID", row.batch_id)
        .PutText(h, "ENTRYNO", entry)
        .Run(SvRead, h);
    if (IsError(r.status())) return Failed(in, "Error BatchCopy - Read QMBTHD", r.status());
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
  const ViewRecord e = SubviewRecord(in, kPostErrors);
  Chain s;
  s.Run(SvInit, e)
      .PutI32(e, "POSTSEQ", RunStateOf(in).options.npstseqn)
      .PutI32(e, "POSTENTRY", row.post_entry)
      .Run(SvRead, e)
      .PutText(e, "NEWBATCHID", copy.error_batch)
      .Run(SvUpdate, e)
      .Run(SvPost, e);
  if (IsError(s.status())) return Failed(in, "PostErrUpdate - Update QMPERR", s.status());
  return 0;
}

// The run's posting-error rows, in order.
Status ErrorRows(Instance& in, std::vector<ErrorRow>* rows) {
  const std::int32_t sequence = RunStateOf(in).options.npstseqn;
  const ViewRecord e = SubviewRecord(in, kPostErrors);
  const std::string filter =
      "POSTSEQ >= " + std::to_string(sequence) + " AND POSTENTRY >= 1";
  Chain s;
  s.Run(SvInit, e).PutI32(e, "POSTSEQ", sequence).PutI32(e, "POSTENTRY", 1).Then([&] {
    return SvBrowse(e.view(), filter.c_str(), 1);
  });
  if (IsError(s.status())) return Failed(in, "Error BatchCopy - Browse QMPERR", s.status());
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
  const ViewRecord control = SubviewRecord(in, kBatchControl);
  for (const ErrorRow& row : rows) {
    if (IsError(s)) break;
    st.batch = row.batch_id;
    st.entry = row.entry_no;
    Chain c;
    c.Run(SvInit, control).PutText(control, "BATCHID", row.batch_id).Run(SvRead, control);
    if (IsError(c.status())) {
      s = Failed(in, "Error BatchCopy - Read QMBCTL", c.status());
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
