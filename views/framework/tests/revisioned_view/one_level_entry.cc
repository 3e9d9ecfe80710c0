// The exports of QMFWREV1: the test view with one revision level.
#include "framework/view_library.h"
#include "revisioned_view/revisioned_view.h"

QM_VIEW_LIBRARY_ENTRY_POINTS(qm::framework::revisionedview::kOneLevelLibrary)
