// Opening, closing and running operations on views through their libraries.
#include <map>
#include <mutex>
#include <utility>

#include "call_frames.h"
#include "host/runtime/runtime.h"
#include "instance_table.h"
#include "library_table.h"

namespace host::runtime {
namespace {

struct OpenInstance {
  std::shared_ptr<LoadedLibrary> library;  // holds a reference
  std::int32_t session = 0;
};

struct Instances {
  std::mutex mutex;
  std::map<std::pair<const LoadedLibrary*, std::uint32_t>, OpenInstance> open;
};

Instances& TheInstances() {
  static Instances* instances = new Instances;  // never destroyed: used until exit
  return *instances;
}


// One call into the library's rotoEntry under a frame for it, on this
// thread's frames. A library that throws does not take the caller down with
// it. Inline: it is most of what a request costs the runtime.
[[gnu::always_inline]] inline Status Call(Frames& thread, const LoadedLibrary& library,
                                          QmRequest* request, std::int32_t session,
                                          std::int32_t compose_count) {
  CallScope scope(thread, request->operation, session, compose_count);
  try {
    return library.roto_entry(request);
  } catch (...) {
    Trace("View library " + library.entry.library + " threw out of rotoEntry", session);
    return status::kError;
  }
}

Status Call(const LoadedLibrary& library, QmRequest* request, std::int32_t session,
            std::int32_t compose_count) {
  return Call(*Pinned(&frames), library, request, session, compose_count);
}

void Track(const std::shared_ptr<LoadedLibrary>& library, std::uint32_t instance,
           std::int32_t session) {
  Instances& t = TheInstances();
  RetainLibrary(library);
  std::shared_ptr<LoadedLibrary> replaced;
  {
    std::lock_guard lock(t.mutex);
    NoteHandlesChanged();
    OpenInstance& slot = t.open[{library.get(), instance}];
    replaced = std::exchange(slot.library, library);
    slot.session = session;
  }
  if (replaced) DropLibrary(replaced);
}

void Forget(const LoadedLibrary* library, std::uint32_t instance) {
  Instances& t = TheInstances();
  std::shared_ptr<LoadedLibrary> dropped;
  {
    std::lock_guard lock(t.mutex);
    auto it = t.open.find({library, instance});
    if (it == t.open.end()) return;
    NoteHandlesChanged();
    dropped = std::move(it->second.library);
    t.open.erase(it);
  }
  DropLibrary(dropped);
}

bool Lookup(const LoadedLibrary* library, std::uint32_t instance, std::int32_t* session) {
  Instances& t = TheInstances();
  std::lock_guard lock(t.mutex);
  auto it = t.open.find({library, instance});
  if (it == t.open.end()) return false;
  if (session) *session = it->second.session;
  return true;
}

Status RunOpen(const std::shared_ptr<LoadedLibrary>& library, QmRequest* request) {
  if (request->out_instance == nullptr) return status::kInvalidValue;
  const std::int32_t session = request->word3;
  request->instance = 0;
  const Status s = Call(*library, request, session, -1);
  if (IsError(s)) return s;
  // A view that reports success without an instance has failed.
  if (*request->out_instance == 0) return status::kError;
  Track(library, *request->out_instance, session);
  return s;
}

// What this thread's last requests on instances resolved to (its frames'
// last runs), by the instance handle's low bits (a view and the subviews it
// calls in turn keep their own slots). While the handles' generation stays
// the same, a pair still names that open instance, whose tracking keeps the
// library loaded (an instance serves one request at a time, so no other
// thread closes it meanwhile).
LastRun& LastRunOf(Frames& thread, ViewHandle view) {
  return thread.last_runs[view.instance % Frames::kLastRuns];
}

// The operations on an open instance that leave it open.
bool RunsOnItsInstance(std::int32_t operation) {
  switch (operation) {
    case QM_OP_OPEN:
    case QM_OP_OPEN_EX:
    case QM_OP_COMPOSE_INFO:
    case QM_OP_CAPABILITIES:
    case QM_OP_CREATE:
    case QM_OP_DROP:
    case QM_OP_CLOSE:
      return false;
    default:
      return true;
  }
}

[[gnu::always_inline]] inline Status CallInstance(Frames& thread, const LoadedLibrary& library,
                                                 ViewHandle view, QmRequest* request,
                                                 std::int32_t session) {
  request->instance = view.instance;
  const std::int32_t compose_count =
      request->operation == QM_OP_COMPOSE ? TakeComposeHandleCount(view) : -1;
  return Call(thread, library, request, session, compose_count);
}

}  // namespace

std::size_t OpenInstanceCount(std::int32_t session) {
  Instances& t = TheInstances();
  std::lock_guard lock(t.mutex);
  std::size_t count = 0;
  for (const auto& [key, open] : t.open) count += open.session == session ? 1 : 0;
  return count;
}

bool FindInstance(QmViewHandle view, std::int32_t* session) {
  std::shared_ptr<LoadedLibrary> library;
  if (AcquireLibrary(view.library, &library) != status::kOk) return false;
  return Lookup(library.get(), view.instance, session);
}

Status Run(ViewHandle view, QmRequest* request) {
  if (request == nullptr) return status::kInvalidValue;
  const std::int32_t operation = request->operation;
  // A pair this thread ran lately, nothing changed since: no lock needed.
  Frames& thread = *Pinned(&frames);
  LastRun& last = LastRunOf(thread, view);
  if (last.library != nullptr && RunsOnItsInstance(operation) &&
      last.view.library == view.library && last.view.instance == view.instance &&
      last.generation == HandlesGeneration())
    return CallInstance(thread, *last.library, view, request, last.session);
  const std::uint64_t generation = HandlesGeneration();
  std::shared_ptr<LoadedLibrary> library;
  if (Status s = AcquireLibrary(view.library, &library)) return s;
  switch (operation) {
    case QM_OP_OPEN:
    case QM_OP_OPEN_EX:
      return RunOpen(library, request);
    case QM_OP_COMPOSE_INFO:
      request->instance = 0;
      return Call(*library, request, 0, -1);
    case QM_OP_CAPABILITIES:
    case QM_OP_CREATE:
    case QM_OP_DROP:
      request->instance = 0;
      return Call(*library, request, request->word3, -1);
    default:
      break;
  }
  std::int32_t session = 0;
  if (!Lookup(library.get(), view.instance, &session)) return kBadHandle;
  if (operation == QM_OP_CLOSE) {
    request->instance = view.instance;
    const Status s = Call(*library, request, session, -1);
    Forget(library.get(), view.instance);
    return s;
  }
  last = {generation, view, library.get(), session};
  return CallInstance(thread, *library, view, request, session);
}

namespace {

// Open (no flags, context or data) or OpenEx; the instance is given only
// when the view did not fail.
Status OpenWith(std::int32_t operation, LibraryHandle library, std::int32_t session,
                std::int32_t link, const OpenArgs& args, InstanceHandle* instance) {
  if (instance == nullptr) return status::kInvalidValue;
  std::uint32_t out = 0;
  QmRequest request{};
  request.operation = operation;
  request.out_instance = &out;
  request.word2 = args.flags;
  request.word3 = session;
  request.word4 = link;
  request.ptr[0] = args.listener_context;
  request.tail = args.data;
  request.tail_length = args.data ? args.length : 0;
  const Status s = Run({library, 0}, &request);
  if (!IsError(s)) *instance = out;
  return s;
}

}  // namespace

Status Open(LibraryHandle library, std::int32_t session, std::int32_t link,
            InstanceHandle* instance) {
  return OpenWith(QM_OP_OPEN, library, session, link, {}, instance);
}

Status OpenEx(LibraryHandle library, std::int32_t session, std::int32_t link, const OpenArgs& args,
              InstanceHandle* instance) {
  return OpenWith(QM_OP_OPEN_EX, library, session, link, args, instance);
}

Status Close(ViewHandle view) {
  QmRequest request{};
  request.operation = QM_OP_CLOSE;
  return Run(view, &request);
}

Status LoadAndOpen(std::string_view roto_id, std::int32_t session, std::int32_t link,
                   const OpenArgs& args, ViewHandle* out) {
  if (out == nullptr) return status::kInvalidValue;
  LibraryHandle library = 0;
  if (Status s = Load(roto_id, session, &library)) return s;
  InstanceHandle instance = 0;
  const Status s = OpenEx(library, session, link, args, &instance);
  if (IsError(s)) {
    Release(library);
    return s;
  }
  *out = {library, instance};
  return s;
}

Status CloseAndRelease(ViewHandle view) {
  const Status closed = Close(view);
  const Status released = Release(view.library);
  return closed != status::kOk ? closed : released;
}

}  // namespace host::runtime
