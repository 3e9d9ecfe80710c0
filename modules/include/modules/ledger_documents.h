// What the stand-ins of the ledger batches and documents that posting
// writes share (A/P payment batches AP0030, A/R receipt batches AR0041,
// refund batches AR0140, their documents, lines and optional fields, and
// the job-cost documents): a new batch numbered by Init, keys taken from the
// composed parent, the next number under the parent's keys, and the running
// count and amount a document adds to its batch.
//
// Every routine works on the hook's own instance through the template's
// routines and on composed partners through the runtime; none keeps state.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "framework/instance.h"
#include "framework/view_record.h"
#include "host/core/date_time.h"
#include "host/core/decimal.h"

namespace host::modules::ledger {

using qm::framework::Instance;

// Record initialisation of a batch view: on Init (not a clear or a
// generate) the batch after the highest of `type` (key 0 is type, number)
// is stored at once, open (status `open_status` in `status_field`), so that
// a caller's later Read and Update find it. `type_field` 0: a batch view
// keyed by the number alone.
Status NewBatchOnInit(Instance& in, std::int32_t type_field, const char* type,
                      std::int32_t number_field, std::int32_t status_field,
                      std::int16_t open_status);

// Copies `fields` (the same numbers in both views) from the view composed in
// partner slot `slot`; nothing when the slot is empty.
Status TakeFromPartner(Instance& in, int slot, std::initializer_list<std::int32_t> fields);

// Puts into `field` (a packed decimal without places or a 32-bit integer)
// one more than the highest value under the first `fixed` key-0 segments of
// the record (1 when there is none).
Status NumberNext(Instance& in, std::int32_t field, int fixed);

// Record initialisation of a job-cost document (a charge or a cost): the
// unique number `number_field` (32-bit) after the highest of the view, and
// the document number `document_field` (16) made of `prefix` and that number
// zero-filled to six digits ("CH000001").
Status NumberDocument(Instance& in, std::int32_t number_field, std::int32_t document_field,
                      const char* prefix);

// A packed decimal or integer field of the own record as a decimal.
core::Decimal DecimalOf(Instance& in, std::int32_t field);
Status PutDecimal(Instance& in, std::int32_t field, const core::Decimal& value);

// Record initialisation of a document, line or optional field: `fields`
// (the same numbers in both views) from the view composed in partner slot
// `slot`, then `number_field` numbered after the highest under the first
// `fixed` key-0 segments (no numbering when `number_field` is 0).
Status NewDocument(Instance& in, int slot, std::initializer_list<std::int32_t> fields,
                   std::int32_t number_field, int fixed);

// A document that its batch counts: its amount field, the field that keeps
// what the batch counted, and the batch's count and total fields (the batch
// composed in slot `batch_slot`).
inline constexpr std::int16_t kBatchTotalsHeld = 2;
struct CountedDocument {
  int batch_slot = 0;
  std::int32_t amount = 0, counted = 0, batch_count = 0, batch_total = 0;
};
// Insert: the document's absolute amount into `counted`, the insert, then 1
// and the amount added to its batch.
Status InsertCounted(Instance& in, const CountedDocument& d);
// Update: the update, then the batch's total moved by the change of the
// absolute amount since it was counted.
Status UpdateCounted(Instance& in, const CountedDocument& d);

// Adds `count` and `amount` to the count and amount fields of the batch
// composed in slot `slot` and updates it; nothing when the slot is empty.
// A batch in view mode kBatchTotalsHeld (AP0030::kModeTotalsHeld,
// AR0041::kModeTotalsHeld) is neither read nor updated: the sums go into
// its record as the view holds it, and the caller that set the mode writes
// them (a run that adds many documents to one batch writes it once).
Status AddToBatch(Instance& in, int slot, std::int32_t count_field, std::int32_t amount_field,
                  std::int32_t count, const core::Decimal& amount);

}  // namespace host::modules::ledger

namespace host::modules::ledger {

// The Bank Services line (BK0840) that each document of a batch writes
// while the batch posts: where the documents are (stand-alone slots of the
// posting view) and which of their fields, by name, give the line's values.
struct BankLines {
  int documents_slot = 0, lines_slot = 0;
  // The documents of the batch: their type field and value (null: none),
  // the batch number and their own number.
  const char* type_field = nullptr;
  const char* type = "";
  const char* batch_field = "CNTBTCH";
  const char* number_field = nullptr;
  // The bank and currency: fields of the batch, or (null) of the document.
  const char* batch_bank = nullptr;
  const char* document_bank = nullptr;
  const char* batch_currency = nullptr;
  const char* document_currency = nullptr;
  const char* reference = nullptr;
  const char* payor = nullptr;
  const char* document = nullptr;
  const char* date = nullptr;
  const char* amount = nullptr;
  const char* payor_text = nullptr;
  const char* rate_type = nullptr;
  const char* application = "";  // the line's source application
  std::int16_t transaction_type = 0;
  // Inserted already in status 3 (refunds), or inserted in status 1 and
  // then updated to 3 (payments, receipts).
  bool posted_at_insert = false;
};

// One Bank Services line (BK0840) as a ledger's posting writes it: line 1
// of the next serial of the bank, source and functional amounts the
// absolute amount, rate 1.
struct BankLine {
  std::string bank, application;
  std::int16_t type = 0, status = 1;
  std::string reference;
  core::Date date, fiscal_date;  // an empty fiscal date is not put
  core::Decimal batch, entry;
  std::string document, payor;
  core::Decimal amount;
  std::string rate_type, currency, payor_text, description, comment;
};
// Inserts the line through `line` (a BK0840 record, so that the layer over
// it sees the insert); *serial (when given) receives its serial.
Status InsertBankLine(const qm::framework::ViewRecord& line, const BankLine& l,
                      std::int32_t* serial = nullptr);

// Process of a batch posting view: every batch of the view opened in
// stand-alone slot `slot` whose number lies between the packed numbers of
// fields `from_field` and `to_field` of the own record (and, with
// `type_field` not 0, whose type field `type_field` of the batch is `type`)
// and whose status field `status_field` is 7 (ready to post) takes status 3
// (posted). A batch of another status is left as it is. With `lines`, the
// batch takes status 5 (being posted) first, each of its documents writes
// its Bank Services line, and then the batch takes status 3; a failure
// leaves the batch as it was.
Status PostReadyBatches(Instance& in, int slot, std::int32_t from_field, std::int32_t to_field,
                        std::int32_t type_field, const char* type, std::int32_t number_field,
                        std::int32_t status_field, const BankLines* lines = nullptr);

}  // namespace host::modules::ledger
