// The hooks of the optional-field value views: one set for all fourteen,
// steered by the view's row (optional_values_table.cc). Generation A rules
// (SWSET as a value-set switch) apply to QM0403 and QM0404 only.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "descriptions.h"
#include "framework/slots.h"
#include "framework/compose/compose_routines.h"
#include "framework/routines.h"
#include "host/core/bytes.h"
#include "host/runtime/subview_calls.h"
#include "location_cache.h"
#include "optional_values.h"
#include "optional_values_checks.h"
#include "value_check.h"
#include "value_conversion.h"

namespace qm::optional {
namespace {

using framework::FieldInfoOut;
using framework::Instance;
using framework::IsError;
using framework::Merge;
using framework::MessageArg;

using host::status::kRecordNotFound;

bool GenerationA(const Instance& in) { return ParamsOf(in).generation == Generation::kA; }

// Keeps the verify argument of the Put being served for the field-changed
// rules, and puts it back when a nested put ends.
class VerifyScope {
 public:
  VerifyScope(Instance& in, bool verify) : state_(StateOf(in)), saved_(state_.verify) {
    state_.verify = verify;
  }
  ~VerifyScope() { state_.verify = saved_; }

 private:
  InstanceState& state_;
  bool saved_;
};

Status Open(Instance& in) {
  CacheReset(in);
  return 0;
}

Status Close(Instance& in) {
  CacheClose(in);
  return framework::TemplateClose(in);
}

// The rules views hand the parent the rule's key and this instance's
// handle, by which the rule finds its value views again.
Status ParentLinkStep(Instance& in) {
  const ViewParams& p = ParamsOf(in);
  const QmViewHandle parent = framework::ComposedPair(in, kSlotParent);
  if (p.handle_fields[0] == 0 || parent.instance == 0) return 0;
  for (std::int32_t f = 1; f <= NumbersOf(p).k; ++f) {
    const Status s = SvPut(parent, f, in.FieldPtr(f), framework::FieldOf(in.def(), f).size, 0);
    if (IsError(s)) return s;
  }
  const std::int32_t handle = static_cast<std::int32_t>(HandleOf(in));
  for (std::int32_t f : p.handle_fields)
    if (Status s = SvPut(parent, f, &handle, sizeof handle, 1); IsError(s)) return s;
  return 0;
}

Status RecordInit(Instance& in) {
  const ViewParams& p = ParamsOf(in);
  if (Status s = ParentLinkStep(in); IsError(s)) return s;
  const FieldNumbers n = NumbersOf(p);
  if (!p.record_defaults) {
    // These views set no defaults: a new record has TYPE 0, not the first
    // value of the TYPE list that the template's list defaults give it.
    SetInt16Field(in, n.type, 0);
    return 0;
  }
  SetInt16Field(in, n.type, kTypeText);
  SetInt16Field(in, n.length, kValueSize);
  return 0;
}

Status CalcFields(Instance& in) {
  if (in.InMode(framework::kModeSystemWriter)) {
    TypedFieldShown(in, FieldsOf(in));
    return 0;
  }
  QmViewHandle pair{};
  if (Status s = ValuesPair(in, &pair); IsError(s)) return s;
  return ShowValue(in, FieldsOf(in), pair);
}

Status FieldInfo(Instance& in, std::int32_t field, FieldInfoOut* out) {
  const Status s = framework::VwFieldInfo(in, field, out);
  if (field == kValIfNum && out != nullptr && !IsError(s))
    out->decimals = FieldInt32(in, kValIndex) == kValIfNum
                        ? FieldInt16(in, NumbersOf(ParamsOf(in)).decimals)
                        : 0;
  return s;
}

Status Get(Instance& in, std::int32_t field, void* buffer, std::int32_t size) {
  if ((field == kFDesc || field == kVDesc) && !in.InMode(framework::kModeSystemWriter)) {
    std::string text;
    const Status s = field == kFDesc ? FieldDescription(in, &text) : ValueDescription(in, &text);
    if (IsError(s)) return s;
    std::memcpy(in.FieldPtr(field), text.data(), kValueSize);
  }
  return framework::VwGet(in, field, buffer, size);
}

// A typed field: the framework put, then its text into VALUE; on a refusal
// of either the field, its state and the record's changed state are put back.
Status PutTyped(Instance& in, std::int32_t field, const void* buffer, std::int32_t size,
                bool verify) {
  const int width = framework::FieldOf(in.def(), field).size;
  const std::vector<std::uint8_t> saved(in.FieldPtr(field), in.FieldPtr(field) + width);
  const std::uint32_t attributes = AttributesOf(in, field);
  const bool dirty = DirtyMark(in);
  Status s = framework::VwPut(in, field, buffer, size, verify);
  if (!IsError(s)) s = Merge(s, TypedToValue(in, in.FieldPtr(field), width, verify));
  if (IsError(s)) {
    std::memcpy(in.FieldPtr(field), saved.data(), width);
    AttributesOf(in, field) = attributes;
    DirtyMark(in) = dirty;
    return s;
  }
  BlankTypedFields(in, field);
  return s;
}

// VALUE: the text becomes a typed value through CS0012, which is put as
// the typed field is, so the stored text is the one CS0012 makes of it.
Status PutValue(Instance& in, const void* buffer, std::int32_t size, bool verify) {
  const FieldNumbers n = NumbersOf(ParamsOf(in));
  const bool a = GenerationA(in);
  const std::int16_t sw_set = FieldInt16(in, n.sw_set);
  if (a) SetInt16Field(in, n.sw_set, 1);
  InstanceState& state = StateOf(in);
  const bool value_put = state.value_put;
  state.value_put = true;
  QmViewHandle pair{};
  std::vector<std::uint8_t> typed;
  Status s = ValuesPair(in, &pair);
  if (!IsError(s)) s = TextToTypedValue(in, FieldsOf(in), pair, buffer, size, &typed);
  if (!IsError(s))
    s = PutTyped(in, CalculateTypeFieldIndex(in), typed.data(),
                 static_cast<std::int32_t>(typed.size()), verify);
  StateOf(in).value_put = value_put;
  if (IsError(s) && a) SetInt16Field(in, n.sw_set, sw_set);
  return s;
}

Status Put(Instance& in, std::int32_t field, const void* buffer, std::int32_t size, bool verify) {
  VerifyScope scope(in, verify);
  const FieldNumbers n = NumbersOf(ParamsOf(in));
  if (in.InMode(framework::kModeSystemWriter)) {
    const Status s = framework::VwPut(in, field, buffer, size, verify);
    if (GenerationA(in) && field == n.sw_set && !IsError(s)) SetInt16Field(in, n.sw_set, 1);
    return s;
  }
  if (field == n.value) return PutValue(in, buffer, size, verify);
  if (field >= kValIfText && field <= kValIfTime) return PutTyped(in, field, buffer, size, verify);
  return framework::VwPut(in, field, buffer, size, verify);
}

// The block-put order: the shape of the value before the value, so that a
// block naming VALUE before OPTFIELD converts it with the new field's type.
Status BlkPut(Instance& in, std::int32_t count, const std::int32_t* fields,
              const std::int32_t* sizes, const std::uint8_t* buffer, bool verify) {
  const FieldNumbers n = NumbersOf(ParamsOf(in));
  const std::int32_t order[] = {n.opt_field, n.type,     n.length, n.decimals,
                                n.allow_null, n.validate, n.value};
  std::vector<std::int32_t> offsets(count > 0 ? count : 0);
  for (std::int32_t i = 0, at = 0; i < count; at += sizes[i], ++i) offsets[i] = at;
  std::vector<std::int32_t> taken;
  for (std::int32_t f : order)
    for (std::int32_t i = 0; i < count; ++i)
      if (fields[i] == f) taken.push_back(i);
  for (std::int32_t i = 0; i < count; ++i)
    if (std::find(std::begin(order), std::end(order), fields[i]) == std::end(order))
      taken.push_back(i);
  std::vector<std::int32_t> f2, s2;
  std::vector<std::uint8_t> b2;
  for (std::int32_t i : taken) {
    f2.push_back(fields[i]);
    s2.push_back(sizes[i]);
    b2.insert(b2.end(), buffer + offsets[i], buffer + offsets[i] + sizes[i]);
  }
  return framework::VwBlkPutLoop(in, count, f2.data(), s2.data(), b2.data(), verify);
}

// OPTFIELD changed: the row takes the setup row's shape and default, or
// becomes free text when the location does not list the code and the put
// was not verified.
Status OptFieldChanged(Instance& in) {
  const ViewParams& p = ParamsOf(in);
  const FieldNumbers n = NumbersOf(p);
  const bool a = GenerationA(in);
  if (Status s = LocationCacheLoad(in); IsError(s)) return s;
  const LocationCache& c = CacheOf(in);
  const int row = FindSetupRow(c, in.FieldPtr(n.opt_field));
  const bool verify = StateOf(in).verify;
  if (row < 0) {
    if (!verify && !in.InMode(framework::kModeValuesAsGiven)) {
      SetInt16Field(in, n.type, kTypeText);
      SetInt16Field(in, n.length, kValueSize);
      SetInt16Field(in, n.decimals, 0);
      SetInt16Field(in, n.allow_null, 0);
      SetInt16Field(in, n.validate, 0);
      if (a) SetInt16Field(in, n.sw_set, 1);
      CalculateTypeFieldIndex(in);
      return 0;
    }
    if (verify || !BlankBytes(in.FieldPtr(n.opt_field), kCodeSize)) {
      framework::PostMessage(framework::SessionOf(in), 39004, MessageArg::Text(CodeOf(in)),
                             LocationArg(in));
      return kRecordNotFound;
    }
    framework::PostMessage(framework::SessionOf(in), 39001);
    return framework::vs::kGeneral;
  }
  const SetupRow& r = c.rows[row];
  SetInt16Field(in, n.type, r.type);
  SetInt16Field(in, n.length, r.length);
  SetInt16Field(in, n.decimals, r.decimals);
  SetInt16Field(in, n.allow_null, r.allow_null);
  SetInt16Field(in, n.validate, r.validate);
  if (a) SetInt16Field(in, n.sw_set, r.sw_set);
  CalculateTypeFieldIndex(in);
  std::memcpy(in.FieldPtr(n.value), r.defval.data(), kValueSize);
  AttributesOf(in, n.value) |= framework::kAttrChanged;
  ValueToTyped(in);  // a default CS0012 refuses leaves the typed field blank
  return 0;
}

// SWSET (generation A): 0 blanks the value, 1 gives it the text of the
// type's empty value.
Status SwSetChanged(Instance& in) {
  const FieldNumbers n = NumbersOf(ParamsOf(in));
  BlankTypedFields(in, 0);
  std::memset(in.FieldPtr(n.value), ' ', kValueSize);
  if (FieldInt16(in, n.sw_set) != 1) return 0;
  std::string text;
  if (Status s = ValueToText(in, &text); IsError(s)) return s;
  std::memcpy(in.FieldPtr(n.value), text.data(), kValueSize);
  AttributesOf(in, n.value) |= framework::kAttrChanged;
  AttributesOf(in, CalculateTypeFieldIndex(in)) |= framework::kAttrChanged;
  return 0;
}

Status FieldChanged(Instance& in, std::int32_t field, const std::uint8_t*, std::int32_t) {
  const FieldNumbers n = NumbersOf(ParamsOf(in));
  const bool a = GenerationA(in);
  const std::int32_t op = OperationOf(in);
  if (!PutChanged(in) || in.InMode(framework::kModeSystemWriter) ||
      (op != QM_OP_PUT && op != QM_OP_BLK_PUT)) {
    if (a && field == n.value &&
        (!PutChanged(in) || in.InMode(framework::kModeSystemWriter)))
      SetInt16Field(in, n.sw_set, 1);
    return 0;
  }
  if (field == n.opt_field) return OptFieldChanged(in);
  if (field == n.value) {
    const Status s = ValueToTyped(in);
    if (a && !IsError(s)) SetInt16Field(in, n.sw_set, 1);
    return s;
  }
  if (field == n.type) {
    const std::int16_t type = FieldInt16(in, n.type);
    SetInt16Field(in, n.length, type == kTypeText ? kValueSize : 0);
    SetInt16Field(in, n.decimals, type == kTypeAmount ? 3 : 0);
    return CalculateTypeFieldIndex(in) == 0 ? framework::vs::kGeneral : 0;
  }
  if (a && field == n.sw_set) return SwSetChanged(in);
  return 0;
}

Status SubviewKeyPut(Instance& in, int slot, int key, bool verify) {
  if (slot == kSlotValues) return PutValueKey(in, verify);
  return framework::VwSubviewKeyPut(in, slot, key, verify);
}

// The row count: the parent's VALUES counts rows, whatever VALIFLONG holds.
// The template's undo of a failed step calls this with old and new
// exchanged: the current record is then the old value.
Status Rollup(Instance& in, std::int32_t parent_field, std::int32_t operation,
              std::int32_t own_field, const std::uint8_t* old_value, const std::uint8_t* new_value) {
  if (parent_field != ParamsOf(in).values_field)
    return framework::VwRollup(in, parent_field, operation, own_field, old_value, new_value);
  const QmViewHandle parent = framework::ComposedPair(in, kSlotParent);
  if (parent.instance == 0 || in.InMode(framework::kModeSystemWriter)) return 0;
  std::int32_t delta = operation == QM_OP_INSERT ? 1 : operation == QM_OP_DELETE ? -1 : 0;
  if (delta == 0) return 0;
  const bool undo = old_value == in.FieldPtr(own_field) && new_value != old_value;
  if (undo) delta = -delta;
  std::int32_t count = 0;
  if (Status s = SvGet(parent, parent_field, &count, sizeof count); IsError(s)) return s;
  count += delta;
  return SvPut(parent, parent_field, &count, sizeof count, 0);
}

// Installed as the library loads, before any request (SetBatchEntryGuard).
WriteGuard g_batch_entry_guard = nullptr;

// The values of a batch entry or of its lines are written only while the
// batch takes writes, as the entry and its lines are: a posted, deleted or
// held batch keeps them as they are.
Status BatchGuard(Instance& in) {
  return UnderBatchEntry(ParamsOf(in)) && g_batch_entry_guard ? g_batch_entry_guard(in) : 0;
}

Status Insert(Instance& in) {
  if (const Status g = BatchGuard(in); IsError(g)) return g;
  if (GenerationA(in)) {
    if (Status s = framework::VwVerify(in, true); IsError(s)) return s;
    const std::int32_t sw_set = NumbersOf(ParamsOf(in)).sw_set;
    if (FieldInt16(in, sw_set) == kSwSetThird) SetInt16Field(in, sw_set, 0);
  }
  return framework::VwInsert(in);
}

Status Update(Instance& in) {
  if (const Status g = BatchGuard(in); IsError(g)) return g;
  return framework::VwUpdate(in);
}

Status Remove(Instance& in) {
  if (const Status g = BatchGuard(in); IsError(g)) return g;
  return framework::VwDelete(in);
}

Status Get999(Instance& in, std::int32_t field, void* buffer, std::int32_t size) {
  // QM0517 answers no audit stamp: the field is refused as one it lacks.
  if (field == framework::kFieldEtag && ParamsOf(in).no_audit_stamp) {
    framework::PostViewMessage(in, framework::msg::kBadField, MessageArg::Number(field));
    return framework::vs::kBadField;
  }
  return Get(in, field, buffer, size);
}

Status PutChecked(Instance& in, std::int32_t field, const void* buffer, std::int32_t size,
                  bool verify) {
  if (field == framework::kFieldEtag && ParamsOf(in).no_audit_stamp) {
    framework::PostViewMessage(in, framework::msg::kBadField, MessageArg::Number(field));
    return framework::vs::kBadField;
  }
  return Put(in, field, buffer, size, verify);
}

// A text value is limited to the LENGTH of its optional field: VALUE and
// VALIFTEXT of a text row carry the mask "%-<LENGTH>c"; every other field its
// definition's presentation.
const framework::Presentation* PresentationOf(Instance& in, std::int32_t field) {
  const FieldNumbers n = NumbersOf(ParamsOf(in));
  if ((field == n.value || field == kValIfText) && FieldInt16(in, n.type) == kTypeText)
    return framework::TextLengthMask(FieldInt16(in, n.length));
  return in.def().fields[field].presentation;
}

framework::Hooks MakeHooks() {
  framework::Hooks h;
  h.presentation = PresentationOf;
  h.presentation_lists_fixed = true;  // a mask for text values, lists untouched
  h.open = Open;
  h.close = Close;
  h.field_info = FieldInfo;
  h.get = Get999;
  h.put = PutChecked;
  h.blk_put = BlkPut;
  h.insert = Insert;
  h.update = Update;
  h.remove = Remove;
  h.record_init = RecordInit;
  h.calc_fields = CalcFields;
  h.field_changed = FieldChanged;
  h.rollup = Rollup;
  h.subview_key_put = SubviewKeyPut;
  h.subview_load = ValueCheckLoad;
  return h;
}

}  // namespace

void SetBatchEntryGuard(WriteGuard guard) { g_batch_entry_guard = guard; }

const framework::Hooks kHooks = MakeHooks();

}  // namespace qm::optional
