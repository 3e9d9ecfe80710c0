// What the stand-in views of the setup view tests share: a single-block
// table view with no checks, no subviews and no hooks of its own, declared
// under a test roto ID and named as the real view in the registry a test
// writes for itself.
#pragma once

#include "framework/routines.h"
#include "framework/view_library.h"
#include "views/setup/shared/setup_view.h"

namespace qm::setup::testing {

inline constexpr framework::SubviewEntry kNoSubviews[] = {{"", 0, 0, 0, 0}};

constexpr framework::LibraryConstants DoubleConstants(const char* roto_id, const char* source) {
  using framework::kSlotNone;
  return {roto_id, source, "67A", host::core::Date{20240101}, 2100, 2100, 31, 15, 0,
          {kSlotNone, kSlotNone, kSlotNone, kSlotNone, kSlotNone}};
}

inline const framework::Hooks kDoubleHooks = SingleBlockHooks(nullptr);

}  // namespace qm::setup::testing
