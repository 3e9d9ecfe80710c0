// QM0031 bank security (table QMBNKSEC): the field numbers that other views, screens and tests
// call the view by. Numbers follow the stored fields, skipping the four audit fields.
#pragma once

#include <cstdint>

namespace qm::setup::QMBNKSEC {

inline constexpr const char* kRotoId = "QM0031";
inline constexpr const char* kTable = "QMBNKSEC";

// The instance mode in which the view hands out the stored password verifier
// (to the views that check a typed bank password, never to a screen).
inline constexpr std::int16_t kModeBankInternal = 9008;

inline constexpr std::int32_t BANKCODE = 1;
inline constexpr std::int32_t USERID = 2;
inline constexpr std::int32_t BANKNAME = 3;
inline constexpr std::int32_t USERNAME = 4;
inline constexpr std::int32_t DEFBANK = 5;
inline constexpr std::int32_t USEPW = 6;
inline constexpr std::int32_t BANKPW = 7;
inline constexpr std::int32_t MINAMTFC = 8;
inline constexpr std::int32_t MAXAMTFC = 9;

}  // namespace qm::setup::QMBNKSEC
