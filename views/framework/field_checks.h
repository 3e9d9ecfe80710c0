// The field-number and attribute checks shared by Get, Put, Presentation and
// the field information operations. Each refusal posts its message and
// answers its status; nothing else changes.
#pragma once

#include "framework/instance.h"
#include "instance_access.h"

namespace qm::framework {

// Message 32702 with the number; answers `status` (1142, or 1000 for Get).
Status BadField(Instance& in, std::int32_t field, Status status);
// Attribute without bit 2 or with 0x200: message 32704, 1143. With `edit`,
// attribute without bit 4: message 32705, 1144. Inline: every Get and Put
// asks; only a refusal (AccessRefused) is a call.
Status AccessRefused(Instance& in, std::int32_t field, bool edit);
inline Status AccessCheck(Instance& in, std::int32_t field, bool edit) {
  const std::uint32_t a = Own(in).attributes[field];
  const std::uint32_t needed = kAttrAccessible | (edit ? kAttrEditable : 0);
  if ((a & (needed | kAttrSuppressed)) == needed) return 0;
  return AccessRefused(in, field, edit);
}
// Posts `number` (32706, 32707, 32716) with the field's description and
// answers 1140.
Status RefuseValue(Instance& in, std::int32_t number, std::int32_t field);
// Applies the field's mask (presentation kind M, text fields) to `value` in
// place: false when the value does not fit the mask. Without a mask, true.
// The mask of `field` is parsed once for the text it has.
bool MaskApply(Instance& in, std::int32_t field, const Presentation* p, const FieldRecord& f,
               std::uint8_t* value);
// Whether `value` is the one the field's mask last gave (so MaskApply would
// pass it unchanged), or there is no mask to apply; changes nothing.
bool MaskGave(Instance& in, std::int32_t field, const Presentation* p, const FieldRecord& f,
              const std::uint8_t* value);

}  // namespace qm::framework
