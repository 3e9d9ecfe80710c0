// The CS0012 conversion routines of the optional-field value views.
#include "value_conversion.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "framework/blocklib.h"
#include "framework/compose_routines.h"
#include "framework/routines.h"
#include "host/core/bytes.h"
#include "host/runtime/subview_calls.h"
#include "optional_values.h"
#include "optional_values_checks.h"

namespace qm::optional {
namespace {

using framework::Instance;
using framework::IsError;

// CS0012's fields.
constexpr std::int32_t kCsValue = 2, kCsType = 5, kCsLength = 6, kCsDecimals = 7, kCsTextIn = 20,
                       kCsValIndex = 21;

std::int32_t SizeOf(Instance& in, std::int32_t field) {
  return framework::FieldOf(in.def(), field).size;
}

}  // namespace

void SetInt16Field(Instance& in, std::int32_t field, std::int16_t value) {
  host::core::StoreAt(value, in.FieldPtr(field));
}

std::int32_t CalculateTypeFieldIndex(Instance& in) {
  std::int32_t index = kValIfText;
  switch (FieldInt16(in, NumbersOf(ParamsOf(in)).type())) {
    case kTypeAmount: index = kValIfMoney; break;
    case kTypeNumber: index = kValIfNum; break;
    case kTypeInteger: index = kValIfLong; break;
    case kTypeYesNo: index = kValIfBool; break;
    case kTypeDate: index = kValIfDate; break;
    case kTypeTime: index = kValIfTime; break;
    default: break;
  }
  host::core::StoreAt(index, in.FieldPtr(kValIndex));
  return index;
}

void BlankTypedFields(Instance& in, std::int32_t keep) {
  for (std::int32_t f = kValIfText; f <= kValIfTime; ++f)
    if (f != keep) host::core::FieldBlank(framework::FieldOf(in.def(), f).shape(), in.FieldPtr(f));
}

host::Status PutTypeCSOPTFD(Instance& in, QmViewHandle* pair) {
  if (host::Status s = framework::SubviewEnsureOpen(in, kSlotValues); IsError(s)) {
    TraceError(in, __LINE__,
               std::string(ParamsOf(in).table) + ": viewOpen Error [" + std::to_string(s) + "].");
    return framework::vs::kGeneral;
  }
  *pair = in.slots[kSlotValues].pair;
  const FieldNumbers n = NumbersOf(ParamsOf(in));
  framework::FieldBlock* block = framework::BlockBegin(pair->library, pair->instance);
  framework::BlockField(block, kCsType, in.FieldPtr(n.type()), 2);
  framework::BlockField(block, kCsLength, in.FieldPtr(n.length()), 2);
  framework::BlockField(block, kCsDecimals, in.FieldPtr(n.decimals()), 2);
  const host::Status s = framework::BlockPut(block, 0);
  if (IsError(s)) InternalError(in, __LINE__, "PutTypeCSOPTFD viewBlkPut failed.");
  return s;
}

host::Status TypedFieldOfCS(Instance&, QmViewHandle pair, std::int32_t* k) {
  return SvGet(pair, kCsValIndex, k, sizeof *k);
}

host::Status ValueToTyped(Instance& in) {
  const std::int32_t index = CalculateTypeFieldIndex(in);
  QmViewHandle pair{};
  host::Status s = PutTypeCSOPTFD(in, &pair);
  if (IsError(s)) return s;
  const std::int32_t value_field = NumbersOf(ParamsOf(in)).value();
  s = SvPut(pair, kCsTextIn, in.FieldPtr(value_field), kValueSize, 0);
  if (IsError(s)) return s;
  std::int32_t k = 0;
  if (s = TypedFieldOfCS(in, pair, &k); IsError(s)) return s;
  std::vector<std::uint8_t> typed(SizeOf(in, index));
  if (s = SvGet(pair, k, typed.data(), static_cast<std::int32_t>(typed.size()));
      IsError(s))
    return s;
  std::memcpy(in.FieldPtr(index), typed.data(), typed.size());
  BlankTypedFields(in, index);
  return 0;
}

host::Status TypedToValue(Instance& in, const void* buffer, std::int32_t size, bool verify) {
  QmViewHandle pair{};
  host::Status s = PutTypeCSOPTFD(in, &pair);
  if (IsError(s)) return s;
  std::int32_t k = 0;
  if (s = TypedFieldOfCS(in, pair, &k); IsError(s)) return s;
  if (s = SvPut(pair, k, buffer, size, 0); IsError(s)) return s;
  char text[kValueSize];
  if (s = SvGet(pair, kCsValue, text, kValueSize); IsError(s)) return s;
  return framework::VwPut(in, NumbersOf(ParamsOf(in)).value(), text, kValueSize, verify);
}

host::Status ValueToText(Instance& in, std::string* text) {
  const std::int32_t index = CalculateTypeFieldIndex(in);
  QmViewHandle pair{};
  host::Status s = PutTypeCSOPTFD(in, &pair);
  if (IsError(s)) return s;
  std::int32_t k = 0;
  if (s = TypedFieldOfCS(in, pair, &k); IsError(s)) return s;
  if (s = SvPut(pair, k, in.FieldPtr(index), SizeOf(in, index), 0); IsError(s))
    return s;
  char out[kValueSize];
  if (s = SvGet(pair, kCsValue, out, kValueSize); IsError(s)) return s;
  text->assign(out, kValueSize);
  return 0;
}

bool BlankBytes(const std::uint8_t* p, int size) {
  return std::all_of(p, p + size, [](std::uint8_t c) { return c == ' ' || c == 0; });
}

std::string CodeOf(Instance& in) {
  return std::string(reinterpret_cast<const char*>(in.FieldPtr(NumbersOf(ParamsOf(in)).opt_field())),
                     kCodeSize);
}

framework::MessageArg LocationArg(Instance& in) {
  return framework::MessageArg::String(LocationNameString(ParamsOf(in).location));
}

}  // namespace qm::optional
