// The field checks of the optional-field value views.
#include "optional_values_checks.h"

#include <cstring>

#include "framework/slots.h"
#include "framework/routines.h"
#include "host/core/bytes.h"
#include "location_cache.h"
#include "optional_values.h"
#include "value_conversion.h"

namespace qm::optional {
namespace {

using framework::Instance;
using framework::MessageArg;

// NUL counts as blank, so a zero-filled field is treated like a space-filled one.
bool Blank(const std::uint8_t* p, int size) {
  for (int i = 0; i < size; ++i)
    if (p[i] != ' ' && p[i] != 0) return false;
  return true;
}

void Post(Instance& in, std::int32_t number, const MessageArg& a = {}, const MessageArg& b = {}) {
  framework::PostMessage(framework::SessionOf(in), number, a, b);
}

// LENGTH, DECIMALS and ALLOWNULL are judged against the TYPE the row holds at that moment, so the
// result depends on TYPE being set before them.
std::int16_t TypeOf(Instance& in) { return FieldInt16(in, NumbersOf(ParamsOf(in)).type); }
std::int16_t Int16Of(const std::uint8_t* value) { return host::core::LoadAt<std::int16_t>(value); }

}  // namespace

std::int32_t LocationNameString(std::int16_t location) { return location == 0 ? 10855 : 10856; }

int AlwaysValid(Instance&, std::int32_t, const std::uint8_t*) { return 1; }

// The order matters: the cache must be loaded before the search, and the blank test precedes the
// search so that an empty code gets 39001 and not 39004. Each refusal sets the pending status,
// which the 0 or 1 result cannot carry.
int OptFieldValid(Instance& in, std::int32_t, const std::uint8_t* value) {
  if (in.InMode(framework::kModeSystemWriter)) return 1;
  // A failed load posts no message at this point; its status alone is passed on.
  if (host::Status s = LocationCacheLoad(in); framework::IsError(s)) {
    framework::PendingOf(in) = s;
    return 0;
  }
  if (Blank(value, kCodeSize)) {
    Post(in, 39001);
    framework::PendingOf(in) = framework::vs::kGeneral;
    return 0;
  }
  if (FindSetupRow(CacheOf(in), value) >= 0) return 1;
  Post(in, 39004, MessageArg::Text(std::string(reinterpret_cast<const char*>(value), kCodeSize)),
       MessageArg::String(LocationNameString(ParamsOf(in).location)));
  framework::PendingOf(in) = 1020;
  return 0;
}

// The length under test comes from the argument, the type from the row.
int LengthValid(Instance& in, std::int32_t, const std::uint8_t* value) {
  return LengthValidFor(in, TypeOf(in), Int16Of(value));
}

int DecimalsValid(Instance& in, std::int32_t, const std::uint8_t* value) {
  return DecimalsValidFor(in, TypeOf(in), Int16Of(value));
}

int AllowNullValid(Instance& in, std::int32_t field, const std::uint8_t* value) {
  return AllowNullValidFor(in, field, TypeOf(in), Int16Of(value));
}

}  // namespace qm::optional
