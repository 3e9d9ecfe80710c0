/*
 * Serves work that needs a view's library but no open instance of the view: the library is loaded
 * under the calling instance's session, used and released within one call. Apart from that, a
 * handle is turned into an instance only if the instance belongs to the given library.
 */
#include "framework/subview_tables.h"

#include "handle_table.h"
#include "host/runtime/runtime.h"
#include "instance_access.h"

namespace qm::framework {
namespace {

Status RunOnLibrary(Instance& in, std::string_view roto_id, std::int32_t operation) {
  host::runtime::LibraryHandle library = 0;
  Status s = host::runtime::Load(roto_id, Own(in).session_id, &library);
  if (s != 0) return s;
  // A negative operation runs nothing, so the status is that of the load alone.
  if (operation >= 0) {
    QmRequest r{};
    r.operation = operation;
    r.word3 = Own(in).session_id;
    r.word4 = Own(in).link;
    s = host::runtime::Run({library, 0}, &r);
  }
  host::runtime::Release(library);
  return s;
}

}  // namespace

Status SubviewLoad(Instance& in, std::string_view roto_id) {
  return RunOnLibrary(in, roto_id, -1);
}

Status SubviewTableCreate(Instance& in, std::string_view roto_id) {
  return RunOnLibrary(in, roto_id, QM_OP_CREATE);
}

Status SubviewTableDrop(Instance& in, std::string_view roto_id) {
  return RunOnLibrary(in, roto_id, QM_OP_DROP);
}

Instance* LibraryInstance(const ViewLibrary& library, std::uint32_t handle) {
  Instance* in = HandleFind(handle);
  return in != nullptr && Own(*in).library == &library ? in : nullptr;
}

}  // namespace qm::framework
