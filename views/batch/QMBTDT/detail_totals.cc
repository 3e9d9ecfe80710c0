// QM0011 detail lines: Insert, Update and Delete with their checks, the
// line's default optional fields, and the roll-up of the line's amounts
// into the entry header.
//
// The roll-up runs inside the framework's record step: a write that fails
// after it (or a put the header refuses) takes back every pair already
// rolled, so a refused line leaves the header's totals as they were. The
// totals are put back without verification (the header checked nothing
// of them; its field-change rules still follow, so FUNCAMOUNT follows
// TOTAMOUNT). The
// tax a line adds on top of its amount (TXEXCLTC) moves the header's side
// and TOTAMOUNT through the same roll-up, at the line's save, rather than
// at each put: a line abandoned before its save then leaves nothing behind.
#include <cstring>
#include <string>

#include "views/batch/shared/batch_writes.h"
#include "QMBTDTO/layout.h"
#include "detail_line.h"
#include "framework/message_posting.h"
#include "framework/messages.h"
#include "framework/routines.h"
#include "host/core/bytes.h"
#include "host/core/field_type.h"
#include "framework/view_record.h"
#include "host/runtime/subview_calls.h"
#include "framework/slots.h"

namespace qm::batch::line {

using namespace framework;
using framework::SlotView;

namespace {

constexpr std::int32_t kWrongClearingAccount = 35662, kTaxOnlySplit = 35675;
constexpr int kAcctRecs = 5;

// The line's optional-field values (QM0403).
namespace value_row = QMBTDTO;
constexpr int kOptFieldSize = 12;

Status PutValueKey(Instance& in, const std::string& field) {
  // The values view with its fields table: each field's shape asked once.
  const framework::ViewRecord values = framework::ComposedRecord(in, kOptionalValues);
  Status s = values.PutText(value_row::BATCHID, FieldText(in, BATCHID));
  if (!IsError(s))
    s = values.PutText(value_row::ENTRYNO, FieldText(in, ENTRYNO));
  if (!IsError(s))
    s = values.PutText(value_row::DETAILNO, FieldText(in, DETAILNO));
  if (!IsError(s)) s = values.PutText(value_row::OPTFIELD, field);
  return s;
}

// A purchase entry's recoverable tax goes to the first line's account
// where the authority names none.
Status RecoverableAccounts(Instance& in) {
  const LineState& st = StateOf(in);
  const QmViewHandle header = HeaderOf(in);
  if (!st.tax_track || st.class_type == kSalesClassType || header.instance == 0) return 0;
  const std::string account = FieldText(in, ACCTID);
  Status s = 0;
  for (int n = 0; n < kAcctRecs && !IsError(s); ++n)
    if (framework::ViewRecord(header).Text(hdr::ACCTREC1 + n).empty())
      s = framework::ViewRecord(header).PutText(hdr::ACCTREC1 + n, account);
  return s;
}

// The saved value of a roll-up field (the roll-up buffer holds the pairs'
// fields in pair order, as they were at the last read, write or
// initialisation).
const std::uint8_t* Saved(Instance& in, std::int32_t field) {
  const ViewDefinition& d = in.def();
  std::size_t at = 0;
  for (const RollupPair& pair : d.rollups) {
    if (pair.own == field) return RollupImageOf(in).data() + at;
    at += FieldOf(d, pair.own).size;
  }
  return in.FieldPtr(field);
}

Decimal AmountAt(const std::uint8_t* p) {
  Decimal d(0, kAmountDecimals);
  host::core::PackedRead(p, kAmountSize, kAmountDecimals, &d);
  return d;
}

// What a pair adds to its total: the new value unless it is a delete, less
// the old one unless it is an insert. The undo of a step calls the hook
// with old and new exchanged and the opposite operation, which this
// formula takes back exactly.
Decimal Change(std::int32_t operation, const std::uint8_t* old_value,
               const std::uint8_t* new_value) {
  Decimal change(0, kAmountDecimals);
  if (operation != QM_OP_DELETE) change = AmountAt(new_value);
  if (operation != QM_OP_INSERT) change.Sub(AmountAt(old_value), &change);
  return change;
}

Status AddToHeader(QmViewHandle header, std::int32_t field, const Decimal& change) {
  if (change.IsZero()) return 0;
  Decimal total = framework::ViewRecord(header).Dec(field);
  if (total.Add(change, &total) != 0) return vs::kInvalidValue;
  return framework::ViewRecord(header).PutDec(field, total, false);
}

// A side of the entry moves its total with it: a debit adds to TOTAMOUNT,
// a credit takes from it.
Status MoveSide(QmViewHandle header, bool credit, const Decimal& change) {
  if (change.IsZero()) return 0;
  Status s = AddToHeader(header, credit ? hdr::HDRCREDIT : hdr::HDRDEBIT, change);
  if (!IsError(s)) s = AddToHeader(header, hdr::TOTAMOUNT, credit ? change.Negate() : change);
  return s;
}

// The excluded tax x of a line on its side, added (sign 1) or removed (-1).
// On the credit side the side grows by the absolute value and TOTAMOUNT
// follows the sign of x: the tax of a credit is negative and lowers it.
Status ExclTaxToHeader(QmViewHandle header, bool credit, int sign, const Decimal& x) {
  if (x.IsZero()) return 0;
  if (!credit) {
    const Decimal change = sign > 0 ? x : x.Negate();
    Status s = AddToHeader(header, hdr::HDRDEBIT, change);
    if (!IsError(s)) s = AddToHeader(header, hdr::TOTAMOUNT, change);
    return s;
  }
  const Decimal a = sign > 0 ? x.Abs() : x.Abs().Negate();
  Status s = AddToHeader(header, hdr::HDRCREDIT, a);
  if (!IsError(s)) s = AddToHeader(header, hdr::TOTAMOUNT, x.Sign() < 0 ? a.Negate() : a);
  return s;
}

// The side of a line image: credit when its CREDITAMT is not zero.
bool CreditSide(Instance& in, const std::uint8_t* image_of_tax) {
  const bool current = image_of_tax == in.FieldPtr(TXEXCLTC);
  const std::uint8_t* credit = current ? in.FieldPtr(CREDITAMT) : Saved(in, CREDITAMT);
  return !AmountAt(credit).IsZero();
}

// The six fields that describe the entry's allocation line are not sums:
// the allocation line sets them.
bool AllocationPair(std::int32_t own) {
  return own == NOSUBDETL || own == TOTAPPLAMT || own == TOTAPPLDSC || own == TOTUNAPPL ||
         own == ALLOCMODE || own == DTLAMOUNT;
}

Status SetAllocation(Instance& in, QmViewHandle header, std::int32_t parent, std::int32_t own) {
  if (FieldInt16(in, SWALLOCATE) != 1) return 0;
  if (own == DTLAMOUNT)
    return framework::ViewRecord(header).PutDec(parent, Amount(in, MISCAMOUNT).Abs(), false);
  return SvPut(header, parent, in.FieldPtr(own), FieldOf(in.def(), own).size, 0);
}

}  // namespace

namespace {

// The line's key, as the default optional fields' mark holds it.
std::string LineKey(Instance& in) {
  return FieldText(in, BATCHID) + '\n' + FieldText(in, ENTRYNO) + '\n' + FieldText(in, DETAILNO);
}

}  // namespace

Status AddDefaultOptionalFields(Instance& in) {
  const QmViewHandle values = framework::ComposedPair(in, kOptionalValues);
  if (values.instance == 0) return 0;
  QmViewHandle setup_view;
  if (!framework::SlotView(in, kOptionalSetup, &setup_view)) return vs::kSubviewLoad;
  // The setup view stays open for the line's next record, as the entry
  // header's does: a run that writes many lines opens it once, not once
  // per line; its rows are browsed again unless the stored setup cannot
  // have changed since they were read (OptionalSetupKept).
  LineState& st = StateOf(in);
  // The values view keeps two revision levels: what it wrote for the line
  // joins the line's level, which the line's insert posts.
  return AddOptionalDefaultsOnce(
      values, setup_view, "LOCATION = 1 AND INITFLAG = 1", LineKey(in),
      [&](const std::string& field) { return PutValueKey(in, field); }, value_row::VALUE,
      DatabaseOf(in), &st.optional_setup, &st.optional_done,
      [&] { return SvRevisionPost(values, 2); });
}

namespace {

Status InsertRow(Instance& in) {
  LineState& st = StateOf(in);
  if (!in.InMode(kModeSystemWriter)) {
    if (AllocationLine(in) && FieldText(in, ACCTID) != ClearingAccount(st)) {
      ErrPost(in, kWrongClearingAccount,
              MessageArg::Text(FieldInt16(in, ENTRYTYPE) == kApEntry ? "Accounts Payable"
                                                                      : "Accounts Receivable"));
      return vs::kGeneral;
    }
    if (IsError(SaveTaxChecks(in))) return vs::kGeneral;
  }
  if (in.InMode(kModeValuesAsGiven) && FieldInt16(in, SWMANLTX) == kTaxOnly) {
    if (!st.authorities[1].empty()) {
      const QmViewHandle header = HeaderOf(in);
      ErrPost(
          in, kTaxOnlySplit,
          MessageArg::Text(header.instance != 0 ? framework::ViewRecord(header).Text(hdr::TAXGROUP)
                                                : std::string()));
      return vs::kGeneral;
    }
    const Status t = TaxOnlyStep(in);
    if (IsError(t)) return t;
  }
  SetFieldInt16(in, PROCESSCMD, 0);
  AddDefaultOptionalFields(in);
  const Status s = RecoverableAccounts(in);
  if (IsError(s)) return s;
  // The template refuses a new record while children are composed (their
  // pending rows would pass to another key). A line's children are keyed
  // by its own new number and the entry screen always composes the line's
  // optional values: taken literally no line could ever be added. The line
  // counts as loaded, so its children are posted with it and nothing is
  // refused.
  RecordLoadedMark(in) = true;
  // The insert posts the values view with the line: the defaults just
  // completed stay complete (a Process with command 0 next finds them so).
  const QmViewHandle values = framework::ComposedPair(in, kOptionalValues);
  const bool defaults_stand = OptionalDefaultsStand(values, LineKey(in), &st.optional_done);
  const Status inserted = VwInsert(in);
  if (!IsError(inserted) && defaults_stand) OptionalDefaultsPosted(values, &st.optional_done);
  return inserted;
}

}  // namespace

Status Insert(Instance& in) { return EntryRowInsert(in, HeaderOf(in), InsertRow); }

Status Update(Instance& in) {
#ifdef QM_LINE_UPDATES_REFUSED
  // The refusing build the screens' tests serve as QM0011: every update of
  // a line is refused, told on the session's list.
  framework::PostHostError(SessionOf(in), "This build of the detail lines refuses every update.");
  return 1000;
#endif
  if (const Status g = RecordBatchTakesWrites(in); IsError(g)) return g;
  if (!in.InMode(kModeSystemWriter) && IsError(SaveTaxChecks(in))) return vs::kGeneral;
  const Status s = VwUpdate(in);
  if (IsError(s)) return s;
  // The values view holds what was changed under the line at its second
  // revision level, which a post drops: the line's update merges and posts
  // those changes, as its insert posts the line's values, so the rows
  // stored agree with the VALUES the update stored.
  const QmViewHandle values = framework::ComposedPair(in, kOptionalValues);
  if (values.instance != 0) {
    Status merged = SvRevisionPost(values, 2);
    if (!IsError(merged)) merged = SvPost(values);
    if (IsError(merged)) return merged;
  }
  return s;
}

Status Remove(Instance& in) {
  if (const Status g = RecordBatchTakesWrites(in); IsError(g)) return g;
  return VwDelete(in);
}

Status Rollup(Instance& in, std::int32_t parent_field, std::int32_t operation,
              std::int32_t own_field, const std::uint8_t* old_value,
              const std::uint8_t* new_value) {
  if (in.InMode(kModeSystemWriter)) return 0;
  const QmViewHandle header = HeaderOf(in);
  if (header.instance == 0) return 0;
  switch (own_field) {
    case MISCBKLINE: {
      // The line count: one more on insert, one fewer on delete (also when
      // a step is undone, which comes with the opposite operation).
      if (operation == QM_OP_UPDATE) return 0;
      std::int32_t count = 0;
      const Status s = SvGet(header, hdr::NODETAILS, &count, sizeof count);
      if (IsError(s)) return s;
      count += operation == QM_OP_INSERT ? 1 : -1;
      return SvPut(header, hdr::NODETAILS, &count, sizeof count, 0);
    }
    case DEBITAMT:
    case CREDITAMT:
      return MoveSide(header, own_field == CREDITAMT, Change(operation, old_value, new_value));
    case TXEXCLTC: {
      Status s = AddToHeader(header, parent_field, Change(operation, old_value, new_value));
      if (!IsError(s) && operation != QM_OP_INSERT)
        s = ExclTaxToHeader(header, CreditSide(in, old_value), -1, AmountAt(old_value));
      if (!IsError(s) && operation != QM_OP_DELETE)
        s = ExclTaxToHeader(header, CreditSide(in, new_value), 1, AmountAt(new_value));
      return s;
    }
    default:
      break;
  }
  if (AllocationPair(own_field)) return SetAllocation(in, header, parent_field, own_field);
  return AddToHeader(header, parent_field, Change(operation, old_value, new_value));
}

}  // namespace qm::batch::line
