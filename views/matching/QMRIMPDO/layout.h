// QM0407 detail-level optional-field values of an imported statement line (table QMRIMPDO,
// composed under QM0042): the field numbers that other views, screens and tests call the view by.
// Its fields are those of the line's header-level values QM0408 (QMRIMPHO/layout.h).
#pragma once

#include "views/matching/QMRIMPHO/layout.h"

namespace qm::matching::QMRIMPDO {

inline constexpr const char* kRotoId = "QM0407";
inline constexpr const char* kTable = "QMRIMPDO";

using namespace qm::matching::statement_line_value_fields;

}  // namespace qm::matching::QMRIMPDO
