// QM0047 and QM0048: record initialisation, the row load after each fetch of
// an open document, Get of the running totals, the put hook and the amount
// validators of the allocation views.
#include <cstring>
#include <string>

#include "allocation.h"
#include "framework/message_posting.h"
#include "framework/routines.h"
#include "host/core/bytes.h"
#include "host/db/filter.h"
#include "host/runtime/completion.h"
#include "host/runtime/subview_calls.h"
#include "framework/view_record.h"

namespace qm::batch::allocation {

using namespace framework;

AllocationState& StateOf(Instance& in) { return ViewStateOf<AllocationState>(in); }

// Three decimals, the scale at which the amount fields are packed and unpacked here.
Decimal Zero() { return Decimal(0, 3); }

// What this row may still apply: the amount due less discount, pending amounts and adjustments.
// The row's own applied amount is left out on purpose, since ValidApplAmount compares its
// replacement with this. With 100 due, a discount of 5 and 20 pending elsewhere, 75 is open.
Decimal OpenOf(Instance& in) {
  Decimal open = StateOf(in).amount_due;
  for (std::int32_t f : {kDiscount, kPendAmount, kPendDisc, kPndAdjAmt, kAdjAmount})
    open = DifferenceOf(open, Amount(in, f));
  return open;
}

// What is left of the document once this row's and the other entries' applications are taken off.
// The flag settles how adjustments count. With 100 due and only a pending adjustment of -5,
// RowLoad's unsigned call takes off its size and gives 95; the signed call from SwApplyPut gives
// 105 for entry type 2 and 95 otherwise.
Decimal RemainingOf(Instance& in, bool adjustments_signed) {
  Decimal remain = StateOf(in).amount_due;
  for (std::int32_t f : {kPendAmount, kPendDisc, kApplAmount, kDiscount})
    remain = DifferenceOf(remain, Amount(in, f));
  const Decimal adjusted = SumOf(Amount(in, kAdjAmount), Amount(in, kPndAdjAmt));
  if (!adjustments_signed)
    return DifferenceOf(DifferenceOf(remain, Amount(in, kAdjAmount)), Amount(in, kPndAdjAmt).Abs());
  // Receipts take their adjustments off what remains; payments carry them
  // with the sign the adjustment rows give them.
  return kShape.entry_type == 2 ? DifferenceOf(remain, adjusted) : SumOf(remain, adjusted);
}

// A failed get is not reported: the caller receives a default Date instead.
host::core::Date ViewDate(QmViewHandle view, std::int32_t field) {
  std::uint8_t bytes[host::core::kDateTimeSize] = {};
  host::core::Date d;
  if (!IsError(SvGet(view, field, bytes, sizeof bytes))) host::core::DateRead(bytes, &d);
  return d;
}

// The switch value for a row with nothing applied by this line. It relies on the pending fields
// that OtherApplications filled at the load and does not browse again.
std::int16_t NotAppliedHere(Instance& in) {
  return Amount(in, kPendAmount).IsZero() && Amount(in, kPendDisc).IsZero() ? kNotApplied
                                                                            : kAppliedElsewhere;
}

namespace {

// Operations that start a blank record instead of fetching one. RowLoad stands aside for them, or
// it would copy the partner's current document over the blank row.
bool InitOperation(std::int32_t op) {
  return op == QM_OP_INIT || op == QM_OP_RECORD_CLEAR || op == QM_OP_RECORD_INIT_EX;
}

// Decodes the raw bytes handed to a validator. They are the proposed value; the record still holds
// the old one, which the validators read with Amount.
Decimal ValueAmount(const std::uint8_t* value) {
  Decimal d(0, 3);
  host::core::PackedRead(value, 10, 3, &d);
  return d;
}

// Without a session the result is a default Date.
host::core::Date SessionDate(Instance& in) {
  host::services::Session* s = SessionOf(in);
  return s != nullptr ? s->date() : host::core::Date{};
}

// Writes straight into the record's bytes, so no validator and no put hook runs.
void SetDate(Instance& in, std::int32_t field, host::core::Date d) {
  host::core::DateWrite(d, in.FieldPtr(field));
}

// The handle fields keep the views the view is attached to.
void PutHandles(Instance& in) {
  // The state holds the handles from record to record, and RecordInit copies them into each new
  // one. A handle takes two integer fields, one for its library and one for its instance.
  const AllocationState& st = StateOf(in);
  const auto pair = [&](std::int32_t library, std::int32_t instance, QmViewHandle h) {
    SetFieldInt32(in, library, static_cast<std::int32_t>(h.library));
    SetFieldInt32(in, instance, static_cast<std::int32_t>(h.instance));
  };
  pair(kShape.header_rvh, kShape.header_vw, st.header);
  pair(kShape.detail_rvh, kShape.detail_vw, st.detail);
  pair(kShape.sub_rvh, kShape.sub_vw, st.sub);
  pair(kShape.adj_rvh, kShape.adj_vw, st.adjustments);
}

Status RecordInit(Instance& in) {
  AllocationState& st = StateOf(in);
  SetFieldInt16(in, kSwApply, kNotApplied);
  // An instance that is not active has no batch, entry or line to put in the record, so only the
  // switch is set.
  if (!st.active) return 0;
  SetDate(in, kShape.doc_date, SessionDate(in));
  // A braced list in a range-for needs a single element type, hence the casts beside the field
  // numbers of kShape.
  for (std::int32_t f : {static_cast<std::int32_t>(kApplAmount), static_cast<std::int32_t>(kDiscount),
                         static_cast<std::int32_t>(kAdjAmount), static_cast<std::int32_t>(kPendAmount),
                         static_cast<std::int32_t>(kPendDisc), static_cast<std::int32_t>(kPndAdjAmt),
                         kShape.amt_remain, kShape.pjc_sd_amt, kShape.pjc_sd_disc,
                         static_cast<std::int32_t>(kTotApAmt), static_cast<std::int32_t>(kTotApDisc),
                         static_cast<std::int32_t>(kTotUnappl)})
    SetAmount(in, f, Zero());
  SetFieldInt16(in, kShape.sw_job_pp, 0);
  // Cleared together with the amounts: a value left from another row would later be subtracted
  // from the line's amount in ApplAmountPut.
  st.previous_applied = st.previous_discount = Zero();
  SetFieldText(in, kBatchId, st.batch);
  SetFieldText(in, kEntryNo, st.entry);
  SetFieldText(in, kDetailNo, st.detail_no);
  SetFieldText(in, kActiveCst, st.payer);
  PutHandles(in);
  return 0;
}

// The document of the partner's current row, into the instance.
void CopyDocument(Instance& in) {
  // The validators, the pending browse and the sub-detail key work from these copies, so they do
  // not depend on where the partner view stands later.
  AllocationState& st = StateOf(in);
  const QmViewHandle doc = LayerPartner(in);
  st.national_payer = framework::ViewRecord(doc).Text(document::IDNATACCT);
  st.doc_payer = framework::ViewRecord(doc).Text(document::kPayer);
  st.document = framework::ViewRecord(doc).Text(document::IDINVC);
  st.payment = framework::ViewRecord(doc).I16(document::CNTPAYM);
  st.doc_type = framework::ViewRecord(doc).I16(document::TXTTRXTYPE);
  st.doc_date = ViewDate(doc, document::DATEINVC);
  st.due_date = ViewDate(doc, document::DATEDUE);
  st.discount_date = ViewDate(doc, document::DATEDISC);
  st.amount_due = framework::ViewRecord(doc).Dec(document::AMTDUE);
  st.discount_available = framework::ViewRecord(doc).Dec(document::AMTDISC);
  st.skip = framework::ViewRecord(doc).I16(document::SWSKIP) != 0;
  st.job = framework::ViewRecord(doc).I16(document::SWJOB) != 0;
  // A document without a date is dated today.
  if (kShape.payables && st.doc_date.IsEmpty()) st.doc_date = SessionDate(in);
  SetFieldText(in, kShape.po_number, framework::ViewRecord(doc).Text(document::PONUMBER));
  SetFieldText(in, kShape.doc_number, st.document);
  SetFieldInt16(in, kShape.doc_type, st.doc_type);
  SetDate(in, kShape.doc_date, st.doc_date);
  SetFieldInt16(in, kShape.sw_job_pp, st.job ? 1 : 0);
  // A field number of 0 in kShape means the view has no such field.
  if (kShape.id_cust != 0) SetFieldText(in, kShape.id_cust, st.doc_payer);
}

// What other unposted entries apply to the document: their rows of the
// applied documents not yet posted, of this document, payment and payer,
// in another batch or entry (key 3 leads with SWPOSTED, DOCNUMBER, IDCUST,
// so only those rows are read).
Status OtherApplications(Instance& in) {
  AllocationState& st = StateOf(in);
  // Without this view the pending amounts stay at the zeros RowLoad has just set.
  if (st.other_sub.instance == 0) return 0;
  // A receipt names the customer; a document of a national account its own.
  const std::string& payer =
      kShape.payables || st.national_payer.empty() ? st.payer : st.doc_payer;
  using host::db::FilterQuote;
  // The last condition leaves out just the rows where batch and entry both match. For batch 5,
  // entry 2, the rows of 5/3 and 6/2 count and those of 5/2 do not, so other lines of the same
  // entry are not pending here.
  const std::string filter =
      "SWPOSTED = 0 AND DOCNUMBER = " + FilterQuote(st.document) +
      " AND IDCUST = " + FilterQuote(payer) + " AND PAYNUMBER = " + std::to_string(st.payment) +
      " AND (BATCHID != " + FilterQuote(st.batch) + " OR ENTRYNO != " + FilterQuote(st.entry) + ")";
  // The key is chosen before the browse, which then runs along it.
  Status s = SvOrder(st.other_sub, sub::kOtherEntriesKey);
  if (!IsError(s)) s = SvBrowse(st.other_sub, filter.c_str(), 1);
  if (IsError(s)) return s;
  Decimal applied = Zero(), discount = Zero(), adjusted = Zero();
  bool any = false;
  while (SvFetch(st.other_sub) == 0) {
    // The filter does not name the entry type, so rows of another type are passed over here.
    if (framework::ViewRecord(st.other_sub).I16(applied_row::ENTRYTYPE) != kShape.entry_type)
      continue;
    applied = SumOf(applied, framework::ViewRecord(st.other_sub).Dec(sub::APPLAMOUNT));
    discount = SumOf(discount, framework::ViewRecord(st.other_sub).Dec(sub::DISCOUNT));
    adjusted = SumOf(adjusted, framework::ViewRecord(st.other_sub).Dec(applied_row::ADJAMOUNT));
    any = true;
  }
  // Stored even when no row matched, in which case all three are zero.
  SetAmount(in, kPendAmount, applied);
  SetAmount(in, kPendDisc, discount);
  SetAmount(in, kPndAdjAmt, adjusted);
  if (any) SetFieldInt16(in, kSwApply, kAppliedElsewhere);
  return 0;
}

// This line's own application of the document: its sub-detail, read by key.
Status OwnApplication(Instance& in) {
  AllocationState& st = StateOf(in);
  if (st.sub.instance == 0) return 0;
  // Having no sub-detail is the ordinary case of a document this line does not apply, so the row
  // stays as it is and the load succeeds.
  if (SubDetailRead(in) != 0) return 0;
  const QmViewHandle sd = st.sub;
  SetAmount(in, kApplAmount, framework::ViewRecord(sd).Dec(sub::APPLAMOUNT));
  SetAmount(in, kDiscount, framework::ViewRecord(sd).Dec(sub::DISCOUNT));
  SetFieldText(in, kAdjRef, framework::ViewRecord(sd).Text(sub::ADJREF));
  SetFieldText(in, kAdjDesc, framework::ViewRecord(sd).Text(sub::ADJDESC));
  SetAmount(in, kAdjAmount, framework::ViewRecord(sd).Dec(applied_row::ADJAMOUNT));
  SetAmount(in, kShape.pjc_sd_amt, framework::ViewRecord(sd).Dec(applied_row::PJCSDAMT));
  SetAmount(in, kShape.pjc_sd_disc, framework::ViewRecord(sd).Dec(applied_row::PJCSDDISC));
  // Runs after OtherApplications, so kApplied replaces kAppliedElsewhere when both hold.
  SetFieldInt16(in, kSwApply, kApplied);
  return 0;
}

// The row load: one open document becomes a row of the grid.
Status RowLoad(Instance& in) {
  // The order matters: the document's copies feed the filter and the key, the pending amounts and
  // the line's own amounts are read next, and the remainder is worked out from all of them.
  AllocationState& st = StateOf(in);
  if (!st.active || InitOperation(OperationOf(in))) return 0;
  CopyDocument(in);
  // A skipped document gets its descriptive fields, and the steps for amounts are passed over.
  if (st.skip) return 0;
  for (std::int32_t f : {static_cast<std::int32_t>(kApplAmount), static_cast<std::int32_t>(kDiscount),
                         static_cast<std::int32_t>(kAdjAmount), static_cast<std::int32_t>(kPendAmount),
                         static_cast<std::int32_t>(kPendDisc), static_cast<std::int32_t>(kPndAdjAmt),
                         kShape.amt_remain})
    SetAmount(in, f, Zero());
  SetFieldInt16(in, kSwApply, kNotApplied);
  st.previous_applied = st.previous_discount = Zero();
  // With validation or checks off, the row keeps zero amounts, the remainder included, and the
  // cost of a browse for each document is saved.
  if (in.InMode(kModeNoValidation) || in.InMode(kModeNoChecks)) return 0;
  if (Status s = OtherApplications(in); IsError(s)) return s;
  if (Status s = OwnApplication(in); IsError(s)) return s;
  SetAmount(in, kShape.amt_remain, RemainingOf(in, false));
  if (FieldInt16(in, kSwApply) == kApplied) {
    // Other entries may have changed since the sub-detail was stored, so its view's current record
    // receives the fresh remainder and pending adjustment.
    framework::ViewRecord(st.sub).PutDec(sub::AMTREMAIN, Amount(in, kShape.amt_remain), false);
    framework::ViewRecord(st.sub).PutDec(sub::PNDADJAMT, Amount(in, kPndAdjAmt), false);
  }
  // The baseline for the next put, which works with the difference from these amounts.
  st.previous_applied = Amount(in, kApplAmount);
  st.previous_discount = Amount(in, kDiscount);
  return 0;
}

// The two running totals are kept in the state and not in the record, so they are packed from
// there; other fields take the standard path. The caller's buffer must hold the full 10 bytes, and
// a null or shorter one is refused before anything is written.
Status Get(Instance& in, std::int32_t field, void* buffer, std::int32_t size) {
  if (field != kTotApAmt && field != kTotApDisc) return VwGet(in, field, buffer, size);
  if (buffer == nullptr || size < 10) return vs::kBufferSize;
  const AllocationState& st = StateOf(in);
  host::core::PackedWrite(field == kTotApAmt ? st.total_applied : st.total_discount, 10, 3,
                          static_cast<std::uint8_t*>(buffer));
  return 0;
}

// A zero-entry line's unapplied amount, in the row and the line, ends 0.
void ClearUnapplied(Instance& in) {
  SetAmount(in, kTotUnappl, Zero());
  framework::ViewRecord(StateOf(in).detail).PutDec(detail::TOTUNAPPL, Zero(), false);
}

bool ZeroEntry(Instance& in) {
  return framework::ViewRecord(StateOf(in).detail).I16(line::SWZEROENT) == 1;
}

// Runs with the new amount already in the record, while previous_applied still holds the old one.
// FieldChanged moves it on only after this returns.
Status ApplAmountPut(Instance& in) {
  AllocationState& st = StateOf(in);
  const Decimal applied = Amount(in, kApplAmount);
  if (!applied.IsZero()) {
    // With 100 due, 60 applied, a discount of 2 and 10 pending, 28 remains. Adjustments take no
    // part in this figure, unlike in RemainingOf.
    SetAmount(in, kShape.amt_remain,
              DifferenceOf(DifferenceOf(DifferenceOf(DifferenceOf(st.amount_due, applied),
                                                     Amount(in, kDiscount)),
                                        Amount(in, kPendAmount)),
                           Amount(in, kPendDisc)));
    if (kShape.payables)
      if (Status s = PayablesWarnings(in); IsError(s)) return s;
  }
  SetFieldInt16(in, kSwApply, Amount(in, kApplAmount).IsZero() ? kNotApplied : kApplied);
  if (Status s = MaintainSubDetail(in); IsError(s)) return s;
  // On a zero entry the line's amount follows what is applied: the old application is taken out
  // and the new one added. A line amount of 60 with 60 applied before and 45 now becomes 45.
  if (ZeroEntry(in) && !applied.IsZero()) {
    const Decimal misc = framework::ViewRecord(st.detail).Dec(detail::MISCAMOUNT);
    if (Status s = LineMiscAmount(
            in, SumOf(DifferenceOf(misc, st.previous_applied), Amount(in, kApplAmount)));
        IsError(s))
      return s;
    ClearUnapplied(in);
  }
  return 0;
}

// Setting the switch applies the document automatically; clearing it withdraws the application.
// Other values change nothing.
Status SwApplyPut(Instance& in, std::int16_t value) {
  AllocationState& st = StateOf(in);
  const bool zero_entry = ZeroEntry(in);
  if (value == kApplied) {
    if (AutoApply(in)) {
      if (kShape.payables && !Amount(in, kApplAmount).IsZero())
        if (Status s = PayablesWarnings(in); IsError(s)) return s;
      if (Status s = MaintainSubDetail(in); IsError(s)) return s;
    }
    // If nothing could be applied, the switch falls back, so that a row with a zero amount does
    // not show as applied.
    if (Amount(in, kApplAmount).IsZero()) {
      SetFieldInt16(in, kSwApply, NotAppliedHere(in));
      SetAmount(in, kShape.amt_remain, RemainingOf(in, true));
    }
    if (zero_entry) {
      const Decimal applied = framework::ViewRecord(st.detail).Dec(detail::TOTAPPLAMT);
      // A negative total becomes the line's own amount; a total of zero or more leaves that amount
      // alone.
      if (applied.Sign() < 0)
        if (Status s = LineMiscAmount(in, applied); IsError(s)) return s;
      ClearUnapplied(in);
    }
    return 0;
  }
  if (value != kNotApplied) return 0;
  // Kept before the field is zeroed, because the line's amount is reduced by it further down.
  const Decimal removed = Amount(in, kApplAmount);
  SetAmount(in, kApplAmount, Zero());
  SetAmount(in, kDiscount, Zero());
  SetFieldInt16(in, kSwApply, NotAppliedHere(in));
  SetAmount(in, kShape.amt_remain, RemainingOf(in, true));
  // Comes before the line's totals are read below, so that they are those after the withdrawal.
  if (Status s = MaintainSubDetail(in); IsError(s)) return s;
  if (zero_entry) {
    const Decimal misc = framework::ViewRecord(st.detail).Dec(detail::MISCAMOUNT);
    const bool nothing_applied = framework::ViewRecord(st.detail).Dec(detail::TOTAPPLAMT).IsZero();
    // With a line amount of 100 and 40 withdrawn, 60 stays. Once nothing is applied any more the
    // amount is set to zero outright, whatever the subtraction would give.
    if (Status s = LineMiscAmount(in, nothing_applied ? Zero() : DifferenceOf(misc, removed));
        IsError(s))
      return s;
    ClearUnapplied(in);
  }
  return 0;
}

// The mode the line itself holds. The row has a field for it too, and FieldChanged compares the
// two to tell a real change from a repeated put.
std::int16_t LineAllocationMode(Instance& in) {
  return framework::ViewRecord(StateOf(in).detail).I16(detail::ALLOCMODE);
}

// The put hook. An error answers the put, which then puts the row back as
// it was; the running totals move only with a sub-detail written.
Status FieldChanged(Instance& in, std::int32_t field, const std::uint8_t* value, std::int32_t) {
  AllocationState& st = StateOf(in);
  if (!st.active || st.detail.instance == 0) return 0;
  Status s = 0;
  if (field == kApplAmount) {
    s = ApplAmountPut(in);
  } else if (field == kDiscount) {
    if (!Amount(in, kDiscount).IsZero())
      SetAmount(in, kShape.amt_remain,
                DifferenceOf(
                    DifferenceOf(DifferenceOf(DifferenceOf(st.amount_due, Amount(in, kApplAmount)),
                                              Amount(in, kDiscount)),
                                 Amount(in, kPendAmount)),
                    Amount(in, kPendDisc)));
    s = MaintainSubDetail(in);
  } else if (field == kAdjRef || field == kAdjDesc || field == kAdjAmount) {
    s = MaintainSubDetail(in);
  } else if (field == kSwApply) {
    // Copied byte by byte, since the value pointer need not be aligned for a 16-bit read.
    std::int16_t v = 0;
    std::memcpy(&v, value, sizeof v);
    s = SwApplyPut(in, v);
  } else if (field == kShape.doc_number || field == kShape.doc_type || field == kShape.doc_date ||
             field == kShape.sw_job_pp) {
    // Document fields typed into the row matter to the line only when it allocates to one
    // document.
    if (LineAllocationMode(in) == kOneDocument) s = ReplaceOneDocument(in);
  } else if (field == kShape.alloc_mode) {
    const std::int16_t mode = FieldInt16(in, kShape.alloc_mode);
    if (mode != LineAllocationMode(in)) s = AllocationModeChanged(in, mode);
  }
  // After an error the baselines stay put and so still match the row, which goes back to its old
  // values.
  if (!IsError(s)) {
    st.previous_applied = Amount(in, kApplAmount);
    st.previous_discount = Amount(in, kDiscount);
  }
  return s;
}

// The validators check nothing in the modes that switch checks off, nor on a
// view that is not attached to a line.
bool Checking(Instance& in) {
  const AllocationState& st = StateOf(in);
  return st.active && st.detail.instance != 0 && !in.InMode(kModeNoValidation) &&
         !in.InMode(kModeNoChecks) && !in.InMode(kModeSystemWriter);
}

// Zero has no sign here, so it is opposite to nothing.
bool OppositeSigns(const Decimal& a, const Decimal& b) {
  return (a.Sign() > 0 && b.Sign() < 0) || (a.Sign() < 0 && b.Sign() > 0);
}

}  // namespace

// Reads the line's sub-detail of the row's document into the sub-detail
// view by its key: 0 found, else the read's status.
Status SubDetailRead(Instance& in) {
  // The key is batch, entry, line, document and payment number. The first put that fails ends the
  // sequence, so no read is made with a half-filled key.
  AllocationState& st = StateOf(in);
  const QmViewHandle sd = st.sub;
  Status s = framework::ViewRecord(sd).PutText(applied_row::BATCHID, st.batch);
  if (!IsError(s)) s = framework::ViewRecord(sd).PutText(applied_row::ENTRYNO, st.entry);
  if (!IsError(s)) s = framework::ViewRecord(sd).PutText(applied_row::DETAILNO, st.detail_no);
  if (!IsError(s)) s = framework::ViewRecord(sd).PutText(applied_row::DOCNUMBER, st.document);
  if (!IsError(s)) s = framework::ViewRecord(sd).PutI16(applied_row::PAYNUMBER, st.payment);
  if (IsError(s)) return s;
  s = SvRead(sd);
  if (s != 0) return s;
  // A successful read is still compared with the document asked for. A different one counts as
  // missing, so the caller does not take over another document's amounts.
  if (framework::ViewRecord(sd).Text(applied_row::DOCNUMBER) != st.document ||
      framework::ViewRecord(sd).I16(applied_row::PAYNUMBER) != st.payment) {
    host::runtime::Trace("Incorrect record found", SessionIdOf(in));
    return kRowMissing;
  }
  return 0;
}

int ValidApplAmount(Instance& in, std::int32_t, const std::uint8_t* value) {
  if (!Checking(in)) return 1;
  AllocationState& st = StateOf(in);
  const Decimal previous = Amount(in, kApplAmount);
  st.previous_applied = previous;
  const Decimal applied = ValueAmount(value);
  // Withdrawing an application or repeating the present amount cannot exceed a limit, so neither
  // is tested further.
  if (applied.IsZero() || applied == previous) return 1;
  const std::string document = st.document;
  if (OppositeSigns(applied, st.amount_due))
    return Refuse(in, nullptr, 0, "ValidApplAmount", 37906, {document});
  const bool refund = framework::ViewRecord(st.detail).I16(line::SWREFUND) == 1;
  // Sizes are compared, so credit documents with negative amounts follow the same rule. A refund
  // line skips this limit and the line's room below.
  if (!refund && OpenOf(in).Abs() < applied.Abs())
    return Refuse(in, nullptr, 0, "ValidApplAmount", 37907, {document});
  if (refund || LineAllocationMode(in) != 0) return 1;
  // The line's room: its amount less what it applies to other documents.
  const Decimal room = DifferenceOf(
      framework::ViewRecord(st.detail).Dec(detail::MISCAMOUNT),
      DifferenceOf(framework::ViewRecord(st.detail).Dec(detail::TOTAPPLAMT), previous));
  // With a line amount of 100 and 70 applied in total, 30 of it by this row, the room is 60: 50
  // passes and 65 is refused. On a zero entry both sides may be negative, and then sizes decide:
  // -60 against a room of -50 is refused, though the plain comparison would accept it.
  const bool over = ZeroEntry(in) && applied.Sign() < 0 && room.Sign() < 0
                        ? room.Abs() < applied.Abs()
                        : room < applied;
  return over ? Refuse(in, nullptr, 0, "ValidApplAmount", 37905, {document}) : 1;
}

int ValidDiscount(Instance& in, std::int32_t, const std::uint8_t* value) {
  if (!Checking(in)) return 1;
  AllocationState& st = StateOf(in);
  st.previous_discount = Amount(in, kDiscount);
  const Decimal discount = ValueAmount(value);
  if (discount.IsZero()) return 1;
  const std::string document = st.document;
  if (OppositeSigns(discount, st.amount_due))
    return Refuse(in, nullptr, 0, "ValidDiscount", 37908, {document});
  // A discount within the terms is accepted without looking at what is left of the document.
  if (!(st.discount_available.Abs() < discount.Abs())) return 1;
  Decimal left = DifferenceOf(DifferenceOf(st.amount_due, Amount(in, kApplAmount)), discount);
  left = DifferenceOf(DifferenceOf(left, Amount(in, kPendAmount)), Amount(in, kPendDisc));
  // With 100 due and 2 allowed, a discount of 5 beside 97 applied leaves -2 and is refused. Beside
  // 90 it leaves 5 and is accepted with message 37909. Exactly zero left is accepted too.
  if (OppositeSigns(left, st.amount_due))
    return Refuse(in, nullptr, 0, "ValidDiscount", 37910, {document});
  // More than the terms allow but within what is open: taken, with word.
  ErrPost(in, 37909, MessageArg::Text(document));
  return 1;
}

namespace {
// Ties the functions to the points where the framework calls them: RowLoad after a fetch,
// FieldChanged after a put, Attach on the process call. Hooks not assigned here keep the defaults
// of Hooks.
Hooks MakeHooks() {
  Hooks h;
  h.close = Close;
  h.record_init = RecordInit;
  h.calc_fields = RowLoad;
  h.get = Get;
  h.field_changed = FieldChanged;
  h.process = Attach;
  return h;
}
}  // namespace

const Hooks kHooks = MakeHooks();

}  // namespace qm::batch::allocation
