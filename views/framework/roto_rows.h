// Lookups in the per-view tables that are kept as data by roto ID.
#pragma once

#include <algorithm>
#include <span>
#include <string_view>

namespace qm::framework {

// True when `roto_id` is one of `ids`.
inline bool RotoListed(std::span<const char* const> ids, std::string_view roto_id) {
  return std::any_of(ids.begin(), ids.end(), [&](const char* id) { return roto_id == id; });
}

// The row whose `roto_id` member is `roto_id`, or null.
template <typename Row>
const Row* RotoRow(std::span<const Row> rows, std::string_view roto_id) {
  const auto it = std::find_if(rows.begin(), rows.end(),
                               [&](const Row& r) { return roto_id == r.roto_id; });
  return it == rows.end() ? nullptr : &*it;
}

}  // namespace qm::framework
