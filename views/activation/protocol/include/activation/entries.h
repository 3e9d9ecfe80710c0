// The entry points of an activation library, found by name in the library
// the runtime's registry serves for its roto ID: what the activation
// utility (`qm company activate`), the tests and the benchmarks call.
#pragma once

#include <dlfcn.h>

#include <string>
#include <type_traits>

#include "activation/activation.h"
#include "host/runtime/registry.h"

namespace qm::activation {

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

}  // namespace qm::activation
