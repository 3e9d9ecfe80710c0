#include "host/runtime/links.h"

#include <mutex>

#include "handle_table.h"
#include "host/services/session.h"

namespace host::runtime {
namespace {

struct Links {
  std::mutex mutex;
  HandleTable<Link> table{UINT16_MAX};
};

Links& TheLinks() {
  static Links* links = new Links;  // never destroyed: used until exit
  return *links;
}

bool InRange(std::int32_t link) { return link > 0 && link <= UINT16_MAX; }

}  // namespace

Status LinkOpen(std::int32_t session, db::Database* database, LinkHandle* out) {
  if (out == nullptr || database == nullptr || services::Session::Find(session) == nullptr) {
    return status::kInvalidValue;
  }
  Links& l = TheLinks();
  std::lock_guard lock(l.mutex);
  const std::uint32_t handle = l.table.Add({session, database});
  if (handle == 0) return status::kHostFailure;
  *out = static_cast<LinkHandle>(handle);
  return status::kOk;
}

Status LinkFind(std::int32_t link, Link* out) {
  if (out == nullptr) return status::kInvalidValue;
  Links& l = TheLinks();
  std::lock_guard lock(l.mutex);
  const Link* found = InRange(link) ? l.table.Find(static_cast<std::uint32_t>(link)) : nullptr;
  if (found == nullptr) return kBadHandle;
  *out = *found;
  return status::kOk;
}

Status LinkClose(std::int32_t link) {
  Links& l = TheLinks();
  std::lock_guard lock(l.mutex);
  if (!InRange(link) || !l.table.Remove(static_cast<std::uint32_t>(link))) return kBadHandle;
  return status::kOk;
}

}  // namespace host::runtime
