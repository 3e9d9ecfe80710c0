// QM0010 entry header: the document checks of an A/P or A/R entry at a save.
//
// First the entry's allocation as its allocation line rolled it into the
// header (ALLOCMODE, ALLOCAMT, APPLAMOUNT, TOTUNAPPL, NOSUBDETL): an entry
// that pays or receives nothing, or whose applied amounts do not match what
// its allocation mode asks, is refused. Then each applied document of the
// current detail line must still be open in its ledger (A/R AR0037, A/P
// AP0026) and must have room for what the row applies next to what the
// other unposted applied rows of the same document and payment number
// already apply.
//
// The room is measured against every other unposted row, whatever the
// order of their batch and entry numbers: counting only the rows that come
// before this entry in key order let two entries each apply the whole
// outstanding amount when the later-numbered one was saved first.
#include <string>
#include <utility>
#include <vector>

#include "QMBTSD/checked_documents.h"
#include "QMBTSD/layout.h"
#include "entry_header.h"
#include "framework/message_posting.h"
#include "framework/routines.h"
#include "framework/session_block.h"
#include "host/core/bytes.h"
#include "host/core/decimal.h"
#include "host/db/filter.h"
#include "host/services/error_list.h"
#include "host/services/session.h"
#include "framework/view_record.h"
#include "host/runtime/subview_calls.h"
#include "framework/slots.h"
#include "modules/bk_layout.h"

