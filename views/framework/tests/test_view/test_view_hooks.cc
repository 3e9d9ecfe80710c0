// The test view's hooks: small behaviours that tests steer through values.
#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/routines.h"
#include "framework/slots.h"
#include "host/core/text.h"
#include "test_view/test_view.h"
#include "test_view/test_view_hooks.h"

namespace qm::framework::testview {
namespace {

Status Open(Instance& in) {
  AttributesOf(in, kValIfTime) |= kAttrSuppressed;
  return 0;
}

void SetText(Instance& in, std::int32_t field, const char* text, std::size_t size) {
  std::uint8_t* p = in.FieldPtr(field);
  std::memset(p, ' ', size);
  std::memcpy(p, text, std::strlen(text));
}

// A VDESC starting "WIDEN" changes two other fields (VALUE in the stored
// block, FDESC in the computed one), then answers 1000 when LENGTH is 1:
// what a failed Put must put back beyond its own field.
Status Widen(Instance& in) {
  SetText(in, kValue, "WIDENED", 60);
  SetText(in, kFDesc, "WIDENED", 60);
  std::int16_t length;
  std::memcpy(&length, in.FieldPtr(kLength), sizeof length);
  return length == 1 ? 1000 : 0;
}

Status FieldChanged(Instance& in, std::int32_t field, const std::uint8_t* value,
                    std::int32_t size) {
  if (field != kVDesc) return 0;
  const std::string text = host::core::TextGet(value, size);
  if (text.rfind("WIDEN", 0) == 0) return Widen(in);
  if (text.rfind("STATUS ", 0) != 0) return 0;
  MarkField(in, kVDesc, 2);
  return static_cast<Status>(std::atoi(text.c_str() + 7));
}

Status Verify(Instance& in) {
  if (host::core::TextGet(in.FieldPtr(kVDesc), 60) == "NEST") {
    QmRequest r{};
    r.operation = QM_OP_PUT;
    r.word2 = kVDesc;
    r.word3 = 6;
    r.ptr[0] = const_cast<char*>("NESTED");
    if (Status s = RunOwn(in, r); IsError(s)) return s;
  }
  return VwVerify(in, true);
}

// FDESC is computed: "LONG" for a LENGTH above 10, else "SHORT" (what a
// filter on a computed field is tested with).
Status CalcFields(Instance& in) {
  std::int16_t length;
  std::memcpy(&length, in.FieldPtr(kLength), sizeof length);
  const char* text = length > 10 ? "LONG" : "SHORT";
  std::uint8_t* p = in.FieldPtr(kFDesc);
  std::memset(p, ' ', 60);
  std::memcpy(p, text, std::strlen(text));
  return 0;
}

}  // namespace

int ValidLength(Instance& in, std::int32_t, const std::uint8_t* value) {
  std::int16_t length;
  std::memcpy(&length, value, sizeof length);
  if (length == 999) PendingOf(in) = vs::kGeneral;
  // 77: the routine changes another field before it answers invalid.
  if (length == 77) SetText(in, kValue, "VALIDATED", 60);
  return length >= 0 && length <= 60;
}

Hooks TestViewHooks() {
  Hooks h;
  h.open = Open;
  h.field_changed = FieldChanged;
  h.field_changed_acts_on = kVDesc;  // every other field: FieldChanged answers 0
  h.verify = Verify;
  h.calc_fields = CalcFields;
  return h;
}

const Hooks kHooks = TestViewHooks();

}  // namespace qm::framework::testview
