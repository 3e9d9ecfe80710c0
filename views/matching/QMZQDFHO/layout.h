// QM0406 header-level optional-field values of a transaction rule (table QMZQDFHO, composed under
// QM0051): the field numbers that other views, screens and tests call the view by.
// Numbers follow the stored fields, skipping the four audit fields behind OPTFIELD; the
// computed fields are 20 to 29, as in every optional-field value view (QMBTHDO/layout.h).
// Its fields are those of the rule's detail-level values QM0405 too (QMZQDFDO/layout.h).
#pragma once

#include <cstdint>

#include "views/batch/QMBTHDO/layout.h"  // the computed fields

// The fields the header-level and detail-level values of a rule (QM0406, QM0405)
// number alike: the key of the rule (QM0051), then the values.
namespace qm::matching::rule_value_fields {
inline constexpr std::int32_t DFAULTCODE = 1;
inline constexpr std::int32_t BANKNO = 2;
inline constexpr std::int32_t CATEGORY = 3;
inline constexpr std::int32_t TRANSCODE = 4;
inline constexpr std::int32_t UNIQUIFIER = 5;
using enum qm::batch::optional_value_stored<UNIQUIFIER>::Field;
using namespace qm::batch::optional_value_computed;
}  // namespace qm::matching::rule_value_fields

namespace qm::matching::QMZQDFHO {

inline constexpr const char* kRotoId = "QM0406";
inline constexpr const char* kTable = "QMZQDFHO";

using namespace qm::matching::rule_value_fields;

}  // namespace qm::matching::QMZQDFHO
