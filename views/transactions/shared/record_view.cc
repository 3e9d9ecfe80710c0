/*
 * Fills defaults into new records, numbers detail lines, keeps a parent's line count and builds
 * hook sets for views. The default fillers look fields up by name or type in the view definition
 * and keep the numbers found in per-instance form state, so later records skip the search. A field
 * number of 0 means the view has no such field, and the rate filler passes over it. Functions that
 * depend on a parent view reach it through composed pair 0, whose instance is 0 when none is
 * attached.
 */
#include "record_view.h"

#include <cstring>
#include <string>
#include <vector>

#include "framework/forms/process_form.h"
#include "framework/message_posting.h"
#include "framework/forms/single_block.h"
#include "framework/session_block.h"
#include "framework/slots.h"
#include "host/core/bytes.h"
#include "host/core/date_time.h"
#include "host/core/decimal.h"
#include "host/db/cursor.h"
#include "host/runtime/subview_calls.h"
#include "host/services/session.h"

namespace qm::transactions {

using framework::FieldOf;

// Leaves the field as it was when the instance has no session. The session's date is a separate
// value from the clock's day that FillToday writes.
void FillSessionDate(Instance& in, std::int32_t field) {
  if (host::services::Session* s = framework::SessionOf(in))
    framework::SetFieldDate(in, field, s->date());
}

// The session's clock takes precedence; the system clock serves only an instance without a
// session.
host::core::Date TodayOf(Instance& in) {
  host::services::Session* s = framework::SessionOf(in);
  const host::core::Clock& clock = s != nullptr ? s->clock() : host::core::SystemClock();
  return clock.Today();
}

void FillToday(Instance& in, std::int32_t field) { framework::SetFieldDate(in, field, TodayOf(in)); }

namespace {

// What the record defaults look up by the definition, once per instance:
// the stored date fields, and the rate fields of each block prefix.
struct DefaultFields {
  // A separate flag, because an empty list is a valid result: a view without date fields would
  // otherwise be scanned again for every record.
  bool dates_found = false;
  std::vector<std::int32_t> dates;
  struct Rates {
    std::string prefix;
    std::int32_t type, rate, operation, method;
  };
  // Grows by one entry for each new prefix, so a pointer to an entry holds only until the next
  // emplace_back.
  std::vector<Rates> rates;
};

}  // namespace

namespace {

// Only defined date fields of block 0 count, and numbering starts at 1 because 0 stands for no
// field. The reference points into the instance's form state.
const std::vector<std::int32_t>& DateFields(Instance& in) {
  DefaultFields& known = framework::FormStateOf<DefaultFields>(in);
  if (!known.dates_found) {
    const framework::ViewDefinition& d = in.def();
    for (std::int32_t n = 1; n < static_cast<std::int32_t>(d.fields.size()); ++n)
      if (framework::FieldDefined(d, n) && d.fields[n].block == 0 &&
          FieldOf(d, n).type == host::core::FieldType::kDate)
        known.dates.push_back(n);
    known.dates_found = true;
  }
  return known.dates;
}

}  // namespace

void FillAllDates(Instance& in, void (*fill)(Instance&, std::int32_t)) {
  for (const std::int32_t n : DateFields(in)) fill(in, n);
}

void FillAllDates(Instance& in, host::core::Date date) {
  for (const std::int32_t n : DateFields(in)) framework::SetFieldDate(in, n, date);
}

void TraceLine(const Instance& in, std::string_view line) {
  if (host::services::Session* s = framework::SessionOf(in)) s->Trace(line);
}

// Answers the first defined field whose name matches exactly, or 0. The empty test comes first
// because name[0] may not be read on an empty view.
std::int32_t FieldNumber(const Instance& in, std::string_view name) {
  const framework::ViewDefinition& d = in.def();
  for (std::int32_t n = 1; n < static_cast<std::int32_t>(d.fields.size()); ++n) {
    if (!framework::FieldDefined(d, n)) continue;
    // The first letter first: most names differ there, and the whole
    // comparison measures the field's name.
    const char* field = FieldOf(d, n).name;
    if ((name.empty() || field[0] == name[0]) && name == field) return n;
  }
  return 0;
}

// Sets each block's rate type to "SP" and its rate to one; with `methods`, operation and method
// become 1 too, otherwise those two stay untouched. A prefix "X" looks for XRTTYP, XRATE, XOP and
// XDTMTH, and a block lacking some of them still gets the others.
void FillRateBlocks(Instance& in, std::span<const std::string_view> prefixes, bool methods) {
  DefaultFields& known = framework::FormStateOf<DefaultFields>(in);
  for (std::string_view prefix : prefixes) {
    const DefaultFields::Rates* r = nullptr;
    for (const DefaultFields::Rates& k : known.rates)
      if (k.prefix == prefix) r = &k;
    if (r == nullptr) {
      const std::string p(prefix);
      r = &known.rates.emplace_back(DefaultFields::Rates{p, FieldNumber(in, p + "RTTYP"),
                                                         FieldNumber(in, p + "RATE"),
                                                         FieldNumber(in, p + "OP"),
                                                         FieldNumber(in, p + "DTMTH")});
    }
    if (r->type != 0) framework::SetFieldText(in, r->type, "SP");
    if (r->rate != 0) framework::SetFieldDecimal(in, r->rate, host::core::Decimal(1, 0));
    if (!methods) continue;
    if (r->operation != 0) framework::SetFieldInt16(in, r->operation, 1);
    if (r->method != 0) framework::SetFieldInt16(in, r->method, 1);
  }
}

bool ParentComposed(const Instance& in) { return framework::ComposedPair(in, 0).instance != 0; }

// Does nothing without a parent. Copies run in order and stop at the first failure, so key fields
// copied before it keep their new values.
Status TakeParentKey(Instance& in, std::span<const KeyCopy> copies) {
  if (!ParentComposed(in)) return 0;
  for (const KeyCopy& c : copies) {
    const Status s = ::SvGet(framework::ComposedPair(in, 0), c.parent, in.FieldPtr(c.own),
                                      FieldOf(in.def(), c.own).size);
    if (framework::IsError(s)) return framework::HandBack(QM_OP_GET, s);
  }
  return 0;
}

namespace {

// A line number as its field holds it: a 16- or 32-bit integer, or digits.
std::int64_t SegmentNumber(const FieldRecord& f, const std::uint8_t* p) {
  if (f.type == host::core::FieldType::kInt32) return host::core::LoadAt<std::int32_t>(p);
  if (f.type == host::core::FieldType::kInt16) return host::core::LoadAt<std::int16_t>(p);
  // Characters other than digits are skipped, so "00012" gives 12 and an all-blank field gives 0.
  std::int64_t n = 0;
  for (int i = 0; i < f.size; ++i)
    if (p[i] >= '0' && p[i] <= '9') n = n * 10 + (p[i] - '0');
  return n;
}

void SetSegmentNumber(const FieldRecord& f, std::int64_t n, std::uint8_t* p) {
  if (f.type == host::core::FieldType::kInt32) {
    host::core::StoreAt(static_cast<std::int32_t>(n), p);
  } else if (f.type == host::core::FieldType::kInt16) {
    host::core::StoreAt(static_cast<std::int16_t>(n), p);
  } else {
    // Right-aligned with leading zeros: 42 in a five-byte field becomes "00042". A number with
    // more digits than the field has bytes leaves the field unchanged.
    const std::string digits = std::to_string(n);
    if (static_cast<int>(digits.size()) > f.size) return;  // a wrapped number would collide
    std::memset(p, '0', f.size);
    std::memcpy(p + f.size - digits.size(), digits.data(), digits.size());
  }
}

}  // namespace

bool GenerateRequested(const Instance& in) {
  return OperationOf(in) == QM_OP_RECORD_INIT_EX && KeyOf(in) == 0 &&
         (InitModeOf(in) == 10 || InitModeOf(in) == 11);
}

// Gives a new line the number after the last one under the same leading key fields: 8 after 7, or
// 1 when Last finds no line. When NumberFromCache answers true it has dealt with the request, and
// its status is the result.
Status NextLastSegment(Instance& in) {
  Status s = 0;
  if (framework::NumberFromCache(in, 1, &s)) return framework::DbHandBack(in, s);
  // Without a record cache the table itself holds every line.
  const framework::ViewDefinition& d = in.def();
  const auto& key0 = d.keys[0].fields;
  const std::int32_t last = key0.back();
  // The search starts from a copy of the current record, which supplies the leading key fields and
  // keeps the read from overwriting the record being built.
  std::vector<std::uint8_t> found(RecordImageOf(in));
  std::int64_t next = 1;
  const FieldRecord& f = FieldOf(d, last);
  if (CursorOf(in)->Last(0, static_cast<int>(key0.size()) - 1, found.data()) == 0)
    next = SegmentNumber(f, found.data() + f.offset) + 1;
  SetSegmentNumber(f, next, in.FieldPtr(last));
  return 0;
}

// Keeps `count_field` in the parent as a number of lines; any other parent field goes to the
// ordinary rollup. An update neither adds nor removes a line, so it leaves the count alone.
Status RollupCountingLines(Instance& in, std::int32_t count_field, std::int32_t parent_field,
                           std::int32_t operation, std::int32_t own_field,
                           const std::uint8_t* old_value, const std::uint8_t* new_value) {
  if (parent_field != count_field)
    return framework::VwRollup(in, parent_field, operation, own_field, old_value, new_value);
  if (operation == QM_OP_UPDATE) return 0;
  const QmViewHandle parent = framework::ComposedPair(in, 0);
  // The undo of a failed step hands the saved value as the new one.
  const int step = new_value == in.FieldPtr(own_field) ? 1 : -1;
  std::int16_t count = 0;
  Status s = ::SvGet(parent, count_field, &count, sizeof count);
  if (framework::IsError(s)) return s;
  count = static_cast<std::int16_t>(count + (operation == QM_OP_INSERT ? step : -step));
  return ::SvPut(parent, count_field, &count, sizeof count, 0);
}

framework::Hooks ShortPutHooks() {
  framework::Hooks h;
  framework::ShortPutWithoutRule(h);
  return h;
}

// Builds on the short-put hooks and replaces only the ones assigned here; the caller supplies the
// record defaults and the processing step.
framework::Hooks ShortPutProcessHooks(Status (*record_init)(Instance&),
                                      Status (*process)(Instance&)) {
  framework::Hooks h = ShortPutHooks();
  h.open = framework::SessionBlockOpen;
  h.close = framework::CloseWithSlots;
  h.record_init = record_init;
  h.get = framework::ProcessGet;
  h.process = process;
  return h;
}

// Answers 1 when the bank read succeeded. Otherwise it posts a message, merges an invalid-value
// status into the instance's pending status and answers 0, so the caller learns of the failure
// from both. A security refusal names the user and the code; every other error is reported as a
// missing bank.
int BankCodeChecked(Instance& in, std::string_view code, Status read) {
  if (!host::IsError(read)) return 1;
  constexpr Status kSecurityRefused = 9001;
  constexpr std::int32_t kBankMissing = 37363, kBankRefused = 37364;
  using framework::MessageArg;
  if (read == kSecurityRefused) {
    const host::services::Session* s = framework::SessionOf(in);
    framework::ErrPost(in, kBankRefused, MessageArg::Text(s != nullptr ? s->user_id() : ""),
                       MessageArg::Text(code));
  } else {
    framework::ErrPost(in, kBankMissing, MessageArg::Text(code));
  }
  framework::PendingOf(in) = framework::Merge(framework::PendingOf(in), framework::vs::kInvalidValue);
  return 0;
}

}  // namespace qm::transactions
