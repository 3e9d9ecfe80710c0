// Commands 1 and 5 to 9 of QM0092: the company's audit lists. Command 1
// purges what the switches select, each list in a database transaction of
// its own (printed posting journals with their G/L control rows, printed
// posting errors, printed cheque and receipt register rows and retrieval
// audit rows, posted and deleted batches) and restarts the posting
// sequence or the batch numbering when nothing uses them any more. Commands
// 5 to 9 mark the rows a report printed.
//
// Every threshold and range goes into its filter as a value: a number as
// its digits, a text quoted, so that no value can widen what is chosen.
#include <string>
#include <vector>

#include "QMBANK/layout.h"
#include "QMBCTL/layout.h"
#include "QMCLRE/clearing.h"
#include "QMGLCO/layout.h"
#include "QMOPTIO/layout.h"
#include "QMPERR/layout.h"
#include "QMPJHD/layout.h"
#include "QMREGR/layout.h"
#include "QMRTRV/layout.h"
#include "framework/chain.h"
#include "framework/message_posting.h"
#include "framework/meters.h"
#include "framework/resource_locks.h"
#include "framework/routines.h"
#include "framework/session_block.h"
#include "framework/slots.h"
#include "framework/standalone_slots.h"
#include "host/core/text.h"
#include "host/runtime/subview_calls.h"

