// The table of screens: what differs per screen in the shell, as data.
//
// One row per screen deliverable: its program ID (the session's program
// name, the security resource, the key of its user preferences and the
// ProgramName of its data sources), its application (QM or YP: the
// session's application, the help file prefix and the message library),
// its fallback title, whether it is resizable, its help topic ID, its form
// of MayCloseCheck, its further differences (flags) and, for a screen that
// is built, the factory that makes it.
//
// The table is a library of its own (qm_screen_table), above the screens it
// makes: a screen gets its row from its factory and never looks it up, so
// the screens' libraries do not link the table.
#pragma once

#include <cctype>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace host::desktop {
class HostedScreen;
}
namespace host::services {
class LanguageLibraries;
}
namespace host::ui {
class Desktop;
}

namespace screens::framework {

// The three forms of MayCloseCheck, and the screen that asks its own.
enum class MayCloseForm {
  kNoPendingSave,  // True unless SavePending
  kAskToSave,      // SavePending: the inverse of SaveChangesPrompt
  kAlways,         // runs SavePending and answers True
  kOwnQuestion,    // a question of the screen's own: asked as kAskToSave asks its own
                   // SaveChangesPrompt
};

// Further differences in the shell (bits).
enum ScreenDifference : std::uint32_t {
  kOlderShell = 1u << 0,              // Batch Entry's older shell revision
  kReferenceForm = 1u << 1,           // the statement matching screen
  kNoPopupMenu = 1u << 2,             // no right-button popup menu
  kHideRunsTerminate = 1u << 3,       // hide also runs the terminate clean-up
  kNoLayoutAtShow = 1u << 4,          // no layout table at show
  kOwnResize = 1u << 5,               // own resize handling
  kHideControlsAndSetPrograms = 1u << 6,
  kOwnBankStepsAfterStartUp = 1u << 7,
  kProfileLeavesSaveDelete = 1u << 8,  // the profile step leaves Save and Delete alone
  kResizesLists = 1u << 9,
  kHandsBackSelection = 1u << 10,
  kTitleFromKey = 1u << 11,           // "Q/M Pairline Enquiry" for a key beginning "QMPLIN"
  kOwnCloseButtonStep = 1u << 12,     // a step of its own before QueryCloseUIApp
  kFlagWhileShowing = 1u << 13,
  kSavesListPreferences = 1u << 14,
  kOwnPrint = 1u << 15,
  kYieldAfterStartUp = 1u << 16,
  kSourceCodeFromKey = 1u << 17,      // the first 4 characters of ObjectKey
  kOwnPrintCheck = 1u << 18,
  kStepAfterStartUp = 1u << 19,
  kBankStepBeforeClose = 1u << 20,
  kHidesSaveAfterStartUp = 1u << 21,
  kNoSizeSaved = 1u << 22,
  kCloseWithoutAsking = 1u << 23,     // the Close button skips QueryCloseUIApp
  kOlderLayout = 1u << 24,            // the older layout manager (host::ui::LayoutBuild)
};

struct ScreenRow;

// Makes the screen of `row` on the desktop and the language libraries.
using ScreenFactory = std::unique_ptr<host::desktop::HostedScreen> (*)(
    const ScreenRow& row, host::ui::Desktop& desktop,
    const host::services::LanguageLibraries& libraries);

struct ScreenRow {
  const char* deliverable;  // "AccpacQM6200": also the screen library's name
  const char* program_id;
  const char* application;  // "QM" or "YP"
  const char* fallback_title;
  bool resizable;
  std::int32_t topic_id;    // help context of the screen's controls
  MayCloseForm may_close;
  std::uint32_t differences;
  ScreenFactory make = nullptr;  // null for a screen not built yet

  bool has(ScreenDifference d) const { return (differences & d) != 0; }
  // "Accpac" + program ID + "UICtrl" is the class name; the control's name
  // is the deliverable's + "UICtrl".
  std::string ControlName() const { return std::string(deliverable) + "UICtrl"; }
  // The ID the desktop opens the screen by: the deliverable without
  // "Accpac", in capitals. It is the program ID except for the screens that
  // run as another program (Accpacqm6201 runs as QM6202).
  std::string LaunchID() const {
    std::string id;
    for (const char* p = deliverable + 6; *p != '\0'; ++p) {
      id += static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    }
    return id;
  }
  // "ACCPAC" + program ID in capitals: the customization profiles' key.
  std::string ScreenKey() const {
    std::string key = "ACCPAC";
    for (const char* p = program_id; *p != '\0'; ++p) {
      key += static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    }
    return key;
  }
};

// The 40 screens, in the order of the shell's table.
extern const std::vector<ScreenRow> kScreens;
// The row of a deliverable (exact spelling), or null.
const ScreenRow* FindScreen(std::string_view deliverable);

}  // namespace screens::framework

