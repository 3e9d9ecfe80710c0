/*
 * Turns a roto ID into a library handle and opens each library path once, however many handles
 * name it. Load looks the ID up in the registry, opens or reuses the library by path and adds a
 * handle; Release takes the handle away, and the file is closed when the last reference goes. One
 * mutex guards the handle table, the path map and the reference counts. Tracked instances hold
 * references of their own through RetainLibrary and DropLibrary, so a library can outlast its
 * handles.
 */
#include "library_table.h"

#include <dlfcn.h>

#include <atomic>
#include <map>
#include <mutex>

#include "handle_table.h"
#include "host/runtime/completion.h"
#include "host/runtime/runtime.h"

namespace host::runtime {
namespace {

// The ID is kept per handle because two roto IDs can name the same file. They then share one
// LoadedLibrary, whose entry is that of the load which opened it.
struct LibraryRef {
  std::shared_ptr<LoadedLibrary> library;
  std::string roto_id;
};

struct Libraries {
  std::mutex mutex;
  HandleTable<LibraryRef> handles{UINT32_MAX};
  std::map<std::string, std::shared_ptr<LoadedLibrary>> by_path;
};

Libraries& TheLibraries() {
  static Libraries* libraries = new Libraries;  // never destroyed: used until exit
  return *libraries;
}

// Caller holds the lock.
void DropLocked(Libraries& l, const std::shared_ptr<LoadedLibrary>& library) {
  if (--library->references > 0) return;
  l.by_path.erase(library->entry.path);
  // RTLD_NODELETE keeps the code mapped; this only ends our use of it.
  dlclose(library->dl);
}

// dlopen of the entry's file; caller holds the lock. Null with *reason.
std::shared_ptr<LoadedLibrary> OpenLocked(Libraries& l, const RegistryEntry& entry,
                                          std::string* reason) {
  if (auto it = l.by_path.find(entry.path); it != l.by_path.end()) return it->second;
  // RTLD_NOW makes unresolved symbols fail here rather than in a later call; RTLD_LOCAL keeps the
  // equally named entry points of different libraries apart.
  void* dl = dlopen(entry.path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (dl == nullptr) {
    const char* text = dlerror();
    *reason = text ? text : entry.path;
    return nullptr;
  }
  auto library = std::make_shared<LoadedLibrary>();
  library->entry = entry;
  library->dl = dl;
  library->roto_entry = reinterpret_cast<QmRotoEntry>(dlsym(dl, "rotoEntry"));
  library->identify_entry = reinterpret_cast<QmIdentifyEntry>(dlsym(dl, "identifyEntry"));
  if (library->roto_entry == nullptr || library->identify_entry == nullptr) {
    *reason = entry.path + " does not export rotoEntry and identifyEntry";
    dlclose(dl);
    return nullptr;
  }
  l.by_path.emplace(entry.path, library);
  return library;
}

}  // namespace

Status Load(std::string_view roto_id, std::int32_t session, LibraryHandle* out, bool partner) {
  if (out == nullptr) return status::kInvalidValue;
  RegistryEntry entry;
  if (RegistryFind(roto_id, &entry, partner) != status::kOk) return kLibraryLoadFailed;
  Libraries& l = TheLibraries();
  std::string reason;
  {
    std::lock_guard lock(l.mutex);
    std::shared_ptr<LoadedLibrary> library = OpenLocked(l, entry, &reason);
    if (library) {
      // Counted before the handle exists, so DropLocked can undo it if Add fails: a newly opened
      // library goes from 1 to 0 and is closed, while a shared one goes from 3 back to 2 and stays
      // open.
      ++library->references;
      const std::uint32_t handle = l.handles.Add({library, entry.roto_id});
      if (handle == 0) {
        DropLocked(l, library);
        return status::kHostFailure;
      }
      *out = handle;
      return status::kOk;
    }
  }
  Trace("View library " + entry.library + " for " + entry.roto_id + " failed to load: " + reason,
        session);
  return kLibraryLoadFailed;
}

Status Release(LibraryHandle handle) {
  Libraries& l = TheLibraries();
  std::lock_guard lock(l.mutex);
  LibraryRef* ref = l.handles.Find(handle);
  if (ref == nullptr) return kBadHandle;
  // Copied first, because Remove ends the table entry that ref points to and DropLocked still
  // needs the library.
  std::shared_ptr<LoadedLibrary> library = ref->library;
  // Has to come before Remove: a thread that still reads the old generation relies on the handles
  // it resolved being good.
  NoteHandlesChanged();
  l.handles.Remove(handle);
  DropLocked(l, library);
  return status::kOk;
}

Status Describe(LibraryHandle handle, std::string* roto_id, RegistryEntry* entry) {
  Libraries& l = TheLibraries();
  std::lock_guard lock(l.mutex);
  LibraryRef* ref = l.handles.Find(handle);
  if (ref == nullptr) return kBadHandle;
  if (roto_id) *roto_id = ref->roto_id;
  if (entry) *entry = ref->library->entry;
  return status::kOk;
}

Status AcquireLibrary(std::uint32_t handle, std::shared_ptr<LoadedLibrary>* out) {
  Libraries& l = TheLibraries();
  std::lock_guard lock(l.mutex);
  LibraryRef* ref = l.handles.Find(handle);
  if (ref == nullptr) return kBadHandle;
  *out = ref->library;
  return status::kOk;
}

constinit std::atomic<std::uint64_t> handles_generation{0};

void NoteHandlesChanged() { handles_generation.fetch_add(1, std::memory_order_acq_rel); }

void RetainLibrary(const std::shared_ptr<LoadedLibrary>& library) {
  Libraries& l = TheLibraries();
  std::lock_guard lock(l.mutex);
  ++library->references;
}

void DropLibrary(const std::shared_ptr<LoadedLibrary>& library) {
  Libraries& l = TheLibraries();
  std::lock_guard lock(l.mutex);
  DropLocked(l, library);
}

}  // namespace host::runtime
