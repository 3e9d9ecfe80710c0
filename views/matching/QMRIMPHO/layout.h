// QM0408 header-level optional-field values of an imported statement line (table QMRIMPHO,
// composed under QM0042): the field numbers that other views, screens and tests call the view by.
// Numbers follow the stored fields, skipping the four audit fields behind OPTFIELD; the
// computed fields are 20 to 29, as in every optional-field value view (QMBTHDO/layout.h).
// Its fields are those of the line's detail-level values QM0407 and of a bank adjustment's
// values QM0520, QM0519 too (QMRIMPDO/, QMADJHO/, QMADJDO/layout.h).
#pragma once

#include <cstdint>

#include "views/batch/QMBTHDO/layout.h"  // the computed fields

// The fields the values of a statement line and of a bank adjustment (QM0407,
// QM0408, QM0519, QM0520) number alike: the key of the line or the adjustment
// (QM0042, QM0059), then the values.
namespace qm::matching::statement_line_value_fields {
inline constexpr std::int32_t BANKCODE = 1;
inline constexpr std::int32_t REFERENCE = 2;
inline constexpr std::int32_t COUNTER = 3;
using enum qm::batch::optional_value_stored<COUNTER>::Field;
using namespace qm::batch::optional_value_computed;
}  // namespace qm::matching::statement_line_value_fields

namespace qm::matching::QMRIMPHO {

inline constexpr const char* kRotoId = "QM0408";
inline constexpr const char* kTable = "QMRIMPHO";

using namespace qm::matching::statement_line_value_fields;

}  // namespace qm::matching::QMRIMPHO
