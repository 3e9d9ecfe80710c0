// The instance's own accessors; its lifecycle is in lifecycle.cc.
#include "framework/instance.h"

#include "framework/definition.h"
#include "host/runtime/runtime.h"
#include "instance_access.h"

namespace qm::framework {

// `image` is a pointer to member that picks which buffer of the field's block to address. Neither
// `field` nor the buffer's size is checked, so the caller must pass a valid field index.
std::uint8_t* Instance::FieldPtrIn(std::int32_t field,
                                   std::vector<std::uint8_t> BlockImages::*image) {
  const FieldEntry& e = def().fields[field];
  return (blocks[e.block].*image).data() + FieldOf(def(), field).offset;
}

// The new view is opened with the session and link of `in`.
Status OpenViewBeside(const Instance& in, std::string_view roto_id, QmViewHandle* out) {
  return host::runtime::LoadAndOpen(roto_id, Own(in).session_id, Own(in).link, {}, out);
}

}  // namespace qm::framework
