// Browse, Fetch, FetchLock, FilterFetch and FilterSelect.
#include "browse/browse.h"

#include <cstdint>

#include "browse/browse_fetch.h"
#include "browse/browse_filter.h"
#include "framework/operations.h"
#include "framework/routines.h"
#include "revisions/revisions.h"
#include "views/framework/instance_access.h"

namespace qm::framework {
namespace {

constexpr std::int32_t kPermissionFetch = 8;
using msg::kNameFetch, msg::kNameFetchLock;

Status FetchWith(Instance& in, int mode, std::int32_t name_string) {
  if (Status p = PermissionCheck(in, kPermissionFetch, name_string)) return p;
  if (Own(in).browse.failed != 0) return Own(in).browse.failed;
  if (Status r = RevisionFetchPath(in, Own(in).browse)) return r;
  return FetchLoop(in, Own(in).browse, mode);
}

int Reversed(const Instance& in) { return Own(in).browse.reverse ? kFetchReverse : 0; }

}  // namespace

Status BrowseSet(Instance& in, const char* text, bool ascending, bool inside) {
  // Listeners get a text even when the caller gave none.
  const char* shown = text != nullptr ? text : "";
  const std::intptr_t mode =
      inside && Own(in).browse.reverse ? (ascending ? 1 : 0) : (ascending ? 3 : 2);
  Status s = RaiseEvent(in, kEventBrowse, mode, reinterpret_cast<std::intptr_t>(shown));
  if (IsError(s)) return s;
  const bool reverse = inside && Own(in).browse.reverse;
  BrowseState before = std::move(Own(in).browse);
  Own(in).browse = BrowseState{};
  BrowseState& b = Own(in).browse;
  b.reverse = reverse;
  b.ascending = ascending;
  b.text = shown;
  b.shapes = before.shapes;
  // The text of the browse before compiles to the filter it compiled to:
  // the compiled form depends on the text, the view's definition and its
  // table alone, unless a FieldInfo hook shapes the fields. (The posting
  // run browses an entry's lines twice with one text.)
  if (!b.text.empty() && b.text == before.text && before.failed == 0 &&
      in.hooks().field_info == nullptr) {
    b.filter = before.filter;
  } else {
    // The filter before goes first: while nothing else holds it, the
    // compile may bind this text into its memory (FilterShapes).
    before = BrowseState{};
    if (Status c = FilterCompile(in, b.text, &b.filter); c != 0) {
      b.failed = c;
      return Merge(s, c);
    }
  }
  BrowseBind(in, b);
  return s;
}

// Browse (18): word 5 filter text, word 4 ascending.
Status OpBrowse(Call& c) {
  return BrowseSet(c.in(), static_cast<const char*>(c.request.ptr[0]), c.request.word4 != 0, false);
}

Status OpFetch(Call& c) { return FetchWith(c.in(), Reversed(c.in()), kNameFetch); }

Status OpFetchLock(Call& c) {
  return FetchWith(c.in(), Reversed(c.in()) | kFetchLock, kNameFetchLock);
}

// FilterFetch (-10051): word 2 flags, value 1 locks.
Status OpFilterFetch(Call& c) {
  Instance& in = c.in();
  const int mode = kFetchFiltered | Reversed(in) | (c.request.word2 & kFetchLock);
  return FetchWith(in, mode, msg::kNameFilterFetch);
}

// FilterSelect (-10052): word 3 key, word 5 filter text, word 2 flags (value
// 1 ascending; without value 2 the browse is reversed).
Status OpFilterSelect(Call& c) {
  Instance& in = c.in();
  const QmRequest& r = c.request;
  Own(in).browse.reverse = (r.word2 & 2) == 0;
  const Status s = OrderSet(in, r.word3);
  if (IsError(s)) return s;
  return Merge(s, BrowseSet(in, static_cast<const char*>(r.ptr[0]), (r.word2 & 1) != 0, true));
}

}  // namespace qm::framework
