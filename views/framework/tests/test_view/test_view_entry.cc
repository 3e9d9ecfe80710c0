// The exports of the test view library.
#include "test_view/test_view.h"

QM_VIEW_LIBRARY_ENTRY_POINTS(qm::framework::testview::kLibrary)
