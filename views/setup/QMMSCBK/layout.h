// QM0008 the bank accounts of a miscellaneous code (table QMMSCBK): the field numbers that other
// views, screens and tests call the view by. Numbers follow the stored fields, skipping the four
// audit fields.
#pragma once

#include <cstdint>

namespace qm::setup::QMMSCBK {

inline constexpr const char* kRotoId = "QM0008";
inline constexpr const char* kTable = "QMMSCBK";

inline constexpr std::int32_t MISCCODE = 1;
inline constexpr std::int32_t LINENO = 2;
inline constexpr std::int32_t BANKNAME = 3;
inline constexpr std::int32_t ACCTBANK = 4;
inline constexpr std::int32_t SWDFBANK = 5;

}  // namespace qm::setup::QMMSCBK
