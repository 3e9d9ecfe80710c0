// The field checks of the optional-field value views.
#include "optional_values_checks.h"

#include <cstring>

#include "framework/routines.h"
#include "host/core/bytes.h"
#include "location_cache.h"
#include "optional_values.h"
#include "value_conversion.h"

namespace qm::optional {
namespace {

using framework::Instance;
using framework::MessageArg;

constexpr std::int16_t kTypeValues[] = {1, 100, 6, 8, 9, 3, 4};
constexpr std::int32_t kTypeFirstString = 10863;

bool Blank(const std::uint8_t* p, int size) {
  for (int i = 0; i < size; ++i)
    if (p[i] != ' ' && p[i] != 0) return false;
  return true;
}

void Post(Instance& in, std::int32_t number, const MessageArg& a = {}, const MessageArg& b = {}) {
  framework::PostMessage(framework::SessionOf(in), number, a, b);
}

// The name of the record's TYPE from the TYPE list, or 0 after posting the
// internal error of `routine` (a TYPE the list does not hold).
std::int32_t TypeNameString(Instance& in, const char* routine) {
  const std::int16_t type = Int16Field(in, NumbersOf(ParamsOf(in)).type());
  for (std::size_t i = 0; i < std::size(kTypeValues); ++i)
    if (kTypeValues[i] == type) return kTypeFirstString + static_cast<std::int32_t>(i);
  InternalError(in, __LINE__, std::string(routine) + " type field not found in presentation list.");
  return 0;
}

// Refuses with `number` and the type's name (or the internal error).
int RefuseWithType(Instance& in, std::int32_t number, const char* routine) {
  if (const std::int32_t name = TypeNameString(in, routine); name != 0)
    Post(in, number, MessageArg::String(name));
  return 0;
}

}  // namespace

std::int32_t LocationNameString(std::int16_t location) { return location == 0 ? 10855 : 10856; }

int AlwaysValid(Instance&, std::int32_t, const std::uint8_t*) { return 1; }

int OptFieldValid(Instance& in, std::int32_t, const std::uint8_t* value) {
  if (in.mode == 10) return 1;
  if (host::Status s = LocationCacheLoad(in); framework::IsError(s)) {
    in.request.pending = s;
    return 0;
  }
  if (Blank(value, kCodeSize)) {
    Post(in, 39001);
    in.request.pending = framework::vs::kGeneral;
    return 0;
  }
  if (FindSetupRow(CacheOf(in), value) >= 0) return 1;
  Post(in, 39004, MessageArg::Text(std::string(reinterpret_cast<const char*>(value), kCodeSize)),
       MessageArg::String(LocationNameString(ParamsOf(in).location)));
  in.request.pending = 1020;
  return 0;
}

int LengthValid(Instance& in, std::int32_t, const std::uint8_t* value) {
  const std::int16_t length = host::core::LoadAt<std::int16_t>(value);
  if (Int16Field(in, NumbersOf(ParamsOf(in)).type()) == kTypeText) {
    if (length >= 1 && length <= kValueSize) return 1;
    Post(in, 39011, MessageArg::Text("60"));
    return 0;
  }
  if (TypeNameString(in, "LengthValid") == 0) return 0;
  return length == 0 ? 1 : RefuseWithType(in, 39012, "LengthValid");
}

int DecimalsValid(Instance& in, std::int32_t, const std::uint8_t* value) {
  const std::int16_t decimals = host::core::LoadAt<std::int16_t>(value);
  const std::int16_t type = Int16Field(in, NumbersOf(ParamsOf(in)).type());
  if (type == kTypeNumber) {
    if (decimals >= 0 && decimals <= 9) return 1;
    Post(in, 39008, MessageArg::Text("9"));
    return 0;
  }
  if (type == kTypeAmount) {
    if (decimals == 3) return 1;
    Post(in, 39009, MessageArg::Text("3"));
    return 0;
  }
  if (TypeNameString(in, "DecimalsValid") == 0) return 0;
  return decimals == 0 ? 1 : RefuseWithType(in, 39010, "DecimalsValid");
}

int AllowNullValid(Instance& in, std::int32_t, const std::uint8_t* value) {
  if (host::core::LoadAt<std::int16_t>(value) == 0) return 1;
  const std::int16_t type = Int16Field(in, NumbersOf(ParamsOf(in)).type());
  if (type == kTypeText || type == kTypeDate) return 1;
  return RefuseWithType(in, 39018, "AllowNullValid");
}

}  // namespace qm::optional
