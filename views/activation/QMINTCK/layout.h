// QM0099 cash book integrity check (process view QMINTCK): its ID, table
// and the subview slots of its list.
#pragma once

#include <cstdint>

namespace qm::activation::QMINTCK {

inline constexpr const char* kRotoId = "QM0099";
inline constexpr const char* kTable = "QMINTCK";
inline constexpr std::uint16_t kDescriptions = 9330;

// The subview list, in order; slots no check names are opened by nobody.
enum Slot : int {
  kOptionsSlot,          // QM0001
  kBankSlot,             // QM0003
  kMiscSlot,             // QM0005
  kMiscBankSlot,         // QM0008
  kBatchSlot,            // QM0009
  kEntrySlot,            // QM0010
  kDetailSlot,           // QM0011
  kSubDetailSlot,        // QM0012
  kSlot8,                // QM0016
  kPayeeSlot,            // QM0014
  kTransactionSlot,      // QM0018
  kTransactionLineSlot,  // QM0019
  kSlot12,               // QM0020
  kHistorySlot,          // QM0023
  kHistoryLineSlot,      // QM0024
  kSlot15,               // QM0025
  kJournalSlot,          // QM0028
  kJournalLineSlot,      // QM0029
  kJournalSubSlot,       // QM0030
  kPostingErrorSlot,     // QM0041
  kGlControlSlot,        // QM0034
  kGlDetailSlot,         // QM0035
  kGlEntrySlot,          // QM0036
  kSlot23,               // QM0042
  kSlot24,               // QM0031
  kIntegrityOptionsSlot, // QM0093
  kSlot26, kSlot27, kSlot28, kSlot29, kSlot30, kSlot31, kDetailOptionsSlot /* QM0403 */, kEntryOptionsSlot /* QM0404 */, kSlot34, kSlot35,
  kSlot36, kSlot37, kSlot38, kSlot39, kSlot40, kSlot41,
  kBankServicesSlot,     // BK0001
  kSlot43,               // BK0002
  kQuerySlot,            // CS0120
  kBalanceBankSlot,      // QM0003, the balance-by-query check's own
  kDetailWalkSlot,       // QM0011, the batch check's walk of a batch's details
  kSlotTotal,
};

}  // namespace qm::activation::QMINTCK
