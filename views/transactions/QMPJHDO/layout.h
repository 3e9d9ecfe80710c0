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
inline constexpr std::int32_t OPTFIELD = 3;
inline constexpr std::int32_t VALUE = 4;
inline constexpr std::int32_t TYPE = 5;
inline constexpr std::int32_t LENGTH = 6;
inline constexpr std::int32_t DECIMALS = 7;
inline constexpr std::int32_t ALLOWNULL = 8;
inline constexpr std::int32_t VALIDATE = 9;
inline constexpr std::int32_t SWSET = 10;
using namespace qm::batch::optional_value_computed;

}  // namespace qm::transactions::QMPJHDO
