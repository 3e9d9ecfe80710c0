// QM0070 open many-to-many match groups of imported statement lines (table QMRIMPMM): the field numbers that other views, screens and tests
// call the view by. Numbers follow the stored fields, skipping the four
// audit fields.
#pragma once

#include <cstdint>

namespace qm::matching::QMRIMPMM {

inline constexpr const char* kRotoId = "QM0070";
inline constexpr const char* kTable = "QMRIMPMM";

inline constexpr std::int32_t BANKCODE = 1;
inline constexpr std::int32_t UNIQUIFIER = 2;
inline constexpr std::int32_t DESC = 3;
inline constexpr std::int32_t BKAMOUNT = 4;
inline constexpr std::int32_t QMAMOUNT = 5;
inline constexpr std::int32_t NOENTRIES = 6;
inline constexpr std::int32_t CNTBANK = 7;
inline constexpr std::int32_t CNTQM = 8;
inline constexpr std::int32_t STATUS = 9;

}  // namespace qm::matching::QMRIMPMM
