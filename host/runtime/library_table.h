// The runtime's loaded libraries and library handles (internal).
//
// A LoadedLibrary is one dlopen of one library file, shared by every handle
// and every instance opened through the runtime in it; it counts them and
// closes the file when the count falls to 0 (its code stays mapped, see
// runtime.h).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "host/core/status.h"
#include "host/runtime/registry.h"
#include "host/runtime/request.h"

namespace host::runtime {

struct LoadedLibrary {
  RegistryEntry entry;
  void* dl = nullptr;
  QmRotoEntry roto_entry = nullptr;
  QmIdentifyEntry identify_entry = nullptr;
  int references = 0;  // live handles plus tracked instances
};

// The library of a live handle: 0, or kBadHandle (*out untouched).
Status AcquireLibrary(std::uint32_t handle, std::shared_ptr<LoadedLibrary>* out);
// One more, or one less, reference for an instance opened in the library.
void RetainLibrary(const std::shared_ptr<LoadedLibrary>& library);
void DropLibrary(const std::shared_ptr<LoadedLibrary>& library);

// Counts the changes that can end what a handle pair names: a library
// handle released, an instance tracked or forgotten. Each such change
// bumps it (under its table's lock) before it takes effect, so a thread
// that reads the same count again knows every pair it resolved since is
// still good.
// Read inline: the runtime asks on every request.
__attribute__((visibility("hidden"))) extern std::atomic<std::uint64_t> handles_generation;
inline std::uint64_t HandlesGeneration() {
  return handles_generation.load(std::memory_order_acquire);
}
void NoteHandlesChanged();

}  // namespace host::runtime
