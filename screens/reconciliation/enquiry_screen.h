// The Transaction Enquiry screen QM6500: one bank at a time (dsQMBANK on
// the bank view QM0003), its posted transactions (dsQMTRHD, QM0018) in the
// upper list and, when asked, its history (dsQMHSHD, QM0023) in the lower
// one, both narrowed by the search row. Details opens the transaction
// details screen QM6600. Opened by the statement matching editor with
// "QMPLIN" + bank, Select hands one transaction back to it through the user
// preference "QMENQZQ" (enquiry_texts.h) and closes the screen. The screen
// writes nothing else.
//
// Files: enquiry_screen.cc (controls, the shell's hooks, start-up and the
// object key, choosing and loading a bank, password, posting wait, print,
// close), enquiry_lists.cc (the search row, both lists' cells, history,
// details, clear, the layout, Select and the grid options dialog),
// enquiry_texts.cc (the key, the filter and the selection as texts).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "enquiry_texts.h"
#include "host/services/language_libraries.h"
#include "host/ui/data_source.h"
#include "host/ui/desktop.h"
#include "host/ui/grid.h"
#include "screens/framework/shell.h"

namespace screens::reconciliation {

class EnquiryScreen final : public framework::ScreenShell {
 public:
  EnquiryScreen(const framework::ScreenRow& row, host::ui::Desktop& desktop,
                const host::services::LanguageLibraries& libraries);

  host::ui::ViewGrid& current_list() const;
  host::ui::ViewGrid& history_list() const;
  // The bank code as last loaded (trimmed); empty while none is.
  const std::string& last_bank() const { return last_bank_; }
  // The loaded bank's code in its 12-character form, blank-padded.
  const std::string& bank_code() const { return bank_code_; }
  // The bank the object key named (selection); empty when it named none.
  const std::string& selection_bank() const { return selection_bank_; }
  const EnquiryKey& key() const { return key_; }
  std::int16_t sort_marker() const { return sort_marker_; }
  // How many times LoadBank ran past its empty-code test.
  int banks_loaded() const { return banks_loaded_; }

  // The commands.
  void Search();
  void ClearLists();
  void ShowDetails(bool history);
  void Select();
  void SetIncludeHistory(bool included);

  // The grid-locate choice the grid options dialog leaves: one value for
  // the process, kept from one use of the dialog to the next.
  static EnquiryGrid grid_choice();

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
  void CloseDataSources() override;
  void ReleaseUIGlobals() override;
  void AfterResize() override { LayoutLists(); }
  bool SavePending() override { return false; }
  void qmDoSave() override {}
  void DoPrint() override;

 private:
  // enquiry_screen.cc
  void Build();
  void BuildSearchRow();
  void InitEnquiry();
  void ApplyObjectKey();
  void BankCodeLeft();
  void BankRecordRead();
  // Whether the bank shown is the one the object key named.
  bool OnSelectionBank();
  void LoadBank();
  void RefreshBank();
  void ReadSortMarker();
  void EnableSearchControls(bool enabled);
  void PlaceDetails();
  void Enable(const char* control, bool enabled) { SetEnabledFlag(control, enabled); }
  std::string Text(std::int32_t number, const char* fallback) const;

  // enquiry_lists.cc
  void BuildLists();
  void WireLists();
  void SearchFieldChosen(bool first_column_unformatted);
  void FinderOpening(const char* control, host::ui::Event& e);
  void CurrentCellText(host::ui::Event& e);
  void CurrentCellFormat(host::ui::Event& e);
  void HistoryCellText(host::ui::Event& e);
  void HistoryCellFormat(host::ui::Event& e);
  // The current list's variance of a row, with `decimals` places.
  std::string VarianceText(int row, int decimals) const;
  void AmountCellControl(bool history, host::ui::Event& e);
  void TransactionRecordRead();
  void SetColumnCaptions();
  void LayoutLists();
  void SetFound(bool found);
  EnquiryGrid ShowGridOptions();
  std::string RowText(host::ui::ViewGrid& list, int row, const char* field) const;

  host::ui::ViewGrid* current_ = nullptr;
  host::ui::ViewGrid* history_ = nullptr;
  EnquiryKey key_;
  std::string last_bank_;
  std::string bank_code_;  // 12 characters
  std::string bank_name_;
  bool password_active_ = false;
  std::string currency_;
  int bank_decimals_ = 2;
  std::string selection_bank_;
  std::int16_t sort_marker_ = 0;
  bool loading_ = false;
  // Set while the bank code typed is empty, until the bank view answers.
  bool blanking_ = false;
  bool history_included_ = false;
  int banks_loaded_ = 0;
};

}  // namespace screens::reconciliation
