// QM0500 optional-field setup per location (table QMOFD): the field numbers that other views,
// screens and tests call the view by. Numbers follow the stored fields, skipping the four audit
// fields; the computed fields start at 23.
#pragma once

#include <cstdint>

namespace qm::setup::QMOFD {

inline constexpr const char* kRotoId = "QM0500";
inline constexpr const char* kTable = "QMOFD";

inline constexpr std::int32_t LOCATION = 1;
inline constexpr std::int32_t OPTFIELD = 2;
inline constexpr std::int32_t DEFVAL = 3;
inline constexpr std::int32_t TYPE = 4;
inline constexpr std::int32_t LENGTH = 5;
inline constexpr std::int32_t DECIMALS = 6;
inline constexpr std::int32_t ALLOWNULL = 7;
inline constexpr std::int32_t VALIDATE = 8;
inline constexpr std::int32_t INITFLAG = 9;
inline constexpr std::int32_t SWBANK = 10;
inline constexpr std::int32_t SWCB = 11;
inline constexpr std::int32_t SWCLEARING = 12;
inline constexpr std::int32_t SWTAXRECOV = 13;
inline constexpr std::int32_t SWTAXEXP = 14;
inline constexpr std::int32_t SWAP = 15;
inline constexpr std::int32_t SWAR = 16;
inline constexpr std::int32_t SWJC = 17;
inline constexpr std::int32_t SWREQUIRED = 18;
inline constexpr std::int32_t SWSET = 19;
inline constexpr std::int32_t DVINDEX = 23;
inline constexpr std::int32_t DVIFTEXT = 24;
inline constexpr std::int32_t DVIFMONEY = 25;
inline constexpr std::int32_t DVIFNUM = 26;
inline constexpr std::int32_t DVIFLONG = 27;
inline constexpr std::int32_t DVIFBOOL = 28;
inline constexpr std::int32_t DVIFDATE = 29;
inline constexpr std::int32_t DVIFTIME = 30;
inline constexpr std::int32_t FDESC = 31;
inline constexpr std::int32_t VDESC = 32;

}  // namespace qm::setup::QMOFD
