// The exports of the line-numbering test view library.
#include "perview_view/perview_view.h"

QM_VIEW_LIBRARY_ENTRY_POINTS(qm::framework::perviewview::kLibrary)
