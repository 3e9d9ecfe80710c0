// QM0514 optional-field values of a transaction header (table QMTRHDO, composed under
// QM0018): the field numbers that other views, screens and tests call the view by.
// Numbers follow the stored fields, skipping the four audit fields behind OPTFIELD; the
// computed fields are 20 to 29, as in every optional-field value view (QMBTHDO/layout.h).
// Its fields are those of the history header's values QM0516 too (QMHSHDO/layout.h).
#pragma once

#include <cstdint>

#include "views/batch/QMBTHDO/layout.h"  // the computed fields

// The fields the values of a transaction header and of a history header (QM0514,
// QM0516) number alike: the key of the header (QM0018, QM0023), then the values.
namespace qm::transactions::header_value_fields {
inline constexpr std::int32_t BANKCODE = 1;
inline constexpr std::int32_t REFERENCE = 2;
inline constexpr std::int32_t UNIQUIFIER = 3;
using enum qm::batch::optional_value_stored<UNIQUIFIER>::Field;
using namespace qm::batch::optional_value_computed;
}  // namespace qm::transactions::header_value_fields

namespace qm::transactions::QMTRHDO {

inline constexpr const char* kRotoId = "QM0514";
inline constexpr const char* kTable = "QMTRHDO";

using namespace qm::transactions::header_value_fields;

}  // namespace qm::transactions::QMTRHDO
