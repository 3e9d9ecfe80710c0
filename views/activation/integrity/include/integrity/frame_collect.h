// Collect of frame.h.
#pragma once

#include "host/core/status.h"
#include "host/runtime/subview_calls.h"

namespace qm::activation::integrity {

template <class Take>
Status Collect(const framework::ViewRecord& view, std::int32_t key, const std::string& filter,
               Take&& take) {
  Status s = ::SvOrder(view.view(), key);
  if (!host::IsError(s)) s = ::SvBrowse(view.view(), filter.c_str(), 1);
  if (host::IsError(s)) return s;
  while (::SvFetch(view.view()) == 0) take(view);
  return 0;
}

}  // namespace qm::activation::integrity
