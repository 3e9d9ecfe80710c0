// The CS0012 conversion routines of the optional-field value views.
#include "value_conversion.h"

#include <algorithm>

#include "framework/slots.h"
#include "framework/compose/compose_routines.h"
#include "framework/routines.h"
#include "host/core/bytes.h"
#include "host/runtime/subview_calls.h"
#include "optional_values.h"
#include "optional_values_checks.h"

namespace qm::optional {
using framework::Instance;
using framework::IsError;

// Binds the shared value round trip to the fields of the optional-field value views. FieldsOf
// gathers the view's field numbers and the conversions kept in the instance state, and ValuesPair
// opens CS0012 and hands out its pair. A conversion that needs CS0012 takes the pair first and
// returns its error before converting anything, then leaves the work to the shared routine. Small
// helpers beside them serve callers such as the value check.
void SetInt16Field(Instance& in, std::int32_t field, std::int16_t value) {
  host::core::StoreAt(value, in.FieldPtr(field));
}

ValueFields FieldsOf(Instance& in) {
  const FieldNumbers n = NumbersOf(ParamsOf(in));
  return {n.type,  n.length,  n.decimals, n.value,
          kValIndex, kValIfText, &StateOf(in).conversions};
}

std::int32_t CalculateTypeFieldIndex(Instance& in) { return TypedFieldIndex(in, FieldsOf(in)); }

void BlankTypedFields(Instance& in, std::int32_t keep) {
  // The overload with three arguments is the shared routine, so this call does not come back to
  // itself.
  optional::BlankTypedFields(in, FieldsOf(in), keep);
}

host::Status ValuesPair(Instance& in, QmViewHandle* pair) {
  if (host::Status s = framework::SubviewEnsureOpen(in, kSlotValues); IsError(s)) {
    // The status of the failed opening survives in the trace line alone: the caller gets kGeneral,
    // and *pair stays untouched.
    TraceError(in, __LINE__,
               std::string(ParamsOf(in).table) + ": viewOpen Error [" + std::to_string(s) + "].");
    return framework::vs::kGeneral;
  }
  *pair = framework::ComposedPair(in, kSlotValues);
  return 0;
}

host::Status PutTypeCSOPTFD(Instance& in, QmViewHandle* pair) {
  if (host::Status s = ValuesPair(in, pair); IsError(s)) return s;
  return PutValueShape(in, FieldsOf(in), *pair);
}

host::Status ValueToTyped(Instance& in) {
  QmViewHandle pair{};
  if (host::Status s = ValuesPair(in, &pair); IsError(s)) return s;
  return optional::ValueToTyped(in, FieldsOf(in), pair);
}

host::Status TypedToValue(Instance& in, const void* buffer, std::int32_t size, bool verify) {
  QmViewHandle pair{};
  std::string text;
  host::Status s = ValuesPair(in, &pair);
  if (!IsError(s)) s = TypedValueToText(in, FieldsOf(in), pair, buffer, size, &text);
  if (IsError(s)) return s;
  // The put is told kValueSize, not the text's length, so the conversion has to deliver at least
  // that many characters.
  return framework::VwPut(in, NumbersOf(ParamsOf(in)).value, text.data(), kValueSize, verify);
}

host::Status ValueToText(Instance& in, std::string* text) {
  QmViewHandle pair{};
  if (host::Status s = ValuesPair(in, &pair); IsError(s)) return s;
  return optional::ValueToText(in, FieldsOf(in), pair, text);
}

bool BlankBytes(const std::uint8_t* p, int size) {
  return std::all_of(p, p + size, [](std::uint8_t c) { return c == ' ' || c == 0; });
}

std::string CodeOf(Instance& in) {
  // The explicit length keeps trailing blanks, so a short code still comes out 12 characters long.
  return std::string(reinterpret_cast<const char*>(in.FieldPtr(NumbersOf(ParamsOf(in)).opt_field)),
                     kCodeSize);
}

framework::MessageArg LocationArg(Instance& in) {
  return framework::MessageArg::String(LocationNameString(ParamsOf(in).location));
}

}  // namespace qm::optional
