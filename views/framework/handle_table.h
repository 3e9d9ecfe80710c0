// The table of open instances, by 32-bit handle.
//
// Request blocks, records and screens carry an instance as a 32-bit ID, never
// as a pointer. The table is the framework's own, one per process: the
// framework is one shared library that every view library links, so the
// instances of all libraries share it and a handle names one instance in the
// whole process. A library's entry point still answers only for its own
// instances (Instance::library). Handles count up from 1 and are not reused
// while the process runs, so a stale handle never names another instance:
// Find answers null for it, as for 0 or a forged value. The table owns the
// instances; it is locked, so sessions on different threads may open and
// close instances at once (an instance itself serves one request at a time).
#pragma once

#include <cstdint>
#include <memory>

namespace qm::framework {

struct Instance;

// Takes ownership and answers the new handle (also stored in instance->handle).
std::uint32_t HandleAdd(std::unique_ptr<Instance> instance);
// The live instance of the handle, or null.
Instance* HandleFind(std::uint32_t handle);
// Removes and destroys the instance of the handle (nothing when not live).
void HandleRemove(std::uint32_t handle);

}  // namespace qm::framework
