#include "sqlite_setup.h"

#include <sqlite3.h>

#include <bit>
#include <cstdlib>
#include <cstring>

namespace host::db {
namespace {

// SQLite's memory, process-wide. This SQLite is built without its own
// per-connection pool of small blocks, so every value a statement reads
// into a register, every record it builds and every cursor it opens is a
// heap allocation, freed again when the statement is reset: about a
// thousand per posted entry. Blocks of up to kLargest bytes come in six
// sizes and go, when freed, to a list of free blocks of their size kept by
// the thread that frees them; the next request of that size takes one back
// without the heap. Bigger blocks go to the heap directly.
//
// Each block carries its usable size in a header of kHeader bytes (which
// keeps the heap's 16-byte alignment). A thread keeps at most kKeptBytes of
// each size; at its end its blocks go back to the heap, and whatever is
// freed on it after that goes straight to the heap.
constexpr std::size_t kHeader = 16;
constexpr int kSizes = 6;
constexpr std::size_t kSmallest = 32, kLargest = kSmallest << (kSizes - 1);
constexpr std::size_t kKeptBytes = 1024 * 1024;

struct FreeBlock {
  FreeBlock* next;
};

// Plain data, so that it stays usable after the thread's destructors ran.
// The store's library is loaded with the program, so its few bytes of
// thread storage are reached directly.
struct FreeLists {
  FreeBlock* head[kSizes];
  std::size_t count[kSizes];
  bool registered, ended;
};
__attribute__((tls_model("initial-exec"))) thread_local FreeLists t_free{};

struct FreeListsEnd {
  bool live = false;
  ~FreeListsEnd() {
    for (int c = 0; c < kSizes; ++c) {
      while (FreeBlock* b = t_free.head[c]) {
        t_free.head[c] = b->next;
        std::free(reinterpret_cast<char*>(b) - kHeader);
      }
      t_free.count[c] = 0;
    }
    t_free.ended = true;
  }
};
thread_local FreeListsEnd t_free_end;

// The size kept for a block of n bytes, n <= kLargest: 0 for up to 32
// bytes, 1 for up to 64, and so on.
int SizeClass(std::size_t n) {
  return n <= kSmallest ? 0 : std::bit_width(n - 1) - std::bit_width(kSmallest - 1);
}

std::size_t RoundUp(std::size_t n) {
  if (n <= kLargest) return kSmallest << SizeClass(n);
  return (n + 7) & ~std::size_t{7};
}

std::size_t& SizeOf(void* p) { return *reinterpret_cast<std::size_t*>(static_cast<char*>(p) - kHeader); }

void* FromHeap(std::size_t size) {
  char* base = static_cast<char*>(std::malloc(kHeader + size));
  if (base == nullptr) return nullptr;
  *reinterpret_cast<std::size_t*>(base) = size;
  return base + kHeader;
}

void* Malloc(int bytes) {
  const auto n = static_cast<std::size_t>(bytes);
  if (n > kLargest) return FromHeap((n + 7) & ~std::size_t{7});
  const int c = SizeClass(n);
  if (FreeBlock* b = t_free.head[c]) {
    t_free.head[c] = b->next;
    --t_free.count[c];
    return b;
  }
  return FromHeap(kSmallest << c);
}

// Whether the thread keeps freed blocks: until its end, which the first
// block kept registers the hand-back for.
bool Keeping() {
  if (t_free.registered) return !t_free.ended;
  if (t_free.ended) return false;
  t_free.registered = true;
  t_free_end.live = true;
  return true;
}

void Free(void* p) {
  const std::size_t size = SizeOf(p);
  if (size <= kLargest && Keeping()) {
    const int c = SizeClass(size);
    if (t_free.count[c] < kKeptBytes / size) {
      auto* b = static_cast<FreeBlock*>(p);
      b->next = t_free.head[c];
      t_free.head[c] = b;
      ++t_free.count[c];
      return;
    }
  }
  std::free(static_cast<char*>(p) - kHeader);
}

int Size(void* p) { return static_cast<int>(SizeOf(p)); }

void* Realloc(void* p, int bytes) {
  const std::size_t old_size = SizeOf(p), size = RoundUp(static_cast<std::size_t>(bytes));
  if (size == old_size) return p;
  if (old_size > kLargest && size > kLargest) {
    char* base = static_cast<char*>(std::realloc(static_cast<char*>(p) - kHeader, kHeader + size));
    if (base == nullptr) return nullptr;
    *reinterpret_cast<std::size_t*>(base) = size;
    return base + kHeader;
  }
  void* q = Malloc(bytes);
  if (q == nullptr) return nullptr;
  std::memcpy(q, p, old_size < size ? old_size : size);
  Free(p);
  return q;
}

int Roundup(int bytes) { return static_cast<int>(RoundUp(static_cast<std::size_t>(bytes))); }
int Init(void*) { return SQLITE_OK; }
void Shutdown(void*) {}

const sqlite3_mem_methods kMemory = {Malloc, Free, Realloc, Size, Roundup, Init, Shutdown, nullptr};

}  // namespace

int InitializeSqlite() {
  static const bool configured = [] {
    // SQLITE_MISUSE when SQLite is initialised already: then it stays as it is.
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
#if !defined(__SANITIZE_ADDRESS__)
    // A sanitizer build keeps the heap's own checks on SQLite's blocks.
    sqlite3_config(SQLITE_CONFIG_MALLOC, &kMemory);
#endif
    return true;
  }();
  (void)configured;
  return sqlite3_initialize();
}

}  // namespace host::db
