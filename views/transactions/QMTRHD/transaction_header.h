// QM0018 transaction header: what the view's sources share (the instance's
// state, the field checks and the commands).
#pragma once

#include <cstdint>

#include "QMTRHD/layout.h"
#include "framework/instance.h"
#include "host/core/decimal.h"

namespace qm::transactions::QMTRHD {

using framework::Instance;
using framework::Status;

// What an instance keeps between requests.
struct HeaderState {
  bool may_reconcile = false;  // the right "QMRECON", read at Open
  bool may_reverse = false;    // the right "QMREV", read at Open
  bool may_lock = false;       // the right "QMLOCKR", read at Open
  bool may_unlock = false;     // the right "QMUNLKR", read at Open
  bool may_change_dates = false;  // the right "QMBKZQDT", read at Open
  std::int16_t status_before = 0;         // RECONCILED before the current edit
  host::core::Int128 amount_before = 0;   // RECONAMNT before the current edit (scale 3)
  bool audit_in_progress = false;
  // The audited change (command 2, 5 or 6) whose audit row the next Update
  // writes together with the row; 0 for none.
  std::int16_t audit_pending = 0;
};
HeaderState& StateOf(Instance& in);

// Slots of the subview list this view's own code opens.
inline constexpr int kBankSlot = 2;
inline constexpr int kSecondHeaderSlot = 10;
inline constexpr int kAuditSlot = 15;

// The reconciliation commands (PROCESSCMD).
inline constexpr std::int16_t kCmdReconcile = 1;
inline constexpr std::int16_t kCmdAudit = 2;
inline constexpr std::int16_t kCmdBalances = 3;
inline constexpr std::int16_t kCmdMissingCheques = 4;
inline constexpr std::int16_t kCmdAuditMatching = 5;
inline constexpr std::int16_t kCmdClearedInBankServices = 6;

// Reconciliation status values.
inline constexpr std::int16_t kUnreconciled = 0, kReconciled = 1, kReconciledInError = 2,
                              kReversed = 3, kPartiallyPosted = 4, kClearedInBankServices = 5;

// Field checks (Validator) of STATUS, RECONAMNT and RECONCILED.
int ValidStatus(Instance& in, std::int32_t field, const std::uint8_t* value);
int ValidReconciledAmount(Instance& in, std::int32_t field, const std::uint8_t* value);
int ValidReconciled(Instance& in, std::int32_t field, const std::uint8_t* value);
// SWTRLOCKED: locking needs the lock right, unlocking the unlock right.
int ValidLocked(Instance& in, std::int32_t field, const std::uint8_t* value);

// Reads the rights.
Status OpenRights(Instance& in);
// Process: command 3 (range balances) and 4 (missing cheques); every other
// command answers 0.
Status Process(Instance& in);
// Remembers the status and amount a loaded or initialised row holds.
Status RowLoaded(Instance& in);
// The command a stored field starts (field-changed hook).
Status CommandAfterPut(Instance& in, std::int32_t field);
// The row as the record holds it, through the template update (the card
// number sealed): 30031 when another session changed the stored row since
// this instance read it. Written by the instance itself, the row is what
// its next Update starts from.
Status WriteRow(Instance& in);
// Update: the row (WriteRow); after an audited change (commands 2, 5, 6)
// the audit row and the row in one transaction. A refused write leaves the
// stored row and its audit rows as they were.
Status AuditedUpdate(Instance& in);

}  // namespace qm::transactions::QMTRHD
