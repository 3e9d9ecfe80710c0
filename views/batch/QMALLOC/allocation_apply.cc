// QM0047 and QM0048: automatic application of a row (a put of SWAPPLY 1) and
// the maintenance of the line's sub-detail of the row's document, which every
// change of an amount, discount or adjustment of a row ends with.
#include <string>

#include "allocation.h"
#include "framework/routines.h"
#include "host/core/bytes.h"
#include "host/runtime/completion.h"
#include "host/runtime/subview_calls.h"
#include "framework/view_record.h"

namespace qm::batch::allocation {

using namespace framework;

namespace {

// The date goes to the other view as raw field bytes, written by DateWrite into a zeroed buffer of
// the field's full size. The status is the put's own, so a caller can chain it like the other
// puts.
Status PutDate(QmViewHandle view, std::int32_t field, host::core::Date d) {
  std::uint8_t bytes[host::core::kDateTimeSize] = {};
  host::core::DateWrite(d, bytes);
  return SvPut(view, field, bytes, sizeof bytes, 0);
}

// The running totals follow what the line's sub-details hold: `applied` and
// `discount` came in, `was_applied` and `was_discount` went out.
void MoveTotals(Instance& in, const Decimal& applied, const Decimal& discount,
                const Decimal& was_applied, const Decimal& was_discount) {
  // Only the instance's totals move here; the row and the line stay as they are. Unapplied moves
  // against applied by the same change, and the discount leaves it alone: a row going from 40 to
  // 100 adds 60 to total_applied and takes 60 from total_unapplied. Call it once the sub-detail
  // view has accepted the write, or the totals no longer match the sub-details.
  AllocationState& st = StateOf(in);
  const Decimal change = DifferenceOf(applied, was_applied);
  st.total_applied = SumOf(st.total_applied, change);
  st.total_discount = SumOf(st.total_discount, DifferenceOf(discount, was_discount));
  st.total_unapplied = DifferenceOf(st.total_unapplied, change);
}

// Puts the row's values into a new sub-detail of the document and inserts it.
Status InsertSubDetail(Instance& in) {
  AllocationState& st = StateOf(in);
  const QmViewHandle sd = st.sub;
  Status s = SvInit(sd);
  // Runs a step only while none before it has failed. The first refused put therefore skips the
  // rest, the insert at the end included, and its status is the one returned.
  const auto put = [&](auto step) {
    if (!IsError(s)) s = step();
  };
  put([&] { return framework::ViewRecord(sd).PutText(sub::SUBDETNO, "000001"); });
  // The document's identity comes from the state, which holds the open document of the current
  // row; the amounts further down come from the row's own fields.
  put([&] { return framework::ViewRecord(sd).PutText(applied_row::DOCNUMBER, st.document); });
  put([&] { return framework::ViewRecord(sd).PutI16(applied_row::PAYNUMBER, st.payment); });
  put([&] { return framework::ViewRecord(sd).PutI16(applied_row::DOCTYPE, st.doc_type); });
  put([&] { return PutDate(sd, sub::DATEDOC, st.doc_date); });
  put([&] { return framework::ViewRecord(sd).PutText(applied_row::IDCUST, st.doc_payer); });
  put([&] { return framework::ViewRecord(sd).PutText(sub::NATCUSTID, st.national_payer); });
  put([&] {
    return framework::ViewRecord(sd).PutText(sub::PONUMBER, FieldText(in, kShape.po_number));
  });
  put([&] { return framework::ViewRecord(sd).PutText(sub::ADJREF, FieldText(in, kAdjRef)); });
  put([&] { return framework::ViewRecord(sd).PutText(sub::ADJDESC, ""); });
  put([&] { return framework::ViewRecord(sd).PutDec(applied_row::ADJAMOUNT, Zero(), false); });
  put([&] {
    return framework::ViewRecord(sd).PutDec(sub::APPLAMOUNT, Amount(in, kApplAmount), false);
  });
  put([&] {
    return framework::ViewRecord(sd).PutDec(sub::DISCOUNT, Amount(in, kDiscount), false);
  });
  put([&] { return framework::ViewRecord(sd).PutI16(applied_row::SWJOB, st.job ? 1 : 0); });
  put([&] { return framework::ViewRecord(sd).PutI16(applied_row::ENTRYTYPE, kShape.entry_type); });
  put([&] {
    return framework::ViewRecord(sd).PutDec(sub::AMTREMAIN, Amount(in, kShape.amt_remain), false);
  });
  put([&] {
    return framework::ViewRecord(sd).PutDec(sub::PNDADJAMT, Amount(in, kPndAdjAmt), false);
  });
  put([&] { return SvInsert(sd); });
  return s;
}

// The row's amounts, adjustment and what remains into the sub-detail read.
Status UpdateSubDetail(Instance& in, bool adjustment) {
  // Works on the record the sub-detail view holds, so SubDetailRead must have found this
  // document's sub-detail first. AMTREMAIN is copied from the row and not worked out here: the
  // caller brings it up to date beforehand.
  const QmViewHandle sd = StateOf(in).sub;
  Status s = framework::ViewRecord(sd).PutDec(sub::APPLAMOUNT, Amount(in, kApplAmount), false);
  const auto put = [&](auto step) {
    if (!IsError(s)) s = step();
  };
  put([&] {
    return framework::ViewRecord(sd).PutDec(sub::DISCOUNT, Amount(in, kDiscount), false);
  });
  // Without an adjustment on the row, the amount, reference and description already stored in the
  // sub-detail stay untouched.
  if (adjustment) {
    put([&] {
      return framework::ViewRecord(sd).PutDec(applied_row::ADJAMOUNT, Amount(in, kAdjAmount),
                                              false);
    });
    put([&] { return framework::ViewRecord(sd).PutText(sub::ADJREF, FieldText(in, kAdjRef)); });
    put([&] { return framework::ViewRecord(sd).PutText(sub::ADJDESC, FieldText(in, kAdjDesc)); });
  }
  put([&] {
    return framework::ViewRecord(sd).PutDec(sub::AMTREMAIN, Amount(in, kShape.amt_remain), false);
  });
  put([&] {
    return framework::ViewRecord(sd).PutDec(sub::PNDADJAMT, Amount(in, kPndAdjAmt), false);
  });
  put([&] { return SvUpdate(sd); });
  return s;
}

}  // namespace

Status PostSubDetails(Instance& in) { return SvRevisionPost(StateOf(in).sub, 2); }

Status LineMiscAmount(Instance& in, const Decimal& value) {
  const QmViewHandle line = StateOf(in).detail;
  Status s = framework::ViewRecord(line).PutDec(detail::MISCAMOUNT, value, false);
  if (!IsError(s))
    s = framework::ViewRecord(line).PutI16(line::PROCESSCMD, line::kAmountsFromPayee);
  if (!IsError(s)) s = SvProcess(line);
  // The command is cleared whether or not the steps above succeeded, so that a later process call
  // on the line does not run it again. The status of this put is dropped in order to return the
  // first failure.
  framework::ViewRecord(line).PutI16(line::PROCESSCMD, 0);
  return s;
}

// Changes the row, and for a zero entry the line, but not the sub-detail, which MaintainSubDetail
// brings in step. On false the row's amount and discount are as they were, and only SWAPPLY is
// settled.
bool AutoApply(Instance& in) {
  AllocationState& st = StateOf(in);
  const Decimal due = st.amount_due;
  const Decimal pending = Amount(in, kPendAmount);
  // Other entries and the available discount already use up the document: with 100 due, 98 pending
  // and a discount of 2, nothing is left to apply.
  if (SumOf(pending, st.discount_available) == due) {
    SetFieldInt16(in, kSwApply, NotAppliedHere(in));
    return false;
  }
  // The discount of the terms, when the entry is dated within them.
  const host::core::Date entry_date = ViewDate(st.header, entry::DATE);
  host::core::DateWrite(entry_date, in.FieldPtr(kShape.doc_date));
  const QmViewHandle line = st.detail;
  const bool terms = framework::ViewRecord(line).I16(line::SWAUTALLOC) == 0 ||
                     framework::ViewRecord(line).I16(line::SWINCLDISC) == 1;
  // The discount date itself still counts: an entry dated on it gets the discount, one dated a day
  // later does not. A document without a discount date gets none.
  Decimal discount = terms && !st.discount_date.IsEmpty() && st.discount_date >= entry_date
                         ? st.discount_available
                         : Zero();
  const Decimal unapplied = framework::ViewRecord(line).Dec(detail::TOTUNAPPL);
  // A line that cannot pay the document in full loses the discount. With 100 due and a discount of
  // 2, 90 unapplied drops it and 98 keeps it. A zero unapplied amount skips this test.
  if (!discount.IsZero() && !unapplied.IsZero() && unapplied < DifferenceOf(due, discount))
    discount = Zero();
  // With 100 due, 1 pending discount, 20 pending, a discount of 2 and a pending adjustment of -5,
  // the amount is 100 - 1 - 20 - 2 - 5 = 72. The adjustment lowers it whatever its sign.
  Decimal amount =
      DifferenceOf(DifferenceOf(DifferenceOf(due, Amount(in, kPendDisc)), pending), discount);
  amount = DifferenceOf(amount, Amount(in, kPndAdjAmt).Abs());
  // Within what the line has left to apply.
  const bool zero_entry = framework::ViewRecord(line).I16(line::SWZEROENT) == 1;
  const bool refund = framework::ViewRecord(line).I16(line::SWREFUND) == 1;
  const Decimal misc = framework::ViewRecord(line).Dec(detail::MISCAMOUNT);
  // The row takes just what brings a negative line back to zero: with the line at -50 and 80 open,
  // it applies 50.
  if (zero_entry && misc.Sign() < 0 && SumOf(amount, misc).Sign() >= 0) {
    amount = misc.Negate();
  } else {
    // TOTAPPLAMT already contains this row's own amount, so that is added back. A line of 100 with
    // 70 applied, 20 of it here, has room for 50.
    const Decimal room =
        SumOf(DifferenceOf(misc, framework::ViewRecord(line).Dec(detail::TOTAPPLAMT)),
              Amount(in, kApplAmount));
    // For a refund the comparison turns round, as the amounts run below zero: -80 against a room
    // of -50 becomes -50.
    if (refund ? amount < room : room < amount) amount = room;
  }
  // A line with nothing left gives a document nothing, never the opposite.
  if ((amount.Sign() > 0 && due.Sign() < 0) || (amount.Sign() < 0 && due.Sign() > 0))
    amount = Zero();
  // An unchanged amount leaves the row alone, and the discount worked out above is dropped with
  // it.
  if (amount == Amount(in, kApplAmount)) {
    SetFieldInt16(in, kSwApply, Amount(in, kApplAmount).IsZero() ? NotAppliedHere(in) : kApplied);
    return false;
  }
  // Both go into the row before RemainingOf, which computes from the row's fields.
  SetAmount(in, kApplAmount, amount);
  SetAmount(in, kDiscount, discount);
  SetAmount(in, kShape.amt_remain, RemainingOf(in, true));
  host::runtime::Trace("amtremain..." + Amount(in, kShape.amt_remain).ToString(),
                       SessionIdOf(in));
  // The line grows by what the row applies: a line at -50 and a row applying 50 end at 0.
  if (zero_entry) {
    SetAmount(in, kMiscAmount, amount);
    LineMiscAmount(in, SumOf(framework::ViewRecord(line).Dec(detail::MISCAMOUNT), amount));
  }
  return true;
}

// The read decides the course: no sub-detail means an insert, or nothing when the row is all zero;
// a sub-detail found is updated while an amount or discount remains, and deleted once both are
// zero.
Status MaintainSubDetail(Instance& in) {
  AllocationState& st = StateOf(in);
  if (st.sub.instance == 0) return 0;
  const QmViewHandle sd = st.sub;
  const Decimal applied = Amount(in, kApplAmount), discount = Amount(in, kDiscount);
  const Status read = SubDetailRead(in);
  // A missing record is an expected answer and leads to the insert. Other errors end here, before
  // anything is changed.
  if (IsError(read) && ReadStatus(read) != kRowMissing) return read;
  if (read != 0) {
    // Nothing applied and nothing to record: no row.
    if (applied.IsZero() && discount.IsZero() && Amount(in, kAdjAmount).IsZero()) return 0;
    if (Status s = InsertSubDetail(in); IsError(s)) {
      SetFieldInt16(in, kSwApply, kNotApplied);
      host::runtime::Trace("Failed Insert", SessionIdOf(in));
      return s;
    }
    SetFieldInt16(in, kSwApply, kApplied);
    MoveTotals(in, applied, discount, Zero(), Zero());
    return 0;
  }
  // Taken before UpdateSubDetail puts the new values over these same fields; MoveTotals needs the
  // old ones for the difference.
  const Decimal was_applied = framework::ViewRecord(sd).Dec(sub::APPLAMOUNT);
  const Decimal was_discount = framework::ViewRecord(sd).Dec(sub::DISCOUNT);
  if (!applied.IsZero() || !discount.IsZero()) {
    SetAmount(in, kShape.amt_remain, RemainingOf(in, false));
    const bool adjustment = !Amount(in, kAdjAmount).IsZero();
    // Equal amounts without an adjustment need no write. An adjustment forces one, since its
    // stored value is not compared.
    if (applied != was_applied || discount != was_discount || adjustment) {
      if (Status s = UpdateSubDetail(in, adjustment); IsError(s)) {
        SetFieldInt16(in, kSwApply, kNotApplied);
        host::runtime::Trace("Failed to update subdetail", SessionIdOf(in));
        return s;
      }
      MoveTotals(in, applied, discount, was_applied, was_discount);
      if (adjustment)
        if (Status s = PostSubDetails(in); IsError(s)) return s;
    }
    SetFieldInt16(in, kSwApply, kApplied);
    return 0;
  }
  SetFieldText(in, kAdjRef, "");
  SetFieldText(in, kAdjDesc, "");
  // Deletes the record that SubDetailRead fetched above.
  if (Status s = SvDelete(sd); IsError(s)) {
    host::runtime::Trace("Failed to delete subdetail", SessionIdOf(in));
    return s;
  }
  if (Status s = PostSubDetails(in); IsError(s)) return s;
  // What the deleted sub-detail held goes back: 60 applied with a discount of 2 lowers those
  // totals by 60 and 2 and raises total_unapplied by 60.
  MoveTotals(in, Zero(), Zero(), was_applied, was_discount);
  SetAmount(in, kAdjAmount, Zero());
  SetFieldInt16(in, kSwApply, NotAppliedHere(in));
  return 0;
}

}  // namespace qm::batch::allocation
