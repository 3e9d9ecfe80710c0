// The Clear screen QM3100: for each bank of a range it moves the reconciled
// transactions up to a date to history and purges the history up to a date;
// besides it purges the printed audit lists (posting journals, posting
// errors, registers) and the posted batches up to chosen numbers. The work
// is the clearing process view QM0092's; the screen chooses, asks and
// drives one run.
//
// The screen holds the company's clearing lock from its start-up to its
// close (a second desktop's screen does not open meanwhile), and tests the
// posting lock with the waiting form before it offers the banks. Tab 0
// holds the bank range and the list of its banks with their switches and
// dates, written into the bank records; tab 1 the audit-list options.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "host/services/language_libraries.h"
#include "host/ui/data_source.h"
#include "host/ui/desktop.h"
#include "host/ui/grid.h"
#include "clearing_screen.h"

namespace screens::clearing {

class ClearScreen final : public ClearingScreen {
 public:
  ClearScreen(const framework::ScreenRow& row, host::ui::Desktop& desktop,
              const host::services::LanguageLibraries& libraries);

  host::ui::ViewGrid& list() const { return *list_; }

  // Runs between two passes of the waiting form (tests replace the pause).
  std::function<void()> wait_pause;
  // Runs after the run's start (command 3), before the banks: a test's
  // failure injected there must still end the run.
  std::function<void()> after_run_start;

  // The banks cleared by the last run.
  int banks_cleared() const { return banks_cleared_; }

 protected:
  void OpenDataSources() override;
  void StartUIApp() override;
  void InitControlStates() override;
  void LocalizeUIControls() override;
  void InitLayoutTable() override;
  bool SavePending() override { return false; }
  void qmDoSave() override;
  void mnuFile_Import() override { ImportExport(false); }
  void mnuFile_Export() override { ImportExport(true); }
  void CloseDataSources() override;

 private:
  void Build();
  void BuildList();
  void BuildAuditLists(host::ui::Control& tabs);
  void InitClearScreen();
  bool InitBankRange();
  void LoadBankSelection();
  void ProposeDates();
  void FieldChanged(const std::string& field);
  void LastNumber(const char* source, const char* switch_field, const char* number_control);
  void LastBatch();
  void RegisterSwitches();
  void TabChanged();
  void CellClicked(int row, const std::string& field);
  void CheckClearFlags(bool clear_bank, bool clear_history);
  void ImportExport(bool is_export);
  void Enable(const char* name, bool enabled);
  void PutControl(const char* name, const host::ui::Value& value);

  // The run (clear_run.cc).
  void RunClear();
  int ReadBanks();

  host::ui::ViewGrid* list_ = nullptr;
  bool ready_ = false;
  bool loading_ = false;
  bool no_toggle_ = false;
  bool holds_clearing_lock_ = false;
  std::string last_from_, last_to_;
  int banks_cleared_ = 0;
  int run_marked_ = 0;
};

}  // namespace screens::clearing
