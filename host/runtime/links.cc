/*
 * Keeps the table of open links, each a session paired with a database, and the list of work views
 * belonging to each link. LinkOpen gives out a number that the other calls take back; they check
 * it against the table under one mutex and answer kBadHandle when it is not open. LinkFind and
 * LinkWorkViews hand out copies, so callers never hold pointers into the shared table.
 */
#include "host/runtime/links.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "handle_table.h"
#include "host/services/session.h"

namespace host::runtime {
namespace {

struct Links {
  std::mutex mutex;
  HandleTable<Link> table{UINT16_MAX};
  std::map<std::uint32_t, std::vector<std::int32_t>> work_views;  // by link
};

Links& TheLinks() {
  static Links* links = new Links;  // never destroyed: used until exit
  return *links;
}

// Tested before the cast to unsigned, which would turn -1 into 4294967295. 65535 is the highest
// link accepted; 0 and 65536 are refused.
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
  // The list is keyed by number alone, so one left behind would pass to a later link that got the
  // same number.
  l.work_views.erase(static_cast<std::uint32_t>(link));
  return status::kOk;
}

namespace {

// The link's work views, or null when the link is not open (lock held).
std::vector<std::int32_t>* WorkViewsOf(Links& l, std::int32_t link) {
  if (!InRange(link) || l.table.Find(static_cast<std::uint32_t>(link)) == nullptr) return nullptr;
  // operator[] makes an empty list on first use, so null means only that the link is not open, not
  // that it has no work views.
  return &l.work_views[static_cast<std::uint32_t>(link)];
}

}  // namespace

Status LinkWorkViewAdd(std::int32_t link, std::int32_t view) {
  Links& l = TheLinks();
  std::lock_guard lock(l.mutex);
  std::vector<std::int32_t>* views = WorkViewsOf(l, link);
  if (views == nullptr) return kBadHandle;
  views->push_back(view);
  return status::kOk;
}

Status LinkWorkViewRemove(std::int32_t link, std::int32_t view) {
  Links& l = TheLinks();
  std::lock_guard lock(l.mutex);
  std::vector<std::int32_t>* views = WorkViewsOf(l, link);
  if (views == nullptr) return kBadHandle;
  const auto it = std::find(views->begin(), views->end(), view);
  if (it == views->end()) return status::kInvalidValue;
  // Removes one occurrence: after adding view 7 twice, one removal leaves a 7 in the list.
  views->erase(it);
  return status::kOk;
}

Status LinkWorkViews(std::int32_t link, std::vector<std::int32_t>* out) {
  if (out == nullptr) return status::kInvalidValue;
  Links& l = TheLinks();
  std::lock_guard lock(l.mutex);
  const std::vector<std::int32_t>* views = WorkViewsOf(l, link);
  if (views == nullptr) return kBadHandle;
  *out = *views;
  return status::kOk;
}

}  // namespace host::runtime
