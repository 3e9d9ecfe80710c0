// Browse, Fetch, FetchLock and the filter operations.
//
// Walking the table through a browse belongs to the browse build of the
// template (key ranges, read-ahead, server-filter mode), which this library
// does not carry yet: until then these operations answer as unsupported ones
// do (message 32710, status 103) and change nothing.
#include "framework/operations.h"
#include "framework/routines.h"

namespace qm::framework {
namespace {

Status NotYet(Call& c) {
  PostViewMessage(c.in(), msg::kUnsupported, MessageArg::Number(c.request.operation));
  return vs::kUnsupported;
}

}  // namespace

Status OpBrowse(Call& c) { return NotYet(c); }
Status OpFetch(Call& c) { return NotYet(c); }
Status OpFetchLock(Call& c) { return NotYet(c); }
Status OpFilterDelete(Call& c) { return NotYet(c); }
Status OpFilterFetch(Call& c) { return NotYet(c); }
Status OpFilterSelect(Call& c) { return NotYet(c); }
Status OpFilterCount(Call& c) { return NotYet(c); }

}  // namespace qm::framework
