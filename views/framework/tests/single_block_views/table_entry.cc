// The exports of QMFWSBLK: the single-block test view without revisions.
#include "framework/view_library.h"
#include "single_block_views/single_block_views.h"

QM_VIEW_LIBRARY_ENTRY_POINTS(qm::framework::singleblock::kTableLibrary)
