// The Bank Reconciliation screen QM6100: one bank at a time, read through
// the bank reconciliation view QM0094 (dsQMBANKZQ), its transactions in the
// grid avlcQMTRHD (QM0018 in the cash book and bank statement modes, QM0023
// in history), its three running balances, sorting and the quick search.
//
// Files: reconciliation_screen.cc (controls, the shell's hooks, start-up,
// opening and closing a bank, balances), transaction_grid.cc (modes and
// filter, cells, editing, sorting, quick search), entry_actions.cc (the
// reconcile and lock toggles of one entry, the pop-up menu, the toolbar and
// the dialogs' launchers), marks.cc (marks and the marked total),
// launches.cc (export, import, print, the entry's details), grid_filter.cc
// (the texts built without a view).
//
// The dialogs: filter_dialog.cc (frmQuery), date_dialogs.cc (frmDateRange,
// frmDateHRange), range_dialogs.cc (frmRecon, frmLock), search_dialog.cc
// (frmSrch and the quick search bar's field choice), adjustments_dialog.cc
// (frmQMAdj), reversal_dialog.cc (frmRvse) and tax_dialog.cc (frmTax).
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "grid_filter.h"
#include "host/services/language_libraries.h"
#include "host/ui/data_source.h"
#include "host/ui/desktop.h"
#include "host/ui/grid.h"
#include "screens/framework/shell.h"
#include "screens/framework/small_forms.h"

namespace screens::reconciliation {

// The colours the screen draws with.
inline constexpr std::int32_t kRed = 0x0000FF;
inline constexpr std::int32_t kBlue = 0xFF0000;
inline constexpr std::int32_t kBlack = 0x000000;
// The captions of a search value's finder and drill-down buttons.
inline constexpr char kFinderCaption[] = "\u2026", kDrillDownCaption[] = "\u2197";

// The finder of a reference bound lists the bank's transactions of QM0018
// with UNFMTREF, TEXTDESC, DATE, MISCCODE, BANKAMOUNT and returns REFERENCE.
inline const std::vector<std::int32_t> kReferenceFinderColumns = {181, 5, 4, 26, 16};
inline constexpr std::int32_t kReferenceFinderReturn = 2;

// A column of a dialog's list: its field, its heading (the screen library's
// string and its fallback; 0: a column the list's rules read, not shown)
// and its width in twips.
struct ListColumn {
  const char* field;
  std::int32_t caption;
  const char* fallback;
  double width;
};

// The dialogs' common geometry in twips.
namespace dialog {
inline constexpr double kMargin = 120, kLine = 300, kButtonWidth = 1260, kButtonHeight = 360;
}

// The grid's sort keys by column.
inline constexpr std::int16_t kSortReference = 0, kSortDate = 2, kSortDescription = 3,
                              kSortAmount = 4, kSortStatus = 5, kSortReconciled = 6;

// The screen's help contexts: its own topic, and the history mode's.
inline constexpr std::int32_t kScreenHelp = 2819, kHistoryModeHelp = 2404;

class AdjustmentsDialog;
class ReversalDialog;

class ReconciliationScreen final : public framework::ScreenShell {
  friend class AdjustmentsDialog;
  friend class ReversalDialog;

 public:
  ReconciliationScreen(const framework::ScreenRow& row, host::ui::Desktop& desktop,
                       const host::services::LanguageLibraries& libraries);

  host::ui::ViewGrid& grid() const;
  const BankState& bank() const { return bank_; }
  // The bank code as last opened (trimmed); empty while no bank is open.
  const std::string& last_bank() const { return last_bank_; }
  std::int16_t sort_key() const { return sort_key_; }
  bool view_only() const { return view_only_; }
  bool bank_inactive() const { return bank_inactive_; }
  const std::string& grid_filter() const { return grid_filter_; }
  bool search_continues() const { return search_continues_; }
  // How many times a bank was opened (OpenBank ran to its end or stopped).
  int banks_opened() const { return banks_opened_; }

  // The running marked total, four decimals.
  const std::string& marked_total() const { return marked_total_; }
  const std::string& query_filter() const { return query_filter_; }
  // The filter dialog's choices for the open bank, and whether its date
  // range limits the Search dialog.
  const QueryChoices& filter_choices() const { return filter_choices_; }
  bool filter_dates_active() const { return filter_dates_active_; }
  // What the adjustment and reversal dialogs are handed: the bank code (12,
  // blank-padded), the entry's reference right-aligned in 12, its uniquifier.
  struct HandOff {
    std::string bank_code, reference, uniquifier;
  };
  const HandOff& hand_off() const { return hand_off_; }
  // True while Reverse Range has the reversal dialog open.
  bool range_reversal() const { return range_reversal_; }

