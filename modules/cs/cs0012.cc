// CS0012: optional-field values (table CSOPTFD), one row per allowed value
// of an optional field (key 0: OPTFIELD, VALUE), and the converter between
// a value's text and its typed form (optional_value.h) that every view
// keeping optional-field values goes through.
//
// How a caller converts, without reading a row:
//   put TYPE, LENGTH, DECIMALS (5, 6, 7)       the shape of the value
//   put VALIN (20) the text                    refused (1140, message 32716)
//                                              when it is no value of the type
//   get VALINDEX (21)                          k, the typed field in use (22-28)
//   get field k                                the typed value
//   get VALUE (2)                              the canonical text of it
// and back: put field k (the typed value, refused like a text), get VALUE.
// Putting field k (directly or by a text) also sets VALUE, so a caller that
// puts OPTFIELD and then the typed value has the key of the row to Read.
// Read and Fetch give each row its typed value from its stored VALUE; Insert
// stores VALUE in its canonical text, so a row is found by the text the
// converter makes.
#include <cstring>
#include <string>
#include <vector>

#include "framework/routines.h"
#include "host/core/text.h"
#include "modules/module_view.h"
#include "optional_value.h"

namespace host::modules::cs {
namespace {

using qm::framework::FieldInfoOut;
using qm::framework::Instance;
using qm::framework::MessageArg;

enum : std::int32_t {
  kOptField = 1,
  kValue = 2,
  kValueDesc = 4,
  kType = 5,
  kLength = 6,
  kDecimals = 7,
  kTextIn = 20,
  kValIndex = 21,
  kFirstTyped = 22,  // VALIFTEXT; the seven typed fields in TypedSlot order
  kLastTyped = 28,
  kNumberField = 24,
};

constexpr ModuleField kFields[] = {
    {1, "OPTFIELD", kText, 12},       {2, "VALUE", kText, 60},
    {4, "VDESC", kText, 60},          {5, "TYPE", kInt16, 2},
    {6, "LENGTH", kInt16, 2},         {7, "DECIMALS", kInt16, 2},
    {20, "VALIN", kText, 60},         {21, "VALINDEX", kInt32, 4},
    {22, "VALIFTEXT", kText, 60},     {23, "VALIFMONEY", kDecimal, 10, 3},
    {24, "VALIFNUM", kDecimal, 10},   {25, "VALIFLONG", kInt32, 4},
    {26, "VALIFBOOL", kBool, 2},      {27, "VALIFDATE", kDate, 5},
    {28, "VALIFTIME", kTime, 5},
};
constexpr std::int32_t kKey0[] = {1, 2};
constexpr ModuleKey kKeys[] = {kKey0};

ValueShape ShapeOf(Instance& in) { return {qm::framework::FieldInt16(in, kType), qm::framework::FieldInt16(in, kLength), qm::framework::FieldInt16(in, kDecimals)}; }

std::int32_t TypedField(const ValueShape& shape) { return kFirstTyped + TypedSlot(shape.type); }

// VALINDEX follows TYPE; it is not a value a caller sets.
void SetValIndex(Instance& in) {
  const std::int32_t k = TypedField(ShapeOf(in));
  std::memcpy(in.FieldPtr(kValIndex), &k, sizeof k);
}

Status Refuse(Instance& in, const ValueShape& shape, std::string_view text) {
  qm::framework::PostMessage(
      qm::framework::SessionOf(in), qm::framework::msg::kInvalidValue,
      MessageArg::Text("Optional field value (" + std::string(TypeName(shape.type)) + ")"),
      MessageArg::Text(text.empty() ? std::string("\"\"") : std::string(text)));
  return qm::framework::vs::kInvalidValue;
}

Status RecordInitHook(Instance& in) {
  const std::int16_t type = kTypeText, length = kValueTextSize;
  std::memcpy(in.FieldPtr(kType), &type, sizeof type);
  std::memcpy(in.FieldPtr(kLength), &length, sizeof length);
  SetValIndex(in);
  return 0;
}

// A row read or fetched: its typed field from its VALUE, the others blank.
Status CalcFieldsHook(Instance& in) {
  SetValIndex(in);
  const ValueShape shape = ShapeOf(in);
  for (std::int32_t f = kFirstTyped; f <= kLastTyped; ++f) {
    const qm::framework::FieldRecord& r = qm::framework::FieldOf(in.def(), f);
    host::core::FieldBlank(r.shape(), in.FieldPtr(f));
  }
  std::vector<std::uint8_t> typed;
  // A stored text that is no value of its type (set up before the type
  // changed) leaves the typed field blank rather than failing the read.
  if (TextToTyped(shape, host::core::TextGet(in.FieldPtr(kValue), kValueTextSize), &typed) == 0)
    std::memcpy(in.FieldPtr(TypedField(shape)), typed.data(), typed.size());
  return 0;
}

// VALIFNUM keeps as many decimals as the value's DECIMALS.
Status FieldInfoHook(Instance& in, std::int32_t field, FieldInfoOut* out) {
  const Status s = qm::framework::VwFieldInfo(in, field, out);
  if (s == 0 && field == kNumberField && out != nullptr && ShapeValid(ShapeOf(in)) == 0 &&
      TypedSlot(ShapeOf(in).type) == TypedSlot(kTypeNumber))
    out->decimals = qm::framework::FieldInt16(in, kDecimals);
  return s;
}

Status FieldChangedHook(Instance& in, std::int32_t field, const std::uint8_t* value,
                        std::int32_t size) {
  if (field == kType || field == kLength || field == kDecimals) {
    SetValIndex(in);
    return 0;
  }
  const ValueShape shape = ShapeOf(in);
  if (field == kTextIn) {
    const std::string text = host::core::TextGet(value, size);
    std::vector<std::uint8_t> typed;
    if (TextToTyped(shape, text, &typed) != 0) return Refuse(in, shape, text);
    // The typed field's own put sets VALUE (below).
    return qm::framework::VwPut(in, TypedField(shape), typed.data(),
                                static_cast<std::int32_t>(typed.size()), false);
  }
  if (field != TypedField(shape)) return 0;
  std::string text;
  if (TypedToText(shape, value, size, &text) != 0) return Refuse(in, shape, TypedSlot(shape.type) == TypedSlot(kTypeText) ? host::core::TextGet(value, size) : std::string("The value"));
  std::vector<std::uint8_t> padded(kValueTextSize);
  host::core::TextPut(text, padded.data(), kValueTextSize);
  return qm::framework::VwPut(in, kValue, padded.data(), kValueTextSize, false);
}

// A row is stored under the canonical text of its value, the form every
// caller reads it by ("12.50", not "12.5", for a number of 2 decimals).
// Insert puts it in place; a value that is no value of its type is refused.
// Update cannot move a row to another key, so it refuses a text that is not
// canonical.
Status CanonicalValue(Instance& in, bool may_change) {
  const ValueShape shape = ShapeOf(in);
  const std::string text = host::core::TextGet(in.FieldPtr(kValue), kValueTextSize);
  std::vector<std::uint8_t> typed;
  std::string canonical;
  if (TextToTyped(shape, text, &typed) != 0 ||
      TypedToText(shape, typed.data(), static_cast<int>(typed.size()), &canonical) != 0 ||
      (!may_change && canonical != text))
    return Refuse(in, shape, text);
  if (canonical == text) return 0;
  return qm::framework::VwPut(in, TypedField(shape), typed.data(),
                              static_cast<std::int32_t>(typed.size()), false);
}

Status InsertHook(Instance& in) {
  if (Status s = CanonicalValue(in, true); qm::framework::IsError(s)) return s;
  return qm::framework::VwInsert(in);
}

Status UpdateHook(Instance& in) {
  if (Status s = CanonicalValue(in, false); qm::framework::IsError(s)) return s;
  return qm::framework::VwUpdate(in);
}

constexpr Hooks kHooks = {.field_info = FieldInfoHook,
                          .insert = InsertHook,
                          .update = UpdateHook,
                          .record_init = RecordInitHook,
                          .calc_fields = CalcFieldsHook,
                          .field_changed = FieldChangedHook};

const ModuleView kView({"CS0012", "CSOPTFD", kFields, kKeys}, kHooks);

}  // namespace
}  // namespace host::modules::cs

QM_MODULE_VIEW_ENTRY_POINTS(host::modules::cs::kView)