// The factories of the screens that are built, each defined beside its
// screen.
namespace screens::setup {
std::unique_ptr<host::desktop::HostedScreen> MakeOptionsScreen(
    const framework::ScreenRow& row, host::ui::Desktop& desktop,
    const host::services::LanguageLibraries& libraries);
std::unique_ptr<host::desktop::HostedScreen> MakeBankAccountsScreen(
    const framework::ScreenRow& row, host::ui::Desktop& desktop,
    const host::services::LanguageLibraries& libraries);
std::unique_ptr<host::desktop::HostedScreen> MakeSourceCodesScreen(
    const framework::ScreenRow& row, host::ui::Desktop& desktop,
    const host::services::LanguageLibraries& libraries);
std::unique_ptr<host::desktop::HostedScreen> MakeMiscellaneousCodesScreen(
    const framework::ScreenRow& row, host::ui::Desktop& desktop,
    const host::services::LanguageLibraries& libraries);
std::unique_ptr<host::desktop::HostedScreen> MakeGLAccountsScreen(
    const framework::ScreenRow& row, host::ui::Desktop& desktop,
    const host::services::LanguageLibraries& libraries);
std::unique_ptr<host::desktop::HostedScreen> MakeDistributionSetsScreen(
    const framework::ScreenRow& row, host::ui::Desktop& desktop,
    const host::services::LanguageLibraries& libraries);
std::unique_ptr<host::desktop::HostedScreen> MakeEftBankCodesScreen(
    const framework::ScreenRow& row, host::ui::Desktop& desktop,
    const host::services::LanguageLibraries& libraries);
std::unique_ptr<host::desktop::HostedScreen> MakeEftFormatsScreen(
    const framework::ScreenRow& row, host::ui::Desktop& desktop,
    const host::services::LanguageLibraries& libraries);
std::unique_ptr<host::desktop::HostedScreen> MakeOptionalFieldsScreen(
    const framework::ScreenRow& row, host::ui::Desktop& desktop,
    const host::services::LanguageLibraries& libraries);
std::unique_ptr<host::desktop::HostedScreen> MakeSetupWizardScreen(
    const framework::ScreenRow& row, host::ui::Desktop& desktop,
    const host::services::LanguageLibraries& libraries);
}  // namespace screens::setup
namespace screens::batch_entry {
std::unique_ptr<host::desktop::HostedScreen> MakeBatchEntryScreen(
    const framework::ScreenRow& row, host::ui::Desktop& desktop,
    const host::services::LanguageLibraries& libraries);
}  // namespace screens::batch_entry
namespace screens::reconciliation {
std::unique_ptr<host::desktop::HostedScreen> MakeReconciliationScreen(
    const framework::ScreenRow& row, host::ui::Desktop& desktop,
    const host::services::LanguageLibraries& libraries);
std::unique_ptr<host::desktop::HostedScreen> MakeEnquiryScreen(
    const framework::ScreenRow& row, host::ui::Desktop& desktop,
    const host::services::LanguageLibraries& libraries);
std::unique_ptr<host::desktop::HostedScreen> MakeDetailsScreen(
    const framework::ScreenRow& row, host::ui::Desktop& desktop,
    const host::services::LanguageLibraries& libraries);
}  // namespace screens::reconciliation
namespace screens::matching {
std::unique_ptr<host::desktop::HostedScreen> MakeImportFormatsScreen(
    const framework::ScreenRow& row, host::ui::Desktop& desktop,
    const host::services::LanguageLibraries& libraries);
std::unique_ptr<host::desktop::HostedScreen> MakeBankFormatsScreen(
    const framework::ScreenRow& row, host::ui::Desktop& desktop,
    const host::services::LanguageLibraries& libraries);
std::unique_ptr<host::desktop::HostedScreen> MakeTransactionCodesScreen(
    const framework::ScreenRow& row, host::ui::Desktop& desktop,
    const host::services::LanguageLibraries& libraries);
std::unique_ptr<host::desktop::HostedScreen> MakeStatementMatchingScreen(
    const framework::ScreenRow& row, host::ui::Desktop& desktop,
    const host::services::LanguageLibraries& libraries);
std::unique_ptr<host::desktop::HostedScreen> MakePairlineOptionsScreen(
    const framework::ScreenRow& row, host::ui::Desktop& desktop,
    const host::services::LanguageLibraries& libraries);
std::unique_ptr<host::desktop::HostedScreen> MakeRulesScreen(
    const framework::ScreenRow& row, host::ui::Desktop& desktop,
    const host::services::LanguageLibraries& libraries);
std::unique_ptr<host::desktop::HostedScreen> MakeRulesReportScreen(
    const framework::ScreenRow& row, host::ui::Desktop& desktop,
    const host::services::LanguageLibraries& libraries);
std::unique_ptr<host::desktop::HostedScreen> MakeMatchingReportScreen(
    const framework::ScreenRow& row, host::ui::Desktop& desktop,
    const host::services::LanguageLibraries& libraries);
std::unique_ptr<host::desktop::HostedScreen> MakeHistoryScreen(
    const framework::ScreenRow& row, host::ui::Desktop& desktop,
    const host::services::LanguageLibraries& libraries);
}  // namespace screens::matching
namespace screens::reports {
std::unique_ptr<host::desktop::HostedScreen> MakeSetupListPrintScreen(
    const framework::ScreenRow& row, host::ui::Desktop& desktop,
    const host::services::LanguageLibraries& libraries);
std::unique_ptr<host::desktop::HostedScreen> MakePrintBanksScreen(
    const framework::ScreenRow& row, host::ui::Desktop& desktop,
    const host::services::LanguageLibraries& libraries);
std::unique_ptr<host::desktop::HostedScreen> MakeCashBookReportsScreen(
    const framework::ScreenRow& row, host::ui::Desktop& desktop,
    const host::services::LanguageLibraries& libraries);
std::unique_ptr<host::desktop::HostedScreen> MakeCashFlowReportScreen(
    const framework::ScreenRow& row, host::ui::Desktop& desktop,
    const host::services::LanguageLibraries& libraries);
std::unique_ptr<host::desktop::HostedScreen> MakeRegisterReportsScreen(
    const framework::ScreenRow& row, host::ui::Desktop& desktop,
    const host::services::LanguageLibraries& libraries);
std::unique_ptr<host::desktop::HostedScreen> MakeMissingChequesScreen(
    const framework::ScreenRow& row, host::ui::Desktop& desktop,
    const host::services::LanguageLibraries& libraries);
std::unique_ptr<host::desktop::HostedScreen> MakeSourceJournalsScreen(
    const framework::ScreenRow& row, host::ui::Desktop& desktop,
    const host::services::LanguageLibraries& libraries);
}  // namespace screens::reports
namespace screens::clearing {
std::unique_ptr<host::desktop::HostedScreen> MakeClearScreen(
    const framework::ScreenRow& row, host::ui::Desktop& desktop,
    const host::services::LanguageLibraries& libraries);
std::unique_ptr<host::desktop::HostedScreen> MakeBankServicesClearScreen(
    const framework::ScreenRow& row, host::ui::Desktop& desktop,
    const host::services::LanguageLibraries& libraries);
}  // namespace screens::clearing

