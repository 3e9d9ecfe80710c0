// The exports of the line test view library.
#include "compose_views/compose_views.h"
#include "framework/view_library.h"

QM_VIEW_LIBRARY_ENTRY_POINTS(qm::framework::composeviews::kLineLibrary)
