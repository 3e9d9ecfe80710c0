// QM0405 detail-level optional-field values of a transaction rule (table QMZQDFDO, composed under
// QM0051): the field numbers that other views, screens and tests call the view by.
// Its fields are those of the rule's header-level values QM0406 (QMZQDFHO/layout.h).
#pragma once

#include "views/matching/QMZQDFHO/layout.h"

namespace qm::matching::QMZQDFDO {

inline constexpr const char* kRotoId = "QM0405";
inline constexpr const char* kTable = "QMZQDFDO";

using namespace qm::matching::rule_value_fields;

}  // namespace qm::matching::QMZQDFDO
