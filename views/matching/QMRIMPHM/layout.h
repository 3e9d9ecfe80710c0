// QM0071 many-to-many match groups of an import history (table QMRIMPHM): the field numbers that other views, screens and tests
// call the view by. Numbers follow the stored fields, skipping the four
// audit fields.
#pragma once

#include <cstdint>

namespace qm::matching::QMRIMPHM {

inline constexpr const char* kRotoId = "QM0071";
inline constexpr const char* kTable = "QMRIMPHM";

inline constexpr std::int32_t BANKCODE = 1;
inline constexpr std::int32_t SEQUENCENO = 2;
inline constexpr std::int32_t UNIQUIFIER = 3;
inline constexpr std::int32_t DESC = 4;
inline constexpr std::int32_t BKAMOUNT = 5;
inline constexpr std::int32_t QMAMOUNT = 6;
inline constexpr std::int32_t NOENTRIES = 7;
inline constexpr std::int32_t CNTBANK = 8;
inline constexpr std::int32_t CNTQM = 9;
inline constexpr std::int32_t STATUS = 10;

}  // namespace qm::matching::QMRIMPHM
