// QmbtchGb: the state the Batch Entry screen shares with its sub-forms. One
// object per screen instance, owned by the screen and handed to each
// sub-form it opens; never process state, so two Batch Entry screens (on one
// desktop or two) share nothing. README.md gives the vocabulary.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace host::ui {
class DataSource;
}
namespace screens::framework {
class ScreenShell;
}

namespace screens::batch_entry {

// The program ID the screen's preferences and data sources go under.
inline constexpr char kBatchEntryProgram[] = "QM1200";

// The batch number that stands for "no batch".
inline constexpr char kNoBatch[] = "000000";

// Batch types (BATCHTYPE) and the posted status (STATUS).
inline constexpr std::int16_t kNormalBatch = 0;
inline constexpr std::int16_t kTransferBatch = 1;
inline constexpr std::int16_t kEftBatch = 2;
inline constexpr std::int16_t kPostedBatch = 3;

// The source of a batch retrieved from another ledger (the batch's
// ENTRYTYPE).
inline constexpr std::int16_t kRetrievedBatch = 1;

// The batch read's answer for a batch of another user.
inline constexpr std::int32_t kBatchOfAnotherUser = 9003;

// The view's answer to a put it refuses on the line's tax fields.
inline constexpr std::int32_t kRefusedPut = 1140;

// The message that the user has no right to a program.
inline constexpr std::int32_t kNoRight = 10123;

// A line's ALLOCMODE that applies a document.
inline constexpr std::int32_t kAppliesDocument = 3;

// Entry modes.
inline constexpr std::int16_t kNoEntryInEdit = 0;
inline constexpr std::int16_t kNewEntry = 1;
inline constexpr std::int16_t kSavedEntry = 2;

// Expand form modes and rate-set selectors.
inline constexpr std::int16_t kPayeeDetails = 1;
inline constexpr std::int16_t kRateDetails = 2;
inline constexpr std::int16_t kBankRateSet = 0;   // BK2GL, in a transfer batch MS2GL
inline constexpr std::int16_t kEntryRateSet = 1;  // BT2GL
inline constexpr std::int16_t kPayeeRateSet = 2;  // the payee details

struct QmbtchGb {
  // ---- References to the screen's data sources, for the sub-forms.
  framework::ScreenShell* OwnerScreen = nullptr;
  host::ui::DataSource* BatchDS = nullptr;
  host::ui::DataSource* HeaderDS = nullptr;
  host::ui::DataSource* DetailDS = nullptr;
  host::ui::DataSource* DetailSearchDS = nullptr;
  host::ui::DataSource* PayeeDS = nullptr;
  host::ui::DataSource* SubDetailDS = nullptr;
  host::ui::DataSource* PostedSubDetailDS = nullptr;
  host::ui::DataSource* AdjustmentDS = nullptr;
  host::ui::DataSource* JobDetailDS = nullptr;
  host::ui::DataSource* JobSubDetailDS = nullptr;
  host::ui::DataSource* HeaderOptDS = nullptr;
  host::ui::DataSource* DetailOptDS = nullptr;
  host::ui::DataSource* OptFieldSetupDS = nullptr;
  host::ui::DataSource* OpenDocDS = nullptr;
  std::int32_t BankLookupCookie = 0;
  std::string SubformCaption;

  // ---- The batch and entry shown.
  std::string CurrentBatchID;   // kNoBatch or empty: none
  std::string PreviousBatchID;  // the batch shown before, whose lock is released
  std::string CurrentEntryNo;
  std::int16_t EntryType = 0;   // 0 miscellaneous, 1 vendor, 2 customer
  std::int16_t EntryMode = kNoEntryInEdit;
  bool BatchViewOnly = false;      // may be looked at, not changed
  bool BatchReadyToPost = false;   // set Ready To Post: looked at, not changed
  bool BatchRetrieved = false;     // retrieved from another ledger, not editable
  bool BatchLockNotHeld = false;   // its lock was refused: never released by us
  bool EntryChequePrinted = false;
  bool SingleReference = false;
  bool PrintDeposit = false;
  bool PayeeChangeAllowed = false;  // the payee was accepted (False: an EFT payee in error)
  bool EntrySaved = false;          // the last Save command stored the entry
  std::string EntryDate;
  std::string AddCaption;   // the Save button's caption for a new entry
  std::string SaveCaption;  // ... and for a saved one
  bool TaxColumnsShown = false;
  bool TaxClassChanged = false;
  std::int32_t LastBatchReadCode = 0;

  // ---- How the screen was opened (the launch key).
  bool OpenedForBatch = false;
  bool NewEntryOnOpen = false;
  bool OpenedForEntry = false;
  bool OpenedFromDrillDown = false;
  bool OpenedFromSageDrill = false;
  bool OpenedFromMatching = false;

  // ---- Rights, settings and the bank of the batch.
  bool ImportAllowed = false;
  bool ExportAllowed = false;
  bool QuickMode = false;
  bool ShowPostForm = false;
  bool MulticurrencyBank = false;
  bool BankTracksTax = false;
  bool BankCashAccount = false;
  bool BankAutoAllocate = false;
  bool BankIncludeDiscount = false;
  std::string BankCode;
  std::string BankName;
  std::string TaxLabel;
  std::string NotFoundName;
  std::string TotalsCurrency;  // the currency the entry totals are shown in
  std::array<std::string, 3> JobColumnTitles;

  // ---- The expand form (frmBtchEx): set by the screen before it opens it.
  std::int16_t ExpandMode = 0;  // kPayeeDetails or kRateDetails
  std::int16_t RateSet = 0;     // kEntryRateSet, kBankRateSet or kPayeeRateSet
  bool DialogCancelled = false;  // the form closed without keeping a change
  bool ExpandFormLoaded = false;
  bool TaxFormLoaded = false;  // frmTax is open
  // The batch control form (frmBtchB) is open: it edits BatchDS itself.
  bool BatchControlFormLoaded = false;

  // ---- The Apply Amounts form (frmBtchARAP): set by Allocate and the form.
  std::int32_t AllocMode = 0;   // the line's mode while the form is open
  bool RefundEntry = false;     // an A/R line with a payment amount
  bool ZeroEntry = false;       // a line with no receipt or payment amount
  bool NationalAccount = false; // the payer is a national account
  std::string ApplyDocNumber;   // the applied document (mode 3) remembered for the line
  std::string ApplyTaxAccount;  // ... and its tax account
  std::string ApplyListEntry;   // batch/entry whose document list was filled

  // ---- Activity flags, each set only while its activity runs.
  bool Loading = false;
  bool Saving = false;
  bool HoldOpenDocEvents = false;
  bool WaitCancelled = false;
  bool OptionalFormNewLine = false;
  bool LineEventsSuspended = false;
  bool NewEntryPending = false;
  bool BankRefreshing = false;
  bool BatchOpening = false;
  bool NewEntryPreparing = false;
  bool PostRefreshing = false;

  // No batch shown (nothing to lock or release).
  bool NoBatchShown() const { return CurrentBatchID.empty() || CurrentBatchID == kNoBatch; }
  // Every item back to its start value.
  void Release() { *this = QmbtchGb{}; }
};

}  // namespace screens::batch_entry
