// QM0056 cash-flow projection: what the view's two sources share.
// cash_flow.cc holds the record (defaults, the check of NOPERIODS), the
// commands that select and deselect every bank, and Process;
// projection.cc the compute (command 1), which writes the projection into
// the cash-flow table QM0037.
#pragma once

#include <cstdint>

#include "QMPRBK/layout.h"
#include "framework/instance.h"

namespace qm::transactions::QMPRBK {

using framework::Instance;
using framework::Status;

// Subview slots, in the order of the subview list.
enum Slot : int {
  kBankSlot,
  kHeaderSlot,
  kDetailSlot,
  kHistoryHeaderSlot,
  kHistoryDetailSlot,
  kSourceSlot,
  kRowsSlot,
  kAccountSlot,
  kCalendarSlot,
  kGlAccountSlot,
  kSegmentSlot,
  kFiscalSetSlot,
  kQuerySlot,
};

// Messages.
inline constexpr std::int32_t kCurrenciesDiffer = 33511, kReadingTransactions = 33512,
                              kReadingHistory = 33513, kReadingBudgets = 33514,
                              kTotalling = 33515, kCaption = 33516, kPeriodsBeyondYear = 33517,
                              kNoBank = 33518, kComputeRunning = 33519, kMeterMissing = 37343;

// Command 1: computes the projection into QM0037 (projection.cc).
Status Compute(Instance& in);

}  // namespace qm::transactions::QMPRBK
