// The statement matching screen QM6200: the bookkeeper picks a bank and a
// rules template, sets the import options, names the statement file (the
// import script for format 1; nothing for format 222, whose lines come from
// Bank Services), imports it and watches the bank's Pairline totals. Every
// command goes through the statement matching process view QM0096
// (dsQMPLIN); the bank's totals are read from QM0003 (dsQMBANK).
//
// The screen also owns the whole-bank commands the matching editor runs
// (post the reconciliation, create and auto-post batches, renumber,
// refresh, batch marks on and off) and the confirmation dialog frmDialog.
//
// Files: statement_matching_screen.cc (controls, hooks, the object key,
// bank and format state, totals), statement_import.cc (Import, File >
// Import and Export, Browse, Clear), matching_commands.cc (the editor's
// commands and frmDialog), matching_rules.cc (what is decided without a
// view).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "cash_book_filter.h"
#include "catalogue.h"
#include "host/services/language_libraries.h"
#include "host/ui/data_source.h"
#include "host/ui/desktop.h"
#include "screens/framework/shell.h"

namespace screens::matching {

class StatementMatchingScreen;

// What the editor chose at the moment it runs a command: its category
// field, its line-selection list (lOptions), batch sort list (lSort) and
// batch order list (lOrder_QMRIMP).
struct EditorChoices {
  std::string category;
  int selection = 0;
  int sort = 0;
  int order = 0;
};

// The state the screen shares with the matching editor and its dialogs:
// one object per screen, set by the screen when a bank or template is
// chosen, read by the editor through MainScreen.
struct MatchingState {
  std::int16_t StatementFormatNo = 0;
  std::string RulesTemplate;
  bool ScriptFormat = false;        // format 1
  bool BankServicesFormat = false;  // format 222
  bool ReadOnly = false;            // the bank is held by another user or inactive
  bool Inactive = false;
  bool TaxTracking = false;
  int AmountDecimals = 2;
  bool ExportRight = false;
  bool LockRight = false;
  bool ShowMultipleMatchMessage = true;
  bool LockTransactionsOnPost = false;
  std::string BankCode;
  StatementMatchingScreen* MainScreen = nullptr;  // set while the editor is open
  bool BatchRunBusy = false;
  EditorChoices editor;
  std::int32_t InvalidRec = 0;  // handed to the editor by a refused batch line
  CashBookFilterState cash_filter;  // the editor's cash book filter, kept while the screen is open
};

// The two questions of frmDialog.
enum class DialogQuestion { kPost, kMultipleMatch };
// ReturnVal of frmDialog.
inline constexpr std::int16_t kDialogNo = 0;
inline constexpr std::int16_t kDialogPost = 1;
inline constexpr std::int16_t kDialogPostAndLock = 2;
inline constexpr std::int16_t kDialogNewGroup = 3;

class StatementMatchingScreen final : public framework::ScreenShell {
 public:
  StatementMatchingScreen(const framework::ScreenRow& row, host::ui::Desktop& desktop,
                          const host::services::LanguageLibraries& libraries);

  host::ui::DataSource& plin() const { return *plin_; }
  host::ui::DataSource& bank() const { return *bank_; }
  MatchingState& state() { return state_; }
  // The computed totals as shown.
  std::string UnmatchedText() const;
  std::string BankBalanceText() const;
  // True while a command's progress object runs.
  bool progress_running() const { return progress_ > 0; }

  // ---- Format and bank state
  void ApplyBankFormat();
  void HasBankCode();
  void HasCAMSInterface();
  // Whether the bank has imported lines; enables what they allow.
  bool RefreshImportState();
  void SyncClearOption();
  void ApplyBankState();
  void ShowBankTotals();
  // Whether the chosen bank may be used (its password asked when needed).
  bool CheckBankAccess();

  // ---- The import road (statement_import.cc)
  void qmDoSave() override;
  void DoImport();
  // Runs the view's commands of the import by format; the records written
  // go to *count. True when the import ran (also when cancelled).
  bool FileImport(std::int32_t* count, host::core::Date session_date);
  bool ConfirmClearExisting();
  void Browse();
  void ClearImported();
  void mnuFile_Import() override;
  void mnuFile_Export() override;
  // Runs an import script without the object's dialog and answers its
  // result code (0 done, 1 or 5 cancelled, 161 the script is missing or
  // invalid, any other a failure). Replaceable, so that a test can answer
  // what no script file could.
  std::function<std::int32_t(const std::string& script)> run_script;
  // The last import: cancelled at the meter, failed.
  bool import_cancelled() const { return import_cancelled_; }
  bool import_failed() const { return import_failed_; }

