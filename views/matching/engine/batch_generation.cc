// QM0096 statement matching, command 6: a cash book batch from the bank's
// selected statement lines (declared in batch_generation.h).
#include "batch_generation.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "QMBCTL/layout.h"
#include "QMBTDT/layout.h"
#include "QMBTHD/layout.h"
#include "QMBTSD/checked_documents.h"
#include "QMBTSD/layout.h"
#include "QMRIMP/layout.h"
#include "QMRIMPMM/layout.h"
#include "framework/system_run.h"
#include "framework/chain.h"
#include "framework/instance.h"
#include "framework/message_posting.h"
#include "framework/meters.h"
#include "framework/resource_locks.h"
#include "framework/routines.h"
#include "framework/session_lines.h"
#include "framework/standalone_slots.h"
#include "framework/view_record.h"
#include "host/core/decimal.h"
#include "host/core/text.h"
#include "host/db/filter.h"
#include "host/runtime/subview_calls.h"
#include "line_commands.h"
#include "modules/ap_layout.h"
#include "modules/ar_layout.h"

namespace qm::matching::QMPLIN {

using namespace framework;
using host::core::Decimal;
using host::core::Fixed;
using host::core::Trimmed;
namespace line = QMRIMP;
namespace group = QMRIMPMM;
namespace bc = batch::QMBCTL;
namespace eh = batch::QMBTHD;
namespace ed = batch::QMBTDT;
namespace sd = batch::QMBTSD;
namespace ar = host::modules::AR0037;
namespace ap = host::modules::AP0026;

namespace {

constexpr Status kGenerationFailed = 1000;
constexpr int kNoPartner = -1;

// The batch views on the view's slots, in the order they are opened.
enum BatchSlot : int {
  kControlSlot = 10, kEntrySlot = 11, kPayeeSlot = 12, kDetailSlot = 13, kAppliedSlot = 14,
  kAppliedSearchSlot = 15, kDetailOptionsSlot = 16, kEntryOptionsSlot = 17,
  kReceivablesSlot = 18, kPayablesSlot = 19, kAppliedJobSlot = 24, kOptionsSlot = 30,
};
struct BatchViewSlot {
  int slot;
  const char* caption;
};
constexpr BatchViewSlot kGenerationViews[] = {
    {kControlSlot, "Batch Control"},
    {kEntrySlot, "Batch Header"},
    {kDetailSlot, "Batch Detail"},
    {kAppliedSlot, "Batch Sub-Detail"},
    {kAppliedSearchSlot, "Batch Sub-Detail Search"},
    {kPayeeSlot, "Batch Miscellaneous"},
    {kAppliedJobSlot, "Batch PJC Sub-Detail"},
    {kEntryOptionsSlot, "Batch Header Optional"},
    {kDetailOptionsSlot, "Batch Detail Optional"},
    {kGroupSlot, "Pairline MTM"},
};
constexpr standalone::ComposeRow kGenerationCompose[] = {
    {kControlSlot, 1, {kEntrySlot}},
    {kEntrySlot, 4, {kControlSlot, kDetailSlot, kPayeeSlot, kEntryOptionsSlot}},
    {kDetailSlot, 4, {kEntrySlot, kAppliedSlot, kNoPartner, kDetailOptionsSlot}},
    {kPayeeSlot, 1, {kEntrySlot}},
    {kAppliedSlot, 3, {kDetailSlot, kNoPartner, kAppliedJobSlot}},
    {kEntryOptionsSlot, 1, {kEntrySlot}},
    {kDetailOptionsSlot, 1, {kDetailSlot}},
    {kAppliedJobSlot, 1, {kAppliedSlot}},
};

void CloseBatchViews(Instance& in) {
  for (const BatchViewSlot& v : kGenerationViews) standalone::SubviewClose(in, v.slot);
}

// Opens and composes the batch views: false (38378 posted, the views
// closed again) when one does not open or the composition fails.
bool OpenBatchViews(Instance& in) {
  for (const BatchViewSlot& v : kGenerationViews) {
    const Status s = standalone::SubviewEnsureOpen(in, v.slot);
    MeterText(in, kOpeningBatchView, v.caption);
    if (IsError(s) || !SubviewRecord(in, v.slot).open()) {
      ErrPost(in, kBatchViewMissing, MessageArg::Text(v.caption));
      CloseBatchViews(in);
      return false;
    }
  }
  const ViewRecord detail = SubviewRecord(in, kDetailSlot);
  detail.Mode(kModeSystemWriter);
  const Status s = standalone::SubviewsCompose(in, kGenerationCompose);
  detail.Mode(0);
  if (IsError(s)) {
    ErrPost(in, kBatchViewMissing, MessageArg::Text("Composing views"));
    SessionTrace(in, "Error Composing QM Batch views");
    CloseBatchViews(in);
    return false;
  }
  return true;
}

std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

bool Exceeds(const Decimal& a, const Decimal& b) { return Compare(a, b) > 0; }

// An open document as the allocation examines it, with what unposted
// batches already apply to it.
struct OpenDocument {
  std::string number;
  std::int16_t payment = 0;
  host::core::Date date;
  std::int16_t type = 0, job = 0;
  Decimal amount, applied;
  // For the entry's check (QMBTSD/checked_documents.h): the document's
  // national account, and what the other unposted rows of its payment
  // number and of the line's entry type apply to it (`summed` when every
  // such row was read).
  std::string national;
  Decimal elsewhere;
  bool summed = false;
};

// The detail the documents are allocated under, as AppliedSum compares its
// rows with it: read once for the walk of the documents, which writes
// nothing.
struct OwnDetail {
  std::int16_t entry_type = 0;
  std::string batch, entry, detail;
};

// One run of command 6: the record's settings and the current line.
class Generation {
 public:
  explicit Generation(Instance& in)
      : in_(in),
        type_(FieldInt16(in, BATCHTYPE)),
        bank_(FieldText(in, BANKCODE)),
        category_(FieldText(in, CATEGORY)),
        run_message_(type_ == 3 ? kAdjustmentFailed : kGenerateFailed),
        marker_(type_ == 3 ? kMarkerAdjustments : kMarkerMatchedLines),
        control_(SubviewRecord(in, kControlSlot)),
        entry_(SubviewRecord(in, kEntrySlot)),
        detail_(SubviewRecord(in, kDetailSlot)),
        applied_(SubviewRecord(in, kAppliedSlot)),
        search_(SubviewRecord(in, kAppliedSearchSlot)) {}

