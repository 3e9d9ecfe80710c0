// QM0059 bank adjustments: command 5 generates one adjustment batch from
// the bank's picked rows, one entry with one detail line per row, through
// the batch views composed as the batch entry screen composes them, all in
// one database transaction.
//
// The adjustments marker "QMADJBTCHGEN  " is taken before anything is
// written and held to the end of the run, so that no other generator starts
// between this run's test of the markers and its first batch row; a marker
// another session holds refuses the run (9005, 9006, 9007; in web mode the
// code goes to INVALIDREC and the command answers 0) with nothing written.
#include <array>
#include <string>
#include <vector>

#include "QMBCTL/layout.h"
#include "bank_adjustments.h"
#include "framework/system_run.h"
#include "framework/session_lines.h"
#include "framework/message_posting.h"
#include "framework/meters.h"
#include "framework/resource_locks.h"
#include "framework/routines.h"
#include "framework/standalone_slots.h"
#include "host/db/filter.h"
#include "framework/view_record.h"
#include "host/runtime/subview_calls.h"
#include "framework/slots.h"

namespace qm::batch::adjustments {

using namespace framework;
using framework::SlotView;
using host::core::Decimal;
using host::db::FilterQuote;

namespace {

constexpr std::int32_t kMsgCaption = 38379, kMsgCannotOpen = 38378,
                       kMsgStep = 38382, kMsgFailed = 38412;
constexpr std::int16_t kAdjustmentsSource = 5;
// The adjust right of the reconciliation screen, checked again here: a
// caller without it makes no batch.
constexpr char kAdjustRight[] = "QMBKZQAJ";
constexpr std::int32_t kMsgRightsRefused = 10123;
constexpr int kNone = -1;

struct BatchView {
  int slot;
  const char* name;
};
// The batch views in the order they are opened.
constexpr BatchView kBatchViews[] = {
    {kBatchControl, "Batch Control"},       {kEntryHeader, "Batch Header"},
    {kDetail, "Batch Detail"},              {kSubDetail, "Batch Sub-Detail"},
    {kPayee, "Batch Miscellaneous"},        {kJobCostSub, "Batch PJC Sub-Detail"},
    {kHeaderOptional, "Batch Header Optional"}, {kDetailOptional, "Batch Detail Optional"},
};
// Each view and its partners in the order its Compose takes them (the
// document adjustments and the line's job cost are not part of an
// adjustment batch: their pairs stay empty).
constexpr standalone::ComposeRow kCompose[] = {
    {kBatchControl, 1, {kEntryHeader}},
    {kEntryHeader, 4, {kBatchControl, kDetail, kPayee, kHeaderOptional}},
    {kDetail, 4, {kEntryHeader, kSubDetail, kNone, kDetailOptional}},
    {kPayee, 1, {kEntryHeader}},
    {kHeaderOptional, 1, {kEntryHeader}},
    {kSubDetail, 4, {kDetail, kNone, kJobCostSub, kNone}},
    {kJobCostSub, 1, {kSubDetail}},
    {kDetailOptional, 1, {kDetail}},
};

QmViewHandle Pair(Instance& in, int slot) { return standalone::SubviewPair(in, slot); }

Status SetMode(QmViewHandle v, std::int16_t mode) {
  return SvPut(v, kFieldMode, &mode, sizeof mode, 0);
}

// A put of the row's field `own` into field `to` of `v`, as the row holds it.
Status Copy(Instance& in, QmViewHandle v, std::int32_t to, std::int32_t own, bool verify = false) {
  return SvPut(v, to, in.FieldPtr(own), FieldOf(in.def(), own).size, verify ? 1 : 0);
}

// The bank's picked rows, in key 0 order.
struct Picked {
  std::string reference;
  std::int32_t counter = 0;
};
Status PickedRows(Instance& in, std::vector<Picked>* rows_out) {
  QmViewHandle rows;
  if (!framework::SlotView(in, kRows, &rows)) return vs::kGeneral;
  const std::string filter =
      "BANKCODE = " + FilterQuote(FieldText(in, BANKCODE)) + " AND SWFORBATCH = 1";
  Status s = SvOrder(rows, 0);
  if (!IsError(s)) s = SvBrowse(rows, filter.c_str(), 1);
  while (!IsError(s)) {
    const Status fetched = SvFetch(rows);
    if (fetched != 0) return IsError(fetched) && fetched != 1020 && fetched != 1021 ? fetched : 0;
    Picked p;
    p.reference = framework::ViewRecord(rows).Text(REFERENCE);
    SvGet(rows, COUNTER, &p.counter, sizeof p.counter);
    rows_out->push_back(std::move(p));
  }
  return s;
}

// Reads the row into the rows instance and copies it into the own record.
Status LoadRow(Instance& in, QmViewHandle rows, const std::string& bank, const Picked& p) {
  Status s = framework::ViewRecord(rows).PutText(BANKCODE, bank);
  if (!IsError(s)) s = framework::ViewRecord(rows).PutText(REFERENCE, p.reference);
  if (!IsError(s)) s = SvPut(rows, COUNTER, &p.counter, sizeof p.counter, 0);
  if (!IsError(s)) s = SvRead(rows);
  if (s != 0) return IsError(s) ? s : vs::kGeneral;
  for (std::int32_t f = 1; f <= INVALIDREC; ++f)
    SvGet(rows, f, in.FieldPtr(f), FieldOf(in.def(), f).size);
  return 0;
}

// Copies the row's optional-field values of one level into the value view
// of the new batch record `parent` (whose first key fields lead the value
// record's key, OPTFIELD after them): a value the record has (a default of
// the setup) is updated, else inserted.
Status PutParentKey(QmViewHandle parent, QmViewHandle to, ValueFields to_fields) {
  std::array<std::uint8_t, 16> key{};
  Status s = 0;
  for (std::int32_t f = 1; f <= to_fields.keys && !IsError(s); ++f) {
    const int size = f == 1 ? 6 : f == 2 ? 5 : 10;  // BATCHID, ENTRYNO, DETAILNO
    s = SvGet(parent, f, key.data(), size);
    if (!IsError(s)) s = SvPut(to, f, key.data(), size, 0);
  }
  return s;
}
Status CopyValues(Instance& in, int from_slot, QmViewHandle parent, QmViewHandle to,
                  ValueFields to_fields) {
  QmViewHandle from;
  if (!framework::SlotView(in, from_slot, &from)) return 0;  // no value view: the row has none
  const std::string filter =
      "BANKCODE = " + FilterQuote(FieldText(in, BANKCODE)) + " AND REFERENCE = " +
      FilterQuote(FieldText(in, REFERENCE).substr(0, kOptionalReferenceSize)) +
      " AND COUNTER = " + std::to_string(FieldInt32(in, COUNTER));
  Status s = SvBrowse(from, filter.c_str(), 1);
  while (!IsError(s)) {
    const Status fetched = SvFetch(from);
    if (fetched != 0) return IsError(fetched) && fetched != 1020 && fetched != 1021 ? fetched : 0;
    const std::string field = framework::ViewRecord(from).Text(kRowValues.opt_field);
    s = SvInit(to);
    if (!IsError(s)) s = PutParentKey(parent, to, to_fields);
    if (!IsError(s)) s = framework::ViewRecord(to).PutText(to_fields.opt_field, field);
    const bool exists = !IsError(s) && SvRead(to) == 0;
    if (!exists && !IsError(s)) {
      s = SvInit(to);
      if (!IsError(s)) s = PutParentKey(parent, to, to_fields);
      if (!IsError(s)) s = framework::ViewRecord(to).PutText(to_fields.opt_field, field);
    }
    if (!IsError(s))
      s = framework::ViewRecord(to).PutText(to_fields.value,
                                            framework::ViewRecord(from).Text(kRowValues.value));
    if (!IsError(s)) s = exists ? SvUpdate(to) : SvInsert(to);
  }
  return s;
}

// The step that failed, for message 38412.
struct Failure {
  const char* what = nullptr;
};

Status Fail(Instance& in, Failure* f, const std::string& reference, const char* what, Status s) {
  if (f->what == nullptr) {
    f->what = what;
    ErrPost(in, kMsgFailed, MessageArg::Text(reference), MessageArg::Text(what));
  }
  return IsError(s) ? s : vs::kGeneral;
}

// The first picked row: a new batch of the bank, numbered and inserted.
Status NewBatch(Instance& in, Failure* f) {
  const QmViewHandle control = Pair(in, kBatchControl);
  Status s = SvInit(control);
  if (!IsError(s)) s = Copy(in, control, control_row::BANKCODE, BANKCODE);
  // The batch control gives a new batch the bank in NEWBANK, else the
  // user's default bank: the record, BANKCODE with it, is blanked first.
  if (!IsError(s)) s = Copy(in, control, batch::QMBCTL::NEWBANK, BANKCODE);
  if (!IsError(s)) s = SvRecordInitEx(control, 1);
  if (IsError(s)) return Fail(in, f, "n/a", "Failed Batch Generate", s);
  return SetMode(control, 0);
}

// One entry with its detail line (and their optional fields) for the row
// in the own record; the batch row takes its description and is ready to
// post.
Status NewEntry(Instance& in, bool unreconcile, Failure* f) {
  const QmViewHandle control = Pair(in, kBatchControl), header = Pair(in, kEntryHeader),
                     detail = Pair(in, kDetail);
  const std::string qm_ref = FieldText(in, QMREF);
  const std::string reference = !qm_ref.empty() ? qm_ref : FieldText(in, REFERENCE).substr(0, 12);
  const std::int16_t entry_type = FieldInt16(in, IENTRYTYPE);
  const std::int16_t adjustments = kAdjustmentsSource;
  Status s = SvPut(control, control_row::ENTRYTYPE, &adjustments, sizeof adjustments, 0);
  // The entry.
  if (!IsError(s)) s = SvRecordInitEx(header, 0);
  if (!IsError(s))
    s = framework::ViewRecord(header).PutText(entry_row::REFERENCE,
                                              reference.substr(0, entry_type == 1 ? 9 : 12));
  if (!IsError(s) && entry_type == 0) {
    s = Copy(in, header, entry_row::CLASSTYPE, CLASSTYPE);
    if (!IsError(s)) s = Copy(in, header, entry_row::TAXGROUP, TAXGROUP);
    for (int i = 0; i < 5 && !IsError(s); ++i)
      s = Copy(in, header, entry_row::TAXCLASS1 + i, HTAXCLASS1 + i);
  }
  if (!IsError(s)) s = Copy(in, header, entry_row::DATE, DATE);
  // A row without a period keeps the one its date gave the entry.
  if (!IsError(s) && !FieldText(in, PERIOD).empty())
    s = Copy(in, header, entry_row::PERIOD, PERIOD);
  if (!IsError(s) && !FieldText(in, FISCYR).empty())
    s = Copy(in, header, entry_row::FISCYR, FISCYR);
  if (!IsError(s)) s = Copy(in, header, entry_row::ENTRYTYPE, IENTRYTYPE);
  if (!IsError(s) && !FieldText(in, MISCCODE).empty())
    s = Copy(in, header, entry_row::MISCCODE, MISCCODE, true);
  std::string description = FieldText(in, ENTRYDESC);
  if (description.empty()) description = FieldText(in, ACCTIDUF);
  if (description.empty()) description = FieldText(in, REFERENCE);
  if (!IsError(s)) s = framework::ViewRecord(header).PutText(entry_row::TEXTDESC, description);
  if (!IsError(s)) s = Copy(in, header, entry_row::PLINCNTER, COUNTER);
  for (int i = 0; i < kRateBlock && !IsError(s); ++i)
    s = Copy(in, header, entry_row::BT2GLCURHM + i, BT2GLCURHM + i);
  if (!IsError(s)) s = Copy(in, header, entry_row::REVUNIQ, UNIQUIFIER);
  if (IsError(s)) return Fail(in, f, reference, "Header", s);
  // The detail line, the payee and the sub-detail start empty.
  for (const int slot : {kDetail, kPayee, kSubDetail})
    if (!IsError(s)) s = SvRecordInitEx(Pair(in, slot), 0);
  const std::int16_t no_defaults = 1;
  if (!IsError(s)) s = SvPut(detail, line_row::SWNODEFS, &no_defaults, sizeof no_defaults, 0);
  if (!IsError(s) && !FieldText(in, SRCECODE).empty())
    s = Copy(in, detail, line_row::SRCECODE, SRCECODE, true);
  if (!IsError(s) && !FieldText(in, ACCTID).empty())
    s = Copy(in, detail, line_row::ACCTID, ACCTID, true);
  if (!IsError(s)) s = framework::ViewRecord(detail).PutText(line_row::TEXTDESC, description);
  for (int i = 0; i < 5 && !IsError(s); ++i) {
    s = Copy(in, detail, line_row::TAXCLASS1 + i, TAXCLASS1 + i);
    if (!IsError(s)) s = Copy(in, detail, line_row::SWTAXINCL1 + i, SWTAXINCL1 + i);
  }
  Decimal amount = Amount(in, TOTIMP);
  if (!unreconcile) Amount(in, AMOUNT).Sub(Amount(in, QMAMOUNT), &amount);
  if (!IsError(s)) s = framework::ViewRecord(detail).PutDec(line_row::DTLAMOUNT, amount, true);
  std::string comments = FieldText(in, COMMENTS);
  if (comments.empty()) comments = (qm_ref + " - " + FieldText(in, REFERENCE)).substr(0, 60);
  if (!IsError(s)) s = framework::ViewRecord(detail).PutText(line_row::COMMENTS, comments);
  // The line's insert gives it the setup's automatic fields; the row's
  // values then replace or join them, posted with the line.
  if (!IsError(s)) s = SvInsert(detail);
  if (!IsError(s)) s = CopyValues(in, kDetailValues, detail, Pair(in, kDetailOptional), kLineValues);
  if (!IsError(s)) s = SvRevisionPost(Pair(in, kDetailOptional), 2);
  if (IsError(s)) return Fail(in, f, reference, "Detail", s);
  s = SvInsert(header);
  if (IsError(s)) return Fail(in, f, reference, "Error inserting Batch Header.", s);
  // As the line's: the entry's insert gave it the automatic fields.
  s = CopyValues(in, kHeaderValues, header, Pair(in, kHeaderOptional), kEntryValues);
  if (!IsError(s)) s = SvPost(Pair(in, kHeaderOptional));
  if (IsError(s)) return Fail(in, f, reference, "Header Opt", s);
  s = SvPost(detail);
  if (IsError(s)) return Fail(in, f, reference, "Detail", s);
  const std::int16_t ready = 1;
  s = framework::ViewRecord(control).PutText(control_row::TEXTDESC, "Adjustment Batch");
  if (!IsError(s)) s = SvPut(control, control_row::SWTOPOST, &ready, sizeof ready, 0);
  if (!IsError(s)) s = SvUpdate(control);
  if (IsError(s)) return Fail(in, f, reference, "Error inserting Batch Control.", s);
  return 0;
}

// The row is in the batch: its batch, entry and state 2, written with the
// variance through the rows instance.
Status MarkRow(Instance& in, QmViewHandle rows, Failure* f) {
  const QmViewHandle header = Pair(in, kEntryHeader);
  const std::int16_t generated = kGenerated;
  Status s = framework::ViewRecord(rows).PutText(
      BATCHID, framework::ViewRecord(header).Text(entry_row::BATCHID));
  if (!IsError(s))
    s = framework::ViewRecord(rows).PutText(
        ENTRYNO, framework::ViewRecord(header).Text(entry_row::ENTRYNO));
  if (!IsError(s)) s = SvPut(rows, SWFORBATCH, &generated, sizeof generated, 0);
  if (!IsError(s)) s = SvUpdate(rows);
  if (IsError(s))
    return Fail(in, f, FieldText(in, QMREF), "Error Updating Adjustments Import with Batch ID.",
                s);
  return s;
}

// The run inside its transaction: one entry per picked row.
Status GenerateRows(Instance& in, const std::vector<Picked>& picked, bool unreconcile) {
  QmViewHandle rows;
  if (!framework::SlotView(in, kRows, &rows)) return vs::kGeneral;
  const std::string bank = FieldText(in, BANKCODE);
  Failure f;
  Status s = 0;
  for (std::size_t i = 0; i < picked.size(); ++i) {
    s = LoadRow(in, rows, bank, picked[i]);
    if (IsError(s)) return Fail(in, &f, picked[i].reference, "n/a", s);
    if (i == 0) {
      s = NewBatch(in, &f);
      if (IsError(s)) return s;
    }
    s = NewEntry(in, unreconcile, &f);
    if (IsError(s)) return s;
    if (MeterText(in, kMsgStep, FieldText(in, QMREF)) == 1) return 9004;
    s = MarkRow(in, rows, &f);
    if (IsError(s)) return s;
  }
  return s;
}

}  // namespace

Status OpenBatchViews(Instance& in, bool announce) {
  for (const BatchView& v : kBatchViews) {
    if (announce) MeterText(in, kMsgOpening, v.name);
    if (!framework::ViewServed(in.def().subviews[v.slot].roto_id) ||
        IsError(standalone::SubviewEnsureOpen(in, v.slot))) {
      ErrPost(in, kMsgCannotOpen, MessageArg::Text(v.name));
      return vs::kGeneral;
    }
  }
  const QmViewHandle detail = Pair(in, kDetail);
  SetMode(detail, kModeSystemWriter);
  const Status s = standalone::SubviewsCompose(in, kCompose);
  SetMode(detail, 0);
  if (IsError(s)) {
    ErrPost(in, kMsgCannotOpen, MessageArg::Text("Composing views"));
    framework::SessionTrace(in, "Error Composing QM Batch views");
    return vs::kGeneral;
  }
  return 0;
}

void CloseBatchViews(Instance& in) {
  for (auto v = std::rbegin(kBatchViews); v != std::rend(kBatchViews); ++v)
    standalone::SubviewClose(in, v->slot);
}

Status GenerateBatch(Instance& in) {
  AdjustmentsState& st = StateOf(in);
  const auto refuse = [&](Status code) -> Status {
    if (!st.web) return code;
    SetFieldInt32(in, INVALIDREC, code);
    return 0;
  };
  QmViewHandle bank;
  Status s = ReadBank(in, FieldText(in, BANKCODE), &bank);
  if (IsError(s)) return s;
  if (!UserGranted(in, kAdjustRight)) {
    ErrPost(in, kMsgRightsRefused);
    return vs::kGeneral;
  }
  for (const GenerationMarker* m : {&kMarkerReversal, &kMarkerMatchedLines, &kMarkerAdjustments})
    if (const Status busy = MarkerTest(in, *m); busy != 0) return refuse(busy);
  if (const Status busy = MarkerTake(in, kMarkerAdjustments); busy != 0) return refuse(busy);
  s = MeterOrRefuse(in, kMsgCaption);
  if (IsError(s)) {
    ResourceUnlock(in, kMarkerAdjustments.name);
    return s;
  }
  const bool unreconcile = FieldInt16(in, SWUNRECON) != 0;
  const std::vector<std::uint8_t> caller = RecordImageOf(in);
  std::vector<Picked> picked;
  std::string made;  // the new batch's number
  s = PickedRows(in, &picked);
  if (!IsError(s)) s = OpenBatchViews(in, true);
  // The generation fills the batch it makes under its marker: its own run.
  const framework::SystemRun run(in, "adjustment batch generation");
  if (!IsError(s)) {
    s = TransactionBegin(in);
    if (IsError(s)) {
      ErrPost(in, kMsgFailed, MessageArg::Text("n/a"), MessageArg::Text("Transaction begin"));
    } else {
      s = GenerateRows(in, picked, unreconcile);
      if (s != 0 && (IsError(s) || s == 9004)) {
        TransactionRollback(in);
      } else {
        if (!picked.empty()) made = framework::ViewRecord(Pair(in, kEntryHeader)).Text(entry_row::BATCHID);
        const Status committed = TransactionCommit(in);
        if (IsError(committed)) {
          ErrPost(in, kMsgFailed, MessageArg::Text("n/a"),
                  MessageArg::Text("Transaction Commit"));
          s = committed;
        }
      }
    }
  }
  CloseBatchViews(in);
  RecordImageOf(in) = caller;
  // The caller finds the batch made in BATCHID ("000000" as put: none).
  if (s == 0 && !made.empty()) SetFieldText(in, BATCHID, made);
  ResourceUnlock(in, kMarkerAdjustments.name);
  MeterClose(in);
  if (IsError(s) && s != 9004) return vs::kGeneral;
  return s;
}

}  // namespace qm::batch::adjustments
