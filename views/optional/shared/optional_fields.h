// What every optional-field view shares, the setup per location (QM0500)
// and the fourteen value views alike: the sizes of a code and a value, the
// seven value types and their TYPE list, the checks of LENGTH, DECIMALS and
// ALLOWNULL against the type, the internal error 39021 and the trace lines
// of a failed step, the text a message shows for a value, and the list of
// descriptions an instance meets (dumped to the trace at Close).
#pragma once

#include <cstdint>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/instance.h"
#include "framework/status_rules.h"
#include "host/core/optional_type.h"

namespace qm::optional {

inline constexpr int kCodeSize = 12;
inline constexpr int kValueSize = 60;

// A value view numbers its parent's key fields first (optional_values.h,
// FieldNumbers): field 1 is the parent's first key field, the batch number
// of a batch's values.
inline constexpr std::int32_t kValueParentKey = 1;

// Value types (TYPE) and the TYPE presentation list's values, in list order.
using ValueType = host::core::OptionalType;
using enum host::core::OptionalType;
inline constexpr const auto& kTypeListValues = host::core::kOptionalTypes;
// The names of the TYPE list's values (application strings 10863 to 10869).
inline constexpr std::uint16_t kTypeListStrings[] = {10863, 10864, 10865, 10866,
                                                     10867, 10868, 10869};

// The position of a type in the TYPE list, or -1.
constexpr int TypePosition(std::int16_t type) { return host::core::OptionalTypePosition(type); }

// Message 39021: an internal error of the view's own plumbing, with the
// diagnostic text, the source line and the view's source name.
void InternalError(const framework::Instance& in, int line, std::string_view text);
// One trace line "source(line) text   LOG ERROR!".
void TraceError(const framework::Instance& in, int line, std::string_view text);

// LENGTH, DECIMALS and ALLOWNULL against the record's TYPE: 1 valid; 0 after
// posting the refusal (39011 "60", 39012; 39008 "9", 39009 "3", 39010;
// 39018, each with the type's name where it has one), or after 39021
// "<check> type field not found in presentation list." for a TYPE outside
// the list. ALLOWNULL (field `field`) is first held to its list, 0 or 1
// (32706 with the field's description otherwise): its routine stands in for
// the list check the framework makes of a list field without one.
int LengthValidFor(const framework::Instance& in, std::int16_t type, std::int16_t length);
int DecimalsValidFor(const framework::Instance& in, std::int16_t type, std::int16_t decimals);
int AllowNullValidFor(const framework::Instance& in, std::int32_t field, std::int16_t type,
                      std::int16_t allow_null);

// A value as messages show it, from the canonical text the Common Services
// converter makes of it: dates (YYYYMMDD) as YYYY-MM-DD, times (HHMMSS..)
// as HH:MM:SS, anything else unchanged.
std::string DisplayedValue(std::int16_t type, std::string_view canonical);

// What an instance has learnt of one optional field's descriptions: its own
// (FDESC; none while not read) and those of its values, in the order met.
// Codes, values and descriptions are kept blank-padded as the records hold
// them.
struct FieldDescriptions {
  std::string code;
  std::optional<std::string> field;
  std::vector<std::pair<std::string, std::string>> values;

  const std::string* ValueOf(std::string_view value) const;
  // Updates the value's description, or appends the pair.
  void SetValue(const std::string& value, const std::string& description);
};

// The entry of `code` in a description list, or null.
FieldDescriptions* FindDescriptions(std::vector<FieldDescriptions>& list, std::string_view code);

// Writes `title`, then for every entry "    *** OPTFIELD = '...', FDESC = '...'"
// (a description not yet known as "*** NOT SET ***") and for each of its
// values "        VALUE = '...', VDESC = '...'", to the session's trace.
void TraceDescriptions(const framework::Instance& in, const std::string& title,
                       std::span<const FieldDescriptions> list);

// Message 39020: memory for a cache or a description cannot be had.
void PostNoMemory(const framework::Instance& in);

// Runs `step`, which may need memory: when none can be had, 39020 and
// status 1000 (the caller's state is as the step left it).
template <class Step>
host::Status WithMemory(const framework::Instance& in, Step step) {
  try {
    return step();
  } catch (const std::bad_alloc&) {
    PostNoMemory(in);
    return framework::vs::kGeneral;
  }
}

}  // namespace qm::optional
