// QM0100 cash book activation (process view QMINIT, no table): its record
// is the activation record (activation/record.h). It creates the cash
// book's tables, registers the application "QM" with its subclass entries
// for Bank Services, A/P and A/R, and writes the first options records.
#pragma once

#include <cstdint>

#include "activation/record.h"

namespace qm::activation::QMINIT {

using namespace record;

inline constexpr const char* kRotoId = "QM0100";
inline constexpr const char* kApplication = "QM";
inline constexpr const char* kTable = "QMINIT";

// The subview slots the activation opens itself (its subview list's order).
inline constexpr int kOptionsSlot = 0;            // QM0001
inline constexpr int kMiscellaneousSlot = 3;      // QM0005
inline constexpr int kBatchControlSlot = 5;       // QM0009
inline constexpr int kBatchPayeesSlot = 10;       // QM0014
inline constexpr int kTransactionsSlot = 13;      // QM0018
inline constexpr int kHistorySlot = 18;           // QM0023
inline constexpr int kDistributionCodesSlot = 28; // QM0033
inline constexpr int kStatementLinesSlot = 36;    // QM0042
inline constexpr int kStatementFormatsSlot = 39;  // QM0049
inline constexpr int kReversalsSlot = 58;         // QM0054
inline constexpr int kRecordTypesSlot = 68;       // QM0062
inline constexpr int kSetHeaderSlot = 71;         // QM0067
inline constexpr int kSetLineSlot = 72;           // QM0068
inline constexpr int kMatchingOptionsSlot = 73;   // QM0069
inline constexpr int kTableViews = 76;            // slots 0 to 75 hold the table views
inline constexpr int kSubviewCount = 90;

// Messages.
inline constexpr std::int32_t kMsgStatementLinesPending = 37274;

}  // namespace qm::activation::QMINIT
