// QM0095 posting: transfer batches (transfer_batches.h).
#include "transfer_batches.h"

#include <vector>

#include "batch_posting.h"
#include "diagnostics.h"
#include "framework/message_posting.h"
#include "framework/routines.h"
#include "views/glentries/shared/gl_values.h"
#include "host/db/filter.h"

namespace qm::posting {

using namespace framework;
using host::core::Decimal;
using host::db::FilterQuote;

namespace {

// The general failure answer. Some steps below answer 1000 and others the failing view's own
// status, so a caller can rely only on the answer being an error; the diagnostics keep the view's
// status in both cases.
constexpr Status kFailed = 1000;
constexpr std::int16_t kTransferBatch = 1, kTransferredSource = 8, kModeAny = 10;
constexpr std::int32_t kTransferDescription = 37976;
constexpr int kBatchDescriptionSize = 30;

// The gate that lets posting call the transfer steps for every batch: outside a transfer batch, or
// in a cheque run, they answer 0 and touch nothing. TransferBatchStart, TransferRestore and
// CopyOptionalFields do not test it.
bool Transfers(Instance& in) {
  return BatchRunOf(in).batch_type == kTransferBatch && RunStateOf(in).post_type != kCheques;
}

// `s` is what the diagnostics record, `answer` what the caller gets back. They differ where a step
// reports the view's status but answers 1000. The run is marked failed in either case.
Status Failed(Instance& in, std::string_view what, Status s, Status answer) {
  Diagnostics(in, what, s);
  RunStateOf(in).run_failed = true;
  return answer;
}

// The generated batch the run keeps, read again into the transfer control.
Status ReadKept(Instance& in) {
  // Needs a batch_id set by NewBatch. It leaves the control slot standing on the stored batch,
  // which both callers of MarkReady depend on.
  const ViewRecord c = SubviewRecord(in, kTrfControl);
  Chain s;
  s.Run(SvInit, c).PutText(c, "BATCHID", TransferStateOf(in).batch_id).Run(SvRead, c);
  return s.status();
}

// TransferBctlUpdate: the transfer control's batch ready to post.
Status MarkReady(Instance& in) {
  // Acts on whatever batch the control slot holds and does no read of its own, so ReadKept has to
  // come first.
  const ViewRecord c = SubviewRecord(in, kTrfControl);
  Chain s;
  s.PutI16(c, "SWTOPOST", 1).Mode(c, kModeAny).Run(SvUpdate, c);
  // Called on the record and not as a step of the chain, so the instance mode goes back to 0 after
  // a failed update too.
  c.Mode(0);
  if (s.failed()) return Failed(in, "TransferBctlUpdate - Update QMBCTL", s.status(), s.status());
  return 0;
}

// A new batch of the receiving bank: numbered by the batch control view.
Status NewBatch(Instance& in, const std::string& receiving) {
  const BatchRun& b = BatchRunOf(in);
  const ViewRecord c = SubviewRecord(in, kTrfControl);
  // Not treated as a terminated string: all 30 bytes go into TEXTDESC by their length.
  char description[kBatchDescriptionSize];
  MessageFormat(in, kTransferDescription, host::core::TrimmedTrailingBlanksAndNuls(b.batch_id), {}, {},
                description, sizeof description);
  Chain s;
  // BANKCODE is put on both sides of SvRecordInitEx: the generation starts from the receiving
  // bank, and the generated record then carries that bank whatever the initialisation left in the
  // field.
  s.Run(SvInit, c)
      .PutText(c, "BANKCODE", receiving)
      .Then([&] { return SvRecordInitEx(c.view(), 1); })
      .PutText(c, "BANKCODE", receiving)
      .PutI16(c, "BATCHTYPE", 0)
      .PutI16(c, "ENTRYTYPE", kTransferredSource)
      .PutText(c, "TEXTDESC", std::string_view(description, sizeof description))
      .Mode(c, kModeAny)
      .Run(SvUpdate, c);
  c.Mode(0);
  if (s.failed()) return Failed(in, "TransferBctlWrite - Update QMBCTL", s.status(), kFailed);
  // The memory changes only after the update succeeded, so a failure leaves it on the previous
  // generated batch. BATCHID is taken from the record, since the view and not this routine chose
  // the number.
  TransferState& t = TransferStateOf(in);
  t.batch_id = c.Raw("BATCHID");
  t.receiving_bank = receiving;
  return 0;
}

// The paying entry's rate block `from` into the new entry's block `to`;
// the rate only when it is not 1.
Status CopyRates(const ViewRecord& to, std::string_view to_prefix, const ViewRecord& from,
                 std::string_view from_prefix) {
  // Field names are built from block and part: with `from_prefix` "MS2GL" and `to_prefix` "BK2GL",
  // the part "SPRD" copies MS2GLSPRD into BK2GLSPRD.
  const std::string t(to_prefix), f(from_prefix);
  Chain s;
  for (const char* part : {"CURHM", "RTTYP", "CURSR", "DATE", "SPRD", "OP", "DTMTH"})
    s.CopyFrom(to, from, f + part, t + part);
  // A rate equal to 1 is not put, so the new entry keeps the RATE it has after its initialisation
  // and the puts above.
  const Decimal rate = from.Dec(f + "RATE");
  if (Compare(rate, Decimal(1, 0)) != 0) s.PutDec(to, t + "RATE", rate);
  return s.status();
}

// "   123" becomes "123". A text of blanks only, or an empty one, gives an empty string; without
// that test substr would throw on npos.
std::string LeftAligned(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string() : std::string(text.substr(first));
}

// Selects all rows of one entry; TransferDetlAdd narrows it to a line by appending DETAILNO.
std::string EntryRowFilter(std::string_view batch, std::string_view entry) {
  return "BATCHID = " + FilterQuote(batch) + " AND ENTRYNO = " + FilterQuote(entry);
}

}  // namespace

// The state lives with the session, and callers get a reference to it, not a copy. Instances
// without a session share one state per thread.
TransferState& TransferStateOf(Instance& in) {
  if (host::services::Session* s = SessionOf(in))
    return s->ModuleState<TransferState>("QMPOST");
  static thread_local TransferState no_session;
  return no_session;
}

void TransferBatchStart(Instance& in) { TransferStateOf(in) = TransferState{}; }

// Only the latest receiving bank is remembered. For entries to banks A, A, B, A the first makes a
// batch, the second reuses it, the third marks it ready and makes one for B, and the fourth marks
// B's ready and makes a second batch for A.
Status TransferBctlWrite(Instance& in, const ViewRecord& h) {
  if (!Transfers(in)) return 0;
  TransferState& t = TransferStateOf(in);
  const std::string receiving = h.Raw("MISCCODE");
  if (!t.receiving_bank.empty() && t.receiving_bank == receiving) {
    const Status s = ReadKept(in);
    return IsError(s) ? Failed(in, "TransferBctlWrite - Read QMBCTL", s, kFailed) : 0;
  }
  if (!t.receiving_bank.empty()) {
    // The finished batch is read first, so that the ready mark goes onto its stored record.
    const Status s = ReadKept(in);
    if (IsError(s)) return Failed(in, "TransferBctlWrite - Read QMBCTL", s, kFailed);
    if (IsError(MarkReady(in))) return kFailed;
  }
  return NewBatch(in, receiving);
}

// Runs after TransferBctlWrite, which puts the control slot on the right batch. The entry is only
// built here: it stays in the header slot while TransferDetlAdd adds its lines, and
// TransferBtchInsert stores it.
Status TransferBtchGenerate(Instance& in, const ViewRecord& h) {
  if (!Transfers(in)) return 0;
  const BatchRun& b = BatchRunOf(in);
  const ViewRecord e = SubviewRecord(in, kTrfHeader);
  Chain s;
  s.Then([&] { return SvRecordInitEx(e.view(), 0); });
  if (s.failed())
    return Failed(in, "TransferBtchGenerate - Generate QMBTHD", s.status(), s.status());
  s.PutI16(e, "ENTRYTYPE", 0)
      .PutText(e, "REFERENCE", LeftAligned(b.entry_ref))
      .CopySame(e, h, {"DATE", "PERIOD", "FISCYR", "TEXTDESC"});
  // A blank code is not put, which leaves DISTCODE as the initialisation set it.
  if (!host::core::TrimmedTrailingBlanksAndNuls(h.Raw("DISTCODE")).empty())
    s.CopyFrom(e, h, "DISTCODE", "DISTCODE");
  // The receiving bank's rates are the paying entry's rates of the other
  // side (its miscellaneous block), the entry's own rates stay.
  s.Then([&] { return CopyRates(e, "BK2GL", h, "MS2GL"); })
      .Then([&] { return CopyRates(e, "BT2GL", h, "BT2GL"); })
      .CopyFrom(e, h, "BT2GLCURHM", "MS2GLCURHM")
      .CopyFrom(e, h, "BT2GLRTTYP", "MS2GLRTTYP")
      .CopyFrom(e, h, "BT2GLCURHM", "MS2GLCURSR");
  if (s.failed()) return Failed(in, "TransferBtchGenerate - QMBTHD", s.status(), s.status());
  // Kept because the optional-field rows are keyed by this number and TransferBtchInsert reads the
  // entry back under it.
  TransferStateOf(in).entry_no = e.Raw("ENTRYNO");
  return 0;
}

Status TransferDetlAdd(Instance& in, const ViewRecord& d) {
  if (!Transfers(in)) return 0;
  const TransferState& t = TransferStateOf(in);
  const ViewRecord bank = SubviewRecord(in, kBank);
  Chain r;
  // A receiving bank that cannot be read stops the run before a line is generated. The shared bank
  // slot stands on the receiving bank afterwards, no longer on the paying one.
  r.Run(SvInit, bank).PutText(bank, "BANKCODE", t.receiving_bank).Run(SvRead, bank);
  if (r.failed()) return Failed(in, "TransferDetlAdd - Read QMBANK", r.status(), kFailed);
  const ViewRecord n = SubviewRecord(in, kTrfDetail);
  Chain s;
  s.Then([&] { return SvRecordInitEx(n.view(), 0); });
  if (s.failed()) return Failed(in, "TransferDetlAdd - Generate QMBTDT", s.status(), kFailed);
  // The sign turns with the side: a paying line of -250.00 becomes a receiving line of 250.00.
  s.CopyFrom(n, d, "SRCECODE", "SRCECODE", true)
      .CopyFrom(n, d, "ACCTID", "ACCTID", true)
      .CopyFrom(n, d, "TEXTDESC", "TEXTDESC")
      .PutI16(n, "SWCASH", 0)
      .PutDec(n, "DTLAMOUNT", d.Dec("DTLAMOUNT").Negate());
  if (s.failed()) return Failed(in, "TransferDetlAdd - QMBTDT", s.status(), kFailed);
  s.Run(SvInsert, n);
  if (s.failed()) return Failed(in, "TransferDetlAdd - Insert QMBTDT", s.status(), kFailed);
  // The line's optional fields, once the line is there to take them.
  const BatchRun& b = BatchRunOf(in);
  // The filter names the paying batch, entry and line; the keys below name the generated ones. The
  // two DETAILNO values come from different records and need not agree.
  const std::string filter = EntryRowFilter(b.batch_id, b.entry_no) +
                             " AND DETAILNO = " + FilterQuote(d.Raw("DETAILNO"));
  s.Then([&] {
    return CopyOptionalFields(
        in, kBatchDetailValues, filter, kTrfDetailValues,
        {{"BATCHID", t.batch_id}, {"ENTRYNO", t.entry_no}, {"DETAILNO", n.Raw("DETAILNO")}},
        "TransferOptDtlAdd - QMBTDTO_TFR");
  });
  // CopyOptionalFields has already written the diagnostics, so nothing is reported a second time.
  if (s.failed()) return kFailed;
  // The values view keeps two revision levels and the line's insert does
  // not merge what it wrote after it: merged and written now, before the
  // next line's init drops them.
  const QmViewHandle values = SubviewPair(in, kTrfDetailValues);
  s.Then([&] { return SvRevisionPost(values, 2); }).Then([&] { return SvPost(values); });
  if (s.failed()) return Failed(in, "TransferOptDtlAdd - QMBTDTO_TFR", s.status(), kFailed);
  return 0;
}

Status TransferBtchInsert(Instance& in) {
  if (!Transfers(in)) return 0;
  const BatchRun& b = BatchRunOf(in);
  const TransferState& t = TransferStateOf(in);
  const ViewRecord e = SubviewRecord(in, kTrfHeader);
  Chain s;
  // Inserted under the entry view's own rules (not instance mode 10, which
  // skips its roll-ups): the batch counts the entry and takes its number.
  s.Run(SvInsert, e);
  if (s.failed()) return Failed(in, "TransferBtchInsert - Insert QMBTHD", s.status(), s.status());
  // The batch keeps its entry count and next entry number for the next
  // entry, which reads it again.
  const ViewRecord c = SubviewRecord(in, kTrfControl);
  // The instance mode is raised for the control's update alone, after the entry's insert has run
  // under the normal rules.
  s.Mode(c, kModeAny).Run(SvUpdate, c);
  c.Mode(0);
  if (s.failed()) return Failed(in, "TransferBtchInsert - Update QMBCTL", s.status(), s.status());
  for (int slot : {kTrfDetail, kTrfDetailValues})
    s.Then([&] { return SvPost(SubviewPair(in, slot)); });
  if (s.failed()) return Failed(in, "TransferBtchInsert - Post QMBTDT", s.status(), s.status());
  // The entry's optional fields, once the entry is there to take them.
  s.Then([&] {
    return CopyOptionalFields(in, kBatchHeaderValues, EntryRowFilter(b.batch_id, b.entry_no),
                              kTrfHeaderValues, {{"BATCHID", t.batch_id}, {"ENTRYNO", t.entry_no}},
                              "TransferOptHdrAdd - QMBTHDO_TFR");
  });
  if (s.failed()) return s.status();
  s.Then([&] { return SvPost(SubviewPair(in, kTrfHeaderValues)); });
  if (s.failed()) return Failed(in, "TransferOptHdrAdd - QMBTHDO_TFR", s.status(), s.status());
  // Reads the entry back under its remembered number: the header slot ends on the stored row, and
  // an entry that cannot be found fails the run.
  s.PutText(e, "ENTRYNO", t.entry_no).Run(SvRead, e);
  if (s.failed()) return Failed(in, "TransferBtchInsert - Read QMBTHD", s.status(), s.status());
  return 0;
}

Status TransferBatchEnd(Instance& in) {
  // An empty receiving bank means that no transfer entry generated a batch, so there is none to
  // mark.
  if (!Transfers(in) || TransferStateOf(in).receiving_bank.empty()) return 0;
  const Status s = ReadKept(in);
  if (IsError(s)) return Failed(in, "TransferBctlUpdate - Read QMBCTL", s, kFailed);
  return MarkReady(in);
}

// `before` must be a copy taken before the entry began. A reference from TransferStateOf would be
// the state itself, already changed, and would restore nothing. Slots that were never opened are
// skipped.
void TransferRestore(Instance& in, const TransferState& before) {
  TransferStateOf(in) = before;
  for (int slot : {kTrfDetail, kTrfDetailValues, kTrfHeaderValues})
    if (SubviewPair(in, slot).instance != 0) SvCancel(SubviewPair(in, slot));
}

Status CopyOptionalFields(Instance& in, int source_slot, const std::string& filter,
                          int target_slot,
                          std::initializer_list<std::pair<const char*, std::string>> keys,
                          std::string_view routine) {
  const ViewRecord from = SubviewRecord(in, source_slot), to = SubviewRecord(in, target_slot);
  // A slot that is not open is a failure here, not an empty set of rows.
  if (!from.open() || !to.open()) return Failed(in, routine, vs::kSubviewLoad, vs::kSubviewLoad);
  Status s = SvBrowse(from.view(), filter.c_str(), 1);
  if (IsError(s)) return Failed(in, routine, s, s);
  // The walk ends at the first fetch that answers an error, which is how the end of the rows
  // shows. A source without rows copies nothing and answers 0.
  while (!IsError(SvFetch(from.view()))) {
    // The new record's insert may have given it the field already (a
    // default the setup inserts): it then takes the source's value.
    Chain c;
    c.Run(SvInit, to);
    for (const auto& [name, value] : keys) c.PutText(to, name, value);
    c.CopySame(to, from, {"OPTFIELD"});
    if (c.failed()) return Failed(in, routine, c.status(), c.status());
    // Read outside the chain, because a missing row is an expected outcome and must not count as a
    // failure. The result chooses between update and insert below.
    const bool exists = SvRead(to.view()) == 0;
    if (!exists) {
      // After a read that found nothing the record is initialised and keyed again, so the insert
      // starts from a new record. A row that was found stays as read and is updated.
      c.Run(SvInit, to);
      for (const auto& [name, value] : keys) c.PutText(to, name, value);
    }
    c.CopySame(
         to, from,
         {"OPTFIELD", "VALUE", "TYPE", "LENGTH", "DECIMALS", "ALLOWNULL", "VALIDATE", "SWSET"})
        .Then([&] { return exists ? SvUpdate(to.view()) : SvInsert(to.view()); });
    if (c.failed()) return Failed(in, routine, c.status(), c.status());
  }
  return 0;
}

}  // namespace qm::posting