  // ---- The editor's commands (matching_commands.cc)
  void PostMatchedLines(const std::string& category);
  void GenerateBatches();
  void RenumberLines();
  void RefreshMatches(const std::string& category);
  void ToggleBatchSelection(bool all_on);
  bool PostGeneratedBatch();
  // frmDialog: asks `text` and answers ReturnVal. For the multiple-match
  // question `ticked` is the box's starting state; its state when the form
  // closes becomes ShowMultipleMatchMessage.
  std::int16_t AskDialog(DialogQuestion question, const std::string& text, bool ticked = true);

  // The Pairline button: opens the editor (an empty form until the editor
  // is built) and, when it closes, the totals and the preference.
  void OpenEditor();
  // Builds the editor form; by default an empty modal form "frmMatching".
  std::function<void(StatementMatchingScreen&)> show_editor;

 protected:
  void OpenDataSources() override;
  bool CheckUISecurity() override;
  void InitControlStates() override;
  void InitLayoutTable() override;
  void StartUIApp() override;
  void LocalizeUIControls() override;
  void ClearScreenCaptions() override;
  void CloseDataSources() override;
  void ReleaseUIGlobals() override;
  bool SavePending() override { return false; }
  std::string GetPrintSetupId() override { return "<MENU ID>"; }
  void DoPrint() override;

 private:
  friend class CommandProgress;
  void Build();
  void BuildOptions(double top);
  void BuildFileFrame(double top);
  void BuildTotals(double top);
  void ApplyObjectKey();
  void CaptionsFromFields();
  void EnsureBankFormats();
  void MoveProxiesAway();
  void ReadShowMessagePreference();
  void SaveShowMessagePreference();
  void PlinFieldChanged(std::int32_t field);
  void BankChosen();
  void StatementDateChanged();
  void NewBank();
  void ZeroTotals();
  void ToggleShowMessage();
  void Enable(const char* name, bool enabled);
  void ShowControl(const char* name, bool shown);
  void PutPlin(std::int32_t field, const host::ui::Value& value, bool verify = true);
  host::ui::Value Plin(std::int32_t field) const;
  std::int16_t PlinInt(std::int32_t field) const;
  std::string PlinText(std::int32_t field) const;
  // Puts PROCESSCMD and runs Process; answers the view's return code.
  std::int32_t RunCommand(std::int16_t command);
  std::string Text(std::int32_t number, const char* fallback) const;
  void ShowRecord();
  // Import helpers (statement_import.cc).
  void ImportScript();
  void CarryStatementDate();
  std::int32_t RunScriptFile(const std::string& script);
  void Export();
  // Commands helpers (matching_commands.cc).
  void AutoPostBatch();

  host::ui::DataSource* plin_ = nullptr;   // dsQMPLIN, QM0096
  host::ui::DataSource* bank_ = nullptr;   // dsQMBANK, QM0003
  host::ui::DataSource* users_ = nullptr;  // dsQMZQMUL, QM0090
  host::ui::DataSource* post_ = nullptr;   // dsQMPOST, QM0095
  host::ui::DataSource* options_ = nullptr;  // dsQMZQOPT, QM0069
  CatalogueSources catalogue_;
  MatchingState state_;
  bool guard_ = false;          // field events are ignored while set
  bool editor_opening_ = false;
  int progress_ = 0;
  bool import_cancelled_ = false;
  bool import_failed_ = false;
  host::core::Date bank_statement_date_{};
};

// The screen's progress object around a view run: started just before the
// Process and stopped right after, also when the run fails.
class CommandProgress {
 public:
  explicit CommandProgress(StatementMatchingScreen& screen) : screen_(&screen) { ++screen.progress_; }
  ~CommandProgress() { Stop(); }
  CommandProgress(const CommandProgress&) = delete;
  CommandProgress& operator=(const CommandProgress&) = delete;
  void Stop() {
    if (screen_ != nullptr) --screen_->progress_;
    screen_ = nullptr;
  }

 private:
  StatementMatchingScreen* screen_;
};

}  // namespace screens::matching
