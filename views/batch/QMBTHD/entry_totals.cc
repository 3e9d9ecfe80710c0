// QM0010 entry header: Insert, Update and Delete in their order, the entry
// count rolled into the batch, the batch's debit and credit totals, the
// default optional fields of a new entry and the release of the statement
// line an entry came from.
//
// An entry's total is signed: a receipt (positive) adds to the batch's
// TOTDEBIT, a payment (negative) adds its absolute value to TOTCREDIT. A
// save first takes the entry's saved total out of the batch and then adds
// the new one, so that a change of sign moves the amount from one side to
// the other.
#include <cstdlib>
#include <string>

#include "QMBTHDO/layout.h"
#include "QMBTMS/layout.h"
#include "QMRIMP/layout.h"
#include "QMRIMPMM/layout.h"
#include "views/batch/shared/batch_writes.h"
#include "entry_header.h"
#include "framework/message_posting.h"
#include "framework/standalone_slots.h"
#include "framework/system_run.h"
#include "host/core/bytes.h"
#include "host/core/decimal.h"
#include "host/db/filter.h"
#include "host/db/store_status.h"
#include "framework/view_record.h"
#include "host/runtime/subview_calls.h"
#include "framework/slots.h"

namespace qm::batch::entry {

using namespace framework;
using framework::SlotView;
using host::core::Decimal;

namespace {

constexpr std::int32_t kNoDetailsMessage = 35626, kInactiveBank = 35680, kBlankReference = 35672;
constexpr std::int16_t kBlankReferenceRefused = 3;
constexpr std::int16_t kAdjustmentSource = 5;  // the batch control's ENTRYTYPE of adjustments
constexpr std::int32_t kBatchBankInactive = QMBCTL::SWINACTIVE;
constexpr int kAmountSize = 10, kAmountDecimals = 3;
constexpr std::int32_t kNumberTaken = 35685, kBatchChanged = 35686;

// Imported statement lines (QM0042) and their match groups (QM0070).
namespace line {
using namespace qm::matching::QMRIMP;
inline constexpr std::int32_t kByBankAndCounter = 5;
}  // namespace line
namespace group {
using namespace qm::matching::QMRIMPMM;
inline constexpr std::int16_t kReleased = 4;
}  // namespace group

// The entry's optional-field values (QM0404).
namespace value_row = QMBTHDO;
constexpr int kOptFieldSize = 12;
// The payee's account row (QM0014).
namespace payee_row = QMBTMS;

Decimal Amount(const std::uint8_t* p) {
  Decimal d;
  host::core::PackedRead(p, kAmountSize, kAmountDecimals, &d);
  return d;
}

Status BatchAmount(QmViewHandle batch, std::int32_t field, Decimal* out) {
  std::uint8_t bytes[kAmountSize];
  const Status s = SvGet(batch, field, bytes, sizeof bytes);
  if (!IsError(s)) *out = Amount(bytes);
  return s;
}

Status PutBatchAmount(QmViewHandle batch, std::int32_t field, const Decimal& value) {
  std::uint8_t bytes[kAmountSize];
  if (host::core::PackedWrite(value, kAmountSize, kAmountDecimals, bytes) != 0)
    return vs::kInvalidValue;
  return SvPut(batch, field, bytes, sizeof bytes, 0);
}

// Adds `amount` to the batch's totals (`sign` 1), or takes it out (-1).
Status MoveTotals(QmViewHandle batch, const Decimal& amount, int sign) {
  if (amount.IsZero()) return 0;
  const std::int32_t field = amount.Sign() > 0 ? batch_row::TOTDEBIT : batch_row::TOTCREDIT;
  Decimal total;
  Status s = BatchAmount(batch, field, &total);
  if (IsError(s)) return s;
  const Decimal change = sign > 0 ? amount.Abs() : amount.Abs().Negate();
  if (total.Add(change, &total) != 0) return vs::kInvalidValue;
  return PutBatchAmount(batch, field, total);
}

// The EFT entry count follows the entry count in an EFT batch.
Status SetEftCount(Instance& in, QmViewHandle batch) {
  std::int32_t count = 0;
  if (FieldInt16(in, BTYPE) == kEftBatch) SvGet(batch, batch_row::CNTENTRY, &count, sizeof count);
  return SvPut(batch, batch_row::NOEFTENTRY, &count, sizeof count, 0);
}

// The batch row written after a save, unless the run that fills the batch
// holds it (framework::BatchRowHeld): that run writes it once, when its
// entries are written.
Status WriteBatchRow(Instance& in, QmViewHandle batch) {
  if (framework::BatchRowHeldByRun(in, FieldText(in, BATCHID))) return 0;
  return SvUpdate(batch);
}

// The batch totals after a save: the saved total out, the new one in, and
// the batch row written once.
Status SaveTotals(Instance& in, bool take_saved_out) {
  EntryState& st = StateOf(in);
  const QmViewHandle batch = BatchOf(in);
  if (batch.instance == 0) return 0;
  if (FieldInt16(in, ALLOCMODE) == kAllocationOutsideTotals) {
    st.saved_total = Decimal(0, kAmountDecimals);
    return WriteBatchRow(in, batch);
  }
  const Decimal total = Amount(in.FieldPtr(TOTAMOUNT));
  Status s = take_saved_out ? MoveTotals(batch, st.saved_total, -1) : 0;
  if (!IsError(s)) s = MoveTotals(batch, total, 1);
  if (!IsError(s)) s = SetEftCount(in, batch);
  if (!IsError(s)) s = WriteBatchRow(in, batch);
  if (!IsError(s)) st.saved_total = total;
  return s;
}

// The refusals a save shares: an entry without detail lines, the batch's
// bank inactive, a blank reference where the options want one.
Status SaveRefused(Instance& in, bool details_checked) {
  if (ChecksOff(in)) return 0;
  if (details_checked && FieldInt32(in, NODETAILS) <= 0) {
    ErrPost(in, kNoDetailsMessage);
    return vs::kGeneral;
  }
  const QmViewHandle batch = BatchOf(in);
  if (batch.instance != 0 && framework::ViewRecord(batch).I16(kBatchBankInactive) != 0) {
    ErrPost(in, kInactiveBank, MessageArg::Text(FieldText(in, BANKCODE)));
    return vs::kGeneral;
  }
  if (FieldText(in, REFERENCE).empty() && StateOf(in).dup_check == kBlankReferenceRefused &&
      FieldInt16(in, SWCHEQUE) == 0) {
    ErrPost(in, kBlankReference);
    return vs::kGeneral;
  }
  return 0;
}

// The payee and optional-field values written with the entry are saved
// with it; in a save of its own (`whole`), the entry's pending detail lines
// too, so that the entry is stored whole or not at all.
Status PostPartners(Instance& in, bool whole) {
  Status s = 0;
  for (const int slot : {kPayee, kOptionalValues})
    if (framework::ComposedPair(in, slot).instance != 0 && !IsError(s))
      s = Merge(s, SvPost(framework::ComposedPair(in, slot)));
  if (whole && !IsError(s) && framework::ComposedPair(in, kDetails).instance != 0)
    s = Merge(s, SvPost(framework::ComposedPair(in, kDetails)));
  return s;
}

// The entry's pending partners given up: what was entered under a number
// another session has taken must never be written into that entry.
void DiscardPartners(Instance& in) {
  for (const int slot : {kDetails, kPayee, kOptionalValues})
    if (framework::ComposedPair(in, slot).instance != 0)
      SvCancel(framework::ComposedPair(in, slot));
}

// The composed batch control read again from the store after a refused
// save: its counters and totals are the stored ones, so that the next new
// entry takes the next free number and the next save starts from the row
// as other sessions left it.
void RefreshBatch(Instance& in) {
  const QmViewHandle batch = BatchOf(in);
  if (batch.instance != 0) SvRead(batch);
}

// The entry entered under a number another session has saved an entry
// under since this session read the batch: refused with 35685, its pending
// partners given up (never written into the other's entry) and the batch
// read again, so that the next Init takes the next free number.
Status NumberTakenRefused(Instance& in) {
  ErrPost(in, kNumberTaken, MessageArg::Text(FieldText(in, ENTRYNO)),
          MessageArg::Text(FieldText(in, BATCHID)));
  DiscardPartners(in);
  RefreshBatch(in);
  return vs::kGeneral;
}

// A save (Insert, Update, Delete) of the entry. Unless it is a system write
// the batch is asked first whether it still takes the entry (its stored
// status and lock), inside a caller's transaction too (an import's), and the
// save then runs in a savepoint of its own: a refusal anywhere (a partner,
// the roll-up into the batch row) undoes every row it wrote. What the save
// writes of the batch after that is not asked again. A system run's save is
// not asked; the run's rollback covers it.
Status Saved(Instance& in, bool inserting, Status (*save)(Instance&, bool whole)) {
  if (SystemWrite(in)) return save(in, false);
  const std::string batch_id = FieldText(in, BATCHID), entry_no = FieldText(in, ENTRYNO);
  StoredBatch stored;
  Status s = BatchTakesWrites(in, batch_id, entry_no, &stored);
  if (IsError(s)) {
    // What was entered for a batch closed for good can never be saved into
    // it: given up, so that no later post writes it there.
    if (inserting && Closed(stored)) DiscardPartners(in);
    return s;
  }
  if (!inserting && FieldInt16(in, SWPOSTED) == 1) {
    ErrPost(in, 35683, MessageArg::Text(batch_id), MessageArg::Text("Posted"),
            MessageArg::Text(entry_no));
    return vs::kGeneral;
  }
  if (inserting && EntryNumberTaken(BatchOf(in), entry_no, stored)) return NumberTakenRefused(in);
  s = TransactionBegin(in);
  if (IsError(s)) return s;
  {
    const BatchAsked asked(in, batch_id);
    s = save(in, true);
  }
  if (!IsError(s)) return TransactionCommit(in);
  TransactionRollback(in);
  if (s == host::db::kRecordChanged || s == host::db::kDuplicateKey)
    ErrPost(in, kBatchChanged, MessageArg::Text(batch_id), MessageArg::Text(entry_no));
  RefreshBatch(in);
  return s;
}

// The payee's account name and number follow its account row when both
// are blank (the payee view fills them on a put of ACCTROW). A payee row
// already written is written again with them, so that they are saved with
// the entry and not only shown.
Status CompletePayeeAccount(Instance& in) {
  const QmViewHandle payee = framework::ComposedPair(in, kPayee);
  if (payee.instance == 0 || !framework::ViewRecord(payee).Text(payee_row::ACCTNAME).empty() ||
      !framework::ViewRecord(payee).Text(payee_row::ACCTNO).empty())
    return 0;
  std::int32_t row = 0;
  Status s = SvGet(payee, payee_row::ACCTROW, &row, sizeof row);
  if (!IsError(s)) s = SvPut(payee, payee_row::ACCTROW, &row, sizeof row, 1);
  if (IsError(s) || (framework::ViewRecord(payee).Text(payee_row::ACCTNAME).empty() &&
                     framework::ViewRecord(payee).Text(payee_row::ACCTNO).empty()))
    return s;
  std::int32_t exists = 0;
  s = SvExists(payee, &exists);
  return IsError(s) || exists == 0 ? s : SvUpdate(payee);
}

// Before a save (not for system writers): each optional-field value of the
// entry and the current detail line pass their own checks; the first that
// does not stops the save.
Status VerifyPartners(Instance& in) {
  if (in.InMode(kModeSystemWriter)) return 0;
  if (const QmViewHandle values = framework::ComposedPair(in, kOptionalValues);
      values.instance != 0) {
    Status s = SvBrowse(values, EntryFilter(in).c_str(), 1);
    while (!IsError(s) && SvFetch(values) == 0) s = SvVerify(values);
    if (IsError(s)) return s;
  }
  const QmViewHandle details = framework::ComposedPair(in, kDetails);
  return details.instance == 0 ? 0 : SvVerify(details);
}

// The statement line the entry was generated from is free for a batch
// again; its match group, when it has one, goes back to released.
Status ReleaseStatementLine(Instance& in) {
  const std::int32_t counter = FieldInt32(in, PLINCNTER);
  if (counter < 1) return 0;
  // An entry of an adjustment batch carries the counter of its bank
  // adjustment row, not of a statement line: no line of that number is
  // the entry's to free.
  const QmViewHandle batch = BatchOf(in);
  if (batch.instance != 0 &&
      framework::ViewRecord(batch).I16(batch_row::ENTRYTYPE) == kAdjustmentSource)
    return 0;
  // Without a library for the statement lines there is no line to free.
  if (!framework::ViewServed(in.def().subviews[kStatementLines].roto_id)) return 0;
  const std::string bank_code = FieldText(in, BANKCODE);
  QmViewHandle lines;
  if (!framework::SlotView(in, kStatementLines, &lines)) return vs::kSubviewLoad;
  Status s = SvOrder(lines, line::kByBankAndCounter);
  if (!IsError(s)) s = framework::ViewRecord(lines).PutText(line::BANKCODE, bank_code);
  if (!IsError(s)) s = SvPut(lines, line::COUNTER, &counter, sizeof counter, 0);
  if (!IsError(s) && SvRead(lines) != 0) {
    standalone::SubviewClose(in, kStatementLines);
    return 0;  // the line is gone: nothing to free
  }
  const std::int16_t for_batch = 1;
  std::int32_t group_id = 0;
  if (!IsError(s)) s = SvPut(lines, line::SWFORBATCH, &for_batch, sizeof for_batch, 0);
  if (!IsError(s)) s = framework::ViewRecord(lines).PutText(line::BATCHID, "000000");
  if (!IsError(s)) s = framework::ViewRecord(lines).PutText(line::ENTRYNO, "00000");
  if (!IsError(s)) s = SvGet(lines, line::MTMUNIQ, &group_id, sizeof group_id);
  if (!IsError(s)) s = SvUpdate(lines);
  standalone::SubviewClose(in, kStatementLines);
  if (IsError(s) || group_id == 0) return s;
  QmViewHandle groups;
  if (!framework::SlotView(in, kMatchGroups, &groups)) return vs::kSubviewLoad;
  const std::int16_t released = group::kReleased;
  s = framework::ViewRecord(groups).PutText(group::BANKCODE, bank_code);
  if (!IsError(s)) s = SvPut(groups, group::UNIQUIFIER, &group_id, sizeof group_id, 0);
  if (!IsError(s)) s = SvRead(groups);
  if (!IsError(s)) s = SvPut(groups, group::STATUS, &released, sizeof released, 0);
  if (!IsError(s)) s = SvUpdate(groups);
  if (!IsError(s)) s = SvPost(groups);
  standalone::SubviewClose(in, kMatchGroups);
  return s;
}

// The key of the entry's value row of `field`.
Status PutValueKey(Instance& in, const std::string& field) {
  // The values view with its fields table: each field's shape asked once.
  const framework::ViewRecord values = framework::ComposedRecord(in, kOptionalValues);
  Status s = values.PutText(value_row::BATCHID, FieldText(in, BATCHID));
  if (!IsError(s))
    s = values.PutText(value_row::ENTRYNO, FieldText(in, ENTRYNO));
  if (!IsError(s)) s = values.PutText(value_row::OPTFIELD, field);
  return s;
}

// The row written with its card numbers sealed; the record keeps them in
// the clear.
Status WriteSealed(Instance& in, Status (*write)(Instance&)) {
  CardNumbers clear;
  Status s = SealCards(in, &clear);
  if (!IsError(s)) s = write(in);
  RestoreCards(in, clear);
  return s;
}

}  // namespace

std::string EntryFilter(Instance& in) {
  return "BATCHID = " + host::db::FilterQuote(FieldText(in, BATCHID)) +
         " AND ENTRYNO = " + host::db::FilterQuote(FieldText(in, ENTRYNO));
}

Status NumberTakenCheck(Instance& in) {
  if (ExistsMark(in) || SystemWrite(in)) return 0;
  StoredBatch stored;
  const Status s = ReadStoredBatch(in, FieldText(in, BATCHID), &stored);
  if (IsError(s)) return s;
  return EntryNumberTaken(BatchOf(in), FieldText(in, ENTRYNO), stored) ? NumberTakenRefused(in)
                                                                        : 0;
}

Status AddDefaultOptionalFields(Instance& in) {
  const QmViewHandle values = framework::ComposedPair(in, kOptionalValues);
  if (values.instance == 0) return 0;
  QmViewHandle setup_view;
  if (!framework::SlotView(in, kOptionalSetup, &setup_view)) return 0;
  EntryState& st = StateOf(in);
  return AddOptionalDefaultsOnce(
      values, setup_view, "LOCATION = 0 AND INITFLAG = 1",
      FieldText(in, BATCHID) + '\n' + FieldText(in, ENTRYNO),
      [&](const std::string& field) { return PutValueKey(in, field); }, value_row::VALUE,
      DatabaseOf(in), &st.optional_setup, &st.optional_done);
}

namespace {

Status InsertSaved(Instance& in, bool whole) {
  Status s = SaveRefused(in, true);
  if (!IsError(s)) s = RoundIntoLastLine(in);
  if (!IsError(s)) s = DocumentChecks(in);
  if (!IsError(s)) s = AmountLimits(in);
  if (IsError(s)) return s;
  SetFieldInt16(in, PROCESSCMD, 0);
  s = AddDefaultOptionalFields(in);
  if (!IsError(s)) s = VerifyPartners(in);
  if (!IsError(s)) s = CompletePayeeAccount(in);
  if (IsError(s)) return s;
  s = WriteSealed(in, VwInsert);
  if (IsError(s)) return s;
  s = Merge(s, PostPartners(in, whole));
  if (IsError(s)) return s;
  EntryState& st = StateOf(in);
  st.last_reference = FieldText(in, REFERENCE);
  const QmViewHandle batch = BatchOf(in);
  if (batch.instance != 0 && in.InMode(kModeValuesAsGiven) && st.batch_source == 0) {
    const std::int16_t imported = kImported;
    SvPut(batch, batch_row::ENTRYTYPE, &imported, sizeof imported, 0);
    st.batch_source = kImported;
  }
  return Merge(s, SaveTotals(in, false));
}

Status UpdateSaved(Instance& in, bool whole) {
  const bool posted = FieldInt16(in, SWPOSTED) == 1;
  Status s = SaveRefused(in, !posted);
  if (!IsError(s) && !posted) s = DocumentChecks(in);
  if (!IsError(s)) s = EftAmount(in);
  if (!IsError(s)) s = AmountLimits(in);
  if (!IsError(s) && !posted) s = RoundIntoLastLine(in);
  if (!IsError(s)) s = VerifyPartners(in);
  if (!IsError(s)) s = CompletePayeeAccount(in);
  if (IsError(s)) return s;
  s = WriteSealed(in, VwUpdate);
  if (IsError(s)) return s;
  s = Merge(s, PostPartners(in, whole));
  if (IsError(s) || posted || FieldInt16(in, SWCHQPRN) == 1) return s;
  StateOf(in).last_reference = FieldText(in, REFERENCE);
  return Merge(s, SaveTotals(in, true));
}

Status RemoveSaved(Instance& in, bool) {
  // The partners that hold the entry's dependents must be composed, so that
  // nothing of the entry stays behind; a view no library serves holds none.
  for (const int slot : {kDetails, kPayee, kOptionalValues})
    if (framework::ComposedPair(in, slot).instance == 0 &&
        framework::ViewServed(in.def().subviews[slot].roto_id))
      return vs::kVerifyFailed;
  const std::string filter = EntryFilter(in);
  Status s = VwDelete(in);
  if (!IsError(s)) s = RemoveCards(in);
  if (IsError(s)) return s;
  for (const int slot : {kDetails, kPayee, kOptionalValues}) {
    const QmViewHandle partner = framework::ComposedPair(in, slot);
    if (partner.instance != 0) s = Merge(s, SvFilterDelete(partner, filter.c_str(), 0));
    if (IsError(s)) return s;
  }
  EntryState& st = StateOf(in);
  if (const QmViewHandle batch = BatchOf(in); batch.instance != 0) {
    s = Merge(s, MoveTotals(batch, st.saved_total, -1));
    if (!IsError(s)) s = Merge(s, SetEftCount(in, batch));
    if (!IsError(s)) s = Merge(s, SvUpdate(batch));
    if (IsError(s)) return s;
    st.saved_total = Decimal(0, kAmountDecimals);
  }
  return Merge(s, ReleaseStatementLine(in));
}

}  // namespace

Status Insert(Instance& in) {
  // A posted entry is not inserted again.
  if (FieldInt16(in, SWPOSTED) == 1) return 0;
  return Saved(in, true, InsertSaved);
}
Status Update(Instance& in) { return Saved(in, false, UpdateSaved); }
Status Remove(Instance& in) { return Saved(in, false, RemoveSaved); }

// The roll-up of the pair NODETAILS -> CNTENTRY counts entries: an insert
// adds one entry and takes the next entry number, a delete takes one entry
// away and leaves NEXTENTRY, so that a deleted entry's number is not given
// again. The undo of a failed step (old and new exchanged) takes back what
// the step did.
Status Rollup(Instance& in, std::int32_t, std::int32_t operation, std::int32_t own_field,
              const std::uint8_t*, const std::uint8_t* new_value) {
  if (in.InMode(kModeSystemWriter)) return 0;
  const QmViewHandle batch = BatchOf(in);
  if (batch.instance == 0 || operation == QM_OP_UPDATE) return 0;
  const int step = new_value == in.FieldPtr(own_field) ? 1 : -1;
  const int entries = (operation == QM_OP_INSERT ? 1 : -1) * step;
  std::int32_t count = 0, next = 0;
  Status s = SvGet(batch, batch_row::CNTENTRY, &count, sizeof count);
  if (!IsError(s)) s = SvGet(batch, batch_row::NEXTENTRY, &next, sizeof next);
  if (IsError(s)) return s;
  count += entries;
  if (operation == QM_OP_INSERT) next += step;
  s = SvPut(batch, batch_row::CNTENTRY, &count, sizeof count, 0);
  if (!IsError(s)) s = SvPut(batch, batch_row::NEXTENTRY, &next, sizeof next, 0);
  return s;
}

}  // namespace qm::batch::entry
