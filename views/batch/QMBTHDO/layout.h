// QM0404 optional-field values of an entry header (table QMBTHDO, composed under
// QM0010): the field numbers that other views, screens and tests call the view by.
// Numbers follow the stored fields, skipping the four audit fields behind OPTFIELD; the
// computed fields are 20 to 29, as in every optional-field value view (views/optional/layout.h).
#pragma once

#include <cstdint>

#include "views/optional/layout.h"  // the computed fields

namespace qm::batch::QMBTHDO {

inline constexpr const char* kRotoId = "QM0404";
inline constexpr const char* kTable = "QMBTHDO";

inline constexpr std::int32_t BATCHID = 1;
inline constexpr std::int32_t ENTRYNO = 2;
inline constexpr std::int32_t OPTFIELD = 3;
inline constexpr std::int32_t VALUE = 4;
inline constexpr std::int32_t TYPE = 5;
inline constexpr std::int32_t LENGTH = 6;
inline constexpr std::int32_t DECIMALS = 7;
inline constexpr std::int32_t ALLOWNULL = 8;
inline constexpr std::int32_t VALIDATE = 9;
inline constexpr std::int32_t SWSET = 10;
using namespace qm::optional::computed_fields;

}  // namespace qm::batch::QMBTHDO