  Status Run();

 private:
  std::string Selection() const;
  std::string Description() const;
  Status Fail(std::int32_t counter);
  void RunMessage(std::string_view first, std::string_view second) const {
    ErrPost(in_, run_message_, MessageArg::Text(first), MessageArg::Text(second));
  }
  Status Line(bool first, bool* cancelled);
  Status WriteEntryHeader();
  Status WriteEntryDetail();
  Status CopyOptionalFields(int from_slot, int to_slot, bool detail);
  Status AllocateToOpenDocuments();
  Status AppliedSum(const std::string& party, const OwnDetail& own, OpenDocument* doc);
  Status WriteApplication(const OpenDocument* doc, const std::string& party,
                          const Decimal& amount);
  Decimal OpenDifference();

  Instance& in_;
  const std::int16_t type_;
  const std::string bank_, category_;
  const std::int32_t run_message_;
  const GenerationMarker& marker_;
  const ViewRecord control_, entry_, detail_, applied_, search_;
  ViewRecord line_;
  bool refund_ = false;
  bool marker_held_ = false;
  bool autopost_ = false;
  Status kept_ = 0;
  std::string batch_id_;
  batch::CheckedDocuments* checked_ = nullptr;
  // The fields read of each open document, of each unposted row applied to
  // it and of each application written, one request a record (their
  // shapes kept for the run).
  RecordRead document_read_, search_read_, applied_read_;
};

std::string Generation::Selection() const {
  std::string filter = "BANKCODE = " + host::db::FilterQuote(bank_) + " AND SWFORBATCH = 1";
  filter += type_ == 1 ? " AND IMPSTATUS = 5" : " AND (IMPSTATUS = 1 OR IMPSTATUS = 8)";
  if (!category_.empty()) filter += " AND CATEGORY = " + host::db::FilterQuote(category_);
  return filter;
}

std::string Generation::Description() const {
  if (type_ == 3) return "";
  const std::string base = type_ == 1 ? "Pairline Batch" : "Pairline Variance Batch";
  const std::string text = category_.empty() ? base : base + " (" + category_ + ")";
  return text.substr(0, 30);
}

// A run stopped at the line numbered `counter`: nothing of it stays. The
// run answers its kept status (the line selection's, or a later step's);
// the failure is told by the messages posted and by INVALIDREC.
Status Generation::Fail(std::int32_t counter) {
  CloseBatchViews(in_);
  SetFieldInt32(in_, INVALIDREC, counter);
  TransactionRollback(in_);
  if (marker_held_) ResourceUnlock(in_, marker_.name);
  return kept_;
}

Status Generation::Run() {
  QmViewHandle v;
  if (!Slot(in_, kLineSelectionSlot, &v) || !Slot(in_, kLineRowsSlot, &v)) {
    CloseBatchViews(in_);
    return kGenerationFailed;
  }
  if (Slot(in_, kOptionsSlot, &v)) {
    const ViewRecord o = SubviewRecord(in_, kOptionsSlot);
    Chain c;
    c.Run(SvInit, o).Run(SvRead, o);
    autopost_ = !c.failed() && o.I16("AUTOPOSTQM") != 0;
    standalone::SubviewClose(in_, kOptionsSlot);
  }
  const std::string filter = Selection();
  // The generation fills the batch it makes under its marker: its own run.
  const SystemRun run(in_, "batch generation");
  const batch::CheckedDocumentsScope checked(in_);
  checked_ = checked.get();
  if (IsError(TransactionBegin(in_))) {
    RunMessage("Transaction begin", "Failed Batch Generate");
    SessionTrace(in_, "Failed Batch Generate");
    // No line names this failure: the status must.
    Fail(0);
    return kGenerationFailed;
  }
  // The selected lines' keys first, through the selection's own instance
  // (the store tests the filter: the bank's other lines are not read into
  // the view): each line is then read and written through the second
  // instance while the selection stays as it was.
  std::vector<SelectedLine> keys;
  kept_ = SelectLineKeys(in_, kLineSelectionSlot, filter, FieldInt16(in_, CREATEKEY), &keys,
                         FieldInt16(in_, CREATEORD) == 1);
  line_ = SubviewRecord(in_, kLineRowsSlot);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (IsError(ReadLineByKey(in_, kLineRowsSlot, bank_, keys[i]))) {
      RunMessage(keys[i].reference, "Error Updating Pairline Import with Batch ID.");
      return Fail(keys[i].counter);
    }
    bool cancelled = false;
    const Status done = Line(i == 0, &cancelled);
    if (cancelled) {
      TransactionRollback(in_);
      CloseBatchViews(in_);
      SetFieldText(in_, BATCHID, line_.Text(line::BATCHID));
      SetFieldInt32(in_, INVALIDREC, 0);
      ResourceUnlock(in_, marker_.name);
      return kCancelled;
    }
    if (done == marker_.refused && !marker_held_) {
      // Another session generates: nothing of this run was written.
      TransactionRollback(in_);
      CloseBatchViews(in_);
      SetFieldInt32(in_, INVALIDREC, 0);
      return done;
    }
    if (IsError(done)) return Fail(keys[i].counter);
  }
  if (IsError(TransactionCommit(in_))) {
    RunMessage("n/a", "Transaction Commit");
    SessionTrace(in_, "Failed Batch Generate");
    return Fail(keys.empty() ? 0 : keys.back().counter);
  }
  if (!batch_id_.empty()) SetFieldText(in_, BATCHID, batch_id_);
  SetFieldInt32(in_, INVALIDREC, 0);
  CloseBatchViews(in_);
  if (marker_held_) ResourceUnlock(in_, marker_.name);
  return IsError(kept_) ? 0 : kept_;
}

// One line into the batch (steps of an entry); an error status when the
// run must stop, its message posted.
Status Generation::Line(bool first, bool* cancelled) {
  const std::string reference = line_.Text(line::REFERENCE);
  const std::int32_t group_number = line_.I32(line::MTMUNIQ);
  if (group_number != 0 && line_.Text(line::QMREF).empty()) {
    std::string number = std::to_string(group_number);
    if (number.size() < 4) number.insert(0, 4 - number.size(), ' ');
    ErrPost(in_, kGroupWithoutTransaction, MessageArg::Text(number));
    return kGenerationFailed;
  }
  const std::string in_batch = line_.Text(line::BATCHID);
  if (type_ != 3 && in_batch.find_first_not_of('0') != std::string::npos) {
    ErrPost(in_, kLineInBatch, MessageArg::Text(in_batch),
            MessageArg::Text(line_.Text(line::ENTRYNO)), MessageArg::Text(reference));
    SessionTrace(in_, "Already has a batch id");
    return kGenerationFailed;
  }
  Chain c;
  if (first) {
    // The marker before the batch's first row: a generator that tested the
    // markers before this run took it cannot write beside it.
    if (const Status busy = MarkerTake(in_, marker_); busy != 0) return busy;
    marker_held_ = true;
    // The batch control gives a new batch the bank in NEWBANK, else the
    // user's default bank: the record, BANKCODE with it, is blanked first.
    c.Run(SvInit, control_)
        .PutText(control_, bc::BANKCODE, bank_)
        .PutText(control_, bc::NEWBANK, bank_)
        .Run([](QmViewHandle v) { return SvRecordInitEx(v, 1); }, control_);
    if (c.failed()) {
      RunMessage("n/a", "Failed Batch Generate");
      SessionTrace(in_, "Failed Batch Generate");
      return c.status();
    }
    kept_ = c.status();
    batch_id_ = control_.Text(bc::BATCHID);
    c.Mode(control_, 0, true);
    if (autopost_) c.PutI16(control_, bc::SWTOPOST, 1);
  }
  const std::int16_t batch_source = type_ == 1 ? 6 : type_ == 2 ? 7 : type_ == 3 ? 5 : 4;
  c.PutI16(control_, bc::ENTRYTYPE, batch_source)
      .Run([](QmViewHandle v) { return SvRecordInitEx(v, 0); }, entry_);
  if (c.failed() || IsError(WriteEntryHeader())) {
    RunMessage(reference, "Batch Header Error");
    SessionTrace(in_, "Error Writing to QMBTHD");
    return kGenerationFailed;
  }
  for (const ViewRecord& r : {detail_, SubviewRecord(in_, kPayeeSlot), applied_})
    SvRecordInitEx(r.view(), 0);
  if (const Status s = WriteEntryDetail(); IsError(s)) {
    if (!refund_) RunMessage(reference, "Batch Detail Error");
    SessionTrace(in_, "Error Writing to QMBTDT:");
    return s;
  }
  if (IsError(CopyOptionalFields(kLineHeaderOptionsSlot, kEntryOptionsSlot, false))) {
    RunMessage(reference, "Batch Header Optional Field Error");
    SessionTrace(in_, "Error Writing to QMBTHDO:");
    return kGenerationFailed;
  }
  // The entry, then its details with their applications and optional
  // fields (written by the post of the detail view).
  Status inserted = SvInsert(entry_.view());
  if (!IsError(inserted)) inserted = SvPost(applied_.view());
  if (!IsError(inserted)) inserted = SvPost(detail_.view());
  if (IsError(inserted)) {
    RunMessage(reference, "Error inserting Batch Header.");
    SessionTrace(in_, "Error Inserting Batch Header.");
    SessionTrace(in_, std::to_string(inserted) + " " + entry_.Text("QMERRDESC"));
    return kGenerationFailed;
  }
  c.PutText(control_, bc::TEXTDESC, Description()).Run(SvUpdate, control_);
  if (c.failed()) {
    RunMessage(reference, "Error inserting Batch Control.");
    return c.status();
  }
  if (MeterText(in_, kGeneratingLine, reference) == 1) {
    *cancelled = true;
    return 0;
  }
  c.PutI16(line_, line::SWFORBATCH, 2)
      .PutText(line_, line::BATCHID, entry_.Text(eh::BATCHID))
      .PutText(line_, line::ENTRYNO, entry_.Text(eh::ENTRYNO))
      .Run(SvUpdate, line_);
  if (c.failed()) {
    RunMessage(reference, "Error Updating Pairline Import with Batch ID.");
    return c.status();
  }
  if (group_number != 0) {
    const ViewRecord g = SubviewRecord(in_, kGroupSlot);
    Chain r;
    r.Run(SvInit, g).PutText(g, group::BANKCODE, bank_).PutI32(g, group::UNIQUIFIER, group_number)
        .Run(SvRead, g);
    if (!r.failed()) {
      // The group's own writes are not checked: the line is in the batch.
      g.PutI16(group::STATUS, 2);
      SvUpdate(g.view());
      kept_ = SvPost(g.view());
    }
  }
  return 0;
}

Status Generation::WriteEntryHeader() {
  std::string reference;
  if (line_.I16(line::AUTONUMBER) == 1 && type_ == 1) {
    const std::string prefix = Trimmed(line_.Raw(line::PREFIX));
    const std::string next = line_.Raw(line::NEXTNUMBER);
    if (!prefix.empty()) {
      reference = prefix + next;
    } else {
      const std::string digits = Trimmed(next);
      const std::size_t lead = digits.find_first_not_of('0');
      reference = lead == std::string::npos ? "0" : digits.substr(lead);
    }
  } else {
    reference = line_.Text(line::QMREF);
    if (reference.empty()) reference = line_.Raw(line::REFERENCE).substr(0, 12);
  }
  const std::int16_t entry_type = line_.I16(line::IENTRYTYPE);
  entry_.PutText(eh::REFERENCE, reference.substr(0, entry_type == 1 ? 9 : 12));
  if (entry_type == 0) {
    entry_.PutI16(eh::CLASSTYPE, line_.I16(line::CLASSTYPE));
    entry_.CopyFrom(line_, line::TAXGROUP, eh::TAXGROUP);
    for (int n = 0; n < 4; ++n) entry_.PutI16(eh::TAXCLASS1 + n, line_.I16(line::HTAXCLASS1 + n));
    const Status s = entry_.PutI16(eh::TAXCLASS1 + 4, line_.I16(line::HTAXCLASS5));
    if (IsError(s)) return s;
  }
  const host::core::Date entry_date = line_.Day(line::ENTRYDATE);
  entry_.PutDay(eh::DATE, !entry_date.IsEmpty() && host::core::DateValid(entry_date)
                              ? entry_date
                              : line_.Day(line::DATE));
  entry_.CopyFrom(line_, line::PERIOD, eh::PERIOD);
  entry_.CopyFrom(line_, line::FISCYR, eh::FISCYR);
  entry_.PutI16(eh::ENTRYTYPE, entry_type);
  entry_.CopyFrom(line_, line::MISCCODE, eh::MISCCODE, true);
  std::string text = line_.Text(line::ENTRYDESC);
  if (text.empty()) text = line_.Text(line::ACCTIDUF);
  if (text.empty()) text = line_.Text(line::REFERENCE);
  entry_.PutText(eh::TEXTDESC, text);
  entry_.PutI32(eh::PLINCNTER, line_.I32(line::COUNTER));
  entry_.CopySame(line_, {"BT2GLCURHM", "BT2GLRTTYP", "BT2GLCURSR", "BT2GLDATE", "BT2GLSPRD",
                          "BT2GLOP", "BT2GLDTMTH", "BT2GLRATE"});
  return 0;
}

// The difference a variance entry still has to take: the group's (statement
// less cash book) for a line of a group, else the line's own.
Decimal Generation::OpenDifference() {
  const std::int32_t group_number = line_.I32(line::MTMUNIQ);
  if (group_number == 0)
    return host::core::DifferenceOf(line_.Dec(line::AMOUNT), line_.Dec(line::QMAMOUNT));
  const ViewRecord g = SubviewRecord(in_, kGroupSlot);
  Chain c;
  c.Run(SvInit, g).PutText(g, group::BANKCODE, bank_).PutI32(g, group::UNIQUIFIER, group_number)
      .Run(SvRead, g);
  if (c.failed()) return Decimal(0, 3);
  return host::core::DifferenceOf(g.Dec(group::BKAMOUNT), g.Dec(group::QMAMOUNT));
}

Status Generation::WriteEntryDetail() {
  refund_ = false;
  const std::string distribution = line_.Text(line::DISTCODE);
  if (!distribution.empty() && type_ != 3) {
    entry_.PutText(eh::DISTCODE, distribution);
    const Decimal total = entry_.Dec(eh::BTCHAMOUNT);
    const Decimal amount = line_.Dec(line::AMOUNT);
    if (total == amount) return 0;
    const Decimal adjusted =
        host::core::SumOf(detail_.Dec(ed::DTLAMOUNT), host::core::DifferenceOf(amount, total));
    Chain c;
    c.PutDec(detail_, ed::DTLAMOUNT, adjusted).Run(SvUpdate, detail_);
    MessagePost(in_, kDistributionAdjusted, MessageArg::Text(distribution),
                MessageArg::Text(entry_.Text(eh::ENTRYNO)));
    return c.status();
  }
  const std::int16_t entry_type = line_.I16(line::IENTRYTYPE);
  Chain c;
  c.PutI16(detail_, ed::SWNODEFS, 1).CopyFrom(detail_, line_, line::SRCECODE, ed::SRCECODE);
  if (entry_type == 0) c.CopyFrom(detail_, line_, line::ACCTID, ed::ACCTID);
  else c.PutI16(detail_, ed::SWALLOCATE, 1);
  c.CopyFrom(detail_, entry_, eh::TEXTDESC, ed::TEXTDESC);
  for (int n = 0; n < 5; ++n) c.PutI16(detail_, ed::TAXCLASS1 + n, line_.I16(line::TAXCLASS1 + n));
  for (int n = 0; n < 5; ++n)
    c.PutI16(detail_, ed::SWTAXINCL1 + n, line_.I16(line::SWTAXINCL1 + n));
  if (c.failed()) return c.status();
  if (entry_type == 2 && line_.Dec(line::AMOUNT).Sign() < 0) detail_.PutI16(ed::SWREFUND, 1);
  Decimal amount = line_.Dec(line::AMOUNT);
  if (type_ != 1) {
    amount = FieldDecimal(in_, AMOUNT);
    if (amount.IsZero()) amount = OpenDifference();
  }
  c.PutDec(detail_, ed::DTLAMOUNT, amount);
  std::string comments = line_.Text(line::COMMENTS);
  if (comments.empty())
    comments = type_ == 1 ? line_.Text(line::REFERENCE)
                          : (line_.Raw(line::QMREF) + " - " + line_.Text(line::REFERENCE)).substr(0, 60);
  c.PutText(detail_, ed::COMMENTS, comments);
  if (c.failed()) return c.status();
  CopyOptionalFields(kLineOptionsSlot, kDetailOptionsSlot, true);
  if (entry_type == 1 || entry_type == 2) {
    const std::int16_t mode = line_.I16(line::AUTOALLOC);
    detail_.PutI16(ed::ALLOCMODE, mode == 4 ? 2 : mode == 0 ? 1 : 0);
  }
  // The detail goes in before its applications: an application rolls up
  // into its detail, which must exist by then. A refused allocation fails
  // the run, which takes the detail back with everything else.
  const Status inserted = SvInsert(detail_.view());
  if (IsError(inserted)) return inserted;
  const Status allocated = AllocateToOpenDocuments();
  if (IsError(allocated)) return allocated;
  // The applications leave their own revision level for the entry's.
  Chain c2;
  c2.Then([&] { return SvRevisionPost(applied_.view(), 2); }).Run(SvUpdate, detail_);
  return c2.status();
}

// The line's optional fields of one level into the batch's optional-field
// view of that level; the status of the last insert (0 when there is none
// or the views are not open).
Status Generation::CopyOptionalFields(int from_slot, int to_slot, bool detail) {
  QmViewHandle from;
  const ViewRecord to = SubviewRecord(in_, to_slot);
  if (!to.open() || !Slot(in_, from_slot, &from)) return 0;
  const ViewRecord o = SubviewRecord(in_, from_slot);
  const std::string filter = "BANKCODE = " + host::db::FilterQuote(bank_) +
                             " AND COUNTER = " + std::to_string(line_.I32(line::COUNTER));
  Status s = SvBrowse(from, filter.c_str(), 1);
  if (IsError(s)) return 0;
  Status last = 0;
  while (SvFetch(from) == 0) {
    Chain c;
    c.Run(SvInit, to)
        .CopyFrom(to, entry_, eh::BATCHID, "BATCHID", true)
        .CopyFrom(to, entry_, eh::ENTRYNO, "ENTRYNO", true);
    if (detail) c.CopyFrom(to, detail_, ed::DETAILNO, "DETAILNO", true);
    c.CopyFrom(to, o, "OPTFIELD", "OPTFIELD", true)
        .CopySame(to, o, {"VALUE", "TYPE", "LENGTH", "DECIMALS", "ALLOWNULL", "VALIDATE", "SWSET"})
        .Run(SvInsert, to);
    last = c.status();
  }
  return last;
}

// What unposted batch applications take from the document of `party`
// (doc->applied), summed until the sum passes the document's amount (for a
// refund line: until it falls below it). Read on the way: what the rows of
// the document's payment number and of the line's entry type apply, the
// detail's own rows left out, as the entry's check sums them.
Status Generation::AppliedSum(const std::string& party, const OwnDetail& own,
                              OpenDocument* doc) {
  Decimal& sum = doc->applied;
  sum = Decimal(0, 3);
  doc->elsewhere = Decimal(0, 3);
  doc->summed = false;
  const std::string filter = "SWPOSTED = 0 AND DOCNUMBER = " +
                             host::db::FilterQuote(doc->number) +
                             " AND IDCUST = " + host::db::FilterQuote(party);
  Status s = SvOrder(search_.view(), 3);
  if (!IsError(s)) s = SvBrowse(search_.view(), filter.c_str(), 1);
  if (IsError(s)) return s;
  bool summed = true;
  while (true) {
    if (SvFetch(search_.view()) != 0) {
      doc->summed = summed;
      break;
    }
    RecordRead& row = search_read_;
    row.Read(search_, {sd::APPLAMOUNT, sd::PAYNUMBER, sd::ENTRYTYPE, sd::BATCHID, sd::ENTRYNO,
                       sd::DETAILNO});
    const Decimal applied = row.Dec(sd::APPLAMOUNT);
    sum = host::core::SumOf(sum, applied);
    if (summed && row.I16(sd::PAYNUMBER) == doc->payment &&
        row.I16(sd::ENTRYTYPE) == own.entry_type &&
        !(row.Text(sd::BATCHID) == own.batch && row.Text(sd::ENTRYNO) == own.entry &&
          row.Text(sd::DETAILNO) == own.detail))
      summed = doc->elsewhere.Add(applied, &doc->elsewhere) == 0;
    if (refund_ ? Compare(sum, doc->amount) < 0 : Exceeds(sum, doc->amount)) break;
  }
  return 0;
}

// One application row under the detail: of `doc`, or unapplied (no doc).
Status Generation::WriteApplication(const OpenDocument* doc, const std::string& party,
                                    const Decimal& amount) {
  Chain c;
  c.Run(SvInit, applied_);
  if (doc != nullptr)
    c.PutText(applied_, sd::DOCNUMBER, doc->number)
        .PutI16(applied_, sd::PAYNUMBER, doc->payment)
        .PutDay(applied_, sd::DATEDOC, doc->date)
        .PutI16(applied_, sd::DOCTYPE, doc->type);
  c.PutText(applied_, sd::IDCUST, party)
      .PutI16(applied_, sd::ENTRYTYPE, line_.I16(line::IENTRYTYPE))
      .PutDec(applied_, sd::APPLAMOUNT, amount)
      .PutI16(applied_, sd::SWJOB, doc != nullptr ? doc->job : 0)
      .Mode(applied_, 99, true)
      .Run(SvInsert, applied_);
  if (c.failed()) {
    ErrPost(in_, kApplicationFailed);
    return c.status();
  }
  // The document as read for the row, for the entry's check: only when the
  // row names it as it was read.
  if (doc == nullptr || !doc->summed || checked_ == nullptr) return c.status();
  RecordRead& row = applied_read_;
  row.Read(applied_, {sd::DOCNUMBER, sd::IDCUST, sd::PAYNUMBER, sd::BATCHID, sd::ENTRYNO,
                      sd::DETAILNO, sd::ENTRYTYPE, sd::APPLAMOUNT});
  if (row.Text(sd::DOCNUMBER) == Trimmed(doc->number) && row.Text(sd::IDCUST) == party &&
      row.I16(sd::PAYNUMBER) == doc->payment) {
    checked_->batch = row.Text(sd::BATCHID);
    checked_->entry = row.Text(sd::ENTRYNO);
    checked_->line = row.Text(sd::DETAILNO);
    checked_->rows[{row.Text(sd::DOCNUMBER), party, doc->payment}] = batch::CheckedDocument{
        row.I16(sd::ENTRYTYPE), doc->national, row.Dec(sd::APPLAMOUNT), doc->amount,
        doc->elsewhere};
  }
  return c.status();
}

Status Generation::AllocateToOpenDocuments() {
  if (checked_ != nullptr) checked_->Clear();  // another detail's
  const std::int16_t entry_type = line_.I16(line::IENTRYTYPE);
  const std::int16_t mode = line_.I16(line::AUTOALLOC);
  if (type_ != 1 || (entry_type != 1 && entry_type != 2) || mode == 4) return 0;
  const bool receivable = entry_type == 2;
  const Decimal amount = detail_.Dec(ed::MISCAMOUNT);
  const std::string party = line_.Text(line::MISCCODE);
  refund_ = receivable && line_.Dec(line::AMOUNT).Sign() < 0;
  std::string amount_text;
  {
    Decimal rounded = amount;
    amount.Round(StateOf(in_).bank_decimals, &rounded);
    amount_text = rounded.ToString();
    if (amount_text.size() < 15) amount_text.insert(0, 15 - amount_text.size(), ' ');
  }
  const std::string reference = line_.Text(line::REFERENCE);
  const std::string entry_no = entry_.Text(eh::ENTRYNO);
  bool covered = mode == 0;
  std::vector<OpenDocument> open;  // the documents with an open remainder, in order
  const int doc_slot = receivable ? kReceivablesSlot : kPayablesSlot;
  if (mode != 0) {
    QmViewHandle docs;
    if (!Slot(in_, doc_slot, &docs)) {
      ErrPost(in_, kDocumentsMissing);
      return 0;
    }
    const ViewRecord d = SubviewRecord(in_, doc_slot);
    std::string filter = (receivable ? "IDCUST = " : "IDVEND = ") + host::db::FilterQuote(party) +
                         " AND SWPAID = 0";
    if (!receivable) filter += " AND TXTTRXTYPE = 1";
    else if (refund_) filter += " AND TXTTRXTYPE > 2 AND TXTTRXTYPE != 4";
    else filter += " AND (TXTTRXTYPE = 1 OR TXTTRXTYPE = 4)";
    if (mode == 2) filter += " AND AMTPYMRMTC = " + Trimmed(amount_text);
    const int key = mode == 5 ? (receivable ? 8 : 7) : mode == 6 ? 4 : 0;
    Status s = SvOrder(docs, key);
    if (!IsError(s)) s = SvBrowse(docs, filter.c_str(), 1);
    const std::string wanted = Upper(reference);
    const OwnDetail own{entry_type, entry_.Text(eh::BATCHID), entry_.Text(eh::ENTRYNO),
                        detail_.Text(ed::DETAILNO)};
    const std::int32_t job_field = receivable ? ar::SWJOB : ap::SWJOB;
    Decimal working = amount;
    while (!IsError(s) && SvFetch(docs) == 0) {
      OpenDocument doc;
      RecordRead& r = document_read_;
      if (receivable)
        r.Read(d, {ar::IDINVC, ar::AMTPYMRMTC, ar::CNTPAYM, ar::DATEINVC, ar::TXTTRXTYPE,
                   job_field, ar::IDNATACCT});
      else
        r.Read(d, {ar::IDINVC, ar::AMTPYMRMTC, ar::CNTPAYM, ar::DATEINVC, ar::TXTTRXTYPE,
                   job_field});
      doc.number = r.Raw(ar::IDINVC);
      if (mode == 3 && wanted.find(Trimmed(doc.number)) == std::string::npos) continue;
      doc.amount = r.Dec(ar::AMTPYMRMTC);
      doc.payment = r.I16(ar::CNTPAYM);
      if (IsError(AppliedSum(party, own, &doc))) continue;
      const int against = Compare(doc.amount, doc.applied);
      if (refund_ ? against >= 0 : against <= 0) continue;
      if (receivable) doc.national = r.Text(ar::IDNATACCT);
      doc.date = r.Day(ar::DATEINVC);
      doc.type = r.I16(ar::TXTTRXTYPE);
      doc.job = r.I16(job_field);
      open.push_back(doc);
      const Decimal remainder = host::core::DifferenceOf(doc.amount, doc.applied);
      const int left = Compare(working, remainder);
      if (refund_ ? left < 0 : left > 0) {
        working = host::core::DifferenceOf(working, remainder);
        continue;
      }
      covered = true;
      break;
    }
    if (receivable && !open.empty()) covered = true;
  }
  Status s = 0;
  if (mode == 0) {
    s = WriteApplication(nullptr, party, amount);
  } else if (covered) {
    // One document in modes 2 and 3 (the one the pass stopped at), else
    // across the documents until the amount is used up.
    const std::size_t from = mode == 2 || mode == 3 ? open.size() - 1 : 0;
    Decimal rest = amount;
    for (std::size_t i = from; i < open.size() && !rest.IsZero(); ++i) {
      const Decimal remainder = host::core::DifferenceOf(open[i].amount, open[i].applied);
      const int left = Compare(rest, remainder);
      const Decimal apply = (refund_ ? left < 0 : left > 0) ? remainder : rest;
      s = WriteApplication(&open[i], party, apply);
      if (IsError(s)) break;
      rest = host::core::DifferenceOf(rest, apply);
    }
  } else {
    std::int32_t message;
    std::string first = reference;
    if (mode == 3) {
      first = Upper(reference);
      message = receivable ? (refund_ ? kRefundNoReference : kReceivablesNoReference)
                           : kPayablesNoReference;
    } else if (mode == 2) {
      first = amount_text;
      message = receivable ? (refund_ ? kRefundNoAmount : kReceivablesNoAmount)
                           : kPayablesNoAmount;
    } else {
      message = receivable ? kReceivablesUnapplied : kPayablesUnapplied;
    }
    MessagePost(in_, message, MessageArg::Text(first), MessageArg::Text(party),
                MessageArg::Text(entry_no));
    if (refund_ && (mode == 2 || mode == 3)) {
      s = kGenerationFailed;
    } else {
      s = WriteApplication(nullptr, party, amount);
      if (!IsError(s)) detail_.PutI16(ed::ALLOCMODE, 1);
    }
  }
  standalone::SubviewClose(in_, doc_slot);
  return s;
}

}  // namespace

Status GenerateRecBatches(Instance& in) {
  if (!OpenBatchViews(in)) return kGenerationFailed;
  Generation run(in);
  return run.Run();
}

}  // namespace qm::matching::QMPLIN
