// QM0105 EFT activation (process view QMYPINIT, no table): its record is
// the activation record (activation/record.h). It creates the five EFT
// tables and seeds the built-in format catalogue, registers the
// application "YP", and upgrades the EFT data of older companies.
#pragma once

#include <cstdint>

#include "activation/record.h"

namespace qm::activation::QMYPINIT {

using namespace record;

inline constexpr const char* kRotoId = "QM0105";
inline constexpr const char* kApplication = "YP";
inline constexpr const char* kTable = "QMYPINIT";

// The subview slots (its subview list's order).
inline constexpr int kBanksSlot = 0;          // QM0101
inline constexpr int kPayeesSlot = 1;         // QM0102
inline constexpr int kAuditSlot = 2;          // QM0104
inline constexpr int kFormatsSlot = 3;        // QM0106
inline constexpr int kFormatLinesSlot = 4;    // QM0107
inline constexpr int kBankAccountsSlot = 6;   // QM0003
inline constexpr int kOldPayeesSlot = 7;      // QM0904
inline constexpr int kStagedPayeesSlot = 8;   // QM0914
inline constexpr int kTableViews = 5;         // slots 0 to 4 hold the table views
inline constexpr int kSubviewCount = 9;

// Messages.
inline constexpr std::int32_t kMsgAuditNotEmpty = 15411;
inline constexpr std::int32_t kMsgSeedingFirst = 37262;
inline constexpr std::int32_t kMsgSeedingUpgrade = 37263;
inline constexpr std::int32_t kMsgNotUpgraded = 37278;

}  // namespace qm::activation::QMYPINIT
