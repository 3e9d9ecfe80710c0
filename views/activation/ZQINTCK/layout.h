// ZQ0099 statement-matching integrity check (process view ZQINTCK): its ID,
// table and the subview slots of its list.
#pragma once

#include <cstdint>

namespace qm::activation::ZQINTCK {

inline constexpr const char* kRotoId = "ZQ0099";
inline constexpr const char* kTable = "ZQINTCK";
inline constexpr std::uint16_t kDescriptions = 9340;

enum Slot : int {
  kBankSlot,         // QM0003
  kTransactionSlot,  // QM0018
  kLineSlot,         // QM0042
  kGroupSlot,        // QM0070
  kSearchSlot,       // QM0018, the walks over a bank's transactions
  kSlotTotal,
};

}  // namespace qm::activation::ZQINTCK
