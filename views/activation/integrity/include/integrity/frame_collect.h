// Collect of frame.h.
#pragma once

#include "host/core/status.h"
#include "host/runtime/subview_calls.h"

namespace qm::activation::integrity {

// Set when a walk of Collect could not be made or ended on a failure of
// the store rather than at the end of its rows (a record that cannot be
// read): the run did not check everything, so it answers kNotRun whatever
// its counters say. A run's Frame clears it when it is made.
inline thread_local bool walk_failed = false;

template <class Take>
Status Collect(const framework::ViewRecord& view, std::int32_t key, const std::string& filter,
               Take&& take) {
  Status s = ::SvOrder(view.view(), key);
  if (!host::IsError(s)) s = ::SvBrowse(view.view(), filter.c_str(), 1);
  if (!host::IsError(s)) {
    while ((s = ::SvFetch(view.view())) == 0) take(view);
    if (s == host::status::kEndOfFetch || s == host::status::kNoMoreRecords || !host::IsError(s))
      return 0;
  }
  walk_failed = true;
  return s;
}

}  // namespace qm::activation::integrity
