// What the transaction, history and posting-journal record views share: the
// per-field table built from a layout (layout.h of each view), the defaults
// a new record starts with, the key a composed child takes from its parent,
// the next number of a generated last key segment and the roll-up that
// counts lines.
//
// Defaults are set during RecordInitHook, after the template blanked the
// record (texts blank, numbers and amounts zero, dates empty), so a view
// writes only the defaults that differ from blank.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "framework/definition.h"
#include "framework/forms/single_block.h"
#include "framework/hooks.h"
#include "framework/perview/perview_validators.h"
#include "framework/instance.h"
#include "framework/routines.h"
#include "host/core/date_time.h"
#include "framework/slots.h"

namespace qm::transactions {

using framework::FieldEntry;
using framework::FieldRecord;
using framework::Instance;
using framework::Status;

// True for the four audit fields, which have field records but no number.
constexpr bool AuditField(std::string_view name) {
  return name == "AUDTDATE" || name == "AUDTTIME" || name == "AUDTUSER" || name == "AUDTORG";
}

// The per-field table of a layout: stored fields numbered 1... in stored
// order without the audit fields, then the computed fields; field n's
// description is application string `descriptions` + n.
template <std::int32_t Last>
constexpr std::array<FieldEntry, Last + 1> RecordFields(std::span<const FieldRecord> stored,
                                                        std::span<const FieldRecord> computed,
                                                        std::uint16_t descriptions) {
  std::array<FieldEntry, Last + 1> f{};
  f[0] = {0, -1, 0, nullptr, nullptr, 0, 0};
  std::int32_t n = 0;
  for (std::size_t i = 0; i < stored.size(); ++i)
    if (!AuditField(stored[i].name))
      ++n, f[n] = {static_cast<std::uint16_t>(descriptions + n), 0, static_cast<std::int32_t>(i),
                   nullptr, nullptr, 0, 0};
  for (std::size_t i = 0; i < computed.size(); ++i)
    ++n, f[n] = {static_cast<std::uint16_t>(descriptions + n), 1, static_cast<std::int32_t>(i),
                 nullptr, nullptr, 0, 0};
  return f;
}

// The per-field table of a layout without computed fields whose field
// `code` (the bank) must not be blank.
template <std::int32_t Last>
constexpr std::array<FieldEntry, Last + 1> CodedRecordFields(std::span<const FieldRecord> stored,
                                                             std::uint16_t descriptions,
                                                             std::int32_t code) {
  auto f = RecordFields<Last>(stored, {}, descriptions);
  f[code].validate = framework::ValidCodeNotBlank;
  return f;
}

// The field numbers 1 to Last in order (every field exposed).
template <std::int32_t Last>
constexpr std::array<std::int32_t, Last> AllFields() {
  std::array<std::int32_t, Last> e{};
  for (std::int32_t n = 0; n < Last; ++n) e[n] = n + 1;
  return e;
}

// A subview-list entry opened with no flags of its own.
constexpr framework::SubviewEntry Sub(const char* roto_id) { return {roto_id, 0, 0, 0, 0}; }

// ---- Defaults ----
//
// Texts, integers and decimals are set with the framework's own-field
// writers (SetFieldText, SetFieldInt16, ... in routines.h).

// The session date, the "current date" of a new record.
void FillSessionDate(Instance& in, std::int32_t field);
// Today by the session's clock (the system clock without a session).
host::core::Date TodayOf(Instance& in);
void FillToday(Instance& in, std::int32_t field);
// Every date field of the stored block set by `fill` (FillSessionDate or
// FillToday); the audit date is left to the store.
void FillAllDates(Instance& in, void (*fill)(Instance&, std::int32_t));
// Every date field of the stored block set to `date` (TodayOf: the clock is
// read once for all of them).
void FillAllDates(Instance& in, host::core::Date date);

// The four rate blocks of a header (bank, entry, payee into G/L, named by
// their prefixes): rate type "SP", rate 1, rate operator and date-match
// method 1. A prefix the view lacks is skipped.
// Without `methods` only the rate types and rates are set.
void FillRateBlocks(Instance& in, std::span<const std::string_view> prefixes, bool methods = true);

// One line to the session's trace; nothing without a session.
void TraceLine(const Instance& in, std::string_view line);

// The number of a field by name, or 0 when the view has none.
std::int32_t FieldNumber(const Instance& in, std::string_view name);

using framework::NoChangeRule;

// The hooks of a plain table view: the short Put with no rule of its own.
framework::Hooks ShortPutHooks();
// The hooks of a process view with the short Put: its session block opened
// at Open, its slots closed at Close, the process form's Get, and the
// view's own record initialisation and Process.
framework::Hooks ShortPutProcessHooks(Status (*record_init)(Instance&),
                                      Status (*process)(Instance&));

// ---- Composition ----

// A key field taken from the composed parent: own field <- parent field.
struct KeyCopy {
  std::int32_t own;
  std::int32_t parent;
};
// True while a parent view is composed in slot 0.
bool ParentComposed(const Instance& in);
// Copies each pair from the parent in slot 0; the first failing Get is
// answered (the fields copied before it stay).
Status TakeParentKey(Instance& in, std::span<const KeyCopy> copies);

// The last key-0 segment of the record becomes one more than the highest
// under the same leading segments (the first is 1: "0000000001" for a
// ten-digit text), counting the instance's pending records while its record
// cache takes its steps.
Status NextLastSegment(Instance& in);

// True when this initialisation asks for a generated last key segment
// (RecordInitEx in generate mode under a composed parent).
bool GenerateRequested(const Instance& in);

// ---- Roll-up ----

// The roll-up hook of a detail whose pair (any own field, `count_field` of
// the parent) counts lines: Insert adds one, Delete takes one away, Update
// changes nothing; every other pair is the template's sum. The undo of a
// failed step (old and new exchanged) takes back what the step did.
Status RollupCountingLines(Instance& in, std::int32_t count_field, std::int32_t parent_field,
                           std::int32_t operation, std::int32_t own_field,
                           const std::uint8_t* old_value, const std::uint8_t* new_value);

// ---- Bank codes ----

// The answer of a bank code check to the bank view's read of `code`
// (status `read`): 1 when it was read; else 0 after posting 37364 (the
// session's user, the code) for a bank the user's bank security refuses
// (9001), 37363 (the code) for any other failure, and marking the put
// refused, so that the field keeps its value.
int BankCodeChecked(Instance& in, std::string_view code, Status read);

}  // namespace qm::transactions
