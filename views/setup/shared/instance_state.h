// State a setup view keeps per instance between requests (the "instance
// state" of a view: a flag read by one check and used by another). It lives
// in the session (hooks.h: nothing in statics), one entry per instance,
// dropped when the instance closes.
#pragma once

#include <map>
#include <string_view>

#include "framework/instance.h"
#include "framework/routines.h"
#include "setup_view.h"

namespace qm::setup {

// The state of type T of this instance, created empty on first use. Without
// a session (nothing can reach the view then) a throw-away object.
template <class T>
T& InstanceState(framework::Instance& in, std::string_view owner) {
  host::services::Session* s = framework::SessionOf(in);
  if (s == nullptr) {
    thread_local T spare;
    spare = T{};
    return spare;
  }
  return s->ModuleState<std::map<const framework::Instance*, T>>(owner)[&in];
}

template <class T>
void DropInstanceState(framework::Instance& in, std::string_view owner) {
  if (host::services::Session* s = framework::SessionOf(in))
    s->ModuleState<std::map<const framework::Instance*, T>>(owner).erase(&in);
}

// The CloseHook of a view with instance state of type T and stand-alone
// slots: drops the state, closes the slots, then the instance.
template <class T, const char* kOwner>
framework::Status CloseWithState(framework::Instance& in) {
  DropInstanceState<T>(in, kOwner);
  return CloseWithSlots(in);
}

}  // namespace qm::setup