namespace qm::transactions::QMCLRE {

using namespace framework;
namespace pj = qm::transactions::QMPJHD;
namespace gc = qm::glentries::QMGLCO;
namespace pe = qm::setup::QMPERR;
namespace rg = qm::setup::QMREGR;
namespace rt = qm::transactions::QMRTRV;
namespace bc = qm::batch::QMBCTL;
namespace bank = qm::setup::QMBANK;
namespace op = qm::setup::QMOPTIO;

namespace {

// Runs `step` in a transaction of its own: 0 after its commit, 1000 when
// it failed (rolled back) or the transaction did not begin.
template <class Step>
Status OwnTransaction(Instance& in, Step&& step) {
  if (!Begin(in)) return vs::kGeneral;
  const Status s = step();
  if (IsError(s)) return Abandon(in);
  return Commit(in);
}

// How many rows of the view `filter` selects.
Status CountRows(QmViewHandle v, const std::string& filter, std::int32_t* count) {
  *count = 0;
  Status s = SvBrowse(v, filter.c_str(), 1);
  while (!IsError(s) && SvFetch(v) == 0) ++*count;
  return IsError(s) ? s : 0;
}

// ---- Posting journals ----

Status PurgeJournals(Instance& in, std::int32_t* deleted) {
  const ViewRecord h = Rec(in, kPjHeader), g = Rec(in, kGlControl);
  const bool gl_active = SessionBlockOf(in).app_gl != 0;
  struct Key {
    std::int32_t sequence, entry;
  };
  std::vector<Key> keys;
  const std::string chosen =
      "POSTSEQ <= " + Number(FieldInt32(in, THRPJNLSEQ)) + " AND SWPRINTED = 1";
  Status s = SvBrowse(h.view(), chosen.c_str(), 1);
  while (!IsError(s) && SvFetch(h.view()) == 0)
    keys.push_back({h.I32(pj::POSTSEQ), h.I32(pj::POSTENTRY)});
  if (IsError(s)) return s;
  for (const Key& k : keys) {
    MeterText(in, kMsgPurgingJournal, Number(k.sequence));
    const std::string sequence = Number(k.sequence);
    Chain ch;
    if (k.entry == 1) {
      // The run's first entry carries the run's G/L control row: while
      // General Ledger has not taken it, the journal stays to show it.
      const std::string control = "BSEQUENCE = " + sequence;
      if (IsError(SvBrowse(g.view(), control.c_str(), 1)) || SvFetch(g.view()) != 0) {
        ErrPost(in, kMsgNoGlControl, MessageArg::Text(sequence));
        return vs::kGeneral;
      }
      if (gl_active && g.I16(gc::SWPOSTGL) != 1) continue;
      for (int slot : {kGlDetail, kGlEntry, kGlControl})
        ch.Then([&] { return SvFilterDelete(Rec(in, slot).view(), control.c_str(), 0); });
    }
    const std::string of_entry = "POSTSEQ = " + sequence + " AND POSTENTRY = " + Number(k.entry);
    for (int slot : {kPjSubDetail, kPjJobCost, kPjDetailValues, kPjDetail, kPjHeaderValues,
                     kPjHeader})
      ch.Then([&] { return SvFilterDelete(Rec(in, slot).view(), of_entry.c_str(), 0); });
    if (ch.failed()) return ch.status();
    ++*deleted;
  }
  return 0;
}

// ---- Posting errors, registers, retrieval audit ----

// Deletes the rows of `slot` that `filter` selects; *deleted their count.
Status DeleteSelected(Instance& in, int slot, const std::string& filter, std::int32_t* deleted) {
  const QmViewHandle v = Rec(in, slot).view();
  Chain ch;
  ch.Then([&] { return CountRows(v, filter, deleted); })
      .Then([&] { return *deleted > 0 ? SvFilterDelete(v, filter.c_str(), 0) : 0; })
      .Run(SvPost, Rec(in, slot));
  return ch.status();
}

// ---- Batches ----

Status PurgeBatches(Instance& in, std::int32_t* deleted) {
  const ViewRecord c = Rec(in, kBatchControl);
  std::vector<std::string> batches;
  const std::string chosen = "BATCHID <= " + Quoted(FieldText(in, THRBATCHID)) +
                             " AND (STATUS = 3 OR STATUS = 2)";
  Status s = SvBrowse(c.view(), chosen.c_str(), 1);
  while (!IsError(s) && SvFetch(c.view()) == 0) batches.push_back(c.Raw(bc::BATCHID));
  if (IsError(s)) return s;
  for (const std::string& id : batches) {
    MeterText(in, kMsgPurgingBatch, id);
    const std::string of_batch = "BATCHID = " + Quoted(id);
    Chain ch;
    for (int slot : {kBatchAdjustment, kBatchJobSubDetail, kBatchSubDetail, kBatchJobDetail,
                     kBatchDetailValues, kBatchDetail, kBatchPayee, kBatchHeaderValues,
                     kBatchHeader, kBatchControl})
      ch.Then([&] { return SvFilterDelete(Rec(in, slot).view(), of_batch.c_str(), 0); });
    if (ch.failed()) return ch.status();
    ++*deleted;
  }
  return 0;
}

// ---- Numbering ----

// Whether the view holds a row; one that cannot be browsed counts as
// holding one, so that nothing restarts a number still in use.
bool AnyRow(Instance& in, int slot) {
  const QmViewHandle v = Rec(in, slot).view();
  return IsError(SvBrowse(v, "", 1)) || SvFetch(v) == 0;
}

// The options record's number `field` set to 1 under the options counter
// lock, which waits a bounded time for another session to give it back.
Status Restart(Instance& in, std::int32_t field) {
  QmViewHandle o;
  if (!SlotView(in, kOptions, &o)) {
    ErrPost(in, kMsgOptionsClosed, MessageArg::Text("QMOPTIO"), MessageArg::Text("1"));
    return vs::kGeneral;
  }
  const ViewRecord r = Rec(in, kOptions);
  return OptionsCounterUpdate(in, [&]() -> Status {
    Chain ch;
    ch.Run(SvInit, r).Run(SvRead, r).PutI32(r, field, 1).Run(SvUpdate, r).Run(SvPost, r);
    return ch.status();
  });
}

Status RestartSequence(Instance& in) {
  if (AnyRow(in, kPjHeader) || AnyRow(in, kGlControl) || AnyRow(in, kPostErrors)) {
    MessagePost(in, kMsgSequenceInUse);
    return 0;
  }
  if (IsError(Restart(in, op::NPSTSEQN))) return vs::kGeneral;
  MessagePost(in, kMsgSequenceRestarted);
  return 0;
}

Status RestartBatches(Instance& in) {
  if (AnyRow(in, kBatchControl)) {
    MessagePost(in, kMsgBatchesExist);
    return 0;
  }
  if (IsError(Restart(in, op::NBTCHNUM))) return vs::kGeneral;
  MessagePost(in, kMsgBatchesRestarted);
  return 0;
}

bool On(Instance& in, std::int32_t field) { return FieldInt16(in, field) == 1; }

}  // namespace

Status PurgeAuditLists(Instance& in) {
  const bool own_meter = FieldInt16(in, FROMWEB) > 0;
  if (own_meter && MeterOpen(in, kMsgCaption) == 0) {
    ErrPost(in, kMsgCaption);
    return vs::kGeneral;
  }
  Status last = 0;
  if (On(in, CLEARPJNL)) {
    std::int32_t n = 0;
    last = OwnTransaction(in, [&] { return PurgeJournals(in, &n); });
    if (!IsError(last)) MessagePost(in, n > 0 ? kMsgJournals : kMsgNoJournals);
  }
  if (On(in, CLEARPERR)) {
    std::int32_t n = 0;
    const std::string chosen =
        "POSTSEQ <= " + Number(FieldInt32(in, THRPERRSEQ)) + " AND SWPRINTED = 1";
    last = OwnTransaction(in, [&] {
      MeterText(in, kMsgPurgingErrors, Number(FieldInt32(in, THRPERRSEQ)));
      return DeleteSelected(in, kPostErrors, chosen, &n);
    });
    if (!IsError(last)) MessagePost(in, n > 0 ? kMsgErrors : kMsgNoErrors);
  }
  if (On(in, CLEARREG)) {
    const bool cheques = On(in, CLEARCHQ), receipts = On(in, CLEARRCPT);
    std::int32_t n = 0;
    if (cheques || receipts) {
      const std::string types = cheques && receipts ? "(REGTYPE = 0 OR REGTYPE = 1)"
                                : cheques           ? "REGTYPE = 0"
                                                    : "REGTYPE = 1";
      last = OwnTransaction(in, [&] {
        MeterMsg(in, kMsgPurgingRegister);
        return DeleteSelected(in, kRegister, "SWPRINTED = 1 AND " + types, &n);
      });
    }
    if (!IsError(last)) {
      if (cheques) MessagePost(in, n > 0 ? kMsgCheques : kMsgNoCheques);
      if (receipts) MessagePost(in, n > 0 ? kMsgReceipts : kMsgNoReceipts);
    }
    std::int32_t audit = 0;
    last = OwnTransaction(
        in, [&] { return DeleteSelected(in, kRetrievalAudit, "SWPRINTED = 1", &audit); });
    if (!IsError(last)) MessagePost(in, audit > 0 ? kMsgRetrieved : kMsgNoRetrieved);
  }
  if (On(in, CLEARBATCH)) {
    std::int32_t n = 0;
    last = OwnTransaction(in, [&] { return PurgeBatches(in, &n); });
    if (!IsError(last)) {
      if (n > 0)
        MessagePost(in, kMsgBatches, MessageArg::Text(FieldText(in, THRBATCHID)));
      else
        MessagePost(in, kMsgNoBatches);
    }
  }
  if (On(in, RESETPJNL)) last = OwnTransaction(in, [&] { return RestartSequence(in); });
  if (On(in, RESETBATCH)) last = OwnTransaction(in, [&] { return RestartBatches(in); });
  if (own_meter && FieldInt16(in, FROMWEB) > 0) MeterClose(in);
  return last;
}

// ---- Marking printed (commands 5 to 9) ----

namespace {

struct Marking {
  int slot;
  const char* name;
};
Marking MarkingOf(std::int16_t command) {
  switch (command) {
    case 5: return {kGlControl, "QM GL Control"};
    case 6: return {kPjHeader, "QM Posting Journal"};
    case 7: return {kPostErrors, "QM Posting Errors"};
    case 8: return {kRegister, "QM Register Table"};
    default: return {kRetrievalAudit, "QM Retrieve Audit List"};
  }
}

// The posting journal, its errors, the registers and the retrieval audit
// print only the rows of the banks the session user may see: whenever
// application security is on, for every user but ADMIN, the banks the bank
// view shows him (its fetch steps over the others). Marking them printed is
// limited the same way, so a row kept off the paper is never marked printed
// and cleared unprinted. No bank visible, or the bank view failing, marks
// nothing.
std::string SeenBanks(Instance& in) {
  if (SessionBlockOf(in).security == 0 || UserId(in) == "ADMIN") return {};
  std::string any;
  QmViewHandle v;
  if (SlotView(in, kBank, &v) && !IsError(SvBrowse(v, "", 1))) {
    const ViewRecord b = Rec(in, kBank);
    while (SvFetch(v) == 0)
      any += (any.empty() ? "" : " OR ") + std::string("BANKCODE = ") +
             Quoted(host::core::Trimmed(b.Text(bank::BANKCODE)));
  }
  return any.empty() ? " AND BANKCODE = \"\" AND BANKCODE <> \"\"" : " AND (" + any + ")";
}

}  // namespace

Status MarkPrinted(Instance& in, std::int16_t command) {
  const Marking m = MarkingOf(command);
  MeterText(in, kMsgOpening, m.name);
  if (IsError(standalone::SubviewEnsureOpen(in, m.slot))) {
    ErrPost(in, kMsgCannotOpen, MessageArg::Text(m.name));
    return 0;
  }
  if (MeterOpen(in, kMsgCaption) == 0) {
    ErrPost(in, kMsgCaption);
    return vs::kGeneral;
  }
  const std::string first = Number(FieldInt32(in, THRPJNLSEQ)),
                    last = Number(FieldInt32(in, THRPERRSEQ));
  const std::string banks = "BANKCODE >= " + Quoted(FieldText(in, BANKFROM)) +
                            " AND BANKCODE <= " + Quoted(FieldText(in, BANKTO));
  std::string filter;
  std::int32_t number = 0;  // the field the meter shows
  switch (command) {
    case 5:
      filter = "BSEQUENCE >= " + first + " AND BSEQUENCE <= " + last + " AND SWPRINTED = 0";
      number = gc::BSEQUENCE;
      break;
    case 6:
    case 7:
      filter = "POSTSEQ >= " + first + " AND POSTSEQ <= " + last + " AND SWPRINTED = 0" +
               SeenBanks(in);
      number = command == 6 ? pj::POSTSEQ : pe::POSTSEQ;
      break;
    case 8:
      filter = banks + " AND REGTYPE = " + Number(FieldInt16(in, CLEARREG)) + SeenBanks(in);
      number = rg::BANKCODE;
      break;
    default:
      filter = banks + SeenBanks(in);
      number = rt::BANKCODE;
      break;
  }
  const ViewRecord r = Rec(in, m.slot);
  const std::int32_t printed = command == 5   ? gc::SWPRINTED
                               : command == 6 ? pj::SWPRINTED
                               : command == 7 ? pe::SWPRINTED
                               : command == 8 ? rg::SWPRINTED
                                              : rt::SWPRINTED;
  const std::int32_t date = command == 5   ? gc::DATEPRINT
                            : command == 6 ? pj::DATEPRINT
                            : command == 7 ? pe::DATEPRINT
                            : command == 8 ? rg::DATEPRINT
                                           : rt::DATEPRINT;
  Status s = SvBrowse(r.view(), filter.c_str(), 1);
  while (!IsError(s) && SvFetch(r.view()) == 0) {
    MeterText(in, kMsgMarking, r.Text(number));
    Chain ch;
    ch.PutI16(r, printed, 1).PutDay(r, date, SessionDate(in)).Run(SvUpdate, r);
    s = ch.status();
  }
  if (!IsError(s) && command >= 7) s = SvPost(r.view());
  if (!StateOf(in).views_open) standalone::SubviewClose(in, m.slot);
  MeterClose(in);
  return IsError(s) ? s : 0;
}

}  // namespace qm::transactions::QMCLRE
