// QM0518 optional-field values of a posting-journal header (table QMPJHDO, composed under
// QM0028): the field numbers that other views, screens and tests call the view by.
// Numbers follow the stored fields, skipping the four audit fields behind OPTFIELD; the
// computed fields are 20 to 29, as in every optional-field value view (QMBTHDO/layout.h).
#pragma once

#include <cstdint>

#include "views/batch/QMBTHDO/layout.h"  // the computed fields

namespace qm::transactions::QMPJHDO {

inline constexpr const char* kRotoId = "QM0518";
inline constexpr const char* kTable = "QMPJHDO";

inline constexpr std::int32_t POSTSEQ = 1;
inline constexpr std::int32_t POSTENTRY = 2;
using enum qm::batch::optional_value_stored<POSTENTRY>::Field;
using namespace qm::batch::optional_value_computed;

}  // namespace qm::transactions::QMPJHDO
