// What the ledger batch and document stand-ins share (ledger_documents.h).
#include "modules/ledger_documents.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "framework/definition.h"
#include "framework/routines.h"
#include "framework/standalone_slots.h"
#include "host/core/bytes.h"
#include "host/core/field_type.h"
#include "host/runtime/subview_calls.h"
#include "framework/chain.h"
#include "framework/view_record.h"
#include "host/core/text.h"
#include "host/db/filter.h"
#include "modules/ap_layout.h"
#include "modules/ar_layout.h"
#include "modules/bk_layout.h"
#include <string>

namespace host::modules::ledger {

// Numbers, counts and posts batches and their documents for ledger views. On Init a batch takes
// the next number and is inserted at once; a document copies key fields from its composed partner,
// takes its own number, and on insert and update carries its amount into the batch's count and
// total. Posting collects the qualifying batch numbers, then takes each batch to status 3, in a
// transaction with its Bank Services lines if the caller describes them. The assertion lets
// AddToBatch test one mode value for AP and AR batches alike.
static_assert(AP0030::kModeTotalsHeld == kBatchTotalsHeld &&
              AR0041::kModeTotalsHeld == kBatchTotalsHeld);

using qm::framework::FieldOf;
using qm::framework::IsError;
using qm::framework::VwPut;

namespace {

// Decodes by field type first, then by size, so a packed decimal of 4 bytes is not taken for an
// integer. A field that is neither decimal nor 4 or 2 bytes long yields a default-constructed
// Decimal.
core::Decimal ValueAt(const qm::framework::FieldRecord& f, const std::uint8_t* p) {
  core::Decimal d;
  if (f.type == core::FieldType::kDecimal) {
    core::PackedRead(p, f.size, f.decimals, &d);
  } else if (f.size == 4) {
    d = core::Decimal::FromInt(core::LoadAt<std::int32_t>(p));
  } else if (f.size == 2) {
    d = core::Decimal::FromInt(core::LoadAt<std::int16_t>(p));
  }
  return d;
}

}  // namespace

core::Decimal DecimalOf(Instance& in, std::int32_t field) {
  return ValueAt(FieldOf(in.def(), field), in.FieldPtr(field));
}

// Builds the field's stored form in a buffer of exactly its size and passes it to VwPut. A decimal
// that PackedWrite refuses returns 1000 and leaves the field unput.
Status PutDecimal(Instance& in, std::int32_t field, const core::Decimal& value) {
  const qm::framework::FieldRecord& f = FieldOf(in.def(), field);
  std::vector<std::uint8_t> buffer(f.size);
  if (f.type == core::FieldType::kDecimal) {
    if (core::PackedWrite(value, f.size, f.decimals, buffer.data()) != 0) return 1000;
  } else {
    core::Decimal whole;
    // The fraction has to go before unscaled() is taken, because the unscaled digits include the
    // decimals: 12.50 held at two places would otherwise give 1250.
    value.Round(0, &whole);
    const auto n = static_cast<std::int64_t>(whole.unscaled());
    if (f.size == 4) {
      const auto v = static_cast<std::int32_t>(n);
      std::memcpy(buffer.data(), &v, 4);
    } else {
      const auto v = static_cast<std::int16_t>(n);
      std::memcpy(buffer.data(), &v, 2);
    }
  }
  return VwPut(in, field, buffer.data(), static_cast<std::int32_t>(buffer.size()), false);
}

// Takes the last record of key 0 and adds 1: after 41 comes 42, and 1 is used when Last does not
// answer 0. The count in `fixed` is passed on to Last; callers that number within a leading key
// field put that field before calling.
Status NumberNext(Instance& in, std::int32_t field, int fixed) {
  // Last fills this separate buffer, so the record being built in the instance keeps its values;
  // only the new number is put there.
  std::vector<std::uint8_t> last(RecordImageOf(in));
  core::Decimal next = core::Decimal::FromInt(1);
  if (CursorOf(in)->Last(0, fixed, last.data()) == 0) {
    const qm::framework::FieldRecord& f = FieldOf(in.def(), field);
    ValueAt(f, last.data() + f.offset).Add(core::Decimal::FromInt(1), &next);
  }
  return PutDecimal(in, field, next);
}

// Puts the next number and a readable document number made from it: prefix PY and number 42 give
// PY000042. The number field must have no decimals, since its unscaled digits are printed, and
// prefix and digits together must fit in 16 characters.
Status NumberDocument(Instance& in, std::int32_t number_field, std::int32_t document_field,
                      const char* prefix) {
  Status s = NumberNext(in, number_field, 0);
  if (IsError(s)) return s;
  char text[17] = {};
  const int n = std::snprintf(text, sizeof text, "%s%06lld", prefix,
                              static_cast<long long>(DecimalOf(in, number_field).unscaled()));
  return VwPut(in, document_field, text, n, false);
}

// Acts on Init only; for other operations it returns 0 without touching the record. Because the
// batch is inserted here, initializing the view already creates a row, which is why
// PostReadyBatches reaches batches by clearing and reading instead.
Status NewBatchOnInit(Instance& in, std::int32_t type_field, const char* type,
                      std::int32_t number_field, std::int32_t status_field,
                      std::int16_t open_status) {
  if (OperationOf(in) != QM_OP_INIT) return 0;
  Status s = 0;
  // The type goes in before the number, as NumberNext is then told to hold one key field fixed. A
  // type field of 0 means the batches have no type and share one sequence.
  if (type_field != 0) s = VwPut(in, type_field, type, static_cast<std::int32_t>(std::strlen(type)),
                                 false);
  if (!IsError(s)) s = NumberNext(in, number_field, type_field != 0 ? 1 : 0);
  if (!IsError(s)) s = VwPut(in, status_field, &open_status, sizeof open_status, false);
  if (!IsError(s)) s = qm::framework::VwInsert(in);
  return s;
}

// Copies fields that carry the same number in both views, using this view's sizes for the buffers.
// An uncomposed slot leaves the record as it is and counts as success; an error stops the copy,
// with the earlier fields already put.
Status TakeFromPartner(Instance& in, int slot, std::initializer_list<std::int32_t> fields) {
  const QmViewHandle partner = ComposedPair(in, slot);
  if (partner.instance == 0) return 0;
  for (std::int32_t field : fields) {
    const qm::framework::FieldRecord& f = FieldOf(in.def(), field);
    std::vector<std::uint8_t> value(f.size);
    Status s = SvGet(partner, field, value.data(), f.size);
    if (!IsError(s)) s = VwPut(in, field, value.data(), f.size, false);
    if (IsError(s)) return s;
  }
  return 0;
}

// The partner's fields come first because they can be the leading key fields within which
// NumberNext counts. A number field of 0 skips numbering.
Status NewDocument(Instance& in, int slot, std::initializer_list<std::int32_t> fields,
                   std::int32_t number_field, int fixed) {
  Status s = TakeFromPartner(in, slot, fields);
  if (!IsError(s) && number_field != 0) s = NumberNext(in, number_field, fixed);
  return s;
}

// Stores the absolute amount in the `counted` field as well, so that a later update knows what the
// batch total already includes. The document is inserted before the batch is touched, so a refused
// insert adds nothing to the totals.
Status InsertCounted(Instance& in, const CountedDocument& d) {
  const core::Decimal amount = DecimalOf(in, d.amount).Abs();
  Status s = PutDecimal(in, d.counted, amount);
  if (!IsError(s)) s = qm::framework::VwInsert(in);
  if (!IsError(s)) s = AddToBatch(in, d.batch_slot, d.batch_count, d.batch_total, 1, amount);
  return s;
}

// Moves the batch total by the change alone: with 100 counted and an amount now of 130, the batch
// gets 30; with 80 it gets -20. The document count is unchanged, hence the 0.
Status UpdateCounted(Instance& in, const CountedDocument& d) {
  const core::Decimal amount = DecimalOf(in, d.amount).Abs();
  core::Decimal moved;
  // The old counted amount must be read here, before PutDecimal overwrites it with the new one.
  amount.Sub(DecimalOf(in, d.counted), &moved);
  Status s = PutDecimal(in, d.counted, amount);
  if (!IsError(s)) s = qm::framework::VwUpdate(in);
  if (!IsError(s) && !moved.IsZero())
    s = AddToBatch(in, d.batch_slot, d.batch_count, d.batch_total, 0, moved);
  return s;
}

// Adds to a batch's count and total, or does nothing when no batch is composed. The count field
// must be a 4-byte integer and the amount field a 10-byte packed decimal with 3 places, as the
// buffers below assume.
Status AddToBatch(Instance& in, int slot, std::int32_t count_field, std::int32_t amount_field,
                  std::int32_t count, const core::Decimal& amount) {
  const QmViewHandle batch = ComposedPair(in, slot);
  if (batch.instance == 0) return 0;
  std::int16_t mode = 0;
  // In the held mode the totals are changed only in the batch view's current record: it is neither
  // reread, which would replace values not yet saved, nor updated here. Otherwise the stored batch
  // is read first and written back at the end. A mode that cannot be read counts as not held.
  const bool held = SvGet(batch, qm::framework::kFieldMode, &mode, sizeof mode) == 0 &&
                    mode == kBatchTotalsHeld;
  std::int32_t counted = 0;
  std::uint8_t total[10] = {};
  Status s = held ? 0 : SvRead(batch);
  if (!IsError(s)) s = SvGet(batch, count_field, &counted, sizeof counted);
  if (!IsError(s)) s = SvGet(batch, amount_field, total, sizeof total);
  if (IsError(s)) return s;
  core::Decimal sum;
  core::PackedRead(total, sizeof total, 3, &sum);
  sum.Add(amount, &sum);
  counted += count;
  core::PackedWrite(sum, sizeof total, 3, total);
  s = SvPut(batch, count_field, &counted, sizeof counted, 0);
  if (!IsError(s)) s = SvPut(batch, amount_field, total, sizeof total, 0);
  if (!IsError(s) && !held) s = SvUpdate(batch);
  return s;
}

}  // namespace host::modules::ledger

