// What the batch views share: the error mirror fields, the refusal of a
// validation routine with its message, the instance modes in which they
// check nothing, and the other views' field numbers they read.
//
// Error mirror: when a validation routine refuses a value, ErrorMirrorSet
// puts the formatted message (its first 240 characters) into QMERRDESC, the
// routine's name (60 characters) into QMERRFUNC and the status into
// QMERRNUM. A later success leaves them as they are: a screen reads them
// after a refused put to show which check failed and why.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "QMBANK/layout.h"
#include "QMBTDT/layout.h"
#include "QMBTHD/layout.h"
#include "QMBTSD/layout.h"
#include "QMOPTIO/layout.h"
#include "framework/view_record.h"
#include "framework/definition.h"
#include "framework/instance.h"
#include "framework/routines.h"
#include "host/core/date_time.h"
#include "host/core/decimal.h"
#include "host/core/status.h"
#include "host/db/database.h"

namespace qm::batch {

using framework::Instance;
using framework::Status;

// The three mirror fields of one view.
struct ErrorMirror {
  std::int32_t number, description, function;
};

// Puts the mirror of a refusal: `status`, message `message` formatted with
// `texts` (up to three) and the routine's name.
void ErrorMirrorSet(Instance& in, const ErrorMirror& mirror, Status status,
                    std::string_view routine, std::int32_t message,
                    std::initializer_list<std::string_view> texts = {});

// A validation routine's refusal: posts `message` with `texts` as its
// arguments (priority 3) and, when `mirror` is given, sets the mirror with
// `status`. Answers 0, the validator's "invalid".
int Refuse(Instance& in, const ErrorMirror* mirror, Status status, std::string_view routine,
           std::int32_t message, std::initializer_list<std::string_view> texts = {});

// The field numbers 1 to N in order: the exposed list of a view whose
// fields are numbered without gaps.
template <std::size_t N>
constexpr std::array<std::int32_t, N> FieldsOneTo() {
  std::array<std::int32_t, N> e{};
  for (std::size_t n = 0; n < N; ++n) e[n] = static_cast<std::int32_t>(n + 1);
  return e;
}

// The exposed list of a view whose computed fields start after a gap: the
// stored fields 1 to LastStored, then FirstComputed to LastField.
template <std::int32_t LastStored, std::int32_t FirstComputed, std::int32_t LastField>
constexpr std::array<std::int32_t, LastStored + LastField - FirstComputed + 1> FieldsAroundGap() {
  std::array<std::int32_t, LastStored + LastField - FirstComputed + 1> e{};
  std::size_t i = 0;
  for (std::int32_t n = 1; n <= LastStored; ++n) e[i++] = n;
  for (std::int32_t n = FirstComputed; n <= LastField; ++n) e[i++] = n;
  return e;
}

// The per-field table of a batch view: the stored fields 1 to `last_stored` (the four audit fields follow
// the first `keys_before_audit` of them in the stored block), then the
// computed fields from `first_computed` (the numbers between are not
// defined). Description strings are
// `description_base` + the field number; presentations, the maintained
// attribute 0x10 and validation routines come by ranges of field numbers
// (a later range wins where two name one field).
struct FieldRange {
  std::int32_t first, last;
  constexpr bool Holds(std::int32_t n) const { return n >= first && n <= last; }
};
struct PresentedRange {
  FieldRange fields;
  const framework::Presentation* presentation;
};
struct CheckedRange {
  FieldRange fields;
  framework::Validator validate;
};
struct FieldTableShape {
  std::uint16_t description_base;
  std::int32_t keys_before_audit, last_stored, first_computed;
};
inline constexpr std::uint32_t kAttrMaintained = 0x10;

// A mask presentation whose text is application string `string`.
constexpr framework::Presentation Mask(std::uint16_t string) {
  return {'M', 0, string, nullptr, nullptr, nullptr};
}

template <std::size_t N>
constexpr std::array<framework::FieldEntry, N + 1> BatchFieldTable(
    FieldTableShape shape, std::span<const PresentedRange> presented,
    std::span<const FieldRange> maintained, std::span<const CheckedRange> checked) {
  std::array<framework::FieldEntry, N + 1> f{};
  f[0] = {0, -1, 0, nullptr, nullptr, 0, 0};
  for (std::int32_t n = 1; n <= static_cast<std::int32_t>(N); ++n) {
    framework::FieldEntry e{static_cast<std::uint16_t>(shape.description_base + n), 0, 0,
                            nullptr, nullptr, 0, 0};
    if (n <= shape.last_stored) {
      e.index = n <= shape.keys_before_audit ? n - 1 : n + 3;
    } else if (n < shape.first_computed) {
      f[n] = {0, -1, 0, nullptr, nullptr, 0, 0};  // the gap: not defined
      continue;
    } else {
      e.block = 1;
      e.index = n - shape.first_computed;
    }
    for (const PresentedRange& p : presented)
      if (p.fields.Holds(n)) e.presentation = p.presentation;
    for (const FieldRange& r : maintained)
      if (r.Holds(n)) e.attributes = kAttrMaintained;
    for (const CheckedRange& c : checked)
      if (c.fields.Holds(n)) e.validate = c.validate;
    f[n] = e;
  }
  return f;
}

// The status of a row or record that is not there.
inline constexpr Status kRowMissing = 1020;
// A read's answer as the batch views give it: every way of finding no row
// (1, 1020, 1021) is 1020.
constexpr Status ReadStatus(Status s) { return s == 1 || s == 1021 ? kRowMissing : s; }

// Instance modes in which the batch views check nothing and default nothing.
using framework::ChecksOff;

// True when every character of the text field is "0": a text key that
// counts as blank for numbering ("000000" is blank, six spaces are not).
bool ZeroKey(Instance& in, std::int32_t field);
// `n` written with `digits` digits and leading zeros.
std::string Digits(std::int64_t n, int digits);

// The setup rows AddOptionalDefaults last read for a filter (each row's
// code and default value), and where it read them: inside one write
// transaction of the view's connection (no other connection can write the
// file), with no write of the setup table and nothing that spoils every
// read (a rollback) since, the stored rows are as they were read, and a
// record's defaults take them without browsing the setup again. A run that
// writes many entries or lines reads the setup once per transaction, not
// twice per record.
struct OptionalSetupKept {
  bool known = false;
  std::string filter;
  std::vector<std::pair<std::string, std::string>> rows;
  std::uint64_t hold = 0;
  host::db::Database::WriteStamp stamp;
  std::uint64_t reads = 0;  // browses of the setup: one more at each
};

// The default optional fields of a record: for each row of the optional-
// field setup `setup` that `filter` selects (its location, marked for
// automatic insertion), a value row in `values` under the record's key
// (`put_key` puts it with the optional field's code) with the setup's
// default value, unless the record has that field already. Answers the
// first error. With `db` (the view's connection) and `kept`, the setup rows
// are kept there as OptionalSetupKept says.
Status AddOptionalDefaults(QmViewHandle values, QmViewHandle setup, const char* filter,
                           const std::function<Status(const std::string& field)>& put_key,
                           std::int32_t value_field, host::db::Database* db = nullptr,
                           OptionalSetupKept* kept = nullptr);

// Where a record's default optional fields were last completed: the
// record's key, the setup rows as kept then (their read) and the values
// view's records then (framework::RowsStamp).
struct OptionalDefaultsDone {
  bool known = false;
  std::string key;
  std::uint64_t setup_reads = 0;
  framework::RowsStamp values;
};

// AddOptionalDefaults for the record of `key` with the setup rows kept in
// `kept`, then `after` (when given); the pass is left out when `done`
// shows that the last one completed the same record's rows under the same
// setup rows and neither the setup nor the values view's records can have
// changed since: it would find every row and write nothing. A record's
// Process and its insert each complete its defaults, one after the other.
Status AddOptionalDefaultsOnce(QmViewHandle values, QmViewHandle setup, const char* filter,
                               std::string_view key,
                               const std::function<Status(const std::string& field)>& put_key,
                               std::int32_t value_field, host::db::Database* db,
                               OptionalSetupKept* kept, OptionalDefaultsDone* done,
                               const std::function<Status()>& after = nullptr);
// Whether the values view's records can have changed since `done` was
// taken for the record of `key` (the setup rows aside).
bool OptionalDefaultsStand(QmViewHandle values, std::string_view key, OptionalDefaultsDone* done);
// After a record's insert, its values view posted with it, when
// OptionalDefaultsStand held before the insert: the post wrote the
// pending rows and dropped none, so `done` takes the view's present stamp.
void OptionalDefaultsPosted(QmViewHandle values, OptionalDefaultsDone* done);

// The session's user ID, and the security right `resource` of that user
// (false when the host cannot say).
std::string SessionUser(const Instance& in);
bool UserHasRight(const Instance& in, std::string_view resource);

// Other views' layouts under the short names the batch views call them by:
// a field is named as its layout.h names it (header::BATCHID).
//
// The bank view QM0003, which the batch views read.
namespace bank {
using namespace setup::QMBANK;
inline constexpr int kCodeSize = 12;
}  // namespace bank

// The entry header view QM0010, which the other batch views read and put.
namespace header = QMBTHD;

// The detail line view QM0011, which its children (applied documents, job-cost
// lines) read and roll their amounts into.
namespace detail = QMBTDT;

// The applied-document view QM0012, which its children (document adjustments,
// job-cost sub-details) read and roll into.
namespace applied_row = QMBTSD;

// A decimal field of the own record (another view's through
// framework::ViewRecord). SetAmount is framework::SetFieldDecimal: a value
// that does not fit is refused by the field's name and the field kept.
host::core::Decimal Amount(Instance& in, std::int32_t field);
Status SetAmount(Instance& in, std::int32_t field, const host::core::Decimal& value);
// The view handles held in two 32-bit fields of a view (library, instance).
QmViewHandle HandlesIn(QmViewHandle view, std::int32_t library_field,
                       std::int32_t instance_field);
// The filter that selects the rows of one applied document (the key fields
// BATCHID, ENTRYNO, DETAILNO, DOCNUMBER and PAYNUMBER that the document's
// children share), values quoted.
std::string DocumentFilter(std::string_view batch, std::string_view entry,
                           std::string_view detail, std::string_view document,
                           std::int16_t payment);
// Deletes every row of `view` that `filter` selects (Init, browse, then
// FetchLock and Delete each); answers the last Delete's status, 0 when none.
Status DeleteRows(QmViewHandle view, const std::string& filter);

// Numbers a new record: the last key 0 segment `field` (a text of digits)
// becomes that of the last record with the same leading segments (pending
// records included while the revision cache takes the steps) plus `step`.
Status NumberLastSegment(Instance& in, std::int32_t field, std::int64_t step);

// One rate block of an entry: the foreign currency, its rate type and the
// rate stored on the entry (7 decimals), the date of the conversion.
struct StoredRate {
  std::string currency, rate_type;
  host::core::Decimal rate;
  host::core::Date date;
};
enum class Converted { kDone, kNoConverter, kRateRefused, kOverflow };
// Converts `amount` between the block's currency and `functional` (from the
// block's currency when `to_functional`) at the block's stored rate, with
// the operation the rate table gives the pair, rate type and date (multiply
// when it has none); the result is rounded to the target currency's
// decimals. *out is written only with kDone.
Converted ConvertAtStoredRate(Instance& in, const StoredRate& block, std::string_view functional,
                              const host::core::Decimal& amount, bool to_functional,
                              host::core::Decimal* out);

// The options view QM0001.
namespace options = setup::QMOPTIO;

}  // namespace qm::batch