  // The commands.
  void CloseBank();
  void RefreshBankButton();
  void SetViewMode(std::int16_t mode);
  // F1 shows the history's page in the history mode, the screen's otherwise.
  void SetModeHelpIds();
  void SortByColumn();
  void RunQuickSearch();
  // The grid's filter replaced by the filter dialog's query ("": none).
  void SetQueryFilter(std::string filter);

  // entry_actions.cc: the current entry's reconciliation status flipped
  // after its checks; its lock flipped; the pop-up menu built and shown.
  void ToggleReconciled();
  void ToggleEntryLock();
  void DoPopup();
  void DateRange();
  void OpenAdjustments();
  void OpenReversals();
  bool ShowDateRangeDialog();
  void ShowReconcileRangeDialog();
  void ShowLockRangeDialog();
  void ShowSearchDialog();
  void ShowFilterDialog();

  // marks.cc
  void MarkReferenceRange();
  void GetMarkedTotal(framework::ProgressForm& gauge);
  void Calculate();
  void ShowMarked();
  void ShowAll();
  void ClearMarked();

  // launches.cc: the entry's details (Details... and the grid's double
  // click).
  void OpenEntryDetails();
  // tax_dialog.cc: frmTax, the tax of the grid's current transaction as it
  // was posted (read only; the adjustments dialog's tax group button).
  void RunTaxDialog();

  // The dialogs the launchers open (modal), each answering whether it
  // changed data; each is set to its dialog at start-up (entry_actions.cc),
  // a test may put a stand-in in its place, and an empty one opens nothing.
  struct Dialogs {
    std::function<bool()> date_range, history_dates, reconcile_range, lock_range, search,
        filter, adjustments, reversals;
  } dialogs;

  // The quick search bar's presets for the Search dialog (its drill-down):
  // field and operator indexes (field -1: none) and the value.
  struct SearchPresets {
    int field = -1, op = 0;
    std::string value;
  } search_presets;
  // Set to stop a Mark All run before its next record.
  bool cancel_marking = false;
  // Runs after each record Mark All marked (null: the desktop's DoEvents,
  // so that the dialog's close answers).
  std::function<void()> marking_pause;
  // How many records the last Mark All marked.
  int marked_count() const { return marked_count_; }

  // Called from the grid's gestures: the one-entry reconcile toggle and the
  // entry's details (ToggleReconciled and OpenEntryDetails by default).
  std::function<void()> ToggleEntryStatus;
  std::function<void()> ShowEntryDetails;
  // Runs between two passes of the waiting form (null: its own pause).
  std::function<void()> wait_pause;

 protected:
  void OpenDataSources() override;
  void InitControlStates() override;
  void InitLayoutTable() override;
  void StartUIApp() override;
  void ScreenStartUp() override;
  void LocalizeUIControls() override;
  void ClearScreenCaptions() override;
  void ResetScreenState() override;
  void CloseDataSources() override;
  void ReleaseUIGlobals() override;
  bool SavePending() override { return false; }
  std::string GetPrintSetupId() override { return "<REPORT NAME>"; }
  void DoPrint() override;
  void mnuFile_Import() override;
  void mnuFile_Export() override;

 private:
  // reconciliation_screen.cc
  void Build();
  void BuildBankRow();
  void BuildBalances();
  void BuildSearchRow();
  void StartReconciliationScreen();
  void BankFieldChanged();
  void SelectBank();
  void NavigateBank(std::int32_t op);
  void OpenBank();
  // Widens a display range that shows none of the bank's transactions not
  // yet reconciled to their dates; true when it changed.
  bool OpenOnUnreconciled();
  bool AskPasswordIfNeeded();
  bool WaitForPosting();
  void RefreshBank();
  void RefreshBankBalances();
  void SetBankBalanceColours();
  // The running marked total in its box beside the screen's buttons.
  void ShowMarkedTotal();
  void ShowBalanceLabels(std::int16_t mode);
  void BankEmptied();
  void LaunchEnquiry();
  void Enable(const char* control, bool enabled) { SetEnabledFlag(control, enabled); }
  host::ui::Value BankValue(const char* field);
  bool RightOf(const char* field);
  std::string Text(std::int32_t number, const char* fallback) const;

