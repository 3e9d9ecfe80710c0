// The Bank Services clearing: what the view's two sources share.
// clearing_view.cc holds the record, the open hook and Process;
// clearing_run.cc the run of command 1.
#pragma once

#include <cstdint>
#include <string_view>

#include "QMRECBS/layout.h"
#include "framework/instance.h"

namespace qm::activation::QMRECBS {

using framework::Instance;
using framework::Status;

// Subview slots, in the order of the subview list.
enum Slot : int {
  kBankSlot,             // BK0001
  kBankHeaderSlot,       // BK0845
  kHeaderSlot,           // BK0845, composed: the headers the run clears
  kLineSlot,             // BK0840, composed
  kCompanySlot,          // CS0004
  kCurrencySlot,         // BK0002
  kTypeSlot,             // BK0003
  kReconcileSlot,        // BK0105
  kPostSlot,             // BK0101
  kVendorSlot,           // AP0015
  kCustomerSlot,         // AR0024
  kTransactionSlot,      // QM0018
  kTransactionLineSlot,  // QM0019
  kHistorySlot,          // QM0023
  kHistoryLineSlot,      // QM0024
  kSlotTotal,
};

// Messages.
inline constexpr std::int32_t kMeterMissing = 37343, kBankUnknown = 39300,
                              kClearToDateInvalid = 39301, kReconciliationRunning = 39302,
                              kClearedElsewhere = 39310, kClearingElsewhere = 39311,
                              kTransactionFailed = 39303, kPostingFailed = 39304,
                              kHeaderUpdateFailed = 39305, kLineUpdateFailed = 39306,
                              kLinePostFailed = 39307, kHeaderPostFailed = 39308,
                              kViewNotOpened = 39309, kMeterCaption = 39312,
                              kMeterHeader = 39313, kMeterLineMissing = 39315,
                              kMeterReference = 39316;

// The resource a run holds from start to end (with the company ID before
// it, as every view names its resources).
inline constexpr std::string_view kRunMarker = "QMRECBS";

// The A/P and A/R switches of the company, read when the view opens.
struct Applications {
  bool payables = false, receivables = false;
};

// Which ledger clears a cash book line (the decision table of the run);
// kNone leaves the line alone.
enum class Ledger : std::int8_t { kNone, kPayables, kReceivables };

// What the decision of a line needs to know of it.
struct LineFacts {
  int pass = 1;               // 1 payments, 2 receipts
  std::int16_t intertype = 0;
  bool deposit = false;       // the header is a deposit batch
  std::int32_t serial = 0;
  std::int32_t details = 0;   // NODETAILS of the header
  std::string_view reference, misc_code, source_ledger;
};

// The ledger a line is cleared through, or kNone. `exists` looks the misc
// code up in the ledger's vendors or customers; it is asked only when the
// table needs it and the ledger is active.
using PartyLookup = bool (*)(void* context, Ledger ledger, std::string_view code);
Ledger Decide(const LineFacts& line, const Applications& apps, PartyLookup exists,
              void* context);

// Command 1: the clearing of one bank (clearing_run.cc).
Status Clear(Instance& in);

}  // namespace qm::activation::QMRECBS
