// QM0052 (QMBKTR): retrieval as it happens. The layer stands over Bank
// Services' transaction details (registered under BK0840, the stand-in
// beneath it), so that every write of a transaction detail reaches its
// hooks. They run after Bank Services' own write succeeded and answer
// nothing to it (LayerLibrary::hooks_after_write): Bank Services' status is
// its own whatever retrieval does.
//
// Insert brings in A/R refunds and payroll cheques; Update brings in A/P
// payments and A/R receipts and refunds once their line reaches status 3
// or 9, while the ledger batch they belong to is being posted (status 5).
// The documents of one source batch land in one cash book batch; a batch
// the cash book made itself ("QM") is linked to the cash book's own
// transaction instead. What cannot come in is listed in the audit (QM0053).
#include <string>

#include "QMBANK/layout.h"
#include "QMBKTR/layout.h"
#include "QMTRDT/layout.h"
#include "framework/chain.h"
#include "framework/layer/layer.h"
#include "framework/routines.h"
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
#include "views/transactions/shared/record_view.h"
#include "retrieval/retrieval.h"

namespace qm::transactions::QMBKTR {
namespace {

using namespace framework;
using namespace retrieval;
using host::core::FieldType;
using host::core::Trimmed;
using host::db::FilterQuote;
namespace apb = host::modules::AP0030;
namespace apd = host::modules::AP0031;
namespace arb = host::modules::AR0041;
namespace ard = host::modules::AR0042;
namespace rfb = host::modules::AR0140;
namespace rfd = host::modules::AR0141;
namespace td = qm::transactions::QMTRDT;

// The subview list, in order.
enum Slot : int {
  kOptions, kControl, kEntries, kDetails, kPayees, kEntryOptions, kDetailOptions, kSources,
  kLines, kAudit, kArBatches, kRefundBatches, kApBatches, kApEntries, kArEntries, kBank,
  kRefundEntries, kSlotCount
};
constexpr Slots kSlots{kOptions,       kControl, kControl, kEntries, kDetails, kPayees,
                       kEntryOptions,  kDetailOptions, kBank, kSources, kLines, kAudit};

constexpr FieldRecord kOwnFields[] = {{"BANKCODE", 0, 12, FieldType::kText, 0}};
constexpr auto kFields = RecordFields<kLastField>(kOwnFields, {}, kDescriptions);
constexpr auto kExposed = AllFields<kLastField>();
constexpr SubviewEntry kSubviews[] = {
    Sub("QM0001"), Sub("QM0009"), Sub("QM0010"), Sub("QM0011"), Sub("QM0014"), Sub("QM0404"),
    Sub("QM0403"), Sub("QM0004"), Sub("QM0019"), Sub("QM0053"), Sub("AR0041"), Sub("AR0140"),
    Sub("AP0030"), Sub("AP0031"), Sub("AR0042"), Sub("QM0003"), Sub("AR0141")};
static_assert(std::size(kSubviews) == kSlotCount);

constexpr ViewDefinition kDefinition{
    {"QMBKTR", 12, kOwnFields}, {nullptr, 0, {}}, kFields, kExposed, {}, kSubviews, {}, {}};
constexpr LibraryConstants kConstants{
    kRotoId, "qmbktr", "56A", host::core::Date{20090107}, kDescriptions, kDescriptions, 31, 31,
    0, {kSlotNone, kSlotNone, kSlotNone, kSlotNone, kSlotNone}};

// What the instance keeps from one transaction to the next.
struct Keeper {
  State engine;
  std::int16_t batch_status = 5;  // of the last source batch looked up
  // The last decision: its source batch, kind and outcome.
  std::string decided_batch;
  Kind decided_kind = kPayment;
  enum Decision { kNothing, kBring, kLink } decision = kNothing;
  std::string currency, deposit;
};
Keeper& KeeperOf(Instance& in) { return ViewStateOf<Keeper>(in); }
ViewRecord Rec(Instance& in, int slot) { return SubviewRecord(in, slot); }

bool Payroll(const std::string& app) { return app == "UP" || app == "CP"; }

// The source batch's record read by key (a clear first: Init of a ledger
// batch numbers a new one). False when it is missing.
bool ReadSource(Instance& in, int slot, const char* type_name, std::int32_t type_field,
                std::int32_t number_field, const Decimal& number) {
  QmViewHandle v;
  if (!SlotView(in, slot, &v)) return false;
  const ViewRecord r = Rec(in, slot);
  Chain ch;
  ch.Run(SvRecordClear, r);
  if (type_field != 0) ch.PutText(r, type_field, type_name);
  ch.PutDec(r, number_field, number).Run(SvRead, r);
  return !ch.failed();
}

// The decision for the transaction's source batch: bring in, link or
// nothing; the kept batch status follows the lookup.
Keeper::Decision Decide(Instance& in, const Source& src) {
  Keeper& k = KeeperOf(in);
  const Options& o = k.engine.options;
  if (k.decision != Keeper::kNothing && k.decided_batch == src.batch && k.decided_kind == src.kind)
    return k.decision;
  k.decided_batch = src.batch;
  k.decided_kind = src.kind;
  k.decision = Keeper::kNothing;
  int slot = kApBatches;
  std::int32_t status_field = apb::BATCHSTAT, app_field = apb::SRCEAPPL;
  bool found = false;
  if (src.kind == kPayment) {
    found = ReadSource(in, kApBatches, "PY", apb::PAYMTYPE, apb::CNTBTCH, src.batch_number);
  } else if (src.kind == kRefund) {
    slot = kRefundBatches, status_field = rfb::BATCHSTAT, app_field = rfb::SRCEAPPL;
    found = ReadSource(in, kRefundBatches, "", 0, rfb::CNTBTCH, src.batch_number);
  } else {
    slot = kArBatches, status_field = arb::BATCHSTAT, app_field = arb::SRCEAPPL;
    found = ReadSource(in, kArBatches, "CA", arb::CODEPYMTYP, arb::CNTBTCH, src.batch_number);
  }
  if (!found) {
    k.batch_status = 0;
    return k.decision;
  }
  const ViewRecord b = Rec(in, slot);
  k.batch_status = b.I16(status_field);
  if (k.batch_status != 5) return k.decision;
  k.currency = src.kind == kPayment ? b.Text(apb::CODECURN)
               : src.kind == kReceipt ? b.Text(arb::CODECURN)
                                      : "";
  k.deposit = src.kind == kReceipt ? Digits(b.Dec(arb::DEPOSITNBR)) : "";
  const std::string app = b.Text(app_field);
  const bool other = !o.other_app.empty() && app == o.other_app && o.retrieve_other != 0;
  if (app == "QM")
    k.decision = Keeper::kLink;
  else if (src.kind == kPayment && ((app == "AP" && o.retrieve_ap != 0) || other))
    k.decision = Keeper::kBring;
  else if (src.kind == kRefund && app == "AR" && o.retrieve_ar != 0)
    k.decision = Keeper::kBring;
  else if (src.kind == kReceipt && ((app == "AR" && o.retrieve_ar != 0) ||
                                    (app == "OE" && o.retrieve_oe != 0) || other))
    k.decision = Keeper::kBring;
  return k.decision;
}

// The cash book's own transaction detail of the document takes the line's
// serial and line number.
void Link(Instance& in, const Transaction& t, const Source& src) {
  Keeper& k = KeeperOf(in);
  QmViewHandle v;
  if (!SlotView(in, kLines, &v)) {
    k.engine.stop = true;
    WriteAudit(in, kSlots, k.engine, RowOf(t.bank, t.source_app, src.batch, src.entry,
                                           kCodeViews, &t));
    return;
  }
  const ViewRecord l = Rec(in, kLines);
  const std::string filter = "BANKCODE = " + FilterQuote(t.bank) +
                             " AND ARAPBATCH = " + FilterQuote(src.batch) +
                             " AND ARAPENTRY = " + FilterQuote(src.entry) +
                             " AND SWBTCHSRCE = " + std::to_string(src.kind);
  Chain ch;
  ch.Check(SvBrowse(v, filter.c_str(), 1))
      .Check(SvFetch(v))
      .PutI32(l, td::SERIAL, t.serial)
      .PutI32(l, td::BKLINENO, t.line)
      .Run(SvUpdate, l)
      .Run(SvPost, l);
  if (ch.failed())
    WriteAudit(in, kSlots, k.engine,
               RowOf(t.bank, t.source_app, src.batch, src.entry, kCodeLink, &t));
}

// The source entry's rate, for a bank of another currency (and a refund's
// own currency).
void EntryRate(Instance& in, Source* src) {
  const int slot = src->kind == kPayment ? kApEntries : src->kind == kReceipt ? kArEntries
                                                                              : kRefundEntries;
  QmViewHandle v;
  if (!SlotView(in, slot, &v)) return;
  const ViewRecord e = Rec(in, slot);
  Chain ch;
  ch.Run(SvRecordClear, e);
  if (src->kind == kPayment)
    ch.PutText(e, apd::BTCHTYPE, "PY").PutDec(e, apd::CNTBTCH, src->batch_number)
        .PutText(e, apd::CNTENTR, src->entry);
  else if (src->kind == kReceipt)
    ch.PutText(e, ard::CODEPYMTYP, "CA").PutDec(e, ard::CNTBTCH, src->batch_number)
        .PutText(e, ard::CNTITEM, src->entry);
  else
    ch.PutDec(e, rfd::CNTBTCH, src->batch_number).PutText(e, rfd::CNTITEM, src->entry);
  ch.Run(SvRead, e);
  if (ch.failed()) return;
  src->entry_rate = true;
  if (src->kind == kPayment) {
    src->rate = e.Dec(apd::RATEEXCHTC);
    src->rate_type = e.Text(apd::RATETYPETC);
  } else if (src->kind == kReceipt) {
    src->rate = e.Dec(ard::RATEEXCHTC);
    src->rate_type = e.Text(ard::RATETYPETC);
  } else {
    src->rate = e.Dec(rfd::RATEEXCHTC);
    src->rate_type = e.Text(rfd::RATETYPETC);
    src->currency = e.Text(rfd::CODECURNTC);
  }
}

// One written transaction line.
void Handle(Instance& in, bool inserted) {
  Keeper& k = KeeperOf(in);
  if (k.engine.stop || k.batch_status != 5) return;
  const Transaction t = ReadTransaction(ViewRecord(LayerPartner(in)));
  if (t.status != 3 && t.status != 9) return;
  const bool payroll = Payroll(t.source_app);
  const bool refund = t.source_app == "AR" && t.type == 1;
  if (inserted ? !(refund || payroll)
               : !(t.source_app == "AP" || (t.source_app == "AR" && (t.type == 1 || t.type == 2))))
    return;
  if (IsError(ReadOptions(in, kSlots, k.engine))) return;
  Source src;
  src.kind = payroll || t.source_app == "AP" ? kPayment : refund ? kRefund : kReceipt;
  src.ledger = t.source_app;
  src.batch = Digits(t.batch);
  src.entry = Digits(t.entry);
  UnpackSource(t.packed, &src.batch, &src.entry);
  Decimal::Parse(src.batch, &src.batch_number);
  if (payroll) {
    src.batch.clear();
  } else {
    const Keeper::Decision d = Decide(in, src);
    if (d == Keeper::kLink) return Link(in, t, src);
    if (d != Keeper::kBring) return;
    src.currency = k.currency;
    src.deposit = k.deposit;
    EntryRate(in, &src);
  }
  if (t.bank != k.engine.batch_bank && !BankExists(in, kSlots, t.bank)) {
    SessionTrace(in, "ProcessQMbktrRec - Bank doesn not exist in QM");
    return;
  }
  if (IsError(OpenBatchViews(in, kSlots, k.engine))) {
    k.engine.stop = true;
    WriteAudit(in, kSlots, k.engine,
               RowOf(t.bank, t.source_app, src.batch, src.entry, kCodeViews, &t));
    return;
  }
  BringIn(in, kSlots, k.engine, Engine::kAsItHappens, t, src, t.source_app);
}

// The hooks observe; what they answer is not Bank Services' answer.
Status InsertHook(Instance& in) {
  Handle(in, true);
  return 0;
}
Status UpdateHook(Instance& in) {
  Handle(in, false);
  return 0;
}
Status OpenHook(Instance& in) {
  KeeperOf(in) = Keeper{};
  return 0;
}

Hooks MakeHooks() {
  Hooks h;
  h.open = OpenHook;
  h.close = CloseWithSlots;
  h.insert = InsertHook;
  h.update = UpdateHook;
  return h;
}
const Hooks kHooks = MakeHooks();
const ViewLibrary kView{kDefinition, kConstants, kHooks};

}  // namespace

const LayerLibrary kLayer{kView,
                          "WARNING: qmbktrPost is no longer supported on non-revisioned views.",
                          "WARNING: qmbktrRevisionPost is no longer supported on non-revisioned "
                          "views.",
                          nullptr, kPartnerRotoId, true};

}  // namespace qm::transactions::QMBKTR

QM_LAYER_LIBRARY_ENTRY_POINTS(qm::transactions::QMBKTR::kLayer)