  // transaction_grid.cc
  void BuildGrid();
  void BindGrid(host::ui::DataSource* rows, bool history);
  int ColumnNumber(std::string_view field) const;
  void WireGrid();
  bool LoadGrid();
  void ApplyGridFilter(const std::string& filter);
  void RequeryGrid();
  void SelectRows(const std::string& filter, bool ascending);
  void RebindTransactions(const char* view_id);
  void SetColumnHeadings();
  void ShowViewModeCaption();
  void LoadSortKey();
  void SaveSortKey();
  void RefreshCurrentEntry();
  void CellText(host::ui::Event& e);
  void CellFormat(host::ui::Event& e);
  bool EditRefused(int row, const std::string& field);
  void GridDoubleClick(int row, const std::string& field);
  void GridKeyPress(host::ui::Event& e);
  bool SortedByStatus() const {
    return sort_key_ == kSortStatus || sort_key_ == kSortReconciled;
  }
  std::string RowText(int row, const char* field) const;
  int RowInt(int row, const char* field) const;
  bool SelectEntry(const std::string& reference, const std::string& uniquifier);
  bool MoveToSearchRecord();
  // dsQMTRHD_Search on the view of the grid's rows.
  void BindSearchSource();

  // entry_actions.cc
  void BuildToolbar();
  void BuildPopupMenu();
  void WireCommands();
  void GridMouseDown(int row);
  bool CurrentEntry();
  bool ToolbarLive() const;
  bool EntryCommandsAllowed() const;
  bool RunDialog(const std::function<bool()>& dialog);
  void Item(const char* name, bool shown, std::optional<bool> enabled = {});
  void ReloadGrid();

  // marks.cc
  void MarkDoubleClick(int row);
  void MarkRangeKey();

  // filter_dialog.cc, date_dialogs.cc, range_dialogs.cc, search_dialog.cc:
  // the dialogs, each answering whether it changed data.
  bool RunFilterDialog();
  bool RunDateDialog(bool history);
  bool RunRangeDialog(bool lock);
  bool RunSearchDialog();
  // adjustments_dialog.cc (frmQMAdj, frmOptAdj), reversal_dialog.cc
  // (frmRvse), tax_dialog.cc (frmTax: the current transaction's tax).
  bool RunAdjustmentsDialog();
  bool RunReversalDialog();
  void ApplyFilterResult();
  // Range balances of the bank's new period through QM0018 command 3.
  void GetRangeBalances(framework::ProgressForm& gauge, host::core::Date from,
                        host::core::Date to, const std::string& title);
  void SearchFieldChosen();
  void OpenSearchFromBar();
  // The finder of a search value (the bar's and the Search dialog's): the
  // open bank's transactions of the mode's view in the key of search field
  // `field`, from the bank and the value typed; the pick goes into `value`.
  bool PickSearchValue(int field, host::ui::Control& value);
  host::ui::Form& NewDialog(const char* name, double width, double height);
  // Shows the dialog modally over the screen; once closed, its own data
  // sources are deactivated, the form destroyed and the session's error
  // list emptied.
  void ShowDialog(host::ui::Form& form, std::initializer_list<host::ui::DataSource*> own);
  // Every control of the form that takes a help context gets `context`.
  static void SetFormHelp(host::ui::Form& form, std::int32_t context);
  std::string AppText(std::int32_t number, const char* fallback);

  // launches.cc
  ExportChoice ChooseExport();
  void LaunchProgram(const char* program, const std::string& key);

  host::ui::ViewGrid* grid_ = nullptr;
  std::vector<std::string> column_fields_;  // the grid's columns, in order
  BankState bank_;
  std::string last_bank_;
  std::int16_t sort_key_ = 0;
  bool view_only_ = false;
  bool bank_inactive_ = false;
  bool loading_ = false;
  bool is_admin_ = false;
  int bank_decimals_ = 2;
  std::string grid_filter_;
  std::string query_filter_;
  QueryChoices filter_choices_;
  bool filter_dates_active_ = false;
  int marked_count_ = 0;
  bool search_continues_ = false;
  int banks_opened_ = 0;
  // The rights read at start-up.
  struct Rights {
    bool do_export = false, reconcile = false, reverse = false, dates = false, adjust = false,
         lock = false, unlock = false, reverse_sources = false;
  } rights_;
  // The captions as loaded, which the balance labels are built from.
  std::string caption_bf_, caption_cf_, caption_bk_, caption_from_, caption_to_;
  std::vector<std::int32_t> lookups_;

  // Marks: the running total and the range being noted.
  std::string marked_total_ = "0.0000";
  bool range_started_ = false;
  std::string range_start_, range_end_;
  // Guards: the toggle running, a lock toggle or reversal launch running,
  // the pop-up being shown, a dialog, launch or printing under way.
  bool toggling_ = false;
  bool busy_ = false;
  bool popup_open_ = false;
  bool dialog_open_ = false;
  bool launching_ = false;
  bool printing_ = false;
  bool range_reversal_ = false;
  HandOff hand_off_;
};

}  // namespace screens::reconciliation
