// QM0041 posting errors (table QMPERR): the field numbers that other views, screens and tests
// call the view by. Numbers follow the stored fields, skipping the four audit fields.
#pragma once

#include <cstdint>

namespace qm::setup::QMPERR {

inline constexpr const char* kRotoId = "QM0041";
inline constexpr const char* kTable = "QMPERR";

inline constexpr std::int32_t POSTSEQ = 1;
inline constexpr std::int32_t POSTENTRY = 2;
inline constexpr std::int32_t BATCHID = 3;
inline constexpr std::int32_t ENTRYNO = 4;
inline constexpr std::int32_t DETAILNO = 5;
inline constexpr std::int32_t NEWBATCHID = 6;
inline constexpr std::int32_t ERRORNO = 7;
inline constexpr std::int32_t BANKCODE = 8;
inline constexpr std::int32_t BATCHTYPE = 9;
inline constexpr std::int32_t ERRDESC = 10;
inline constexpr std::int32_t DATEPRINT = 11;
inline constexpr std::int32_t SWPRINTED = 12;

}  // namespace qm::setup::QMPERR
