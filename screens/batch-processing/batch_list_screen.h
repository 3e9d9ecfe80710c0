// The Batch List QM1100 and Print Batch Status QM2100.
//
// The Batch List shows the batches of the batch control view QM0009, one
// row a batch, filtered by the two check boxes (posted and deleted batches,
// this bank only) and kept on the newest batch. From it the user opens,
// creates, deletes, marks and posts batches, prints them and their posting
// journal or errors, re-creates a posted EFT batch's payment file and opens
// Print Batch Status. Every change to a batch goes through the view at once:
// a switch the view refuses is shown as it is stored, and the batch lock a
// delete takes is given back on every path.
//
// Print Batch Status prints the report "qmbctl" over QM0009 for a bank and
// batch range, by batch type, entry type and status, limited to the banks
// the user may see.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/services/language_libraries.h"
#include "host/ui/data_source.h"
#include "host/ui/desktop.h"
#include "host/ui/grid.h"
#include "screens/reports/report_screen.h"
#include "screens/framework/shell.h"

namespace screens::batch_processing {

// ---- QM1100 Batch List

// The batch statuses (QM0009 STATUS) and the right every launch asks.
inline constexpr std::int32_t kOpenBatch = 0, kPrintedBatch = 1, kDeletedBatch = 2,
                              kPostedBatch = 3, kPartlyPostedBatch = 4, kPostingBatch = 5;
inline constexpr std::int32_t kNoRightMessage = 10123;

// The list's filter and key order for the two check boxes; the bank is
// quoted as the filter syntax requires.
struct ListFilter {
  std::string filter;
  std::int32_t key = 0;
  bool operator==(const ListFilter&) const = default;
};
ListFilter BatchListFilter(bool show_inactive, bool bank_only, std::string_view bank);

// The Deposit Batch and Single Reference toggles of an open batch: the new
// values, or false when the cell changes nothing.
bool ToggleDeposit(std::int32_t deposit, std::int32_t single_reference, std::int32_t* new_deposit);
bool ToggleSingleReference(std::int32_t deposit, std::int32_t single_reference,
                           std::int32_t* new_deposit, std::int32_t* new_single);

// The launch keys the list sends.
std::string BatchRangeKey(std::string_view batch);
std::string PostingJournalKey(std::int64_t sequence, bool errors);

class BatchListScreen final : public framework::ScreenShell {
 public:
  BatchListScreen(const framework::ScreenRow& row, host::ui::Desktop& desktop,
                  const host::services::LanguageLibraries& libraries);

  host::ui::ViewGrid& list() const { return *list_; }
  host::ui::DataSource& batches() const { return ds("dsQMBCTL"); }
  // The SWRECON of a direct post (the preference "RECONOPT").
  std::int16_t reconcile_option() const { return reconcile_option_; }
  bool show_post_form() const { return show_post_form_; }
  // Replaces the waiting form's pause (tests).
  std::function<void()> wait_pause;

  // The list load and the refresh rule (also run by the buttons).
  void LoadList();
  void RefreshList();

  void CloseUIApp() override;

 protected:
  void OpenDataSources() override;
  bool CheckUISecurity() override;
  void InitControlStates() override;
  void ScreenStartUp() override;
  void LocalizeUIControls() override;
  void ClearScreenCaptions() override;
  void InitLayoutTable() override;
  void CloseDataSources() override;
  bool SavePending() override { return false; }
  void qmDoSave() override;
  void DoPrint() override;
  void ReleaseUIGlobals() override;
  std::vector<std::string> OwnButtons() const override;

 private:
  void Build();
  void BuildList();
  std::string Text(std::int32_t number, const char* fallback = "") const;
  host::ui::Value Batch(const char* field) { return batches().FieldValue(field); }
  bool Checked(const char* name) const;
  bool Ascending() const;
  std::string BankField() const;
  // Moves to the newest batch of the browse: last when ascending.
  bool GoNewest();
  void ButtonStates();
  void CellText(host::ui::Event& e);
  void CellActivated(int row, const std::string& field);
  void ToggleReady();
  void PutSwitches(const std::vector<std::pair<const char*, std::int32_t>>& values);
  void BatchTyped();
  void BankChanged();
  void ReadPreferences();
  void WritePreferences();
  void Enable(const char* name, bool enabled);
  bool RightTo(const char* program);
  void Launch(const char* program, const std::string& key, bool store_key = true);
  void ReloadKeeping();
  // Selects the list's row of `batch` when the list shows it: the batch
  // read by its number without events and its row reached by its bookmark
  // (one count and its page), not a read of every row before it. Else the
  // current batch stays.
  void SelectListed(const std::string& batch);

  // The actions (batch_list_actions.cc).
  bool OpenBatch();
  bool HasEntries(const std::string& batch);
  std::int32_t LookUpStatus();
  void NewBatch();
  bool GenerateBatch();
  void DeleteBatch();
  bool Unlock(const std::string& batch);
  void PostBatch();
  bool RunPosting(std::int16_t post_type, std::int16_t reconcile);
  void PrintBatch();
  void PrintJournal(bool errors);
  void RecreateEft();

  host::ui::ViewGrid* list_ = nullptr;
  bool loading_ = true;
  bool new_batch_ = false;
  bool show_post_form_ = false;
  std::int16_t reconcile_option_ = 0;
  std::string default_bank_, saved_bank_;
  bool saved_bank_only_ = false;
  std::string yes_ = "Yes", no_ = "No";
  // The batch view's presentation lists, asked once each: every shown
  // STATUS, BATCHTYPE and ENTRYTYPE cell reads one.
  std::map<std::string, host::ui::DSPresentation, std::less<>> presentations_;
};

// ---- QM2100 Print Batch Status

// The ticked boxes of the three groups.
struct StatusChoices {
  bool batch_types[3] = {true, true, false};
  bool entry_types[9] = {true, true, true, true, true, true, true, true, true};
  bool statuses[5] = {true, true, true, true, true};
};

// "Entry Types: " + the ticked items, each followed by ", "; under 16
// characters `none` (message 10028, " None.") is appended, else the last "," becomes ".".
std::string GroupText(std::string_view lead, const std::vector<std::string>& items,
                      const bool* ticked, int count, std::string_view none = " None.");
// The batch and group part of the selection appended to the banks part.
std::string StatusSelection(std::string bank_part, std::string_view batch_from,
                            std::string_view batch_to, const StatusChoices& choices);

class BatchStatusScreen final : public reports::ReportScreen {
 public:
  BatchStatusScreen(const framework::ScreenRow& row, host::ui::Desktop& desktop,
                    const host::services::LanguageLibraries& libraries);

  StatusChoices Choices() const;
  // Replaces the waiting form's pause before a batch finder (tests).
  std::function<void()> wait_pause;

 protected:
  void InitControlStates() override;
  void ScreenStartUp() override;
  std::int32_t StartupMessage() const override { return 20003; }
  void LocalizeUIControls() override;
  void ClearScreenCaptions() override;
  void InitLayoutTable() override;
  void DoPrint() override;

 private:
  void Build();
  std::vector<std::string> List(std::int32_t number) const;
  std::string Box(const char* name, int index) const;
  host::ui::DataSource* banks_ = nullptr;
  host::ui::DataSource* batches_ = nullptr;
  host::ui::DataSource* clearing_ = nullptr;
};

}  // namespace screens::batch_processing
