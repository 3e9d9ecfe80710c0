// QM0095 posting: transfer batches (transfer_batches.h).
#include "transfer_batches.h"

#include <vector>

#include "batch_posting.h"
#include "diagnostics.h"
#include "framework/message_posting.h"
#include "framework/routines.h"
#include "gl_values.h"
#include "host/db/filter.h"

namespace qm::posting {

using namespace framework;
using host::core::Decimal;
using host::db::FilterQuote;

namespace {

constexpr Status kFailed = 1000;
constexpr std::int16_t kTransferBatch = 1, kTransferredSource = 8, kModeAny = 10;
constexpr std::int32_t kTransferDescription = 37976;
constexpr int kBatchDescriptionSize = 30;

bool Transfers(Instance& in) {
  return BatchRunOf(in).batch_type == kTransferBatch && RunStateOf(in).post_type != kCheques;
}

Status Failed(Instance& in, std::string_view what, Status s, Status answer) {
  Diagnostics(in, what, s);
  RunStateOf(in).run_failed = true;
  return answer;
}

// The generated batch the run keeps, read again into the transfer control.
Status ReadKept(Instance& in) {
  const Rec c = SlotRec(in, kTrfControl);
  Steps s;
  s << SvInit(c.view()) << c.PutText("BATCHID", TransferStateOf(in).batch_id) << SvRead(c.view());
  return s.s;
}

// TransferBctlUpdate: the transfer control's batch ready to post.
Status MarkReady(Instance& in) {
  const Rec c = SlotRec(in, kTrfControl);
  Steps s;
  s << c.PutI16("SWTOPOST", 1) << c.Mode(kModeAny) << SvUpdate(c.view());
  c.Mode(0);
  if (s.failed()) return Failed(in, "TransferBctlUpdate - Update QMBCTL", s.s, s.s);
  return 0;
}

// A new batch of the receiving bank: numbered by the batch control view.
Status NewBatch(Instance& in, const std::string& receiving) {
  const BatchRun& b = BatchRunOf(in);
  const Rec c = SlotRec(in, kTrfControl);
  char description[kBatchDescriptionSize];
  MessageFormat(in, kTransferDescription, glentries::Trimmed(b.batch_id), {}, {}, description,
                sizeof description);
  Steps s;
  s << SvInit(c.view()) << c.PutText("BANKCODE", receiving) << SvRecordInitEx(c.view(), 1)
    << c.PutText("BANKCODE", receiving) << c.PutI16("BATCHTYPE", 0)
    << c.PutI16("ENTRYTYPE", kTransferredSource)
    << c.PutText("TEXTDESC", std::string_view(description, sizeof description))
    << c.Mode(kModeAny) << SvUpdate(c.view());
  c.Mode(0);
  if (s.failed()) return Failed(in, "TransferBctlWrite - Update QMBCTL", s.s, kFailed);
  TransferState& t = TransferStateOf(in);
  t.batch_id = c.Raw("BATCHID");
  t.receiving_bank = receiving;
  return 0;
}

// The paying entry's rate block `from` into the new entry's block `to`;
// the rate only when it is not 1.
Status CopyRates(const Rec& to, std::string_view to_prefix, const Rec& from,
                 std::string_view from_prefix) {
  const std::string t(to_prefix), f(from_prefix);
  Steps s;
  for (const char* part : {"CURHM", "RTTYP", "CURSR", "DATE", "SPRD", "OP", "DTMTH"})
    s << to.CopyFrom(from, f + part, t + part);
  const Decimal rate = from.Dec(f + "RATE");
  if (Compare(rate, Decimal(1, 0)) != 0) s << to.PutDec(t + "RATE", rate);
  return s.s;
}

std::string LeftAligned(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string() : std::string(text.substr(first));
}

std::string EntryRowFilter(std::string_view batch, std::string_view entry) {
  return "BATCHID = " + FilterQuote(batch) + " AND ENTRYNO = " + FilterQuote(entry);
}

}  // namespace

TransferState& TransferStateOf(Instance& in) {
  if (host::services::Session* s = SessionOf(in))
    return s->ModuleState<TransferState>("QMPOST");
  static thread_local TransferState no_session;
  return no_session;
}

void TransferBatchStart(Instance& in) { TransferStateOf(in) = TransferState{}; }

Status TransferBctlWrite(Instance& in, const Rec& h) {
  if (!Transfers(in)) return 0;
  TransferState& t = TransferStateOf(in);
  const std::string receiving = h.Raw("MISCCODE");
  if (!t.receiving_bank.empty() && t.receiving_bank == receiving) {
    const Status s = ReadKept(in);
    return IsError(s) ? Failed(in, "TransferBctlWrite - Read QMBCTL", s, kFailed) : 0;
  }
  if (!t.receiving_bank.empty()) {
    const Status s = ReadKept(in);
    if (IsError(s)) return Failed(in, "TransferBctlWrite - Read QMBCTL", s, kFailed);
    if (IsError(MarkReady(in))) return kFailed;
  }
  return NewBatch(in, receiving);
}

Status TransferBtchGenerate(Instance& in, const Rec& h) {
  if (!Transfers(in)) return 0;
  const BatchRun& b = BatchRunOf(in);
  const Rec e = SlotRec(in, kTrfHeader);
  Steps s;
  s << SvRecordInitEx(e.view(), 0);
  if (s.failed()) return Failed(in, "TransferBtchGenerate - Generate QMBTHD", s.s, s.s);
  s << e.PutI16("ENTRYTYPE", 0) << e.PutText("REFERENCE", LeftAligned(b.entry_ref))
    << e.CopySame(h, {"DATE", "PERIOD", "FISCYR", "TEXTDESC"});
  if (!glentries::Trimmed(h.Raw("DISTCODE")).empty()) s << e.CopyFrom(h, "DISTCODE", "DISTCODE");
  // The receiving bank's rates are the paying entry's rates of the other
  // side (its miscellaneous block), the entry's own rates stay.
  s << CopyRates(e, "BK2GL", h, "MS2GL") << CopyRates(e, "BT2GL", h, "BT2GL")
    << e.CopyFrom(h, "BT2GLCURHM", "MS2GLCURHM") << e.CopyFrom(h, "BT2GLRTTYP", "MS2GLRTTYP")
    << e.CopyFrom(h, "BT2GLCURHM", "MS2GLCURSR");
  if (s.failed()) return Failed(in, "TransferBtchGenerate - QMBTHD", s.s, s.s);
  TransferStateOf(in).entry_no = e.Raw("ENTRYNO");
  return 0;
}

Status TransferDetlAdd(Instance& in, const Rec& d) {
  if (!Transfers(in)) return 0;
  const TransferState& t = TransferStateOf(in);
  const Rec bank = SlotRec(in, kBank);
  Steps r;
  r << SvInit(bank.view()) << bank.PutText("BANKCODE", t.receiving_bank) << SvRead(bank.view());
  if (r.failed()) return Failed(in, "TransferDetlAdd - Read QMBANK", r.s, kFailed);
  const Rec n = SlotRec(in, kTrfDetail);
  Steps s;
  s << SvRecordInitEx(n.view(), 0);
  if (s.failed()) return Failed(in, "TransferDetlAdd - Generate QMBTDT", s.s, kFailed);
  s << n.CopyFrom(d, "SRCECODE", "SRCECODE", true) << n.CopyFrom(d, "ACCTID", "ACCTID", true)
    << n.CopyFrom(d, "TEXTDESC", "TEXTDESC") << n.PutI16("SWCASH", 0)
    << n.PutDec("DTLAMOUNT", d.Dec("DTLAMOUNT").Negate());
  if (s.failed()) return Failed(in, "TransferDetlAdd - QMBTDT", s.s, kFailed);
  s << SvInsert(n.view());
  if (s.failed()) return Failed(in, "TransferDetlAdd - Insert QMBTDT", s.s, kFailed);
  // The line's optional fields, once the line is there to take them.
  const BatchRun& b = BatchRunOf(in);
  const std::string filter = EntryRowFilter(b.batch_id, b.entry_no) +
                             " AND DETAILNO = " + FilterQuote(d.Raw("DETAILNO"));
  s << CopyOptionalFields(in, kBatchDetailValues, filter, kTrfDetailValues,
                          {{"BATCHID", t.batch_id},
                           {"ENTRYNO", t.entry_no},
                           {"DETAILNO", n.Raw("DETAILNO")}},
                          "TransferOptDtlAdd - QMBTDTO_TFR");
  if (s.failed()) return kFailed;
  // The values view keeps two revision levels and the line's insert does
  // not merge what it wrote after it: merged and written now, before the
  // next line's init drops them.
  const QmViewHandle values = SlotPair(in, kTrfDetailValues);
  s << SvRevisionPost(values, 2) << SvPost(values);
  if (s.failed()) return Failed(in, "TransferOptDtlAdd - QMBTDTO_TFR", s.s, kFailed);
  return 0;
}

Status TransferBtchInsert(Instance& in) {
  if (!Transfers(in)) return 0;
  const BatchRun& b = BatchRunOf(in);
  const TransferState& t = TransferStateOf(in);
  const Rec e = SlotRec(in, kTrfHeader);
  Steps s;
  // Inserted under the entry view's own rules (not instance mode 10, which
  // skips its roll-ups): the batch counts the entry and takes its number.
  s << SvInsert(e.view());
  if (s.failed()) return Failed(in, "TransferBtchInsert - Insert QMBTHD", s.s, s.s);
  // The batch keeps its entry count and next entry number for the next
  // entry, which reads it again.
  const Rec c = SlotRec(in, kTrfControl);
  s << c.Mode(kModeAny) << SvUpdate(c.view());
  c.Mode(0);
  if (s.failed()) return Failed(in, "TransferBtchInsert - Update QMBCTL", s.s, s.s);
  for (int slot : {kTrfDetail, kTrfDetailValues}) s << SvPost(SlotPair(in, slot));
  if (s.failed()) return Failed(in, "TransferBtchInsert - Post QMBTDT", s.s, s.s);
  // The entry's optional fields, once the entry is there to take them.
  s << CopyOptionalFields(in, kBatchHeaderValues, EntryRowFilter(b.batch_id, b.entry_no),
                          kTrfHeaderValues, {{"BATCHID", t.batch_id}, {"ENTRYNO", t.entry_no}},
                          "TransferOptHdrAdd - QMBTHDO_TFR");
  if (s.failed()) return s.s;
  s << SvPost(SlotPair(in, kTrfHeaderValues));
  if (s.failed()) return Failed(in, "TransferOptHdrAdd - QMBTHDO_TFR", s.s, s.s);
  s << e.PutText("ENTRYNO", t.entry_no) << SvRead(e.view());
  if (s.failed()) return Failed(in, "TransferBtchInsert - Read QMBTHD", s.s, s.s);
  return 0;
}

Status TransferBatchEnd(Instance& in) {
  if (!Transfers(in) || TransferStateOf(in).receiving_bank.empty()) return 0;
  const Status s = ReadKept(in);
  if (IsError(s)) return Failed(in, "TransferBctlUpdate - Read QMBCTL", s, kFailed);
  return MarkReady(in);
}

void TransferRestore(Instance& in, const TransferState& before) {
  TransferStateOf(in) = before;
  for (int slot : {kTrfDetail, kTrfDetailValues, kTrfHeaderValues})
    if (SlotPair(in, slot).instance != 0) SvCancel(SlotPair(in, slot));
}

Status CopyOptionalFields(Instance& in, int source_slot, const std::string& filter,
                          int target_slot,
                          std::initializer_list<std::pair<const char*, std::string>> keys,
                          std::string_view routine) {
  const Rec from = SlotRec(in, source_slot), to = SlotRec(in, target_slot);
  if (!from.open() || !to.open()) return Failed(in, routine, vs::kSubviewLoad, vs::kSubviewLoad);
  Status s = SvBrowse(from.view(), filter.c_str(), 1);
  if (IsError(s)) return Failed(in, routine, s, s);
  while (!IsError(SvFetch(from.view()))) {
    // The new record's insert may have given it the field already (a
    // default the setup inserts): it then takes the source's value.
    Steps c;
    c << SvInit(to.view());
    for (const auto& [name, value] : keys) c << to.PutText(name, value);
    c << to.CopySame(from, {"OPTFIELD"});
    if (c.failed()) return Failed(in, routine, c.s, c.s);
    const bool exists = SvRead(to.view()) == 0;
    if (!exists) {
      c << SvInit(to.view());
      for (const auto& [name, value] : keys) c << to.PutText(name, value);
    }
    c << to.CopySame(from, {"OPTFIELD", "VALUE", "TYPE", "LENGTH", "DECIMALS", "ALLOWNULL",
                            "VALIDATE", "SWSET"})
      << (exists ? SvUpdate(to.view()) : SvInsert(to.view()));
    if (c.failed()) return Failed(in, routine, c.s, c.s);
  }
  return 0;
}

}  // namespace qm::posting
