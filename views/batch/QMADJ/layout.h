// QM0059 bank adjustments (table QMADJ): the field numbers that other views, screens and tests call
// the view by. Numbers follow the stored fields, skipping the four audit fields. Fields 1 to 85
// but 68 are the imported statement lines' (QMRIMP/layout.h) an adjustment is made from.
#pragma once

#include <cstdint>

#include "views/matching/QMRIMP/layout.h"

namespace qm::batch::QMADJ {

using namespace qm::matching::statement_line_head_fields;
using namespace qm::matching::statement_line_fields;
inline constexpr const char* kRotoId = "QM0059";
inline constexpr const char* kTable = "QMADJ";

inline constexpr std::int32_t SWPOSTTOCB = 68;
inline constexpr std::int32_t SWUNRECON = 86;
inline constexpr std::int32_t IMPRECCNT = 87;
inline constexpr std::int32_t INVALIDREC = 88;

}  // namespace qm::batch::QMADJ
