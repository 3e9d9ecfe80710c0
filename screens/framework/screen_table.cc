// The table of screens.
#include "screen_table.h"

namespace screens::framework {

namespace {
// The may-close forms, short for the table.
constexpr auto kBasic = MayCloseForm::kNoPendingSave;
// Differs from kBasic only while a save is pending: kBasic then refuses to close without a word,
// while this form prompts and inverts the answer, so a True from the prompt keeps the screen open.
// The rows using it belong to setup and matching screens.
constexpr auto kAsk = MayCloseForm::kAskToSave;
// SavePending still runs under this form, but its result cannot hold the screen open. The setup
// wizard and the retrieve screen use it.
constexpr auto kTrue = MayCloseForm::kAlways;
// Only the General Ledger Accounts row uses this form, so a change to how it is handled reaches
// that one screen.
constexpr auto kOwn = MayCloseForm::kOwnQuestion;
}  // namespace

// Each row is filled by position in the order of ScreenRow's members, so a member added in the
// middle of the struct shifts every row. The differences are or-ed bits, 0 meaning none:
// kNoPopupMenu | kHideRunsTerminate is 4 + 8 = 12, so has(kNoPopupMenu) gives 12 & 4 = 4, true,
// and has(kOwnResize) gives 12 & 32 = 0, false. The program ID is not a unique key: AccpacQM3100
// and AccpacQM3200 both run as QM3100 and share the ScreenKey "ACCPACQM3100", though their
// LaunchIDs are QM3100 and QM3200. A deliverable must keep its six-letter "Accpac" prefix, because
// LaunchID skips six characters unchecked.
const std::vector<ScreenRow> kScreens = {
    {"AccpacQM1200", "QM1200", "QM", "Q/M Batch Entry", true, 2808, kBasic, kOlderShell,
     &batch_entry::MakeBatchEntryScreen},
    {"AccpacQM6200", "QM6200", "QM", "Q/M Pairline (c)", true, 2782, kBasic, kReferenceForm,
     &matching::MakeStatementMatchingScreen},
    {"AccpacQM6100", "QM6100", "QM", "Q/M Reconcile Quillmark", true, 2819, kBasic,
     kNoPopupMenu | kHideRunsTerminate, &reconciliation::MakeReconciliationScreen},
    // Its title is its own: its library's string 101 once loaded.
    {"AccpacQM8920", "QM8920", "QM", "", false, 2845, kBasic, kNoLayoutAtShow,
     &update::MakeUpdateDownloadScreen},
    {"AccpacQM6207", "QM6207", "QM", "Q/M Pairline(c) History", true, 2867, kBasic, kOwnResize,
     &matching::MakeHistoryScreen},
    {"AccpacQM6203", "QM6203", "QM", "Q/M Pairline(c) Defaults", true, 2861, kAsk,
     kHideControlsAndSetPrograms, &matching::MakeRulesScreen},
    {"AccpacQM4200", "QM4200", "QM", "Q/M Bank Accounts", true, 2346, kAsk,
     kOwnBankStepsAfterStartUp | kProfileLeavesSaveDelete, &setup::MakeBankAccountsScreen},
    {"AccpacQM6205", "QM6205", "QM", "Q/M Pairline(c) Import Template", true, 2812, kAsk, 0,
     &matching::MakeImportFormatsScreen},
    {"AccpacQM2300", "QM2300", "QM", "Q/M Print Forms", true, 2220, kBasic, 0,
     &batch_processing::MakeFormRunScreen},
    {"AccpacYP1100", "YP1100", "YP", "Y/P Bank Setup", true, 2346, kAsk, kResizesLists,
     &setup::MakeEftBankCodesScreen},
    {"AccpacQM6500", "QM6500", "QM", "Q/M Transaction Enquiry", true, 2775, kBasic,
     kNoPopupMenu | kHideRunsTerminate | kHandsBackSelection | kTitleFromKey,
     &reconciliation::MakeEnquiryScreen},
    {"AccpacQM2400", "QM2400", "QM", "Q/M Print Online", false, 2220, kBasic, kOwnCloseButtonStep,
     &batch_processing::MakeChequeScreen},
    {"AccpacQM4500", "QM4500", "QM", "Q/M Miscellaneous Codes", true, 2355, kAsk, 0,
     &setup::MakeMiscellaneousCodesScreen},
    {"AccpacQM7100", "QM7100", "QM", "Q/M Print Quillmark", false, 2454, kBasic, 0,
     &reports::MakeCashBookReportsScreen},
    {"AccpacQM7400", "QM7400", "QM", "Q/M Print Cashflow", true, 2458, kBasic, kFlagWhileShowing,
     &reports::MakeCashFlowReportScreen},
    {"AccpacQM1100", "QM1100", "QM", "Q/M Batch List", true, 2744, kBasic,
     kSavesListPreferences | kOwnPrint, &batch_processing::MakeBatchListScreen},
    {"AccpacYP5100", "YP5100", "YP", "Y/P Bank Formats", true, 2346, kAsk, 0,
     &setup::MakeEftFormatsScreen},
    {"AccpacQM4400", "QM4400", "QM", "Q/M Distribution Sets", true, 2354, kAsk, 0,
     &setup::MakeDistributionSetsScreen},
    {"AccpacQM3100", "QM3100", "QM", "Q/M Clear Quillmark Transactions", true, 2818, kBasic, kOwnPrint,
     &clearing::MakeClearScreen},
    {"AccpacYP4100", "YP4100", "YP", "Y/P Print Bank Setup", false, 1, kBasic, kNoLayoutAtShow,
     &reports::MakePrintBanksScreen},
    {"AccpacQM7300", "QM7300", "QM", "Q/M Print Source Journals", false, 2459, kBasic, 0,
     &reports::MakeSourceJournalsScreen},
    {"AccpacQM4920", "QM4920", "QM", "Q/M Print", true, 2438, kBasic, kYieldAfterStartUp,
     &reports::MakeSetupListPrintScreen},
    {"AccpacQM4100", "QM4100", "QM", "Q/M Options", false, 2345, kAsk, kFlagWhileShowing,
     &setup::MakeOptionsScreen},
    {"AccpacQM4300", "QM4300", "QM", "Q/M Source Codes", false, 2353, kAsk, kSourceCodeFromKey,
     &setup::MakeSourceCodesScreen},
    {"AccpacQM5300", "QM5300", "QM", "Q/M Print Missing Checks", false, 2635, kBasic, 0,
     &reports::MakeMissingChequesScreen},
    {"AccpacQM4911", "QM4911", "QM", "Q/M Setup Wizard", true, 2552, kTrue, 0,
     &setup::MakeSetupWizardScreen},
    {"AccpacQM2100", "QM2100", "QM", "Q/M Print Batch Status", false, 2746, kBasic, 0,
     &batch_processing::MakeBatchStatusScreen},
    {"AccpacQM2200", "QM2200", "QM", "Q/M Print Batches", false, 1, kBasic, 0,
     &batch_processing::MakeBatchListingScreen},
    {"AccpacQM5100", "QM5100", "QM", "Q/M Print Batch Posting Journal", false, 2448, kBasic, 0,
     &posting::MakePostingJournalScreen},
    // Runs as the transaction codes' program (session, data sources, right).
    {"Accpacqm6201", "QM6202", "QM", "Q/M Pairline(c) Bank Types", true, 2783, kBasic, 0,
     &matching::MakeBankFormatsScreen},
    {"AccpacQM4912", "QM4912", "QM", "QM Optional Fields", true, 2798, kAsk,
     kNoPopupMenu | kHideRunsTerminate | kOwnPrintCheck, &setup::MakeOptionalFieldsScreen},
    {"AccpacQM6202", "QM6202", "QM", "Q/M Pairline(c) Bank Types", true, 2784, kAsk,
     kStepAfterStartUp, &matching::MakeTransactionCodesScreen},
    {"AccpacQM3200", "QM3100", "QM", "Q/M Clear Quillmark Transactions", true, 2858, kBasic,
     kOwnPrint | kBankStepBeforeClose, &clearing::MakeBankServicesClearScreen},
    {"AccpacQM5200", "QM5200", "QM", "Q/M Print Registers", false, 2803, kBasic, 0,
     &reports::MakeRegisterReportsScreen},
    {"AccpacQM6410", "QM6410", "QM", "Q/M Print Pairline Templates", false, 2412, kBasic, 0,
     &matching::MakeRulesReportScreen},
    {"AccpacQM6400", "QM6400", "QM", "Q/M Print Pairline", false, 1, kBasic, 0,
     &matching::MakeMatchingReportScreen},
    {"AccpacQM6208", "QM6208", "QM", "Q/M Pairline(c) Options", false, 2866, kAsk, 0,
     &matching::MakePairlineOptionsScreen},
    {"AccpacQM4930", "QM4930", "QM", "Q/M General Ledger Accounts", true, 1, kOwn,
     kHidesSaveAfterStartUp | kNoSizeSaved, &setup::MakeGLAccountsScreen},
    {"AccpacQM1500", "QM1500", "QM", "Q/M Post", true, 2212, kBasic, kCloseWithoutAsking | kOlderLayout,
     &posting::MakePostBatchesScreen},
    {"AccpacQM1400", "QM1400", "QM", "Q/M Retrieve From Other Systems", false, 2390, kTrue,
     kFlagWhileShowing, &posting::MakeRetrieveScreen},
    {"AccpacQM3300", "QM3300", "QM", "Q/M Transfer to G/L", false, 2802, kBasic, 0,
     &posting::MakeGLBatchScreen},
    {"AccpacQM6600", "QM6600", "QM", "Q/M Transaction Details", true, 2775, kBasic, 0,
     &reconciliation::MakeDetailsScreen},
};

// Walks the table in order and compares the whole deliverable, by content and with case.
// "Accpacqm6201" is found but "AccpacQM6201" is not, since the row has small letters there; a
// LaunchID such as "QM1200" or an empty name matches no row either. It searches by deliverable
// because two rows can share a program ID.
const ScreenRow* FindScreen(std::string_view deliverable) {
  for (const ScreenRow& row : kScreens) {
    // The loop variable has to stay a reference: with a copy, this address would point at a local
    // that is gone on return. As it is, it points into the constant vector, so the caller does not
    // own the row and may keep the pointer while the program runs.
    if (deliverable == row.deliverable) return &row;
  }
  // An unknown name is an ordinary result and raises nothing, so a caller has to test for null
  // before reading the row or calling its factory.
  return nullptr;
}

}  // namespace screens::framework
