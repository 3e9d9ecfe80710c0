// The test view's hooks and validation routine (test_view_hooks.cc).
#pragma once

#include "framework/hooks.h"

namespace qm::framework::testview {

extern const Hooks kHooks;
// The same hooks as a value, for libraries that add their own to them
// (safe to call while other sources are still being initialised).
Hooks TestViewHooks();
int ValidLength(Instance& in, std::int32_t field, const std::uint8_t* value);

}  // namespace qm::framework::testview
