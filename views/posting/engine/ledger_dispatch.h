// The A/P, A/R and job-cost documents a posting run writes into the other
// ledgers: the per-detail dispatch, the ledger batch an entry's documents go
// into, the run's table of the ledger batches it created with their running
// totals, the check of those totals before the commit and the posting of
// the created batches after it; the A/P payment writer (ap_payments.cc).
//
// The ledger views are the module stand-ins opened by the run (opening.cc)
// and are written by field number (ViewRecord), as their modules number
// them. Everything up to the totals check runs inside the run's
// transaction and inside the entry's savepoint: the run state kept here is
// part of the batch run (BatchRun::ledgers), so that a refused entry gives
// back the batches and totals it added together with its rows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "framework/chain.h"
#include "framework/view_record.h"
#include "host/core/date_time.h"
#include "host/core/decimal.h"
#include "posting.h"

namespace qm::posting {

// A row of the run's created-batch table.
struct CreatedBatch {
  std::string kind;  // "CA  " receipts, "PY  " payments, "ARRF" refunds, "PM  " job cost
  std::int64_t number = 0;
  host::core::Decimal amount;
  std::int32_t count = 0;
  std::string document;           // job cost: the document number (16)
  std::int16_t transaction = 0;   // job cost: 5 charges, 7 costs
  // Receipt and payment batches: what the ledger's documents added to the
  // batch's count and total and the run has not written yet (the batch
  // view holds its totals, LedgerBatchTotalsWrite writes them).
  std::int32_t held_count = 0;
  host::core::Decimal held_amount;
};

// The run state of the ledger documents (emptied with the batch run).
struct LedgerRun {
  // Key (kind 3, bank 12, currency 3) and its ledger batch number.
  std::vector<std::pair<std::string, std::string>> keys;
  std::vector<CreatedBatch> created;
  std::string key;            // the entry's key
  std::string current_batch;  // the entry's ledger batch (7); blank: none yet
  bool refund = false;
  std::string description;    // the batch description (60)
  // The dispatch's browse of the detail's applied documents (QMBTSD) found
  // one and stands at it: the writers go on from there, not browse again.
  bool at_first_document = false;
  // Whether the batch `adjustments_batch` holds adjustment rows (QMBTAD):
  // looked for at its first applied document.
  std::string adjustments_batch;
  bool batch_adjustments = true;
  Status last_status = 0;     // the status of the writers' last failure
};

// What the A/P and A/R document writers share (ap_payments.cc,
// ar_receipts.cc).
namespace ledger_documents {
// The status a writer answers for a failure it has reported.
inline constexpr Status kFailed = 1000;
// The detail's allocation mode (ALLOCMODE of QM0011).
inline constexpr std::int16_t kSelect = 0, kPrepay = 1, kUnapplied = 2, kApplyDocument = 3;
// Instance mode 10 of the ledger views.
inline constexpr std::int16_t kModeAny = 10;
// A document's match text while it is written, blanked before it is kept.
inline constexpr std::string_view kMarker = "~DONOTKEEP~";
// A writer's failure: `s` kept as the run's last status and the diagnostic
// of `what` posted with `s` (an error) or kFailed; answers kFailed.
Status Failed(Instance& in, std::string_view what, Status s);
// A document's fields its last steps put.
struct ClosingFields {
  std::int32_t match, source, drill_type, drill_link;
};
// A document's last steps on `s`: verified, its match text blanked where the
// writer left kMarker, and the drill-down to the posted entry ("QM" in
// `source`, type 1, the entry's link).
void Close(Instance& in, Chain& s, const ViewRecord& document, const ClosingFields& f);
// A document's text by the bank's choice in `choice_field` (SENDAPDESC,
// SENDAPPAY, SENDARDESC, SENDARPAY), composed for `ledger` ("AP", "AR").
std::string BankChoiceText(Instance& in, std::string_view choice_field, std::string_view ledger);
// A job-related applied document with Project and Job Costing active: its
// line carries the document's job-cost lines.
bool JobCostLinesNeeded(Instance& in, const ViewRecord& sd);
}  // namespace ledger_documents

// The keys a run may hold: the 50th distinct key fails its entry.
inline constexpr std::size_t kLedgerKeyLimit = 49;

// True when the entry's rate block `block` ("BK2GL", "BT2GL", "MS2GL") has
// a source currency other than its home currency.
bool ForeignBlock(const ViewRecord& header, std::string_view block);

// The currencies of the entry's three rate blocks, read once per document:
// the bank's (BK2GL), the entry's (BT2GL) and the vendor's or customer's
// (MS2GL), each with its home currency.
struct Currencies {
  std::string bank, bank_home, entry, entry_home, customer, customer_home;
  bool BankForeign() const { return bank != bank_home; }
  bool EntryForeign() const { return entry != entry_home; }
  bool CustomerForeign() const { return customer != customer_home; }
};
Currencies CurrenciesOf(const ViewRecord& header);

// One of the ledger documents' own readers (kLedgerSubDetails ...), opened
// at its first use; an empty record when it cannot be opened.
ViewRecord LedgerReader(Instance& in, int slot);

// At the entry's first detail (XApiBctlGet): the key of the entry's ledger
// batch and the batch number the run already holds for it (blank: none).
void LedgerBatchGet(Instance& in, const ViewRecord& header, const ViewRecord& detail);
// The document of an allocating detail (A/P payment, A/R receipt or
// refund): 0, or 1000 when the entry is refused (38018 posted).
Status SubledgerDocumentDispatch(Instance& in, const ViewRecord& header, const ViewRecord& detail);
// The current ledger batch made sure of and set up for the entry
// (XApiPostGetBtchID): 0, or 1000 with the run-failed flag set.
Status LedgerBatchSetUp(Instance& in, const ViewRecord& header, const ViewRecord& detail);
// A saved document's amount into the running totals of the current batch's
// row of `kind` ("PY", "CA" or "ARRF").
void LedgerBatchTotalAdd(Instance& in, std::string_view kind, const ViewRecord& header,
                         const ViewRecord& detail);
// A created-batch row.
void LedgerBatchRowAdd(Instance& in, CreatedBatch row);

// False when the batch being posted holds no adjustment rows, so that its
// documents' adjustment lines need no browse. The run adds no adjustment
// rows to the batch it posts (it only deletes some), so one look per batch
// answers for all its documents.
bool BatchAdjustmentsHeld(Instance& in);

// The adjustment lines of the applied document `sd` into the ledger's
// adjustment-line view at `slot` (XApiPostAPadj, XApiPostARadj): 0, or
// 1000 with `message` posted naming the ledger batch.
Status LedgerAdjustmentLines(Instance& in, const ViewRecord& sd, int slot, std::int32_t message,
                             std::string_view diagnostic);

// Where a ledger document's optional fields go: the ledger ("AP", "AR"),
// the optional-field setup's switch of that ledger ("SWAP", "SWAR"), the
// ledger's own setup view and the location it keeps for the document, and
// the document's optional-field view with its fields OPTFIELD, VALUE and
// TYPE at `first`, `first` + 1 and + 2.
struct LedgerFieldTarget {
  std::string_view ledger, setup_switch;
  int ledger_setup, target;
  std::int32_t first;
  std::int16_t location;
  std::string_view diagnostic;
};
// The document's optional fields from the entry header's values: those the
// optional-field setup and the ledger's setup take, each inserted or, when
// the document has it already, updated.
Status LedgerOptionalFields(Instance& in, const LedgerFieldTarget& t);

// The posting-journal row of the current applied document (PostJrnlSbDtlAdd),
// held by its view until PostJrnlSbDtlPost writes the document's rows.
Status PostJrnlSbDtlAdd(Instance& in);
Status PostJrnlSbDtlPost(Instance& in);

// ---- The writers ----
// XApiPostAP: the A/P payment of the current detail.
Status ApPaymentPost(Instance& in, const ViewRecord& header, const ViewRecord& detail,
                     std::string_view description, std::string_view reference);
// The refund's cheque number (its field 39) from the entry's reference: the
// reference's digits as typed up to nine characters; a longer one
// right-aligned in twelve and its last nine taken.
std::string RefundChequeDigits(std::string_view reference);
// The refund's description: the text composed by the bank's choice, trimmed,
// cut to 51 characters, and "(From QM)" (60 at most).
std::string RefundDescription(std::string_view composed);
// XApiPostAR or XApiPostARRefund: the A/R receipt or refund of the current
// detail.
Status ArDocumentPost(Instance& in, const ViewRecord& header, const ViewRecord& detail,
                      std::string_view description, std::string_view reference);

}  // namespace qm::posting
