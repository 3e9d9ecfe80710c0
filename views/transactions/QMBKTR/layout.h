// QM0052 retrieval while a ledger batch posts (QMBKTR): a layer over Bank
// Services' transaction details (BK0840) with one field of its own. Its
// field IDs carry "QM" in their high 16 bits (framework/layer/layer.h).
#pragma once

#include <cstdint>

#include "framework/definition.h"

namespace qm::transactions::QMBKTR {

inline constexpr const char* kRotoId = "QM0052";
inline constexpr const char* kPartnerRotoId = "BK0840";
inline constexpr std::uint16_t kDescriptions = 6360;  // the view's name; field n at + n

inline constexpr std::int32_t BANKCODE = 1;  // own field number (ID: "QM" << 16 | 1)
inline constexpr std::int32_t kLastField = 1;

}  // namespace qm::transactions::QMBKTR