namespace screens::posting {
std::unique_ptr<host::desktop::HostedScreen> MakePostBatchesScreen(
    const framework::ScreenRow& row, host::ui::Desktop& desktop,
    const host::services::LanguageLibraries& libraries);
std::unique_ptr<host::desktop::HostedScreen> MakeGLBatchScreen(
    const framework::ScreenRow& row, host::ui::Desktop& desktop,
    const host::services::LanguageLibraries& libraries);
std::unique_ptr<host::desktop::HostedScreen> MakePostingJournalScreen(
    const framework::ScreenRow& row, host::ui::Desktop& desktop,
    const host::services::LanguageLibraries& libraries);
std::unique_ptr<host::desktop::HostedScreen> MakeRetrieveScreen(
    const framework::ScreenRow& row, host::ui::Desktop& desktop,
    const host::services::LanguageLibraries& libraries);
}  // namespace screens::posting

namespace screens::batch_processing {
std::unique_ptr<host::desktop::HostedScreen> MakeBatchListScreen(
    const framework::ScreenRow& row, host::ui::Desktop& desktop,
    const host::services::LanguageLibraries& libraries);
std::unique_ptr<host::desktop::HostedScreen> MakeBatchStatusScreen(
    const framework::ScreenRow& row, host::ui::Desktop& desktop,
    const host::services::LanguageLibraries& libraries);
std::unique_ptr<host::desktop::HostedScreen> MakeBatchListingScreen(
    const framework::ScreenRow& row, host::ui::Desktop& desktop,
    const host::services::LanguageLibraries& libraries);
std::unique_ptr<host::desktop::HostedScreen> MakeChequeScreen(
    const framework::ScreenRow& row, host::ui::Desktop& desktop,
    const host::services::LanguageLibraries& libraries);
std::unique_ptr<host::desktop::HostedScreen> MakeFormRunScreen(
    const framework::ScreenRow& row, host::ui::Desktop& desktop,
    const host::services::LanguageLibraries& libraries);
}  // namespace screens::batch_processing

namespace screens::update {
std::unique_ptr<host::desktop::HostedScreen> MakeUpdateDownloadScreen(
    const framework::ScreenRow& row, host::ui::Desktop& desktop,
    const host::services::LanguageLibraries& libraries);
}  // namespace screens::update

namespace screens::framework {

// The version every screen names to its session.
inline constexpr char kScreenVersion[] = "67A";

}  // namespace screens::framework
