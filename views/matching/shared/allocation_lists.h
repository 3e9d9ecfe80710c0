// The allocation modes a statement line's entry may take (AUTOALLOC of
// QM0042, and the defaults of QM0069), each list in its display order: what
// an A/R refund, an A/R receipt, an A/P payment and any other line offer.
// Texts are messages of the view catalogue (15068 "No Allocation" ...).
#pragma once

#include <cstdint>

#include "framework/definition.h"

namespace qm::matching::allocation {

inline constexpr std::int16_t kRefund[] = {1, 5, 2, 3};
inline constexpr std::int16_t kReceipt[] = {0, 1, 5, 6, 2, 3, 4};
inline constexpr std::int16_t kPayment[] = {0, 1, 5, 6, 2, 3};
inline constexpr std::int16_t kOther[] = {1, 5, 6, 0, 4, 2, 3};
inline constexpr std::uint16_t kRefundStrings[] = {15069, 15125, 15070, 15071};
inline constexpr std::uint16_t kReceiptStrings[] = {15068, 15069, 15125, 15126, 15070, 15071, 15122};
inline constexpr std::uint16_t kPaymentStrings[] = {15068, 15069, 15125, 15126, 15070, 15071};
inline constexpr std::uint16_t kOtherStrings[] = {15069, 15125, 15126, 15068, 15122, 15070, 15071};

inline constexpr framework::Presentation kRefundList{'L', 4, 0, nullptr, kRefund, kRefundStrings};
inline constexpr framework::Presentation kReceiptList{'L', 7, 0, nullptr, kReceipt,
                                                      kReceiptStrings};
inline constexpr framework::Presentation kPaymentList{'L', 6, 0, nullptr, kPayment,
                                                      kPaymentStrings};
inline constexpr framework::Presentation kOtherList{'L', 7, 0, nullptr, kOther, kOtherStrings};

}  // namespace qm::matching::allocation
