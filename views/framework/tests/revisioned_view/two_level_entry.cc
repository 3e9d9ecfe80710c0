// The exports of QMFWREV2: the test view with two revision levels.
#include "framework/view_library.h"
#include "revisioned_view/revisioned_view.h"

QM_VIEW_LIBRARY_ENTRY_POINTS(qm::framework::revisionedview::kTwoLevelLibrary)
