// The process-wide write observer (host/db/write_observer.h).
#include "host/db/write_observer.h"

#include <atomic>

#include "host/services/files.h"

namespace host::db {
namespace {

// Set before the work starts (the header's rule), so the pair is never read
// half replaced.
std::atomic<WriteObserver> g_observer{nullptr};
std::atomic<void*> g_context{nullptr};

void NoteFileChange(std::string_view path) { NoteWriteFor(WriteKind::kFile, path); }

}  // namespace

void SetWriteObserver(WriteObserver observer, void* context) {
  g_observer.store(nullptr, std::memory_order_release);
  g_context.store(context, std::memory_order_release);
  g_observer.store(observer, std::memory_order_release);
  services::files::SetFileChangeNote(observer ? &NoteFileChange : nullptr);
}

void NoteWriteFor(WriteKind kind, std::string_view table) {
  if (const WriteObserver observer = g_observer.load(std::memory_order_acquire))
    observer(kind, table, g_context.load(std::memory_order_acquire));
}

}  // namespace host::db
