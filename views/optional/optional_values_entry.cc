// The exports of one optional-field value view library: rotoEntry and
// identifyEntry for the row QM_OPTIONAL_VALUES_ROTO, and the field block
// exports that every optional-field library carries.
#include "framework/blocklib.h"
#include "optional_values.h"

QM_VIEW_LIBRARY_ENTRY_POINTS(::qm::optional::LibraryOf(QM_OPTIONAL_VALUES_ROTO))
QM_BLOCKLIB_EXPORTS
