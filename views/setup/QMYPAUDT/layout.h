// QM0104 the EFT audit (table QMYPAUDT): the field numbers that other views, screens and tests
// call the view by. Numbers follow the stored fields, skipping the four audit fields.
#pragma once

#include <cstdint>

namespace qm::setup::QMYPAUDT {

inline constexpr const char* kRotoId = "QM0104";
inline constexpr const char* kTable = "QMYPAUDT";

inline constexpr std::int32_t MISCCODE = 1;
inline constexpr std::int32_t BANKCODE = 2;
inline constexpr std::int32_t USERID = 3;
inline constexpr std::int32_t DATE = 4;
inline constexpr std::int32_t UNIQUIFIER = 5;
inline constexpr std::int32_t EFTDESC = 6;
inline constexpr std::int32_t BANKNAME = 7;
inline constexpr std::int32_t ACCOUNT = 8;
inline constexpr std::int32_t BRANCH = 9;
inline constexpr std::int32_t ACCTYPE = 10;
inline constexpr std::int32_t BANKID = 11;
inline constexpr std::int32_t COVERTYPE = 12;
inline constexpr std::int32_t COVERINFO = 13;
inline constexpr std::int32_t BENCODE = 14;
inline constexpr std::int32_t EITYPE = 15;
inline constexpr std::int32_t PAYDETL = 16;
inline constexpr std::int32_t BOPCATG = 17;
inline constexpr std::int32_t BOPREF = 18;
inline constexpr std::int32_t BOPDESC = 19;
inline constexpr std::int32_t SWIFTCTY = 20;
inline constexpr std::int32_t ADDINFO1 = 21;
inline constexpr std::int32_t ADDINFO2 = 22;

}  // namespace qm::setup::QMYPAUDT
