// The Miscellaneous Codes screen QM4500: one payee or payer of QM0005 at a
// time, with its address, defaults for entries (distribution set, currency
// and rate type), its bank accounts (QM0008) and, with Yarrowpay active and
// the right "YPMISC", its EFT bank details (QM0102). A RecordScreen: the
// record conventions are there.
//
// Tabs: 0 Address, 1 Options, 2 Banks (avlcQMMISC_BANKS), 3 EFT
// (avlcQMMISC_EFT). Field edit controls are named "fecQMMISC_" + the field.
//
// The EFT rows of one bank hold one default row: a bank's first row becomes
// its default, activating another row's Default cell moves the flag there.
// A new row takes the uniquifier one above the code's largest, never one
// this screen gave before. The segment, separator and own-text columns
// follow the current row's segment counts and codes (4 an own text, 6 an
// own separator).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "host/ui/data_source.h"
#include "host/ui/grid.h"
#include "record_screen_names.h"

namespace screens::setup {

// The object key with which the code list is printed by QM4920 ("qmypmisc"
// with EFT active, else "qmmisc").
std::string MiscCodeListPrintKey(bool eft, const std::string& title);

class MiscellaneousCodesScreen final : public RecordScreen {
 public:
  MiscellaneousCodesScreen(const framework::ScreenRow& row, host::ui::Desktop& desktop,
                           const host::services::LanguageLibraries& libraries);

  // dsQMMISC, dsQMMSCBK, dsQMYPMISC, dsQMYPMISC_SEARCH.
  host::ui::ViewGrid& banks_grid() const { return *banks_grid_; }
  host::ui::ViewGrid& eft_grid() const { return *eft_grid_; }
  bool EftShown() const { return eft_shown_; }
  const std::string& current_code() const { return current_code_; }
  // The help topic of the tab shown (the EFT tab has its own); the controls
  // that carry a help context get it.
  std::int32_t HelpContext() const { return help_context_; }
  // The UNIQUIFIER given to the latest new EFT row (0: none yet).
  std::int32_t NextUniquifier() const { return next_uniquifier_; }

 protected:
  // RecordScreen.
  bool SaveRecord() override;
  void DiscardChanges() override;
  std::string PendingQuestion() override;

  void OpenDataSources() override;
  void InitControlStates() override;
  void StartUIApp() override;
  void DoPrint() override;
  void CloseDataSources() override;
  void ResetScreenState() override;
  void InitLayoutTable() override;

 private:
  // Building.
  void Build();
  void BuildAddress(host::ui::Control& frame);
  void BuildOptions(host::ui::Control& frame);
  void BuildBanksGrid(host::ui::Control& frame);
  void BuildEftGrid(host::ui::Control& frame);
  host::ui::FieldEditControl& AddField(const char* field, host::ui::Control* frame, double x,
                                       double y, double width, double height = 0);
  // The code.
  void CodeChanging(host::ui::Event& e);
  void RecordChanged(host::ui::Event& e);
  void LoadMiscCode(const std::string& typed);
  void ShowMiscCode();
  void ClearMiscCode();
  void NewMiscCode();
  void DeleteMiscCode();
  void EnableCodeControls(bool enabled);
  void ShowCurrencyControls();
  void ShowDescriptions();
  void LoadBanksGrid();
  void TabChanged();
  void ImportExport(bool import) override;
  // The browse of the code's rows (the grids show their source's browse):
  // "MISCCODE = " and the quoted code, with the bank when one is given.
  std::string RowsFilter(const std::string& bank = {}) const;
  // EFT rows (miscellaneous_codes_eft.cc).
  void ActivateEft();
  void LoadEftGrid();
  void PostEftRows();
  void EftRecordChanging(host::ui::Event& e);
  void EftRecordChanged(host::ui::Event& e);
  void EftCellText(host::ui::Event& e);
  void EftValueChanging(host::ui::Event& e);
  // The grid's rows (stored or pending, the new row's left out) of `bank`
  // (all banks when empty), at most `limit`.
  std::vector<int> EftRowsOf(const std::string& bank, std::size_t limit = SIZE_MAX) const;
  std::string EftCell(int row, const char* field) const;
  std::int32_t EftNumber(int row, const char* field) const;
  void ActivateDefault(int row);
  // The segment, separator and own-text columns for the current row; with
  // `first`, all of them enabled first while the code has two rows or more.
  void EftColumnStates(bool first);
  void EftListColumns(bool mine, std::int32_t count);
  bool EftCellRefused(int row, const std::string& field);
  void SetColumn(const char* field, bool enabled);
  std::int32_t LargestStoredUniquifier();

  host::ui::DataSource* misc_ = nullptr;
  host::ui::DataSource* banks_ = nullptr;
  host::ui::DataSource* eft_ = nullptr;
  host::ui::DataSource* eft_search_ = nullptr;
  host::ui::ViewGrid* banks_grid_ = nullptr;
  host::ui::ViewGrid* eft_grid_ = nullptr;
  std::int32_t currency_lookup_ = 0, rate_lookup_ = 0;
  std::string current_code_;
  bool eft_active_ = false;  // Yarrowpay active (its rows are read and posted)
  bool eft_shown_ = false;   // and the right "YPMISC": the tab is offered
  int eft_busy_ = 0;
  std::int32_t next_uniquifier_ = 0;
  int eft_row_count_ = 0;  // the rows the last load walked
  std::int32_t help_context_ = 0;
  // The value lists of the EFT grid's list columns, by field.
  std::map<std::string, std::vector<std::pair<std::int16_t, std::string>>> eft_lists_;
};

}  // namespace screens::setup
