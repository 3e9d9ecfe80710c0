// QM0515 optional-field values of a history detail (table QMHSDTO, composed under
// QM0024): the field numbers that other views, screens and tests call the view by.
// Its fields are those of the transaction detail's values QM0513 (QMTRDTO/layout.h).
#pragma once

#include "views/transactions/QMTRDTO/layout.h"

namespace qm::transactions::QMHSDTO {

inline constexpr const char* kRotoId = "QM0515";
inline constexpr const char* kTable = "QMHSDTO";

using namespace qm::transactions::detail_value_fields;

}  // namespace qm::transactions::QMHSDTO
