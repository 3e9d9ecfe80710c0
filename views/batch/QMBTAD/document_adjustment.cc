// QM0013 document adjustments (table QMBTAD): the rows an applied
// document's adjustment is split into. This file holds the view's Open,
// record initialisation from the composed document, Insert, Update and
// Delete (each posted to level 1 at once), the amount rule that keeps the
// rows within the adjustment still to distribute, Process, the roll-up into
// the document and the library.
//
// The remaining amount lives in the instance: the caller puts AMTREMAIN
// before distributing, every accepted amount lowers it, every deleted row
// gives its amount back.
#include <cstring>
#include <string>

#include "views/batch/shared/batch_writes.h"
#include "document_adjustment.h"
#include "framework/forms/form_dispatch.h"
#include "framework/message_posting.h"
#include "framework/routines.h"
#include "framework/session_block.h"
#include "framework/view_library.h"
#include "host/core/bytes.h"
#include "framework/view_record.h"
#include "host/runtime/subview_calls.h"
#include "framework/slots.h"

namespace qm::batch::adjustment {

using namespace framework;
using host::core::Decimal;

AdjustmentState& StateOf(Instance& in) { return ViewStateOf<AdjustmentState>(in); }

std::int16_t EntryType(Instance& in) {
  const QmViewHandle header = StateOf(in).header;
  return header.instance != 0 ? framework::ViewRecord(header).I16(header::ENTRYTYPE) : 0;
}

namespace {

constexpr std::int32_t kAmountExceedsRemaining = 35752;
constexpr std::int16_t kApEntry = 1, kArEntry = 2;
// The instance mode the applied document's RevisionPost skips its
// open-document check in (the document is being adjusted, not applied).
constexpr std::int16_t kModeDocumentAdjusting = 99;
constexpr int kSeqStep = 200;

Decimal ValueAmount(const std::uint8_t* value) {
  Decimal d(0, 3);
  host::core::PackedRead(value, 10, 3, &d);
  return d;
}

void SetRemaining(Instance& in, const Decimal& r) {
  StateOf(in).remaining = r;
  SetAmount(in, AMTREMAIN, r);
}

// A payment's adjustment of anything but an invoice or debit note (document
// types 1 and 10) takes money off: a positive amount put is stored negated.
bool NegatesPositive(Instance& in) {
  const std::int16_t doc_type = StateOf(in).doc_type;
  return EntryType(in) == kApEntry && doc_type != 1 && doc_type != 10;
}

bool AmountCheckOff(Instance& in) {
  return in.InMode(kModeValuesAsGiven) || in.InMode(kModeSystemWriter) || StateOf(in).inserting;
}

}  // namespace

int AcceptAll(Instance&, std::int32_t, const std::uint8_t*) { return 1; }

int ValidDistAmount(Instance& in, std::int32_t, const std::uint8_t* value) {
  AdjustmentState& st = StateOf(in);
  const Decimal v = ValueAmount(value);
  if (AmountCheckOff(in) || v.IsZero()) return 1;
  const std::int16_t type = EntryType(in);
  if (framework::ComposedPair(in, kSubDetail).instance == 0) return 1;
  // The sign of an amount that takes from what remains: a payment's
  // adjustments are negative, a receipt's positive.
  const bool takes = (type == kApEntry && v.Sign() < 0) || (type == kArEntry && v.Sign() > 0);
  const Decimal kept = st.remaining;
  Decimal r = st.remaining;
  const Decimal stored = Amount(in, DISTAMOUNT);
  if (!stored.IsZero()) {
    r.Add(stored.Abs(), &r);
  } else if (r.IsZero() && takes) {
    ErrPost(in, kAmountExceedsRemaining);
    return 0;
  }
  if (Compare(r.Abs(), v.Abs()) < 0 && takes) {
    SetRemaining(in, kept);
    ErrPost(in, kAmountExceedsRemaining);
    return 0;
  }
  Decimal left;
  r.Abs().Sub(v.Abs(), &left);
  SetRemaining(in, left);
  return 1;
}

namespace {

Status Open(Instance& in) {
  const Status s = SessionBlockOpen(in);
  StateOf(in) = AdjustmentState{};
  return s;
}

Status RecordDefaults(Instance& in) {
  AdjustmentState& st = StateOf(in);
  if (host::services::Session* s = SessionOf(in))
    host::core::DateWrite(s->date(), in.FieldPtr(DATEBILL));
  SetFieldInt16(in, COSTCLASS, 1);
  SetFieldInt16(in, BILLTYPE, 1);
  st.job = 0;
  SetAmount(in, DOCLINE, Decimal(1, 0));
  SetFieldText(in, SEQNO, "000000");
  const ViewRecord row = framework::ComposedRecord(in, kSubDetail);
  if (row.open()) {
    // The document's fields in one read, their shapes kept for the slot.
    RecordRead& doc = st.document;
    doc.Read(row, {applied_row::BATCHID, applied_row::ENTRYNO, applied_row::DETAILNO,
                   applied_row::DOCNUMBER, applied_row::PAYNUMBER, applied_row::SWJOB,
                   applied_row::DOCTYPE});
    SetFieldText(in, BATCHID, doc.Text(applied_row::BATCHID));
    SetFieldText(in, ENTRYNO, doc.Text(applied_row::ENTRYNO));
    SetFieldText(in, DETAILNO, doc.Text(applied_row::DETAILNO));
    SetFieldText(in, DOCNUMBER, doc.Text(applied_row::DOCNUMBER));
    SetFieldInt16(in, PAYNUMBER, doc.I16(applied_row::PAYNUMBER));
    st.job = doc.I16(applied_row::SWJOB);
    st.doc_type = doc.I16(applied_row::DOCTYPE);
  } else {
    SetFieldText(in, BATCHID, "000000");
    SetFieldText(in, ENTRYNO, "00000");
    SetFieldText(in, DETAILNO, "0000000000");
    SetFieldInt16(in, PAYNUMBER, 0);
  }
  // The computed remaining amount shows the instance's.
  SetAmount(in, AMTREMAIN, st.remaining);
  return 0;
}

// A payment's adjustment typed positive is stored negative (before the
// amount check, which then sees the amount as it will be stored).
Status Put(Instance& in, std::int32_t field, const void* buffer, std::int32_t size, bool verify) {
  if (field != DISTAMOUNT || buffer == nullptr || size != 10 || AmountCheckOff(in) ||
      !NegatesPositive(in))
    return VwPut(in, field, buffer, size, verify);
  Decimal v(0, 3);
  if (host::core::PackedRead(static_cast<const std::uint8_t*>(buffer), 10, 3, &v) != 0 ||
      v.Sign() <= 0)
    return VwPut(in, field, buffer, size, verify);
  std::uint8_t negated[10];
  host::core::PackedWrite(v.Negate(), 10, 3, negated);
  return VwPut(in, field, negated, size, verify);
}

Status FieldChanged(Instance& in, std::int32_t field, const std::uint8_t*, std::int32_t) {
  if (field == AMTREMAIN) StateOf(in).remaining = Amount(in, AMTREMAIN);
  return 0;
}

Status Process(Instance& in) {
  if (!in.InMode(kModeValuesAsGiven))
    StateOf(in).header = {static_cast<std::uint32_t>(FieldInt32(in, QMBTHDRVH)),
                          static_cast<std::uint32_t>(FieldInt32(in, QMBTHDVW))};
  return 0;
}

// The rows are written at once: a level-2 post on this instance.
Status PostOwnLevel(Instance& in) {
  QmRequest r{};
  r.operation = QM_OP_REVISION_POST;
  r.word3 = 2;
  return RunOwn(in, r);
}

// While rows are written, the document's RevisionPost skips its
// open-document check; the mode stays until the document's caller puts
// another.
void DocumentAdjusting(Instance& in) {
  const QmViewHandle row = framework::ComposedPair(in, kSubDetail);
  if (row.instance == 0) return;
  const std::int16_t mode = kModeDocumentAdjusting;
  SvPut(row, kFieldMode, &mode, sizeof mode, 0);
}

// The insert flag turns the amount check off while the Insert runs; it is
// cleared on every way out, so that a failed Insert does not leave the
// instance without its amount check.
Status Insert(Instance& in) {
  if (const Status g = RecordBatchTakesWrites(in); IsError(g)) return g;
  AdjustmentState& st = StateOf(in);
  st.inserting = true;
  DocumentAdjusting(in);
  Status s = 0;
  if (ZeroKey(in, SEQNO)) s = NumberLastSegment(in, SEQNO, kSeqStep);
  if (!IsError(s)) s = VwInsert(in);
  st.inserting = false;
  if (s != 0) return s;  // an error or a warning, answered as it is
  PostOwnLevel(in);
  return 0;
}

Status Update(Instance& in) {
  if (const Status g = RecordBatchTakesWrites(in); IsError(g)) return g;
  DocumentAdjusting(in);
  const Status s = VwUpdate(in);
  if (IsError(s)) return s;
  PostOwnLevel(in);
  return 0;
}

// A deleted row gives its amount back to what remains.
Status Remove(Instance& in) {
  if (const Status g = RecordBatchTakesWrites(in); IsError(g)) return g;
  const Decimal amount = Amount(in, DISTAMOUNT);
  const bool from_web = FieldInt16(in, SWFROMWEB) != 0;
  const Status s = VwDelete(in);
  if (IsError(s)) return s;
  if (from_web) PostOwnLevel(in);
  Decimal r = StateOf(in).remaining;
  r.Add(amount.Abs(), &r);
  SetRemaining(in, r);
  return 0;
}

Status Rollup(Instance& in, std::int32_t parent_field, std::int32_t operation, std::int32_t,
              const std::uint8_t* old_value, const std::uint8_t* new_value) {
  if (in.InMode(kModeSystemWriter)) return 0;
  const QmViewHandle row = framework::ComposedPair(in, kSubDetail);
  if (row.instance == 0) return 0;
  Decimal total = framework::ViewRecord(row).Dec(parent_field);
  if (operation != QM_OP_INSERT) total.Sub(ValueAmount(old_value), &total);
  if (operation != QM_OP_DELETE) total.Add(ValueAmount(new_value), &total);
  return framework::ViewRecord(row).PutDec(parent_field, total, false);
}

Hooks MakeHooks() {
  Hooks h;
  h.open = Open;
  h.close = framework::CloseWithSlots;
  h.put = Put;
  h.record_init = RecordDefaults;
  h.field_changed = FieldChanged;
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
}  // namespace qm::batch::adjustment

QM_VIEW_LIBRARY_ENTRY_POINTS(qm::batch::adjustment::kLibrary)