namespace qm::batch::entry {

using namespace framework;
using host::core::Decimal;
using host::db::FilterQuote;

namespace {

constexpr std::int32_t kNoAllocation = 35638, kApNotApplied = 35619, kApplyNothing = 35635,
                       kApCurrencyMismatch = 35636, kOverApplied = 35678,
                       kArNothing = 35647, kBankLacksCurrency = 35628, kArNotApplied = 35624, kArNotFullyApplied = 35646,
                       kArAllocationDiffers = 35655, kArCurrencyMismatch = 35637,
                       kApDocumentFull = 35709, kArDocumentFull = 35710,
                       kDocumentsUnavailable = 35711, kLinesUnavailable = 35712,
                       kDocumentNotOpen = 35713, kArNothingOutstanding = 35714,
                       kApNothingOutstanding = 35715;
constexpr std::int16_t kPostingBatch = 6;  // the batch control's STATUS while it posts
constexpr std::int16_t kAllocAll = 1, kAllocToPay = 2;
constexpr std::size_t kChequeDigits = 9;

constexpr char kNegativePayment[] = "A payment amount must be greater than or equal to zero.";
constexpr char kLongReference[] =
    "The reference number is greater than 9 digits and therefore the AR cheque number will be "
    "truncated to 9.";

// The header's allocation fields the detail lines roll up.
constexpr std::int32_t kNoSubDetl = QMBTHD::NOSUBDETL, kTotUnappl = QMBTHD::TOTUNAPPL,
                       kAllocAmt = QMBTHD::ALLOCAMT;

// QM0011 fields read here besides those of entry_header.h.
constexpr std::int32_t kRcptDesc = QMBTDT::RCPTDESC, kLineMiscAmount = QMBTDT::MISCAMOUNT,
                       kSwAllocate = QMBTDT::SWALLOCATE, kSubHandle = QMBTDT::QMBTSDRVH,
                       kSubView = QMBTDT::QMBTSDVW;
// QM0012 fields.
namespace row {
using namespace QMBTSD;
inline constexpr std::int32_t kByPostedDocument = 3;  // SWPOSTED, DOCNUMBER, IDCUST, ...
inline constexpr std::int32_t kByEntry = 4;           // BATCHID, ENTRYNO
}  // namespace row
// The open-document views: unpaid rows by payer (A/R also by national
// account) and the outstanding amount.
constexpr std::int32_t kArUnpaidKey = 10, kArUnpaidNationalKey = 11, kApUnpaidKey = 9;
constexpr std::int32_t kOutstanding = 16;

// The other slots of the document checks.
constexpr int kBankCurrencies = 12, kOtherApplied = 28, kArDocuments = 29, kApDocuments = 30;

Status Refuse(Instance& in, std::int32_t message, const MessageArg& a1 = {},
              const MessageArg& a2 = {}) {
  ErrPost(in, message, a1, a2);
  return vs::kGeneral;
}

void PostText(Instance& in, std::int16_t priority, const char* text) {
  if (host::services::Session* s = SessionOf(in)) s->errors().PostText(priority, text);
}

// The first detail line's receipt description (35678 names it).
std::string FirstReceiptDescription(Instance& in) {
  const QmViewHandle details = framework::ComposedPair(in, kDetails);
  if (details.instance == 0 || IsError(SvBrowse(details, EntryFilter(in).c_str(), 1)) ||
      SvFetch(details) != 0)
    return {};
  return framework::ViewRecord(details).Text(kRcptDesc);
}

// The entry's allocation line as the current line of the detail view: the
// current line when it is the allocation line, else the first allocation
// line of the entry. False without one.
bool ToAllocationLine(Instance& in) {
  const QmViewHandle details = framework::ComposedPair(in, kDetails);
  if (details.instance == 0) return false;
  if (framework::ViewRecord(details).I16(kSwAllocate) == 1) return true;
  const std::string filter = EntryFilter(in) + " AND SWALLOCATE = 1";
  return !IsError(SvBrowse(details, filter.c_str(), 1)) && SvFetch(details) == 0;
}

// The allocation line is a receipt: a credit without a debit.
bool AllocationReceipt(Instance& in) {
  const QmViewHandle details = framework::ComposedPair(in, kDetails);
  return ToAllocationLine(in) && !framework::ViewRecord(details).Dec(detail::CREDITAMT).IsZero() &&
         framework::ViewRecord(details).Dec(detail::DEBITAMT).IsZero();
}

// More is applied than the allocation line's payee amount: the unapplied
// amount has the opposite sign. A line whose payee amount keeps a negative
// sign starts with a negative unapplied amount; only a positive one is
// over-applied there.
bool OverApplied(Instance& in) {
  const Decimal unapplied = Amount(in, kTotUnappl);
  const bool negative_line =
      ToAllocationLine(in) &&
      framework::ViewRecord(framework::ComposedPair(in, kDetails)).Dec(kLineMiscAmount).Sign() < 0;
  return negative_line ? unapplied.Sign() > 0 : unapplied.Sign() < 0;
}

// A receipt in a foreign currency into a bank kept in the functional
// currency needs the Bank Services bank to carry that currency (a single-
// currency company carries only its own).
bool BankCarriesEntryCurrency(Instance& in) {
  const std::string entry = FieldText(in, BT2GLCURSR), bank = FieldText(in, BK2GLCURSR);
  const auto& home = framework::SessionBlockOf(in).home_currency;
  if (framework::SessionBlockOf(in).multicurrency == 0 || entry == bank ||
      bank != host::core::TextGet(reinterpret_cast<const std::uint8_t*>(home.data()), home.size()))
    return true;
  return BankCurrencyRead(in, entry) == 0;
}

// Allocation outside the totals (mode 3): the entry and payee currencies
// agree, something is applied and nothing is applied beyond the amount.
Status OutsideTotals(Instance& in, std::int32_t mismatch) {
  if (FieldText(in, BT2GLCURSR) != FieldText(in, MS2GLCURSR)) return Refuse(in, mismatch);
  if (Amount(in, APPLAMOUNT).IsZero()) return Refuse(in, kApplyNothing);
  if (OverApplied(in))
    return Refuse(in, kOverApplied, MessageArg::Text(FirstReceiptDescription(in)));
  return 0;
}

Status PayablesAllocation(Instance& in) {
  const std::int32_t rows = FieldInt32(in, kNoSubDetl);
  if (Amount(in, kAllocAmt).IsZero() && rows == 0) return Refuse(in, kNoAllocation);
  switch (FieldInt16(in, ALLOCMODE)) {
    case 0:
      if ((Amount(in, APPLAMOUNT).IsZero() && rows == 0) || !Amount(in, kTotUnappl).IsZero())
        return Refuse(in, kApNotApplied);
      if (Amount(in, APPLAMOUNT).Sign() < 0) {
        PostText(in, host::services::kPriorityError, kNegativePayment);
        return vs::kGeneral;
      }
      return 0;
    case kAllocAll:
      SetAmount(in, APPLAMOUNT, Amount(in, kAllocAmt));
      return rows == 0 ? Refuse(in, kApNotApplied) : 0;
    case kAllocationOutsideTotals:
      return OutsideTotals(in, kApCurrencyMismatch);
    default:
      return 0;
  }
}

Status ReceivablesAllocation(Instance& in) {
  const std::int32_t rows = FieldInt32(in, kNoSubDetl);
  if (Amount(in, kAllocAmt).IsZero() && Amount(in, TOTAMOUNT).IsZero() && rows == 0)
    return Refuse(in, kArNothing);
  const bool receipt = AllocationReceipt(in);
  if (receipt && !BankCarriesEntryCurrency(in))
    return Refuse(in, kBankLacksCurrency, MessageArg::Text(FieldText(in, BT2GLCURSR)),
                  MessageArg::Text(FieldText(in, BANKCODE)));
  switch (FieldInt16(in, ALLOCMODE)) {
    case 0: {
      if (Amount(in, APPLAMOUNT).IsZero() && !receipt) return Refuse(in, kArNotApplied);
      if (receipt && FieldText(in, REFERENCE).size() > kChequeDigits)
        PostText(in, host::services::kPriorityWarning, kLongReference);
      return OverApplied(in) ? Refuse(in, kArNotFullyApplied) : 0;
    }
    case kAllocAll:
      if (Amount(in, APPLAMOUNT) != Amount(in, kAllocAmt))
        return Refuse(in, kArAllocationDiffers);
      return rows == 0 ? Refuse(in, kArNotFullyApplied) : 0;
    case kAllocationOutsideTotals:
      return OutsideTotals(in, kArCurrencyMismatch);
    default:
      return 0;
  }
}

// One applied document of the current line, as the checks need it.
struct AppliedRow {
  std::string batch, entry, line, document, payer;
  std::int16_t payment = 0;
  Decimal applied;
};

// The row `rows` holds now, its fields read in one request; `read` keeps
// the list's shapes and places from row to row.
AppliedRow RowOf(const framework::ViewRecord& rows, framework::RecordRead* read) {
  read->Read(rows, {row::BATCHID, row::ENTRYNO, row::DETAILNO, row::DOCNUMBER, row::IDCUST,
                    row::PAYNUMBER, row::APPLAMOUNT});
  AppliedRow r;
  r.batch = read->Text(row::BATCHID);
  r.entry = read->Text(row::ENTRYNO);
  r.line = read->Text(row::DETAILNO);
  r.document = read->Text(row::DOCNUMBER);
  r.payer = read->Text(row::IDCUST);
  r.payment = read->I16(row::PAYNUMBER);
  r.applied = read->Dec(row::APPLAMOUNT);
  return r;
}

// The document's outstanding amount among the payer's unpaid documents:
// 0 found, kRowMissing not there, or the view's failure (*unavailable when
// the view cannot be opened).
Status Outstanding(Instance& in, const AppliedRow& r, bool receivable, Decimal* outstanding,
                   bool* unavailable) {
  QmViewHandle documents;
  if (!framework::SlotView(in, receivable ? kArDocuments : kApDocuments, &documents)) {
    *unavailable = true;
    return 0;
  }
  const bool national = receivable && StateOf(in).national_account;
  const char* payer_field = national ? "IDNATACCT" : receivable ? "IDCUST" : "IDVEND";
  const std::string payer = national ? FieldText(in, MISCCODE) : r.payer;
  // A national account's document is its member customer's (the row's
  // IDCUST): named too, it is the one document of that number, found by a
  // seek of key 11 rather than a walk of the account's unpaid documents.
  const std::string member =
      national && !r.payer.empty() ? " AND IDCUST = " + FilterQuote(r.payer) : "";
  const std::string filter = std::string("SWPAID = 0 AND ") + payer_field + " = " +
                             FilterQuote(payer) + member + " AND IDINVC = " +
                             FilterQuote(r.document) + " AND CNTPAYM = " +
                             std::to_string(r.payment);
  Status s = SvOrder(documents,
                     !receivable ? kApUnpaidKey : national ? kArUnpaidNationalKey : kArUnpaidKey);
  if (!IsError(s)) s = SvBrowse(documents, filter.c_str(), 1);
  if (IsError(s)) return s;
  if (SvFetch(documents) != 0) return kRowMissing;
  *outstanding = framework::ViewRecord(documents).Dec(kOutstanding);
  return 0;
}

// What the other unposted applied rows apply to the same document and
// payment number of the same payer and ledger.
Status AppliedElsewhere(Instance& in, const AppliedRow& own, std::int16_t type, Decimal* sum) {
  QmViewHandle others;
  if (!framework::SlotView(in, kOtherApplied, &others)) return kLinesUnavailable;
  const std::string filter = "SWPOSTED = 0 AND DOCNUMBER = " + FilterQuote(own.document) +
                             " AND IDCUST = " + FilterQuote(own.payer) +
                             " AND PAYNUMBER = " + std::to_string(own.payment) +
                             " AND ENTRYTYPE = " + std::to_string(type);
  Status s = SvOrder(others, row::kByPostedDocument);
  if (!IsError(s)) s = SvBrowse(others, filter.c_str(), 1);
  if (IsError(s)) return s;
  *sum = Decimal(0, 3);
  framework::FieldTables tables;
  framework::RecordRead read;
  while (SvFetch(others) == 0) {
    const AppliedRow other = RowOf(tables.Of(others), &read);
    // The row itself (its stored image) is not another row.
    if (other.batch == own.batch && other.entry == own.entry && other.line == own.line) continue;
    if (sum->Add(other.applied, sum) != 0) return vs::kInvalidValue;
  }
  return 0;
}

// The room left on a document with outstanding amount o, s applied by the
// other rows and a by this one.
bool Fits(bool receivable, const Decimal& o, const Decimal& s, const Decimal& a) {
  if (s == o) return false;
  if (s < o) {
    Decimal room;
    o.Sub(s, &room);
    return !(room < a);
  }
  return receivable ? a.Sign() < 0 && !(a < o) : o.Sign() < 0;
}

// What a batch generation read for the row, when it read exactly what
// Outstanding and AppliedElsewhere would (QMBTSD/checked_documents.h): the
// row as written, summed for this entry type, and for a national account
// the document of that account and of the row's customer. Null otherwise.
const CheckedDocument* CheckedFor(Instance& in, const AppliedRow& r, bool receivable) {
  const CheckedDocuments* kept = CheckedDocumentsOf(in);
  if (kept == nullptr) return nullptr;
  const CheckedDocument* d = kept->Find(r.batch, r.entry, r.line, r.document, r.payer, r.payment);
  if (d == nullptr || d->entry_type != (receivable ? kArEntry : kApEntry) ||
      d->applied != r.applied)
    return nullptr;
  if (receivable && StateOf(in).national_account &&
      (r.payer.empty() || d->national != FieldText(in, MISCCODE)))
    return nullptr;
  return d;
}

Status CheckRow(Instance& in, const AppliedRow& r, bool receivable) {
  // The views are asked for either way: without them the row is refused.
  QmViewHandle views;
  const CheckedDocument* checked =
      framework::SlotView(in, receivable ? kArDocuments : kApDocuments, &views) &&
              framework::SlotView(in, kOtherApplied, &views)
          ? CheckedFor(in, r, receivable)
          : nullptr;
  Decimal outstanding;
  bool unavailable = false;
  const Status found = checked != nullptr
                           ? 0
                           : Outstanding(in, r, receivable, &outstanding, &unavailable);
  if (checked != nullptr) outstanding = checked->outstanding;
  if (unavailable) return Refuse(in, kDocumentsUnavailable);
  if (found == kRowMissing)
    return Refuse(in, kDocumentNotOpen, MessageArg::Text(r.document), MessageArg::Text(r.payer));
  if (IsError(found)) return found;
  if (outstanding.IsZero())
    return Refuse(in, receivable ? kArNothingOutstanding : kApNothingOutstanding,
                  MessageArg::Text(r.document), MessageArg::Text(r.payer));
  Decimal elsewhere;
  const Status s = checked != nullptr
                       ? 0
                       : AppliedElsewhere(in, r, receivable ? kArEntry : kApEntry, &elsewhere);
  if (checked != nullptr) elsewhere = checked->elsewhere;
  if (s == kLinesUnavailable) return Refuse(in, kLinesUnavailable);
  if (IsError(s)) return s;
  if (Fits(receivable, outstanding, elsewhere, r.applied)) return 0;
  return Refuse(in, receivable ? kArDocumentFull : kApDocumentFull, MessageArg::Text(r.payer),
                MessageArg::Text(r.document));
}

Status ReadRow(QmViewHandle rows, const AppliedRow& r) {
  Status s = SvInit(rows);
  if (!IsError(s)) s = framework::ViewRecord(rows).PutText(row::BATCHID, r.batch);
  if (!IsError(s)) s = framework::ViewRecord(rows).PutText(row::ENTRYNO, r.entry);
  if (!IsError(s)) s = framework::ViewRecord(rows).PutText(row::DETAILNO, r.line);
  if (!IsError(s)) s = framework::ViewRecord(rows).PutText(row::DOCNUMBER, r.document);
  if (!IsError(s)) s = framework::ViewRecord(rows).PutI16(row::PAYNUMBER, r.payment);
  return IsError(s) ? s : SvRead(rows);
}

// Each applied document of the current detail line against its ledger.
Status CheckAppliedDocuments(Instance& in, bool receivable) {
  const QmViewHandle details = framework::ComposedPair(in, kDetails);
  const QmViewHandle rows =
      details.instance != 0 ? HandlesIn(details, kSubHandle, kSubView) : QmViewHandle{};
  if (rows.instance == 0) {
    // Without the lines nothing can be checked; an entry that applies no
    // document has nothing to check.
    return FieldInt32(in, kNoSubDetl) == 0 ? 0 : Refuse(in, kLinesUnavailable);
  }
  const std::string line = framework::ViewRecord(details).Text(detail::DETAILNO);
  // The row on the screen (the view's current record) may still be pending
  // in the revision cache, which a browse does not reach: it is taken as it
  // stands, the stored rows of the line besides it.
  std::vector<AppliedRow> applied;
  framework::FieldTables tables;
  framework::RecordRead read;
  AppliedRow current = RowOf(tables.Of(rows), &read);
  if (!current.document.empty() && current.batch == FieldText(in, BATCHID) &&
      current.entry == FieldText(in, ENTRYNO) && current.line == line)
    applied.push_back(current);
  const std::string filter = EntryFilter(in) + " AND DETAILNO = " + FilterQuote(line);
  Status s = SvInit(rows);
  if (!IsError(s)) s = SvOrder(rows, row::kByEntry);
  if (!IsError(s)) s = SvBrowse(rows, filter.c_str(), 1);
  while (!IsError(s) && SvFetch(rows) == 0) {
    AppliedRow r = RowOf(tables.Of(rows), &read);
    // An empty line of the screen's grid applies nothing.
    if (r.document.empty() || (!applied.empty() && r.document == current.document &&
                               r.payment == current.payment))
      continue;
    applied.push_back(std::move(r));
  }
  if (const Status order = SvOrder(rows, 0); !IsError(s)) s = order;
  // The screen's row is its current record again.
  if (!IsError(s) && !applied.empty() && applied.front().document == current.document)
    s = ReadRow(rows, current);
  if (IsError(s)) return s;
  for (const AppliedRow& r : applied)
    if (const Status c = CheckRow(in, r, receivable); IsError(c)) return c;
  return 0;
}

}  // namespace

Status DocumentChecks(Instance& in) {
  const std::int16_t type = FieldInt16(in, ENTRYTYPE);
  if (type != kApEntry && type != kArEntry) return 0;
  const QmViewHandle batch = BatchOf(in);
  if (batch.instance != 0 && BatchRecord(in).I16(batch_row::STATUS) == kPostingBatch)
    return 0;
  const bool receivable = type == kArEntry;
  const SessionBlock& session = framework::SessionBlockOf(in);
  // Without the ledger there are no documents to check against.
  if ((receivable ? session.app_ar : session.app_ap) == 0) return 0;
  Status s = receivable ? ReceivablesAllocation(in) : PayablesAllocation(in);
  if (IsError(s) || ChecksOff(in)) return s;
  const std::int16_t mode = FieldInt16(in, ALLOCMODE);
  if (mode == kAllocAll || mode == kAllocToPay) return 0;
  return CheckAppliedDocuments(in, receivable);
}

Status BankCurrencyRead(Instance& in, const std::string& currency) {
  QmViewHandle currencies;
  if (!framework::SlotView(in, kBankCurrencies, &currencies)) return vs::kSubviewLoad;
  namespace BK0002 = host::modules::BK0002;
  const ViewRecord rates(currencies);
  Status s = rates.PutText(BK0002::BANK, FieldText(in, BANKCODE));
  if (!IsError(s)) s = rates.PutText(BK0002::CURN, currency);
  return IsError(s) ? s : SvRead(currencies);
}

}  // namespace qm::batch::entry
