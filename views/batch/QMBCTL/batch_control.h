// QM0009 batch control (table QMBCTL): what the parts of the view share.
//
// The view is split by concern: batch_control_definition.cc (the record,
// keys, presentations, subviews), batch_numbering.cc (record
// initialisation with the next batch number), batch_checks.cc (who may see
// a batch, the field checks, the bank details), batch_delete.cc (deleting a
// batch with everything under it) and batch_control.cc (the put rules,
// Update, the lock commands and the library).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "QMBCTL/layout.h"
#include "views/batch/shared/batch_view.h"
#include "framework/definition.h"
#include "framework/instance.h"

namespace qm::batch::control {

using framework::Instance;
using framework::Status;

// The view names its own fields as its layout does.
using namespace QMBCTL;
inline constexpr int kBatchIdSize = 6;

// Subview slots, in the order of the subview list.
enum Slot : int {
  kEntries, kOptions, kBank, kBankSecurity, kBK0001, kBK0002, kAR0003, kAP0003, kEftBank,
  kAccessBank, kSetControl, kSetHeader, kSetDetail, kSetSubDetail, kSetPayee,
  kSetHeaderOptional, kSetDetailOptional, kSetJobCost, kSetAdjustments, kSetJobCostSub,
};

// Batch status (STATUS), type (BATCHTYPE) and source (ENTRYTYPE).
enum BatchStatus : std::int16_t {
  kOpen = 0, kPrinted, kDeleted, kPosted, kPartiallyPosted, kPostingInProgress,
};
inline constexpr std::int16_t kEftBatch = 2;
inline constexpr std::int16_t kReversals = 4;

// Instance mode 7: Read only fills the bank details.
inline constexpr std::int16_t kModeBankDetailsOnly = 7;
// Instance mode 12, a posting run's fetch: the batches of banks the user
// may not use are not skipped (the run reads each batch's bank itself and
// records the refusal); another user's batches still are.
inline constexpr std::int16_t kModeRunFetch = 12;

extern const framework::ViewDefinition kDefinition;
extern const framework::LibraryConstants kConstants;
extern const ErrorMirror kMirror;

// The view's state of one instance.
struct ControlState {
  std::string default_bank;       // the user's default bank, at Open
  std::string deposit_prefix = "DP";
  std::string single_ref_prefix = "SR";
  std::string new_bank;           // the last NEWBANK put
  bool sees_all_batches = false;  // the right "QMBTCHES"
  bool eft_offered = false;       // EFT active and the right "YPALLOW": type 2 is listed
  bool eft_defaults_due = false;  // the type changed while the batch had entries
  bool blank_ref_warning = false; // the options' SWCHKDUP is 3
  bool ap_adjustments = true, ar_adjustments = true;
  host::core::Int128 security_min = 0, security_max = 0;  // 3 decimals, unscaled
  std::string security_bank;      // the bank whose limits security_min and max are
  // Fetch's bank-check cache: the last bank tested and its answer.
  std::string checked_bank;
  bool checked_bank_passed = false;
};
ControlState& StateOf(Instance& in);

// The process-wide delete switch of a session: set while a batch is being
// deleted, so that the instances the delete opens skip reading the ledgers'
// options.
struct DeleteSwitch {
  bool deleting = false;
};
DeleteSwitch& DeleteSwitchOf(Instance& in);

// batch_numbering.cc: record initialisation with mode `mode` (Init 1,
// RecordClear 8, RecordInitEx's modes), generating and inserting a new
// batch when the mode asks for it; the RecordInitHook.
Status BatchInit(Instance& in, int mode);
// Insert: the row, then the options' next batch number past its number.
Status Insert(Instance& in);
Status RecordDefaults(Instance& in);

// batch_checks.cc.
// The bank details of the record's bank into the computed fields;
// `reread_class_type` takes CLASSTYPE from the bank, `class_type_change`
// marks a change of CLASSTYPE (SWTAXONLY 1).
Status GetBankDetails(Instance& in, bool reread_class_type, bool class_type_change);
// Whether the session's user may use the bank: 0, or 1020 (no such bank)
// or the security view's failing status.
Status BankAccess(Instance& in, std::string_view code);
// The access checks after a read: 0, 9003 another user's batch (message
// 35554), 9001 a bank the user may not use.
Status ReadAccess(Instance& in);
// Whether a fetched row is one the user may see.
bool FetchVisible(Instance& in);
int ValidBank(Instance& in, std::int32_t field, const std::uint8_t* value);
// After a change of the batch type of a batch with entries, an EFT batch's
// entries take their EFT defaults again (batch_control.cc, at Update).
Status EftDefaultsAgain(Instance& in);
int ValidBatchType(Instance& in, std::int32_t field, const std::uint8_t* value);
int ValidStatusList(Instance& in, std::int32_t field, const std::uint8_t* value);
int ValidDep(Instance& in, std::int32_t field, const std::uint8_t* value);
int ValidSingleRef(Instance& in, std::int32_t field, const std::uint8_t* value);
int ValidPost(Instance& in, std::int32_t field, const std::uint8_t* value);
int AcceptAll(Instance& in, std::int32_t field, const std::uint8_t* value);
// The batch type list: EFT batches only for a user who may make them.
const framework::Presentation* BatchTypePresentation(Instance& in, std::int32_t field);

// batch_delete.cc: PROCESSCMD 1.
Status DeleteBatch(Instance& in);

}  // namespace qm::batch::control
