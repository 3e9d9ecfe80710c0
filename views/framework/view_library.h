// What a view library hands the framework: its definition tables, constants
// and hooks, and which build of the template it uses.
//
// A library declares one ViewLibrary object and passes it to
// QM_VIEW_LIBRARY_ENTRY_POINTS in one of its sources, which defines the
// library's two exports `rotoEntry` and `identifyEntry` on top of the
// framework's Dispatch and Identify. The framework code itself exists once
// and is parameterised by this object only; it is linked statically into
// every library, so each library has its own instance handle table.
#pragma once

#include "framework/definition.h"
#include "framework/hooks.h"
#include "host/runtime/request.h"

namespace qm::framework {

struct ViewLibrary {
  const ViewDefinition& definition;
  const LibraryConstants& constants;
  const Hooks& hooks;
  // Revisioned build: pending changes stay in the record cache until Post.
  // Non-revisioned: every record step goes straight to the table.
  bool revisioned = false;
  int revision_levels = 1;  // 1 or 2 (revisioned build only)
};

// The framework's side of the two exports.
struct ViewForm;
// rotoEntry of a library: `form` (when given) answers the operations it
// replaces, the template every other one.
std::int16_t Dispatch(const ViewLibrary& library, QmRequest* request,
                      const ViewForm* form = nullptr);
std::int16_t Identify(const ViewLibrary& library, QmIdentify* block);

}  // namespace qm::framework

// Defines the library's exports for the ViewLibrary object `library`.
#define QM_VIEW_LIBRARY_ENTRY_POINTS(library)                                         \
  extern "C" std::int16_t rotoEntry(QmRequest* request) {                            \
    return ::qm::framework::Dispatch(library, request);                              \
  }                                                                                   \
  extern "C" std::int16_t identifyEntry(QmIdentify* block) {                         \
    return ::qm::framework::Identify(library, block);                                \
  }
