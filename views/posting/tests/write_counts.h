// The store's changes per kind and table, counted through the write
// observer (host/db/write_observer.h) while a test runs a command in its own
// process.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "host/db/write_observer.h"

namespace qm::posting::testing {

using WriteCounts = std::map<std::pair<host::db::WriteKind, std::string>, int>;

// The observer: counts into the WriteCounts given as its context.
inline void CountRowWrite(host::db::WriteKind kind, std::string_view table, void* context) {
  ++(*static_cast<WriteCounts*>(context))[{kind, std::string(table)}];
}

}  // namespace qm::posting::testing
