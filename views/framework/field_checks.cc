#include "field_checks.h"

#include <cstring>
#include <string>

#include "field_value.h"
#include "framework/routines.h"
#include "host/core/mask.h"

namespace qm::framework {

Status BadField(Instance& in, std::int32_t field, Status status) {
  PostViewMessage(in, msg::kBadField, MessageArg::Number(field));
  return status;
}

Status AccessCheck(Instance& in, std::int32_t field, bool edit) {
  const std::uint32_t a = in.attributes[field];
  const MessageArg description = MessageArg::String(in.def().fields[field].description);
  if (!(a & kAttrAccessible) || (a & kAttrSuppressed)) {
    PostViewMessage(in, msg::kNotAccessible, description);
    return vs::kNotAccessible;
  }
  if (edit && !(a & kAttrEditable)) {
    PostViewMessage(in, msg::kNotEditable, description);
    return vs::kNotEditable;
  }
  return 0;
}

Status RefuseValue(Instance& in, std::int32_t number, std::int32_t field) {
  PostViewMessage(in, number, MessageArg::String(in.def().fields[field].description));
  return vs::kInvalidValue;
}

bool MaskApply(Instance& in, const Presentation* p, const FieldRecord& f, std::uint8_t* temp) {
  if (!IsMask(p) || f.type != host::core::FieldType::kText) return true;
  const std::string text = MaskTextOf(in, *p);
  host::core::Mask mask;
  if (text.empty() || host::core::Mask::Parse(text, &mask) != 0) return true;  // no mask to apply
  std::string applied;
  if (mask.Apply({reinterpret_cast<const char*>(temp), f.size}, &applied) != 0) return false;
  std::memcpy(temp, applied.data(), f.size);
  return true;
}

}  // namespace qm::framework
