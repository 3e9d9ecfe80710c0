// QM0513 optional-field values of a transaction detail (table QMTRDTO, composed under
// QM0019): the field numbers that other views, screens and tests call the view by.
// Numbers follow the stored fields, skipping the four audit fields behind OPTFIELD; the
// computed fields are 20 to 29, as in every optional-field value view (QMBTHDO/layout.h).
// Its fields are those of the history detail's values QM0515 too (QMHSDTO/layout.h).
#pragma once

#include <cstdint>

#include "views/batch/QMBTHDO/layout.h"  // the computed fields

// The fields the values of a transaction detail and of a history detail (QM0513,
// QM0515) number alike: the key of the detail (QM0019, QM0024), then the values.
namespace qm::transactions::detail_value_fields {
inline constexpr std::int32_t BANKCODE = 1;
inline constexpr std::int32_t REFERENCE = 2;
inline constexpr std::int32_t UNIQUIFIER = 3;
inline constexpr std::int32_t DETAILNO = 4;
using enum qm::batch::optional_value_stored<DETAILNO>::Field;
using namespace qm::batch::optional_value_computed;
}  // namespace qm::transactions::detail_value_fields

namespace qm::transactions::QMTRDTO {

inline constexpr const char* kRotoId = "QM0513";
inline constexpr const char* kTable = "QMTRDTO";

using namespace qm::transactions::detail_value_fields;

}  // namespace qm::transactions::QMTRDTO
