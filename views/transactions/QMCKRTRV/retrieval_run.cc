// QM0063 retrieval on request (process view QMCKRTRV): a caller puts a bank
// range, a batch-number range and a ledger ("AP", or "AR" with ARREFUND for
// refunds) and runs Process. The run walks the posted payment, receipt or
// refund batches of the ranges that the cash book did not make itself and
// brings every document that Bank Services holds, and that no earlier
// retrieval took, into a cash book batch (retrieval/retrieval.h). What it
// cannot bring in is listed in the retrieval audit (QM0053).
//
// The run writes in transactions of up to kDocumentsPerCommit documents,
// each document under a savepoint of its own inside it: a run stopped
// anywhere leaves each document's entry whole or absent, what it committed
// stays, and the next run takes up the rest. One durable commit per group
// rather than per document. While a group's transaction is open the run
// holds the batch row: its entries roll into the batch record, and the row
// is written once before the group commits or another batch takes the
// record.
#include <string>

#include "QMBANK/layout.h"
#include "QMBCTL/layout.h"
#include "QMBTHD/layout.h"
#include "QMCKRTRV/layout.h"
#include "framework/chain.h"
#include "framework/forms/process_form.h"
#include "framework/forms/single_block.h"
#include "framework/message_posting.h"
#include "framework/meters.h"
#include "framework/routines.h"
#include "framework/session_block.h"
#include "framework/session_lines.h"
#include "framework/slots.h"
#include "framework/standalone_slots.h"
#include "framework/view_library.h"
#include "framework/view_state.h"
#include "host/core/text.h"
#include "host/db/filter.h"
#include "host/runtime/subview_calls.h"
#include "modules/ap_layout.h"
#include "modules/ar_layout.h"
#include "modules/bk_layout.h"
#include "views/transactions/shared/record_view.h"
#include "retrieval/retrieval.h"

