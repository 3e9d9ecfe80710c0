// QM0520 header-level optional-field values of a bank adjustment (table QMADJHO, composed under
// QM0059): the field numbers that other views, screens and tests call the view by.
// Its fields are those of the statement line's values QM0408 (QMRIMPHO/layout.h), as the
// adjustment's key is the line's.
#pragma once

#include "views/matching/QMRIMPHO/layout.h"

namespace qm::batch::QMADJHO {

inline constexpr const char* kRotoId = "QM0520";
inline constexpr const char* kTable = "QMADJHO";

using namespace qm::matching::statement_line_value_fields;

}  // namespace qm::batch::QMADJHO
