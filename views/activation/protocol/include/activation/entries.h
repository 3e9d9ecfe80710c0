// The entry points of an activation library, found by name in the library
// the runtime's registry serves for its roto ID: what the activation
// utility (`qm company activate`), the tests and the benchmarks call.
#pragma once

#include <dlfcn.h>

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>

#include "activation/activation.h"
#include "host/runtime/registry.h"

namespace qm::activation {

// The applications an activation library serves, with its roto ID.
struct Application {
  const char* app;
  const char* roto_id;
};
inline constexpr Application kApplications[] = {
    {"QM", "QM0100"},
    {"YP", "QM0105"},
    {"ZQ", "ZQ0100"},
};

struct Entries {
  SetupEntry setup = nullptr;
  CheckCompatibilityEntry compatibility = nullptr;
  ValidateParamsEntry validate = nullptr;
  CheckPrerequisitesEntry prerequisites = nullptr;
  InvokeEntry invoke = nullptr;
  CleanupEntry cleanup = nullptr;
};

// Loads the library of `roto_id` (the same file the runtime loads when the
// library opens its own view: one copy in the process) and finds its six
// entry points; false with the reason when it cannot.
inline bool LoadEntries(const std::string& roto_id, Entries* e, std::string* error) {
  host::runtime::RegistryEntry entry;
  if (host::runtime::RegistryFind(roto_id, &entry) != 0) {
    *error = "no view library serves " + roto_id;
    return false;
  }
  void* dl = ::dlopen(entry.path.c_str(), RTLD_NOW | RTLD_LOCAL);
  auto find = [&](const char* name, auto* out) {
    *out = reinterpret_cast<std::remove_pointer_t<decltype(out)>>(
        dl != nullptr ? ::dlsym(dl, name) : nullptr);
    return *out != nullptr;
  };
  if (!(find("activateSetup", &e->setup) &&
        find("activateCheckCompatibility", &e->compatibility) &&
        find("activateValidateParams", &e->validate) &&
        find("activateCheckPrerequisites", &e->prerequisites) &&
        find("activateInvoke", &e->invoke) && find("activateCleanup", &e->cleanup))) {
    *error = "lib" + entry.library + ".so has no activation entry points";
    return false;
  }
  return true;
}

// What a run of the six entry points answered.
struct RunAnswers {
  bool set_up = false;                 // activateSetup opened the view
  std::int32_t check = kCannotActivate;  // activateCheckPrerequisites
  std::int32_t result = 1;             // activateInvoke (1 when not invoked)
};

// The entry points `e` in the activation utility's order on the session of
// `link`: setup, compatibility, parameters, prerequisites, invoke when they
// are met, cleanup. `set_up` runs once the view is set up (the block holds
// its progress maximum), `ending` just before cleanup (the view still
// open); either may be empty. Without a view set up nothing else runs.
inline RunAnswers RunEntries(const Entries& e, std::int32_t link, ActivationBlock* block,
                             const std::function<void()>& set_up = {},
                             const std::function<void()>& ending = {}) {
  RunAnswers a;
  if (e.setup(link, block, 0, 0) != 0) return a;
  a.set_up = true;
  if (set_up) set_up();
  e.compatibility(0, 0, 0, 0, 0, 0);
  e.validate(0, 0, 0);
  a.check = e.prerequisites(link, block);
  if (a.check == kProceed) a.result = e.invoke(0, block, 0, 0);
  if (ending) ending();
  e.cleanup(0, block);
  return a;
}

}  // namespace qm::activation
