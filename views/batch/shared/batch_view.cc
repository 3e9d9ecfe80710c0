/*
 * Shared helpers that batch views call while they check, number and convert the values of a
 * record. A refusal posts its message and can also write it into three fields of the view's
 * record. Default optional fields are added in two layers: one pass inserts the missing rows from
 * setup rows it may keep, and a wrapper skips that pass while write stamps show nothing has
 * changed. The kept rows and the completion mark belong to the caller, so they are only useful if
 * the same objects are handed in again.
 */
#include "batch_view.h"

#include "QMOFD/layout.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "framework/message_posting.h"
#include "host/core/bytes.h"
#include "host/db/filter.h"
#include "host/services/currency_converter.h"
#include "host/services/rates.h"
#include "host/services/security.h"
#include "host/services/session.h"
#include "framework/view_record.h"
#include "host/runtime/subview_calls.h"

namespace qm::batch {

using namespace framework;

void ErrorMirrorSet(Instance& in, const ErrorMirror& mirror, Status status,
                    std::string_view routine, std::int32_t message,
                    std::initializer_list<std::string_view> texts) {
  std::string_view t[3];
  int i = 0;
  for (std::string_view text : texts)
    if (i < 3) t[i++] = text;
  // The buffer has exactly the description field's size and starts as spaces, so whatever the
  // formatter leaves unwritten is blank and the copy fills the field without a terminator.
  const int size = FieldOf(in.def(), mirror.description).size;
  std::vector<char> formatted(size, ' ');
  MessageFormat(in, message, t[0], t[1], t[2], formatted.data(), size);
  std::memcpy(in.FieldPtr(mirror.description), formatted.data(), size);
  SetFieldText(in, mirror.function, routine);
  SetFieldInt32(in, mirror.number, static_cast<std::int32_t>(status));
}

// The return value is 0 whatever `status` is; the status goes only to the mirror, so with a null
// `mirror` it is recorded nowhere here. Texts after the third are dropped.
int Refuse(Instance& in, const ErrorMirror* mirror, Status status, std::string_view routine,
           std::int32_t message, std::initializer_list<std::string_view> texts) {
  MessageArg args[3];
  int i = 0;
  for (std::string_view text : texts)
    if (i < 3) args[i++] = MessageArg::Text(text);
  ErrPost(in, message, args[0], args[1], args[2]);
  if (mirror != nullptr) ErrorMirrorSet(in, *mirror, status, routine, message, texts);
  return 0;
}

bool ZeroKey(Instance& in, std::int32_t field) {
  const std::uint8_t* p = in.FieldPtr(field);
  return std::all_of(p, p + FieldOf(in.def(), field).size, [](std::uint8_t c) { return c == '0'; });
}

// A negative number counts as 0, and a long one is not cut: 42 in 6 digits gives "000042", but
// 1234567 in 6 digits stays seven characters.
std::string Digits(std::int64_t n, int digits) {
  std::string text = std::to_string(n < 0 ? 0 : n);
  if (static_cast<int>(text.size()) < digits) text.insert(0, digits - text.size(), '0');
  return text;
}

namespace {

// Kept rows count only for the same filter, inside the same write hold, with the setup table's
// stamp still good. Without a database or a place to keep rows the answer is false, so the setup
// is browsed each time.
bool SetupStillAsRead(host::db::Database* db, OptionalSetupKept* kept, const char* filter) {
  if (db == nullptr || kept == nullptr || !kept->known || kept->filter != filter ||
      kept->hold != db->hold_serial() || !db->WriteHeld())
    return false;
  return db->StillGood(db->RowWritesOf(setup::QMOFD::kTable), &kept->stamp,
                       [](std::int64_t) { return true; });
}

}  // namespace

Status AddOptionalDefaults(QmViewHandle values, QmViewHandle setup, const char* filter,
                           const std::function<Status(const std::string& field)>& put_key,
                           std::int32_t value_field, host::db::Database* db,
                           OptionalSetupKept* kept) {
  // The setup rows' codes and default values (QM0500).
  namespace QMOFD = setup::QMOFD;
  OptionalSetupKept read;
  OptionalSetupKept& rows = kept != nullptr ? *kept : read;
  if (!SetupStillAsRead(db, kept, filter)) {
    // Cleared before the browse, so one that fails leaves `known` false and its rows are not
    // reused by a later call.
    rows.known = false;
    rows.rows.clear();
    // Where the rows are read: the stamp before the browse.
    const bool held = db != nullptr && db->WriteHeld();
    // With the stamp taken first, a setup write during the browse makes the rows look out of date;
    // a stamp taken afterwards would hide that write.
    if (held) {
      rows.hold = db->hold_serial();
      rows.stamp = db->StampOf(db->RowWritesOf(QMOFD::kTable));
    }
    Status s = SvBrowse(setup, filter, 1);
    while (!IsError(s) && SvFetch(setup) == 0) {
      const framework::ViewRecord r(setup);
      rows.rows.emplace_back(r.Text(QMOFD::OPTFIELD), r.Text(QMOFD::DEFVAL));
    }
    if (IsError(s)) return s;
    rows.filter = filter;
    // Rows read outside a write transaction serve this call only, since another connection could
    // change the setup before the next one.
    rows.known = held;
    ++rows.reads;
  }
  Status s = 0;
  for (const auto& [field, value] : rows.rows) {
    // A new record with the row's key: asked whether the row is there
    // (the pending rows over the table), and read when it is. A row that
    // is missing is inserted from this record, which the ask leaves as it
    // is: its key is put once, not again after an Init.
    s = SvInit(values);
    if (!IsError(s)) s = put_key(field);
    std::int32_t found = 0;
    if (!IsError(s) && !IsError(SvExists(values, &found)) && found != 0) {
      if (SvRead(values) == 0) continue;  // the record has it already
      // The row was reported but could not be read, so the record is built again from Init and its
      // key before the insert.
      s = SvInit(values);
      if (!IsError(s)) s = put_key(field);
    }
    // An empty default is not put: the new row keeps the value it had after Init and the key.
    if (!IsError(s) && !value.empty())
      s = framework::ViewRecord(values).PutText(value_field, value);
    if (!IsError(s)) s = SvInsert(values);
    // The first error ends the pass; rows inserted before it are not removed here.
    if (IsError(s)) break;
  }
  return IsError(s) ? s : 0;
}

// `kept` and `done` must not be null. Comparing the read counts ties the mark to one browse: if it
// was made at read 3 and another filter has since been browsed as read 4, the pass runs again.
Status AddOptionalDefaultsOnce(QmViewHandle values, QmViewHandle setup, const char* filter,
                               std::string_view key,
                               const std::function<Status(const std::string& field)>& put_key,
                               std::int32_t value_field, host::db::Database* db,
                               OptionalSetupKept* kept, OptionalDefaultsDone* done,
                               const std::function<Status()>& after) {
  const bool complete = done->setup_reads == kept->reads && SetupStillAsRead(db, kept, filter) &&
                        OptionalDefaultsStand(values, key, done);
  // Dropped before any work, so an error in the pass or in `after` leaves no mark and the next
  // call does the full pass.
  done->known = false;
  Status s = complete ? Status{0}
                      : AddOptionalDefaults(values, setup, filter, put_key, value_field, db, kept);
  // Runs even when the pass was skipped, and before the stamp is taken, so rows it writes to the
  // values view are covered by the new mark.
  if (!IsError(s) && after) s = after();
  if (!IsError(s) && kept->known) {
    done->key = std::string(key);
    done->setup_reads = kept->reads;
    done->known = framework::RowsStampOf(values, &done->values);
  }
  return s;
}

// True means the mark is for this key and the records still match its stamp.
bool OptionalDefaultsStand(QmViewHandle values, std::string_view key, OptionalDefaultsDone* done) {
  return done->known && done->key == key && framework::RowsStillAsStamped(values, &done->values);
}

// Renews only the stamp; key and read count stay. It sets the mark without checking it, so a call
// when the mark did not stand before the insert would vouch for rows nobody completed.
void OptionalDefaultsPosted(QmViewHandle values, OptionalDefaultsDone* done) {
  done->known = framework::RowsStampOf(values, &done->values);
}

std::string SessionUser(const Instance& in) {
  const host::services::Session* s = SessionOf(in);
  return s != nullptr ? s->user_id() : std::string();
}

bool UserHasRight(const Instance& in, std::string_view resource) {
  const host::services::Session* s = SessionOf(in);
  bool granted = false;
  return s != nullptr && host::services::HasRight(*s, resource, &granted) == 0 && granted;
}

host::core::Decimal Amount(Instance& in, std::int32_t field) {
  const FieldRecord& f = FieldOf(in.def(), field);
  host::core::Decimal d(0, f.decimals);
  host::core::PackedRead(in.FieldPtr(field), f.size, f.decimals, &d);
  return d;
}

Status SetAmount(Instance& in, std::int32_t field, const host::core::Decimal& value) {
  return framework::SetFieldDecimal(in, field, value);
}

// A view without an instance gives an empty handle.
QmViewHandle HandlesIn(QmViewHandle view, std::int32_t library_field,
                       std::int32_t instance_field) {
  std::int32_t library = 0, instance = 0;
  if (view.instance == 0) return {};
  SvGet(view, library_field, &library, sizeof library);
  SvGet(view, instance_field, &instance, sizeof instance);
  return {static_cast<std::uint32_t>(library), static_cast<std::uint32_t>(instance)};
}

std::string DocumentFilter(std::string_view batch, std::string_view entry,
                           std::string_view detail, std::string_view document,
                           std::int16_t payment) {
  using host::db::FilterQuote;
  return "BATCHID = " + FilterQuote(batch) + " AND ENTRYNO = " + FilterQuote(entry) +
         " AND DETAILNO = " + FilterQuote(detail) + " AND DOCNUMBER = " + FilterQuote(document) +
         " AND PAYNUMBER = " + std::to_string(payment);
}

// Rows are deleted one by one, stopping at the first failed delete with the earlier ones already
// gone. A view that is not open counts as having no rows.
Status DeleteRows(QmViewHandle view, const std::string& filter) {
  if (view.instance == 0) return 0;
  Status s = SvInit(view);
  if (!IsError(s)) s = SvBrowse(view, filter.c_str(), 1);
  Status last = 0;
  while (!IsError(s) && SvFetchLock(view) == 0) {
    last = SvDelete(view);
    if (IsError(last)) return last;
  }
  return IsError(s) ? s : last;
}

Status NumberLastSegment(Instance& in, std::int32_t field, std::int64_t step) {
  Status s = 0;
  // While the cache is switched off (instance mode 1) the record goes to the
  // table, so the table's last number counts, not a pending one.
  if (RevisionsTakeSteps(in) && NumberFromCache(in, step, &s)) return IsError(s) ? s : 0;
  const auto& key0 = in.def().keys[0].fields;
  // The lookup works on a copy: it supplies the leading key segments and receives the record
  // found, so the view's own record changes only in `field`.
  std::vector<std::uint8_t> last = RecordImageOf(in);
  const FieldRecord& f = FieldOf(in.def(), field);
  std::int64_t number = 0;
  if (CursorOf(in) != nullptr &&
      CursorOf(in)->Last(0, static_cast<int>(key0.size()) - 1, last.data()) == 0) {
    const std::string digits(reinterpret_cast<const char*>(last.data() + f.offset), f.size);
    number = std::strtoll(digits.c_str(), nullptr, 10);
  }
  // With "000041" last and a step of 1 the field becomes "000042"; with no earlier record the
  // number is the step itself.
  SetFieldText(in, field, Digits(number + step, f.size));
  return 0;
}

Converted ConvertAtStoredRate(Instance& in, const StoredRate& block, std::string_view functional,
                              const host::core::Decimal& amount, bool to_functional,
                              host::core::Decimal* out) {
  const host::services::Session* session = SessionOf(in);
  host::services::CurrencyConverter converter;
  if (session == nullptr || host::services::CurrencyConverter::Create(
                                *session, block.currency, functional, block.date, &converter) != 0)
    return Converted::kNoConverter;
  converter.SetRateType(block.rate_type);
  host::services::FoundRate found;
  auto operation = host::services::RateOperation::kMultiply;
  // Only the operation is taken from the rate table; the rate found there is ignored in favour of
  // the block's.
  if (host::services::LookupRate(session->data(), functional, block.rate_type, block.currency,
                                 block.date, &found) == 0)
    operation = found.operation;
  if (converter.ForceRate(block.rate, operation) != 0) return Converted::kRateRefused;
  const Status s = to_functional ? converter.ToFunctional(amount, out)
                                 : converter.ToSource(amount, out);
  // Overflow is told apart so a caller can report an amount too large; other conversion failures
  // count as a refused rate.
  if (s == host::status::kOverflow) return Converted::kOverflow;
  return s == 0 ? Converted::kDone : Converted::kRateRefused;
}

}  // namespace qm::batch
