// QM0517 optional-field values of a posting-journal detail (table QMPJDTO, composed under
// QM0029): the field numbers that other views, screens and tests call the view by.
// Numbers follow the stored fields, skipping the four audit fields behind OPTFIELD; the
// computed fields are 20 to 29, as in every optional-field value view (QMBTHDO/layout.h).
#pragma once

#include <cstdint>

#include "views/batch/QMBTHDO/layout.h"  // the computed fields

namespace qm::transactions::QMPJDTO {

inline constexpr const char* kRotoId = "QM0517";
inline constexpr const char* kTable = "QMPJDTO";

inline constexpr std::int32_t POSTSEQ = 1;
inline constexpr std::int32_t POSTENTRY = 2;
inline constexpr std::int32_t POSTDETAIL = 3;
using enum qm::batch::optional_value_stored<POSTDETAIL>::Field;
using namespace qm::batch::optional_value_computed;

}  // namespace qm::transactions::QMPJDTO