namespace qm::transactions::QMCKRTRV {
namespace {

using namespace framework;
using namespace retrieval;
using host::core::Trimmed;
using host::db::FilterQuote;
namespace bc = qm::batch::QMBCTL;
namespace eh = qm::batch::QMBTHD;
namespace ap = host::modules::AP0030;
namespace apd = host::modules::AP0031;
namespace ar = host::modules::AR0041;
namespace ard = host::modules::AR0042;
namespace rf = host::modules::AR0140;
namespace rfd = host::modules::AR0141;
namespace bk = host::modules::BK0840;

// The subview list, in order.
enum Slot : int {
  kOptions, kControl, kControlSearch, kEntries, kEntrySearch, kDetails, kPayees, kEntryOptions,
  kDetailOptions, kBank, kSources, kLines, kAudit, kApBatches, kApEntries, kArBatches,
  kArEntries, kRefundBatches, kRefundEntries, kBankDetails, kSlotCount
};
constexpr Slots kSlots{kOptions,     kControl,      kControlSearch, kEntries, kDetails, kPayees, kEntryOptions,
                       kDetailOptions, kBank, kSources, kLines, kAudit};

constexpr auto kFields = RecordFields<kLastField>(kStored, {}, kDescriptions);
constexpr auto kExposed = AllFields<kLastField>();
constexpr SubviewEntry kSubviews[] = {
    Sub("QM0001"), Sub("QM0009"), Sub("QM0009"), Sub("QM0010"), Sub("QM0010"),
    Sub("QM0011"), Sub("QM0014"), Sub("QM0404"), Sub("QM0403"), Sub("QM0003"),
    Sub("QM0004"), Sub("QM0019"), Sub("QM0053"), Sub("AP0030"), Sub("AP0031"),
    Sub("AR0041"), Sub("AR0042"), Sub("AR0140"), Sub("AR0141"), Sub("BK0840")};
static_assert(std::size(kSubviews) == kSlotCount);

constexpr ViewDefinition kDefinition{
    {kTable, kLength, kStored}, {nullptr, 0, {}}, kFields, kExposed, {}, kSubviews, {}, {}};
constexpr LibraryConstants kConstants{
    kRotoId, "qmckrtrv", "67A", host::core::Date{20240101}, kDescriptions, kDescriptions, 31, 31,
    0, {kSlotNone, kSlotNone, kSlotNone, kSlotNone, kSlotNone}};

// Documents brought in (or audited) per transaction of the run.
constexpr int kDocumentsPerCommit = 64;

// The run's parameters and what it keeps between documents.
struct Run {
  State engine;
  std::string ledger;
  bool refunds = false;
  std::int32_t retrieved = 0;
  bool cancelled = false;
  // The run's transaction is open, and the documents written in it.
  bool in_transaction = false;
  int uncommitted = 0;
  // The last bank found a cash book bank: read again only when a document
  // of another bank comes.
  std::string bank_found;
  // The Bank Services line's fields, read in one request a document.
  RecordRead transaction_read;
};

Run& RunOf(Instance& in) { return ViewStateOf<Run>(in); }
ViewRecord Rec(Instance& in, int slot) { return SubviewRecord(in, slot); }

// Where each ledger's batches and documents are.
struct Ledger {
  int batches, entries;
  const char* prefix;       // of the meter text
  std::int32_t message;     // of the meter text
};
Ledger LedgerOf(const Run& r) {
  if (r.ledger == "AP") return {kApBatches, kApEntries, "AP Batch:", kMsgPayables};
  if (r.refunds) return {kRefundBatches, kRefundEntries, "AR Refund Batch:", kMsgReceivables};
  return {kArBatches, kArEntries, "AR Batch:", kMsgReceivables};
}

// An earlier retrieval of the document: an entry of a retrieved batch of
// the bank and source batch that carries the source batch and entry. Every
// such batch is searched, so that documents a stopped run left in one batch
// and the next run in another are both found. *any: a retrieved batch of
// the source batch exists.
bool RetrievedBefore(Instance& in, const Source& src, const std::string& bank, bool* any) {
  const Run& r = RunOf(in);
  const ViewRecord c = Rec(in, kControlSearch), h = Rec(in, kEntrySearch);
  const std::string batches = "BANKCODE = " + FilterQuote(bank) +
                              " AND ADJAMOUNT = " + Digits(src.batch_number) +
                              " AND SRCELEDGER = " + FilterQuote(r.ledger) +
                              " AND ENTRYTYPE = 1 AND STATUS != 2";
  *any = false;
  std::vector<std::string> ids;
  if (IsError(SvBrowse(c.view(), batches.c_str(), 1))) return false;
  while (SvFetch(c.view()) == 0) ids.push_back(c.Text(bc::BATCHID));
  for (const std::string& id : ids) {
    *any = true;
    const Ledger l = LedgerOf(r);
    MeterText(in, l.message,
              "Searching Quillmark batch [ " + id +
                  (r.ledger == "AP" ? " ] for AP batch [ " : " ] for AR batch [ ") + src.batch +
                  " - " + src.entry + " ]");
    const std::string entries = "BATCHID = " + FilterQuote(id) +
                                " AND ARAPBATCH = " + FilterQuote(src.batch) +
                                " AND ARAPENTRY = " + FilterQuote(src.entry) +
                                " AND ENTRYTYPE = 0 AND CLASSTYPE = " +
                                (src.kind == kReceipt ? "1" : "2");
    if (!IsError(SvBrowse(h.view(), entries.c_str(), 1)) && SvFetch(h.view()) == 0) return true;
  }
  return false;
}

// The Bank Services line of the document in the Bank Services slot; false
// when there is none.
bool FindTransaction(Instance& in, const Source& src, const std::string& bank) {
  const Run& r = RunOf(in);
  const ViewRecord e = Rec(in, LedgerOf(r).entries), t = Rec(in, kBankDetails);
  std::string filter = "BANK = " + FilterQuote(bank);
  // A remittance number is looked up in the order that leads with bank and
  // remittance, a serial in the primary order (bank, serial): each finds
  // its line by key rather than walking every line of the bank.
  int order = bk::kSerialKey;
  if (r.ledger == "AP") {
    order = bk::kRemittanceKey;
    const std::string remit = e.Text(apd::IDRMIT);
    filter += " AND SRCEAPP = \"AP\" AND IDREMIT = " + FilterQuote(remit.empty() ? "0" : remit) +
              " AND PAYORID = " + FilterQuote(Trimmed(e.Text(apd::IDVEND))) +
              " AND SRCEDOCNUM = " + FilterQuote(Trimmed(e.Text(apd::DOCNBR)));
  } else if (!r.refunds) {
    filter += " AND SRCEAPP = \"AR\" AND TRANSTYPE = 2 AND BTCHNBR = " + src.batch +
              " AND ENTRYNBR = " + src.entry;
  } else if (const std::int32_t serial = e.I32(rfd::BKSERIAL); serial != 0) {
    filter += " AND SERIAL = " + std::to_string(serial);
  } else {
    const std::string cheque = Digits(e.Dec(rfd::IDCHECK));
    if (cheque != "0") order = bk::kRemittanceKey;
    filter += " AND SRCEAPP = \"AR\" AND " +
              (cheque != "0" ? "IDREMIT = " + FilterQuote(cheque)
                             : "SRCEDOCNUM = " + FilterQuote(Trimmed(e.Text(rfd::DOCNBR))));
  }
  return !IsError(SvOrder(t.view(), order)) && !IsError(SvBrowse(t.view(), filter.c_str(), 1)) &&
         SvFetch(t.view()) == 0;
}

// A/R: status 3 or 9. A/P: never status 1; status 2 unless voided
// payments stay out.
bool Qualifies(const Run& r, const Transaction& t) {
  if (r.ledger == "AR") return t.status == 3 || t.status == 9;
  if (t.status == 1) return false;
  return t.status != 2 || r.engine.options.ap_void == 0;
}

// The run's transaction of documents kept: the batch it holds written
// first (a failure there, or a held batch that could not be kept, undoes
// the transaction instead). Then no transaction is open; 0 or the failure.
Status CommitDocuments(Instance& in, Run& r) {
  r.in_transaction = false;
  r.engine.hold_batch_row = false;
  Status s = r.engine.batch_lost ? vs::kGeneral : WriteHeldBatch(in, kSlots, r.engine);
  if (IsError(s)) {
    TransactionRollback(in);
    return s;
  }
  return TransactionCommit(in);
}

// The run's next transaction of documents: the documents in it leave the
// batch row to the run.
void BeginDocuments(Instance& in, Run& r) {
  r.in_transaction = !IsError(TransactionBegin(in));
  r.engine.hold_batch_row = r.in_transaction;
}

// One document of the source batch. False when the run stops.
bool Document(Instance& in, Source src, const std::string& bank, bool* first, Status* s) {
  Run& r = RunOf(in);
  const Ledger l = LedgerOf(r);
  const ViewRecord e = Rec(in, l.entries);
  src.entry = Digits(e.Dec(r.ledger == "AP" ? apd::CNTENTR : r.refunds ? rfd::CNTITEM
                                                                        : ard::CNTITEM));
  if (r.ledger == "AP") src.date = e.Day(apd::DATERMIT);
  if (r.refunds) src.date = e.Day(rfd::DATERFND);
  if (r.refunds) src.currency = e.Text(rfd::CODECURNTC);
  SetFieldDecimal(in, BTCHNBR, src.batch_number);
  Decimal entry;
  Decimal::Parse(src.entry, &entry);
  SetFieldDecimal(in, ENTRYNBR, entry);
  if (MeterText(in, l.message, std::string(l.prefix) + " " + src.batch + " - " + src.entry) == 1) {
    r.cancelled = true;
    return false;
  }
  if (*first) {
    // The earlier retrieval is searched under the run's kind of document
    // (its class): left at its default, every receipt was searched as a
    // payment and came in again on each run.
    src.kind = r.ledger == "AP" ? kPayment : r.refunds ? kRefund : kReceipt;
    bool any = false;
    if (RetrievedBefore(in, src, bank, &any)) return true;
    if (!any) *first = false;
  }
  // The bank must be a cash book bank.
  if (bank != r.bank_found && !BankExists(in, kSlots, bank)) {
    SessionTrace(in, "ProcessQMckrtrvRec - Bank doesn not exist in QM");
    *s = vs::kGeneral;
    return false;
  }
  r.bank_found = bank;
  if (!FindTransaction(in, src, bank)) {
    WriteAudit(in, kSlots, r.engine,
               RowOf(bank, r.ledger, src.batch, src.entry, kCodeNoTransaction, nullptr));
    return !r.engine.stop;
  }
  const Transaction t = ReadTransaction(Rec(in, kBankDetails), &r.transaction_read);
  if (!Qualifies(r, t)) return true;
  src.kind = r.ledger == "AP" ? kPayment : t.type == 1 ? kRefund : kReceipt;
  // The source entry's rate, for a bank of another currency.
  src.entry_rate = true;
  if (r.ledger == "AP") {
    src.rate = e.Dec(apd::RATEEXCHTC);
    src.rate_type = e.Text(apd::RATETYPETC);
  } else if (r.refunds) {
    src.rate = e.Dec(rfd::RATEEXCHTC);
    src.rate_type = e.Text(rfd::RATETYPETC);
  } else {
    src.rate = e.Dec(ard::RATEEXCHTC);
    src.rate_type = e.Text(ard::RATETYPETC);
  }
  // Another batch takes the record: the one held is written first.
  if (r.engine.hold_batch_row && !BatchInUseTakes(r.engine, t, src))
    if (const Status w = WriteHeldBatch(in, kSlots, r.engine); IsError(w)) {
      *s = w;
      return false;
    }
  if (BringIn(in, kSlots, r.engine, Engine::kOnRequest, t, src, r.ledger) == 0) ++r.retrieved;
  if (r.in_transaction && ++r.uncommitted >= kDocumentsPerCommit) {
    // The group is kept; the next one starts. A commit that fails (the
    // store rolled the group back) ends the run with its status.
    r.uncommitted = 0;
    if (const Status c = CommitDocuments(in, r); IsError(c)) {
      *s = c;
      return false;
    }
    BeginDocuments(in, r);
  }
  return !r.engine.stop;
}

// The source batches of the ranges, each with its documents.
Status Walk(Instance& in) {
  Run& r = RunOf(in);
  const Ledger l = LedgerOf(r);
  const std::string bank_from = FieldText(in, BANKCODEFR), bank_to = FieldText(in, BANKCODETO);
  const std::string from = Digits(FieldDecimal(in, BTCHNBRFR)),
                    to = Digits(FieldDecimal(in, BTCHNBRTO));
  const auto views_failed = [&] {
    r.engine.stop = true;
    WriteAudit(in, kSlots, r.engine, RowOf(bank_from, r.ledger, "", "", kCodeViews, nullptr));
    return vs::kSubviewLoad;
  };
  QmViewHandle batches, entries;
  if (!SlotView(in, l.batches, &batches) || !SlotView(in, l.entries, &entries))
    return views_failed();
  if (IsError(ReadOptions(in, kSlots, r.engine)) || IsError(OpenBatchViews(in, kSlots, r.engine)))
    return views_failed();
  QmViewHandle bank_details;
  if (!SlotView(in, kBankDetails, &bank_details)) return vs::kSubviewLoad;
  for (int slot : {kEntrySearch, kBank})
    if (IsError(standalone::SubviewEnsureOpen(in, slot))) return views_failed();

  const std::string numbers = "CNTBTCH >= " + from + " AND CNTBTCH <= " + to;
  const std::string banks =
      "IDBANK >= " + FilterQuote(bank_from) + " AND IDBANK <= " + FilterQuote(bank_to);
  std::string filter;
  if (r.ledger == "AP")
    filter = banks + " AND " + numbers +
             " AND PAYMTYPE = \"PY\" AND BATCHSTAT = 3 AND SRCEAPPL != \"QM\"";
  else if (!r.refunds)
    filter = banks + " AND " + numbers +
             " AND CODEPYMTYP = \"CA\" AND BATCHSTAT = 3 AND SRCEAPPL != \"QM\"";
  else
    filter = numbers + " AND BATCHSTAT = 3 AND SRCEAPPL != \"QM\"";
  const ViewRecord b = Rec(in, l.batches), e = Rec(in, l.entries);
  // The batches first: the documents' walk browses other views.
  struct Found {
    Decimal number;
    std::string bank, currency, deposit;
    Date date;
  };
  std::vector<Found> found;
  Status s = SvBrowse(batches, filter.c_str(), 1);
  while (!IsError(s) && SvFetch(batches) == 0) {
    Found f;
    f.number = b.Dec(r.ledger == "AP" ? ap::CNTBTCH : r.refunds ? rf::CNTBTCH : ar::CNTBTCH);
    if (!r.refunds) {
      f.bank = Trimmed(b.Text(r.ledger == "AP" ? ap::IDBANK : ar::IDBANK).substr(0, 8));
      f.currency = b.Text(r.ledger == "AP" ? ap::CODECURN : ar::CODECURN);
    }
    if (r.ledger == "AR" && !r.refunds) {
      f.deposit = Digits(b.Dec(ar::DEPOSITNBR));
      f.date = b.Day(ar::DATEBTCH);
    }
    found.push_back(f);
  }
  if (found.empty()) {
    MessagePost(in, kMsgNothing);
    return 0;
  }
  for (const Found& f : found) {
    Source src;
    src.ledger = r.ledger;
    src.batch_number = f.number;
    src.batch = Digits(f.number);
    src.currency = f.currency;
    src.deposit = f.deposit;
    src.date = f.date;
    bool first = true;
    std::string where;
    if (r.ledger == "AP")
      where = "BTCHTYPE = \"PY\" AND CNTBTCH = " + src.batch + " AND ENTRYSTAT != 3";
    else if (!r.refunds)
      where = "CODEPYMTYP = \"CA\" AND CNTBTCH = " + src.batch + " AND ENTRYSTAT != 4";
    else
      where = "CNTBTCH = " + src.batch;
    // The documents' keys first, each then read on its own.
    std::vector<Decimal> items;
    const std::int32_t item = r.ledger == "AP" ? apd::CNTENTR : r.refunds ? rfd::CNTITEM
                                                                          : ard::CNTITEM;
    s = SvBrowse(entries, where.c_str(), 1);
    while (!IsError(s) && SvFetch(entries) == 0) items.push_back(e.Dec(item));
    for (const Decimal& n : items) {
      // A clear, not Init: Init of a ledger document numbers a new one.
      Chain ch;
      ch.Run(SvRecordClear, e);
      if (r.ledger == "AP") ch.PutText(e, apd::BTCHTYPE, "PY");
      if (r.ledger == "AR" && !r.refunds) ch.PutText(e, ard::CODEPYMTYP, "CA");
      ch.PutDec(e, r.ledger == "AP" ? apd::CNTBTCH : r.refunds ? rfd::CNTBTCH : ard::CNTBTCH,
                f.number)
          .PutDec(e, item, n)
          .Run(SvRead, e);
      if (ch.failed()) continue;
      const std::string bank = r.refunds ? Trimmed(e.Text(rfd::IDBANK).substr(0, 8)) : f.bank;
      Status stop = 0;
      if (!Document(in, src, bank, &first, &stop)) return stop != 0 ? stop : r.cancelled ? 9004 : 0;
    }
  }
  if (r.retrieved == 0) MessagePost(in, kMsgNothing);
  return 0;
}

Status Process(Instance& in) {
  Run& r = RunOf(in);
  r = Run{};
  r.ledger = FieldText(in, SRCEAPP);
  r.refunds = FieldInt16(in, ARREFUND) != 0;
  // Another ledger retrieves nothing and writes nothing.
  if (r.ledger != "AP" && r.ledger != "AR") return 0;
  if (r.ledger == "AP") r.refunds = false;
  if (MeterOpen(in, kMsgCaption) == 0) {
    ErrPost(in, kMsgMeterRefused);
    return 0;
  }
  // Without the run's transaction each document commits on its own.
  BeginDocuments(in, r);
  Status s = Walk(in);
  if (r.in_transaction)
    if (const Status c = CommitDocuments(in, r); IsError(c) && !IsError(s)) s = c;
  CloseBatchViews(in, kSlots, r.engine);
  for (int slot : {kApBatches, kApEntries, kArBatches, kArEntries, kRefundBatches,
                   kRefundEntries, kAudit, kBankDetails, kEntrySearch})
    standalone::SubviewClose(in, slot);
  MeterClose(in);
  return s;
}

Status RecordInit(Instance& in) {
  RunOf(in) = Run{};
  return 0;
}

const Hooks kHooks = transactions::ShortPutProcessHooks(RecordInit, Process);
const ViewLibrary kLibrary{kDefinition, kConstants, kHooks};

}  // namespace
}  // namespace qm::transactions::QMCKRTRV

QM_VIEW_LIBRARY_FORM_ENTRY_POINTS(qm::transactions::QMCKRTRV::kLibrary,
                                  qm::framework::kProcessForm)