namespace host::modules::ledger {

namespace {

// The next serial of the bank's Bank Services lines.
std::int32_t NextSerial(const qm::framework::ViewRecord& lines, const std::string& bank) {
  // Browsing with 0 runs from the highest key down, so the first row fetched holds the bank's last
  // serial: 17 gives 18. A bank without lines starts at 1.
  const std::string filter = "BANK = " + db::FilterQuote(bank);
  if (IsError(SvBrowse(lines.view(), filter.c_str(), 0)) || SvFetch(lines.view()) != 0) return 1;
  return lines.I32(BK0840::SERIAL) + 1;
}

}  // namespace

// Writes one line under a new serial, with the amount unsigned and a rate of 1, so source and
// functional amounts are equal. It opens no transaction; the posting callers wrap it in theirs.
// `serial` may be null and is set only when the insert succeeded.
Status InsertBankLine(const qm::framework::ViewRecord& line, const BankLine& l,
                      std::int32_t* serial) {
  using qm::framework::Chain;
  // The serial is looked up before Init because the lookup browses the same view and would replace
  // the record being filled.
  const std::int32_t next = NextSerial(line, l.bank);
  Chain c;
  c.Run(SvInit, line)
      .PutText(line, BK0840::BANK, l.bank)
      .PutI32(line, BK0840::SERIAL, next)
      .PutI32(line, BK0840::LINE, 1)
      .PutText(line, BK0840::SRCEAPP, l.application)
      .PutI16(line, BK0840::TRANSTYPE, l.type)
      .PutI16(line, BK0840::STATUS, l.status)
      .PutText(line, BK0840::REFERENCE, l.reference)
      .PutText(line, BK0840::IDREMIT, l.reference)
      .PutDay(line, BK0840::DATEREMIT, l.date);
  // An empty fiscal date is not put, so the field keeps what Init gave it.
  if (!l.fiscal_date.IsEmpty()) c.PutDay(line, BK0840::DATEFISC, l.fiscal_date);
  c.PutDec(line, BK0840::BTCHNBR, l.batch)
      .PutDec(line, BK0840::ENTRYNBR, l.entry)
      .PutText(line, BK0840::SRCEDOCNUM, l.document)
      .PutText(line, BK0840::PAYORID, l.payor)
      .PutDec(line, BK0840::SRCEAMT, l.amount.Abs())
      .PutDec(line, BK0840::FUNCAMT, l.amount.Abs())
      .PutText(line, BK0840::RATETYPE, l.rate_type)
      .PutText(line, BK0840::SRCECURN, l.currency)
      .PutDec(line, BK0840::RATE, core::Decimal::FromInt(1))
      .PutText(line, BK0840::TEXTPAYOR, l.payor_text)
      .PutText(line, BK0840::TEXTDESC, l.description)
      .PutText(line, BK0840::COMMENT, l.comment)
      .Run(SvInsert, line);
  if (!c.failed() && serial != nullptr) *serial = next;
  return c.status();
}

namespace {

// The Bank Services line of each document of batch `number` (the batch's
// record is current in `batches`).
Status WriteBankLines(Instance& in, const BankLines& l, int batch_slot,
                      const core::Decimal& number) {
  namespace sa = qm::framework::standalone;
  using qm::framework::Chain;
  using qm::framework::ViewRecord;
  // Both subviews have to be open before their records are taken below.
  for (int slot : {l.documents_slot, l.lines_slot})
    if (Status s = sa::SubviewEnsureOpen(in, slot); IsError(s)) return s;
  // Records with fields tables: the fields are named.
  const ViewRecord batch = qm::framework::SubviewRecord(in, batch_slot),
                   docs = qm::framework::SubviewRecord(in, l.documents_slot),
                   line = qm::framework::SubviewRecord(in, l.lines_slot);
  std::string filter;
  if (l.type_field != nullptr)
    filter = std::string(l.type_field) + " = " + db::FilterQuote(l.type) + " AND ";
  filter += std::string(l.batch_field) + " = " + number.ToString();
  // The document numbers are gathered first, since the loop below clears and rereads the same view
  // and would disturb a browse still in progress.
  std::vector<core::Decimal> numbers;
  Status s = SvBrowse(docs.view(), filter.c_str(), 1);
  while (!IsError(s) && SvFetch(docs.view()) == 0) numbers.push_back(docs.Dec(l.number_field));
  for (const core::Decimal& n : numbers) {
    Chain c;
    c.Run(SvRecordClear, docs);
    if (l.type_field != nullptr) c.PutText(docs, l.type_field, l.type);
    c.PutDec(docs, l.batch_field, number).PutDec(docs, l.number_field, n).Run(SvRead, docs);
    // Bank and currency each come from the batch if a batch field is named for them, otherwise
    // from the document.
    const std::string bank = core::Trimmed(
        l.batch_bank != nullptr ? batch.Text(l.batch_bank) : docs.Text(l.document_bank));
    const std::string currency = l.batch_currency != nullptr ? batch.Text(l.batch_currency)
                                                             : docs.Text(l.document_currency);
    BankLine value;
    value.bank = bank;
    value.application = l.application;
    value.type = l.transaction_type;
    value.status = l.posted_at_insert ? 3 : 1;
    value.reference = docs.Text(l.reference);
    value.date = docs.Day(l.date);
    value.batch = number;
    value.entry = n;
    value.document = docs.Text(l.document);
    value.payor = docs.Text(l.payor);
    value.amount = docs.Dec(l.amount);
    value.rate_type = docs.Text(l.rate_type);
    value.currency = currency;
    value.payor_text = docs.Text(l.payor_text);
    c.Then([&] { return InsertBankLine(line, value); });
    // Without posted_at_insert the line is inserted in status 1 and then updated to 3, as two
    // separate writes; it is still the current record after InsertBankLine.
    if (!l.posted_at_insert) c.PutI16(line, BK0840::STATUS, 3).Run(SvUpdate, line);
    if (c.failed()) return c.status();
  }
  return 0;
}

}  // namespace

// Posts batches in status 7 whose number lies from `from` to `to`, both included, and whose type
// matches if there is a type field. With `lines`, each batch has its own transaction, so a failure
// ends the run but leaves the batches before it posted. `type` must have at least two characters
// when a type field is given.
Status PostReadyBatches(Instance& in, int slot, std::int32_t from_field, std::int32_t to_field,
                        std::int32_t type_field, const char* type, std::int32_t number_field,
                        std::int32_t status_field, const BankLines* lines) {
  namespace sa = qm::framework::standalone;
  Status s = sa::SubviewEnsureOpen(in, slot);
  if (IsError(s)) return s;
  const QmViewHandle batches = sa::SubviewPair(in, slot);
  core::Decimal from = DecimalOf(in, from_field), to = DecimalOf(in, to_field);
  s = SvBrowse(batches, "", 1);
  // Numbers are collected before any posting because set_status clears and rereads the view being
  // browsed.
  std::vector<std::int64_t> ready;
  while (!IsError(s) && SvFetch(batches) == 0) {
    std::uint8_t number[5] = {};
    std::int16_t status = 0;
    char kind[2] = {' ', ' '};
    SvGet(batches, number_field, number, sizeof number);
    SvGet(batches, status_field, &status, sizeof status);
    if (type_field != 0) SvGet(batches, type_field, kind, sizeof kind);
    core::Decimal n;
    core::PackedRead(number, sizeof number, 0, &n);
    // With a range of 10 to 20, batches 10 and 20 are both kept.
    if (status != 7 || n < from || to < n) continue;
    if (type_field != 0 && std::memcmp(kind, type, 2) != 0) continue;
    ready.push_back(static_cast<std::int64_t>(n.unscaled()));
  }
  for (std::int64_t n : ready) {
    std::uint8_t number[5] = {};
    core::PackedWrite(core::Decimal::FromInt(n), sizeof number, 0, number);
    // Read by key: Init would make a new batch.
    const auto set_status = [&](std::int16_t status) {
      Status r = SvRecordClear(batches);
      if (!IsError(r) && type_field != 0) r = SvPut(batches, type_field, type, 2, 0);
      if (!IsError(r)) r = SvPut(batches, number_field, number, sizeof number, 0);
      if (!IsError(r)) r = SvRead(batches);
      if (!IsError(r)) r = SvPut(batches, status_field, &status, sizeof status, 0);
      if (!IsError(r)) r = SvUpdate(batches);
      return r;
    };
    if (lines == nullptr) {
      if (IsError(s = set_status(3))) return s;
      continue;
    }
    if (IsError(s = qm::framework::TransactionBegin(in))) return s;
    // Besides setting status 5, this makes the batch the current record, from which WriteBankLines
    // may take bank and currency.
    s = set_status(5);
    if (!IsError(s)) s = WriteBankLines(in, *lines, slot, core::Decimal::FromInt(n));
    if (!IsError(s)) s = set_status(3);
    if (IsError(s)) {
      // Undoes status 5 together with any lines already written; the caller gets the status of the
      // step that failed, not that of the rollback.
      qm::framework::TransactionRollback(in);
      return s;
    }
    if (IsError(s = qm::framework::TransactionCommit(in))) return s;
  }
  return 0;
}

}  // namespace host::modules::ledger
