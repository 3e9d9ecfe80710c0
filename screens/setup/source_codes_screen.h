// The Source Codes screen QM4300: one source code of QM0004 at a time, with
// the entry defaults batch entry copies into a new line (description,
// account, amount, comment) and, per authority of the company's default tax
// group, the tax class and tax-included switch on the purchase side (tab 0)
// and the sale side (tab 1). A RecordScreen: the record conventions are
// there.
//
// The object key names a source code: its first four characters are loaded
// as if typed (statement matching sends a code padded to 65 characters).
// Field edit controls are named "fecQMSRCE_" + the field (the tax type's is
// "fecQMSRCE_DFTAXCLASS"); the grids' controls carry the suffixes "_PU" and
// "_SA".
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/ui/data_source.h"
#include "record_screen_names.h"
#include "tax_authority_grid.h"

namespace screens::setup {

// The object key with which the source code list is printed by QM4920.
std::string SourceCodeListPrintKey(const std::string& title);

class SourceCodesScreen final : public RecordScreen {
 public:
  SourceCodesScreen(const framework::ScreenRow& row, host::ui::Desktop& desktop,
                    const host::services::LanguageLibraries& libraries);

  // dsQMSRCE, dsQMOPTIO, dsTXGRP, dsTXClass.
  // 0 purchases, 1 sales.
  const TaxAuthorityGrid& tax_grid(int side) const { return *grids_[side]; }
  const std::string& default_tax_group() const { return tax_group_; }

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
  void Build();
  void ReadTaxOptions();
  void RecordChanging(host::ui::Event& e);
  void RecordChanged(host::ui::Event& e);
  void LoadSourceCode();
  void ShowSourceCode();
  void NewSourceCode();
  void DeleteSourceCode();
  void EnableEntryFields(bool enabled);
  void FillTaxGrids();
  void ApplyTaxType();
  void TabChanged();
  void ShowAccountDescription();
  void ImportExport(bool import) override;

  host::ui::DataSource* source_ = nullptr;
  host::ui::DataSource* options_ = nullptr;
  host::ui::DataSource* groups_ = nullptr;
  host::ui::DataSource* classes_ = nullptr;
  std::unique_ptr<TaxAuthorityGrid> grids_[2];
  std::int32_t account_lookup_ = 0;
  std::string last_code_;
  std::string tax_group_;
  std::int32_t class_type_ = 1;
  bool may_import_ = false, may_export_ = false;
};

}  // namespace screens::setup
