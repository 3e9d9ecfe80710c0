// The retrieval engine that brings a payables payment, a receivables
// receipt or refund, or a payroll cheque that Bank Services holds into a
// cash book batch, shared by the retrieval on request (QM0063) and the
// retrieval while a ledger batch posts (QM0052, the layer over BK0840).
//
// A view hands the engine its slot numbers (each view has its own subview
// list), the Bank Services line read by role (Transaction) and the ledger
// document it belongs to (Source). The engine keeps what lasts between
// documents in a State the view owns: the batch in use, the options read
// once, the audit numbers and the stop mark.
//
// Each document, and the batch it creates, is written under a savepoint of
// its own: a document that fails leaves nothing of it but its one audit row
// (codes 5, 6 or 7 with the failing batch view's error fields). Filters
// take every value through host::db::FilterQuote.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "framework/instance.h"
#include "framework/view_record.h"
#include "host/core/date_time.h"
#include "host/core/decimal.h"

namespace qm::transactions::retrieval {

using framework::Instance;
using framework::Status;
using framework::ViewRecord;
using host::core::Date;
using host::core::Decimal;

// Kind of a retrieved document (also SWBTCHSRCE of a transaction detail).
enum Kind : std::int16_t { kPayment = 1, kReceipt = 2, kRefund = 3 };

// Which of the two views runs the engine: their rules differ in a few
// places (receipt references, EFT batches, the batch's creation date).
enum class Engine { kOnRequest, kAsItHappens };

// Problem codes of the audit (QMRTRV STATUS).
inline constexpr std::int16_t kCodeLink = 1, kCodeBatch = 5, kCodeEntry = 6, kCodeDetail = 7,
                              kCodeViews = 8, kCodeNoTransaction = 12;

// The slots of the views the engine uses, in the view's own subview list.
// The batch views are opened there and composed as the retrieval views
// compose them; control_search may equal control.
struct Slots {
  int options, control, control_search, entries, details, payees, entry_options,
      detail_options, bank, sources, lines, audit;
};

// The options read once per instance.
struct Options {
  bool read = false;
  std::int16_t ap_void = 0, ar_deposit = 0, ap_single = 0, ap_eft = 0, ap_ready = 0,
               ar_ready = 0, ar_refund_eft = 0, retrieve_oe = 0, retrieve_other = 0,
               retrieve_ar = 0, retrieve_ap = 0, ap_append_eft = 0;
  std::string other_app;
  // The source codes of the ledgers as the options hold them.
  std::string ap_code, ar_code, pr_code;
};

// A Bank Services transaction line, by role.
struct Transaction {
  std::string bank, source_app, reference, document, payor_id, payee, description, comment,
      payor_text, payee_name, rate_type, currency;
  std::int32_t serial = 0, line = 0;
  std::int16_t status = 0, type = 0, rate_op = 0;
  Date date, fiscal_date, rate_date;
  Decimal batch, entry, packed, amount, rate, spread;
};
Transaction ReadTransaction(const ViewRecord& line);
// The same in one request: `read` keeps the list's shapes between lines of
// the same view (one per run).
Transaction ReadTransaction(const ViewRecord& line, framework::RecordRead* read);

// The ledger document a line belongs to.
struct Source {
  Kind kind = kPayment;
  std::string ledger;         // the batch's SRCELEDGER: "AP", "AR" or the payroll application
  std::string batch, entry;   // as digits
  Decimal batch_number;
  std::string currency;       // compared with the bank's; empty for payroll
  std::string deposit;        // receipts: the deposit number, digits
  Date date;                  // the document's date (the on-request run's DATECREATE)
  bool entry_rate = false;    // the source entry's rate was read
  Decimal rate;
  std::string rate_type;
};

struct State {
  Options options;
  // The batch in use.
  std::string batch_id, batch_bank, batch_source;
  Kind batch_kind = kPayment;
  // Whether the control record holds the batch in use as stored; a failed
  // document clears it (its cancel and rollback leave the record stale).
  bool batch_current = false;
  bool batch_reported = false, audit_reported = false;
  bool stop = false, views_open = false;
  // The run writes the batch in use itself (framework::BatchRowHeld): each
  // document's entry rolls its count and totals into the batch record, and
  // the row is written once, by WriteHeldBatch, before the run's
  // transaction commits or another batch takes the record. Only while the
  // run's documents share one transaction of the run's own, which a
  // failure or a stop undoes whole.
  bool hold_batch_row = false;
  // A failed document's part could not be taken out of the held batch
  // record: the run's transaction must be rolled back, not committed.
  bool batch_lost = false;
  // The next audit number of each bank, read at its first row.
  std::map<std::string, std::int32_t> next_audit;
  // The source codes found in (or added to) QMSRCE.
  std::set<std::string> codes_checked;
};

// One audit row: the document's values, or blanks for codes 8 and 12.
struct AuditRow {
  std::string bank, source_app, batch, entry;
  std::int16_t code = 0;
  const Transaction* transaction = nullptr;
  std::int32_t error_number = 0;
  std::string error_text, error_function, error_view;
};
inline AuditRow RowOf(std::string bank, std::string app, std::string batch, std::string entry,
                      std::int16_t code, const Transaction* t) {
  AuditRow row;
  row.bank = std::move(bank);
  row.source_app = std::move(app);
  row.batch = std::move(batch);
  row.entry = std::move(entry);
  row.code = code;
  row.transaction = t;
  return row;
}

// Opens and composes the six batch views (a failure is traced as "Error
// Composing QM Batch views"); closes them.
Status OpenBatchViews(Instance& in, const Slots& slots, State& st);
void CloseBatchViews(Instance& in, const Slots& slots, State& st);

// Reads the options once. A ledger's source code blank in the options is
// taken as "AP", "AR" or "PR"; a code missing from QMSRCE is added when a
// document of its ledger first needs it.
Status ReadOptions(Instance& in, const Slots& slots, State& st);

// Whether the bank is a cash book bank (read in QMBANK).
bool BankExists(Instance& in, const Slots& slots, const std::string& bank);

// Brings the document in: the batch in use or a new one, the entry and its
// detail line. 0 when it was brought in; otherwise its code, after its
// audit row was written.
std::int16_t BringIn(Instance& in, const Slots& slots, State& st, Engine engine,
                     const Transaction& t, const Source& src, const std::string& audit_app);

// Whether the document goes into the batch in use (UseBatch takes it
// without another batch).
bool BatchInUseTakes(const State& st, const Transaction& t, const Source& src);
// The batch in use written when its record holds changes not yet stored
// (while the run holds the row: State::hold_batch_row); 0, or the failure.
Status WriteHeldBatch(Instance& in, const Slots& slots, State& st);

// Writes an audit row (its number the bank's next); the first row of an
// instance posts 38306.
Status WriteAudit(Instance& in, const Slots& slots, State& st, const AuditRow& row);

// The 12-character entry reference of a document and its 24-character
// cheque number (the reference with the first twelve replaced).
std::string EntryReference(Engine engine, Kind kind, std::string_view reference,
                           std::string_view document);
std::string ChequeNumber(std::string_view reference, std::string_view entry_reference);

// The source batch and entry of a packed source number (zero: none).
bool UnpackSource(const Decimal& packed, std::string* batch, std::string* entry);

// A decimal whole number as its digits ("0" for zero).
std::string Digits(const Decimal& d);

// Message numbers.
inline constexpr std::int32_t kMsgPaymentBatch = 38300, kMsgReceiptBatch = 38302,
                              kMsgRefundBatch = 38304, kMsgAuditWritten = 38306,
                              kMsgFirstBatch = 38307, kMsgCaption = 38310,
                              kMsgReceivables = 38311, kMsgPayables = 38312,
                              kMsgNothing = 38313, kMsgMeterRefused = 37343;

}  // namespace qm::transactions::retrieval
