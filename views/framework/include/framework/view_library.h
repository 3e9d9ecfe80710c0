// What a view library hands the framework: its definition tables, constants
// and hooks, and which build of the template it uses.
//
// A library declares one ViewLibrary object and passes it to
// QM_VIEW_LIBRARY_ENTRY_POINTS in one of its sources, which defines the
// library's two exports `rotoEntry` and `identifyEntry` on top of the
// framework's Dispatch and Identify. The framework code itself exists once
// and is parameterised by this object only; it is one shared library that
// every view library links, and a view library exports nothing but its entry
// points.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/definition.h"
#include "framework/hooks.h"
#include "host/runtime/request.h"

namespace qm::framework {

struct ViewTraits;

// Where a library keeps its traits row (view_traits.h) once found: empty
// until the first request that needs it; a copy starts empty again.
class TraitsCache {
 public:
  TraitsCache() = default;
  TraitsCache(const TraitsCache&) {}
  TraitsCache& operator=(const TraitsCache&) = delete;
  const ViewTraits* get() const { return row_.load(std::memory_order_acquire); }
  void set(const ViewTraits* row) const { row_.store(row, std::memory_order_release); }

 private:
  mutable std::atomic<const ViewTraits*> row_{nullptr};
};

// Where a library keeps a list the framework makes once from its tables:
// empty until first asked for; a copy starts empty again.
template <class Item>
class ListCache {
 public:
  using List = std::vector<Item>;
  ListCache() = default;
  ListCache(const ListCache&) {}
  ListCache& operator=(const ListCache&) = delete;
  ~ListCache() { delete list_.load(std::memory_order_acquire); }
  const List* get() const { return list_.load(std::memory_order_acquire); }
  // Keeps `list` unless another thread kept one first; answers the one kept.
  const List* set(std::unique_ptr<const List> list) const {
    const List* expected = nullptr;
    if (list_.compare_exchange_strong(expected, list.get(), std::memory_order_acq_rel))
      return list.release();
    return expected;
  }

 private:
  mutable std::atomic<const List*> list_{nullptr};
};

// A field Verify may find something in (verify.cc), with what its checks
// read of the tables: its entry, and its record (null for a number the
// tables do not define).
struct CheckedField {
  std::int32_t field;
  const FieldEntry* entry;
  const FieldRecord* record;
};

struct ViewLibrary {
  const ViewDefinition& definition;
  const LibraryConstants& constants;
  const Hooks& hooks;
  // Revisioned build: pending changes stay in the record cache until Post.
  // Non-revisioned: every record step goes straight to the table. A library
  // whose roto ID has a traits row takes its build and depth from the row's
  // `revision_levels` (view_traits.h); these two serve libraries without a
  // row (the framework's test views).
  bool revisioned = false;
  int revision_levels = 1;  // 1 or 2 (revisioned build only)
  // The library's traits row, found by its roto ID at the first request
  // that needs it and kept for every later one.
  TraitsCache traits{};
  // The exposed fields whose verification may find something without a
  // presentation hook (verify.cc), made at the first Verify.
  ListCache<CheckedField> checked_fields{};
};

// The framework's side of the two exports.
struct ViewForm;
// rotoEntry of a library: `form` (when given) answers the operations it
// replaces, the template every other one.
std::int16_t Dispatch(const ViewLibrary& library, QmRequest* request,
                      const ViewForm* form = nullptr);
std::int16_t Identify(const ViewLibrary& library, QmIdentify* block);

}  // namespace qm::framework

// The length of the library's subview list, exported for the build's check
// of the traits rows against the libraries (view_traits.h); no request
// reaches it. Every entry-point macro defines it.
#define QM_VIEW_LIBRARY_SUBVIEW_COUNT(definition)                                    \
  extern "C" QM_EXPORT std::int32_t qmSubviewCount(void) {                           \
    return static_cast<std::int32_t>((definition).subviews.size());                  \
  }

// Defines the library's exports for the ViewLibrary object `library`.
#define QM_VIEW_LIBRARY_ENTRY_POINTS(library)                                         \
  extern "C" std::int16_t rotoEntry(QmRequest* request) {                            \
    return ::qm::framework::Dispatch(library, request);                              \
  }                                                                                   \
  extern "C" std::int16_t identifyEntry(QmIdentify* block) {                         \
    return ::qm::framework::Identify(library, block);                                \
  }                                                                                   \
  QM_VIEW_LIBRARY_SUBVIEW_COUNT((library).definition)
