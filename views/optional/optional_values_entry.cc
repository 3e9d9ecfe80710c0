// The exports of one optional-field value view library: rotoEntry and
// identifyEntry for the row QM_OPTIONAL_VALUES_ROTO, and the field block
// exports that every optional-field library carries.
#include "framework/blocklib.h"
#include "optional_values.h"

namespace {

// The library of this row, looked up once (every request goes through it).
const qm::framework::ViewLibrary& ThisLibrary() {
  static const qm::framework::ViewLibrary& library =
      ::qm::optional::LibraryOf(QM_OPTIONAL_VALUES_ROTO);
  return library;
}

}  // namespace

QM_VIEW_LIBRARY_ENTRY_POINTS(ThisLibrary())
QM_BLOCKLIB_EXPORTS
