// QM0516 optional-field values of a history header (table QMHSHDO, composed under
// QM0023): the field numbers that other views, screens and tests call the view by.
// Its fields are those of the transaction header's values QM0514 (QMTRHDO/layout.h).
#pragma once

#include "views/transactions/QMTRHDO/layout.h"

namespace qm::transactions::QMHSHDO {

inline constexpr const char* kRotoId = "QM0516";
inline constexpr const char* kTable = "QMHSHDO";

using namespace qm::transactions::header_value_fields;

}  // namespace qm::transactions::QMHSHDO
