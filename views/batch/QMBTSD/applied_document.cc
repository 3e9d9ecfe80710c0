// QM0012 applied documents (table QMBTSD): one row per A/P or A/R document
// an allocation line pays or receives against. This file holds the view's
// Open, record initialisation (the line's context), the field rules and
// validation routines, Verify, Update, Delete, the open-document check at
// RevisionPost, the stand-alone Post, Process, the roll-up into the detail
// line and the library.
#include <cstring>
#include <string>

#include "applied_document.h"
#include "views/batch/shared/batch_writes.h"
#include "framework/forms/form_dispatch.h"
#include "framework/message_posting.h"
#include "framework/routines.h"
#include "framework/session_block.h"
#include "host/core/bytes.h"
#include "host/db/cursor.h"
#include "host/db/filter.h"
#include "framework/view_record.h"
#include "host/runtime/subview_calls.h"
#include "framework/slots.h"

namespace qm::batch::applied {

using namespace framework;
using host::core::Decimal;

AppliedState& StateOf(Instance& in) { return ViewStateOf<AppliedState>(in); }

QmViewHandle DetailOf(const Instance& in) { return framework::ComposedPair(in, kDetail); }

std::int16_t RowEntryType(Instance& in) {
  const std::int16_t own = FieldInt16(in, ENTRYTYPE);
  return own == kApRow || own == kArRow ? own : StateOf(in).line_entry_type;
}

bool JobRow(Instance& in) { return FieldInt16(in, SWJOB) == 1; }

namespace {

constexpr std::int32_t kUnapAmtRefused = 35705, kUnapDscRefused = 35706,
                       kPendingApRefused = 35707, kPendingArRefused = 35708,
                       kDocumentsUnavailable = 35711, kDocumentNotOpen = 35713;
constexpr Status kDocumentRefused = 1024;

// The open-document views' fields: the job switch, and the keys of the
// unpaid rows by payer.
constexpr std::int32_t kArJobSwitch = 26, kApJobSwitch = 31;
constexpr std::int32_t kArUnpaidKey = 10, kApUnpaidKey = 9;

bool ProjectsInstalled(const Instance& in) { return framework::SessionBlockOf(in).app_pm != 0; }

// Messages 35705 to 35708 name the document and the refused field.
int RefuseField(Instance& in, std::int32_t message, std::int32_t field) {
  ErrPost(in, message, MessageArg::Text(FieldText(in, DOCNUMBER)),
          MessageArg::Text(FieldOf(in.def(), field).name));
  return 0;
}

Decimal ValueAmount(const std::uint8_t* value) {
  Decimal d(0, 3);
  host::core::PackedRead(value, 10, 3, &d);
  return d;
}

}  // namespace

int AcceptAll(Instance&, std::int32_t, const std::uint8_t*) { return 1; }

int ValidPjcUnapAmt(Instance& in, std::int32_t field, const std::uint8_t* value) {
  AppliedState& st = StateOf(in);
  if (st.project_check_done || !JobRow(in)) return 1;
  const bool zero = ValueAmount(value).IsZero();
  if (st.alloc_mode == kAllocNone) return zero ? 1 : RefuseField(in, kUnapAmtRefused, field);
  if (st.alloc_mode != kAllocAll) return 1;
  if (in.InMode(kModeValuesAsGiven)) SetAmount(in, PJCSDAMT, Amount(in, APPLAMOUNT));
  return zero || Amount(in, PJCSDAMT).IsZero() ? 1 : RefuseField(in, kUnapAmtRefused, field);
}

int ValidPjcUnapDsc(Instance& in, std::int32_t field, const std::uint8_t* value) {
  if (JobRow(in) && StateOf(in).alloc_mode == kAllocNone && !ValueAmount(value).IsZero())
    return RefuseField(in, kUnapDscRefused, field);
  return 1;
}

int ValidPndAdjAmt(Instance& in, std::int32_t field, const std::uint8_t* value) {
  if (in.InMode(kModeValuesAsGiven) || !JobRow(in) || ValueAmount(value).IsZero()) return 1;
  return RefuseField(in, RowEntryType(in) == kApRow ? kPendingApRefused : kPendingArRefused,
                     field);
}

namespace {

Status Open(Instance& in) {
  const Status s = SessionBlockOpen(in);
  StateOf(in) = AppliedState{};
  return s;
}

void FillToday(Instance& in, std::int32_t field) {
  host::services::Session* s = SessionOf(in);
  const host::core::Clock& clock = s != nullptr ? s->clock() : host::core::SystemClock();
  host::core::DateWrite(clock.Today(), in.FieldPtr(field));
}

Status RecordDefaults(Instance& in) {
  AppliedState& st = StateOf(in);
  st = AppliedState{};
  FillToday(in, DATEDOC);
  const framework::ViewRecord detail_line = framework::ComposedRecord(in, kDetail);
  if (detail_line.open()) {
    // The line's fields in one request.
    framework::RecordRead line;
    line.Read(detail_line, {detail::BATCHID, detail::ENTRYNO, detail::DETAILNO,
                            detail::ALLOCMODE, detail::SWALLOCATE, detail::ENTRYTYPE,
                            detail::QMBTHDRVH, detail::QMBTHDVW});
    SetFieldText(in, BATCHID, line.Text(detail::BATCHID));
    SetFieldText(in, ENTRYNO, line.Text(detail::ENTRYNO));
    SetFieldText(in, DETAILNO, line.Text(detail::DETAILNO));
    st.alloc_mode = line.I16(detail::ALLOCMODE);
    st.sw_allocate = line.I16(detail::SWALLOCATE);
    st.line_entry_type = line.I16(detail::ENTRYTYPE);
    st.header = {static_cast<std::uint32_t>(line.I32(detail::QMBTHDRVH)),
                 static_cast<std::uint32_t>(line.I32(detail::QMBTHDVW))};
    // The list's first value (A/P) would stand for an A/R line's rows.
    if (st.line_entry_type == kApRow || st.line_entry_type == kArRow)
      SetFieldInt16(in, ENTRYTYPE, st.line_entry_type);
  } else {
    SetFieldText(in, BATCHID, "000000");
    SetFieldText(in, ENTRYNO, "00000");
    SetFieldText(in, DETAILNO, "0000000000");
  }
  // The parent link keeps every key segment but the last: a new row starts
  // without the document of the row before it.
  SetFieldText(in, DOCNUMBER, "");
  SetFieldText(in, SUBDETNO, "000001");
  SetFieldInt16(in, PAYNUMBER, 1);
  // Set, not left to the lists: the job switch lists 1 ("yes") first.
  SetFieldInt16(in, DOCTYPE, 0);
  SetFieldInt16(in, SWJOB, 0);
  SetFieldInt16(in, SWPOSTED, 0);
  SetFieldInt16(in, SELECTFROM, 1);
  // The children start again under the new row's key.
  for (int slot : {kAdjustments, kJobCost})
    if (const QmViewHandle child = framework::ComposedPair(in, slot); child.instance != 0)
      SvInit(child);
  if (const QmViewHandle adj = framework::ComposedPair(in, kAdjustments); adj.instance != 0) {
    SetFieldInt32(in, QMBTADRVH, static_cast<std::int32_t>(adj.library));
    SetFieldInt32(in, QMBTADVW, static_cast<std::int32_t>(adj.instance));
  }
  return 0;
}

// The field rules run only when the put changed the stored value.
Status FieldChanged(Instance& in, std::int32_t field, const std::uint8_t*, std::int32_t) {
  if (in.InMode(kModeValuesAsGiven) || in.InMode(kModeSystemWriter) || !ProjectsInstalled(in) ||
      !PutChanged(in))
    return 0;
  const AppliedState& st = StateOf(in);
  switch (field) {
    case APPLAMOUNT:
    case DISCOUNT: {
      if (!JobRow(in) || st.sw_allocate != 1) return 0;
      const Status s = RemoveProjectSplit(in);
      SetAmount(in, PJCSDAMT, Decimal(0, 3));
      SetAmount(in, PJCSDDISC, Decimal(0, 3));
      return IsError(s) ? s : 0;
    }
    case SWJOB:
      if (JobRow(in) && st.alloc_mode == kAllocAll) {
        SetAmount(in, PJCUNAPAMT, Amount(in, APPLAMOUNT));
        SetAmount(in, PJCUNAPDSC, Amount(in, DISCOUNT));
      }
      return 0;
    default:
      return 0;
  }
}

// A job-related row of a line that allocates everything but has nothing
// split to projects is no longer job related.
Status Verify(Instance& in) {
  if (JobRow(in) && StateOf(in).alloc_mode == kAllocAll && Amount(in, PJCSDAMT).IsZero()) {
    SetFieldInt16(in, SWJOB, 0);
    const Status s = RemoveProjectSplit(in);
    if (IsError(s)) return s;
  }
  return VwVerify(in, true);
}

// The document's adjustment rows without an amount go with the update.
Status Insert(Instance& in) {
  if (const Status g = RecordBatchTakesWrites(in); IsError(g)) return g;
  return VwInsert(in);
}

Status Update(Instance& in) {
  if (const Status g = RecordBatchTakesWrites(in); IsError(g)) return g;
  const QmViewHandle adj = framework::ComposedPair(in, kAdjustments);
  if (adj.instance != 0) {
    const Status s = DeleteRows(
        adj, DocumentFilter(FieldText(in, BATCHID), FieldText(in, ENTRYNO),
                            FieldText(in, DETAILNO), FieldText(in, DOCNUMBER),
                            FieldInt16(in, PAYNUMBER)) +
                 " AND DISTAMOUNT = 0");
    if (IsError(s)) return s;
  }
  return VwUpdate(in);
}

Status Remove(Instance& in) {
  if (const Status g = RecordBatchTakesWrites(in); IsError(g)) return g;
  if (!in.InMode(kModeValuesAsGiven) && JobRow(in)) {
    const Status s = RemoveProjectSplit(in);
    if (IsError(s)) return s;
  }
  return VwDelete(in);
}

Status Process(Instance& in) {
  if (!JobRow(in) || StateOf(in).sw_allocate != 1) return 0;
  switch (FieldInt16(in, PROCESSCMD)) {
    case 0:
      RemoveProjectSplit(in);
      return 0;
    case 1:
      SplitToProjects(in);
      return 0;
    default:
      return 0;
  }
}

// The roll-up into the detail line: APPLAMOUNT moves the line's applied
// total up and its unapplied amount down by the same change; SUBDETNO
// counts the rows (insert and delete only); the others are sums.
Decimal Change(std::int32_t operation, const std::uint8_t* old_value,
               const std::uint8_t* new_value) {
  Decimal change(0, 3);
  if (operation != QM_OP_DELETE) change = ValueAmount(new_value);
  if (operation != QM_OP_INSERT) change.Sub(ValueAmount(old_value), &change);
  return change;
}

Status AddToLine(QmViewHandle line, std::int32_t field, const Decimal& change) {
  if (change.IsZero()) return 0;
  Decimal total = framework::ViewRecord(line).Dec(field);
  if (total.Add(change, &total) != 0) return vs::kInvalidValue;
  return framework::ViewRecord(line).PutDec(field, total, false);
}

Status Rollup(Instance& in, std::int32_t parent_field, std::int32_t operation,
              std::int32_t own_field, const std::uint8_t* old_value,
              const std::uint8_t* new_value) {
  if (in.InMode(kModeSystemWriter)) return 0;
  const QmViewHandle line = DetailOf(in);
  if (line.instance == 0) return 0;
  if (own_field == SUBDETNO) {
    if (operation == QM_OP_UPDATE) return 0;
    std::int32_t count = 0;
    const Status s = SvGet(line, parent_field, &count, sizeof count);
    if (IsError(s)) return s;
    count += operation == QM_OP_INSERT ? 1 : -1;
    return SvPut(line, parent_field, &count, sizeof count, 0);
  }
  const Decimal change = Change(operation, old_value, new_value);
  Status s = AddToLine(line, parent_field, change);
  if (!IsError(s) && own_field == APPLAMOUNT)
    s = AddToLine(line, detail::TOTUNAPPL, change.Negate());
  return s;
}

// ---- The open-document check at RevisionPost ----

// The document among the payer's unpaid ones: 0 found (its job switch in
// *job), kRowMissing not there, or the view's failure (*unavailable when it
// cannot be opened).
Status FindOpenDocument(Instance& in, std::int16_t* job, bool* unavailable) {
  const bool receivable = RowEntryType(in) == kArRow;
  QmViewHandle documents;
  if (!framework::SlotView(in, receivable ? kArDocuments : kApDocuments, &documents)) {
    *unavailable = true;
    return 0;
  }
  using host::db::FilterQuote;
  const std::string filter = std::string("(SWPAID = 0) AND (") +
                             (receivable ? "IDCUST" : "IDVEND") + " = " +
                             FilterQuote(FieldText(in, IDCUST)) +
                             ") AND (IDINVC = " + FilterQuote(FieldText(in, DOCNUMBER)) +
                             ") AND (CNTPAYM = " + std::to_string(FieldInt16(in, PAYNUMBER)) +
                             ")";
  Status s = SvOrder(documents, receivable ? kArUnpaidKey : kApUnpaidKey);
  if (!IsError(s)) s = SvBrowse(documents, filter.c_str(), 1);
  if (IsError(s)) return s;
  if (SvFetch(documents) != 0) return kRowMissing;
  *job = framework::ViewRecord(documents).I16(receivable ? kArJobSwitch : kApJobSwitch);
  return 0;
}

// A row with no document and no amount is an empty line of the screen's
// grid: a new one's pending insert is taken back (with its roll-up) so that
// it does not linger to be written by a later post. A stored row keeps its
// pending change.
Status DiscardEmptyRow(Instance& in) {
  if (RecordCacheOf(in) == nullptr || TableOf(in) == nullptr) return 0;
  const std::uint8_t* record = RecordImageOf(in).data();
  bool visible = false, stored = false;
  if (IsError(KeyVisible(in, record, &visible)) || !visible) return 0;
  host::db::Cursor table(*TableOf(in));
  if (table.Exists(0, record, &stored) != 0 || stored) return 0;
  return VwDelete(in);
}

// True when the check has answered (*s), false when the template's
// RevisionPost is to follow.
bool DocumentCheck(Instance& in, Status* s) {
  AppliedState& st = StateOf(in);
  *s = 0;
  if (st.alloc_mode == kAllocToPay) return false;
  const Decimal applied = Amount(in, APPLAMOUNT);
  // The empty row has no document to check. The level is still posted:
  // answering 0 without posting it would drop the other rows' pending
  // changes (and a stored empty row's own) while telling the caller they
  // were taken.
  if (FieldText(in, DOCNUMBER).empty() && applied.IsZero()) {
    *s = DiscardEmptyRow(in);
    return IsError(*s);
  }
  if (applied.IsZero() || in.InMode(kModeNoDocumentCheck) || in.InMode(kModeSystemWriter))
    return false;
  if (st.alloc_mode != kAllocAll) {
    std::int16_t job = 0;
    bool unavailable = false;
    const Status found = FindOpenDocument(in, &job, &unavailable);
    // Unchecked, the row is not posted: refused, not answered as taken.
    if (unavailable) {
      ErrPost(in, kDocumentsUnavailable);
      *s = kDocumentRefused;
      return true;
    }
    if (found == kRowMissing) {
      ErrPost(in, kDocumentNotOpen, MessageArg::Text(FieldText(in, DOCNUMBER)),
              MessageArg::Text(FieldText(in, IDCUST)));
      *s = kDocumentRefused;
      return true;
    }
    if (IsError(found)) {
      *s = found;
      return true;
    }
    SetFieldInt16(in, SWJOB, job);
  }
  if (JobRow(in)) {
    Decimal unapplied = Amount(in, PJCUNAPAMT), discount = Amount(in, PJCUNAPDSC);
    unapplied.Add(applied, &unapplied);
    discount.Add(Amount(in, DISCOUNT), &discount);
    SetAmount(in, PJCUNAPAMT, unapplied);
    SetAmount(in, PJCUNAPDSC, discount);
  }
  if (st.alloc_mode == kAllocAll && !in.InMode(kModeValuesAsGiven)) st.project_check_done = true;
  return false;
}

Status RevisionPostOp(Call& c) {
  Status s = 0;
  if (DocumentCheck(c.in(), &s)) return s;
  return OpRevisionPost(c);
}

// Without a detail line composed, an Update is held at level 2, which the
// template's Post does not write: Post first posts level 2, so that a
// stand-alone caller's write is made (or the post's failure answered),
// never answered as made and dropped. Post checks no documents, as it did
// not for the rows it wrote before; under a composed line the line posts
// level 2 as before.
Status PostOp(Call& c) {
  Status s = 0;
  if (DetailOf(c.in()).instance == 0) {
    QmRequest level2 = c.request;
    level2.word3 = 2;
    Call merge{c.library, level2, c.instance, c.form};
    s = OpRevisionPost(merge);
    if (IsError(s)) return s;
  }
  return Merge(s, OpPost(c));
}

constexpr Operation kOperations[] = {
    {QM_OP_REVISION_POST, true, Snap::kNone, RevisionPostOp},
    {QM_OP_POST, true, Snap::kNone, PostOp},
};
const ViewForm kForm{kOperations};

Hooks MakeHooks() {
  Hooks h;
  h.open = Open;
  h.close = framework::CloseWithSlots;
  h.record_init = RecordDefaults;
  h.field_changed = FieldChanged;
  h.verify = Verify;
  h.insert = Insert;
  h.update = Update;
  h.remove = Remove;
  h.rollup = Rollup;
  h.process = Process;
  return h;
}
const Hooks kHooks = MakeHooks();
const ViewLibrary kLibrary{kDefinition, kConstants, kHooks};

}  // namespace
}  // namespace qm::batch::applied

QM_VIEW_LIBRARY_FORM_ENTRY_POINTS(qm::batch::applied::kLibrary, qm::batch::applied::kForm)
