// QM0096 statement matching: what the view's sources share. The record,
// hooks, field checks and the bank selection with the user's settings are
// in statement_matching.cc; the commands of Process in the matching engine
// (engine/statement_commands.cc).
//
// An instance keeps its whole state here (ViewStateOf): the bank lock it
// holds, the running totals and dates of a run, the re-match flag, the
// password check of the selected bank. Nothing is shared between
// instances, so two screens in one process each hold their own bank.
#pragma once

#include <cstdint>
#include <string>

#include "QMPLIN/layout.h"
#include "views/matching/shared/bank_locks.h"
#include "framework/instance.h"
#include "host/core/date_time.h"
#include "host/core/decimal.h"

namespace qm::matching::QMPLIN {

using framework::Instance;
using framework::Status;

// Subview slots, in the order of the subview list. Slots 35 to 37 are
// second instances: a walk goes on one while rows are written through the
// other. Slot 38 is a third instance of the lines, opened to select them
// with its filter run by the store (a batch generation's selection, which
// reads only the lines marked for a batch rather than every line of the
// bank).
enum Slot : int {
  kBankSlot = 0, kSecuritySlot = 1, kTransactionSlot = 5, kLinesSlot = 6, kFormatSlot = 7,
  kRulesSlot = 8, kLineOptionsSlot = 20, kLineHeaderOptionsSlot = 21, kRuleOptionsSlot = 22,
  kRuleHeaderOptionsSlot = 23, kUserSettingsSlot = 26, kGroupSlot = 31, kLineRowsSlot = 35,
  kTransactionRowsSlot = 36, kBankRowsSlot = 37, kLineSelectionSlot = 38,
};

struct MatchingState {
  HeldBankLock bank_lock;
  // The bank's password passed BankPasswordCheck since it was put.
  bool password_passed = false;
  // Running state of a run.
  std::int32_t line_counter = 0;
  std::int32_t run_start = 0;
  host::core::Decimal imported{0, 3}, matched{0, 3}, previous{0, 3};
  // The bank's totals as this instance last read or wrote them: the bank
  // totals add the run's change (the running total less these) to the
  // stored row, so that a change another session made meanwhile (the
  // reconciliation posting of command 7) is kept.
  host::core::Decimal stored_imported{0, 3}, stored_matched{0, 3}, stored_previous{0, 3};
  std::int16_t bank_decimals = 2;
  host::core::Date first_date, last_date;
  bool rematch = false;
  // A line of the run took back a transaction matched earlier in the run:
  // the counter of the line that had it.
  bool taken_over = false;
  std::int32_t taken_over_counter = 0;
  // The variant flag of format 79 the format check set.
  bool format79_variant = false;
  bool importfile_armed = false;
  std::int16_t class_type = 2;
  std::string tax_group;
  std::string currency, rate_type;
  host::core::Date period_start, period_end;
  // The per-user settings view was open before the bank load began.
  bool user_settings_open = false;
};
MatchingState& StateOf(Instance& in);

// Messages.
inline constexpr std::int32_t kTemplateItem = 38351;
inline constexpr std::int32_t kBankNotFound = 38354;
inline constexpr std::int32_t kImportFileBlank = 38355;
inline constexpr std::int32_t kImportFileMissing = 38356;
inline constexpr std::int32_t kRuleSetBlank = 38359;
inline constexpr std::int32_t kRuleSetNoOther = 38360;
inline constexpr std::int32_t kBankInUse = 38385;
inline constexpr std::int32_t kPasswordNeeded = 38531;
inline constexpr std::int32_t kMeterMissing = 37343;
inline constexpr std::int32_t kBankMissing = 37363;
inline constexpr std::int32_t kBankRefused = 37364;
inline constexpr std::int32_t kLockRightMissing = 39450;

inline constexpr Status kNotDone = 1000;

// The session's user ID (empty once the session has ended).
std::string SessionUser(const Instance& in);

// The stand-alone slot's view, opened on first use; false when it cannot
// be.
bool Slot(Instance& in, int slot, QmViewHandle* out);

// True when the instance may change data of the selected bank: it holds
// the bank's lock (38385 otherwise) and, for a bank whose security asks
// for a password, the password put into BANKPW passed (38531 otherwise).
// Posts why not.
bool MayWrite(Instance& in);

// Takes the bank lock of the record's bank again (as a put of BANKCODE
// does): SWBKLOCKED 1 and message 38385 (unless COUNTER is 9999) when
// another session holds it.
void TakeBankLock(Instance& in);

// The reload after a command: the imported-lines and rules views open and
// composed with their optional fields, SWBANKDATA 1 when the bank has a
// line, the per-user settings view open. Answers the selection's status.
Status Reload(Instance& in);

// The bank's running totals and run dates written to the bank (and the
// last statement date to the user's settings row): 0, or 1000.
Status BankTotals(Instance& in);

// Process: the command in PROCESSCMD.
Status Process(Instance& in);

// The user's settings for the bank into the record (defaults without a
// row); answers 0.
Status ReadUserSettings(Instance& in);

}  // namespace qm::matching::QMPLIN
