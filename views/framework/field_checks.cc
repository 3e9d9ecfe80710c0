#include "field_checks.h"

#include <cstring>
#include <string>

#include "field_value.h"
#include "framework/routines.h"
#include "host/core/mask.h"
#include "instance_access.h"

namespace qm::framework {

Status BadField(Instance& in, std::int32_t field, Status status) {
  PostViewMessage(in, msg::kBadField, MessageArg::Number(field));
  return status;
}

Status AccessRefused(Instance& in, std::int32_t field, bool edit) {
  const std::uint32_t a = Own(in).attributes[field];
  const auto description = [&] { return MessageArg::String(in.def().fields[field].description); };
  if (!(a & kAttrAccessible) || (a & kAttrSuppressed)) {
    PostViewMessage(in, msg::kNotAccessible, description());
    return vs::kNotAccessible;
  }
  if (edit && !(a & kAttrEditable)) {
    PostViewMessage(in, msg::kNotEditable, description());
    return vs::kNotEditable;
  }
  return 0;  // not reached: AccessCheck calls only on a refusal
}

Status RefuseValue(Instance& in, std::int32_t number, std::int32_t field) {
  PostViewMessage(in, number, MessageArg::String(in.def().fields[field].description));
  return vs::kInvalidValue;
}

namespace {

// The field's mask for the text presentation `p` gives it now: parsed again
// only when that text is not the one parsed last.
ParsedMask& MaskOf(Instance& in, std::int32_t field, const Presentation& p) {
  if (Own(in).masks.size() <= static_cast<std::size_t>(field)) Own(in).masks.resize(field + 1);
  ParsedMask& m = Own(in).masks[field];
  const bool same = m.filled && m.mask_string == p.mask_string &&
                    (p.mask_string != 0 || m.text == (p.texts != nullptr ? p.texts : ""));
  if (same) return m;
  m.filled = true;
  m.mask_string = p.mask_string;
  m.text = MaskTextOf(in, p);
  m.mask = host::core::Mask();
  m.applied.clear();
  m.valid = !m.text.empty() && host::core::Mask::Parse(m.text, &m.mask) == 0;
  return m;
}

}  // namespace

bool MaskGave(Instance& in, std::int32_t field, const Presentation* p, const FieldRecord& f,
              const std::uint8_t* value) {
  if (!IsMask(p) || f.type != host::core::FieldType::kText) return true;
  const ParsedMask& m = MaskOf(in, field, *p);
  return !m.valid || (m.applied.size() == f.size && std::memcmp(m.applied.data(), value, f.size) == 0);
}

bool MaskApply(Instance& in, std::int32_t field, const Presentation* p, const FieldRecord& f,
               std::uint8_t* temp) {
  // The value the mask last gave is already normalised (a value Put
  // stored, checked again by Verify).
  if (MaskGave(in, field, p, f, temp)) return true;
  ParsedMask& m = MaskOf(in, field, *p);
  auto* value = reinterpret_cast<char*>(temp);
  if (m.mask.Apply({value, f.size}, value) != 0) return false;
  if (m.applied.size() == f.size)
    std::memcpy(m.applied.data(), value, f.size);  // the field's values take the same room
  else
    m.applied.assign(value, f.size);
  return true;
}

}  // namespace qm::framework
