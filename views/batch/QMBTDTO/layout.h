// QM0403 optional-field values of an entry detail line (table QMBTDTO, composed under
// QM0011): the field numbers that other views, screens and tests call the view by.
// Numbers follow the stored fields, skipping the four audit fields behind OPTFIELD; the
// computed fields start at 20, as in every optional-field value view (views/optional).
#pragma once

#include <cstdint>

#include "QMBTHDO/layout.h"  // the computed fields

namespace qm::batch::QMBTDTO {

inline constexpr const char* kRotoId = "QM0403";
inline constexpr const char* kTable = "QMBTDTO";

inline constexpr std::int32_t BATCHID = 1;
inline constexpr std::int32_t ENTRYNO = 2;
inline constexpr std::int32_t DETAILNO = 3;
using enum optional_value_stored<DETAILNO>::Field;
using namespace optional_value_computed;

}  // namespace qm::batch::QMBTDTO
