// The bank formats list QM6201 (run as program QM6202: its session, data
// sources and right): the catalogue's formats above 0, all regions or one,
// each format's transaction codes in the popup frmTransCodes, the import
// formats screen opened on a format, both prints, Export and the reload.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "catalogue.h"
#include "host/services/language_libraries.h"
#include "host/ui/desktop.h"
#include "host/ui/grid.h"
#include "screens/framework/shell.h"

namespace screens::matching {

class BankFormatsScreen final : public CatalogueScreen {
 public:
  BankFormatsScreen(const framework::ScreenRow& row, host::ui::Desktop& desktop,
                    const host::services::LanguageLibraries& libraries);

  host::ui::ViewGrid& list() const { return *grid_; }
  // The region chosen (GROUP), none for all.
  const std::optional<std::int16_t>& region() const { return region_; }
  // The codes popup while it is shown (null otherwise).
  host::ui::Form* codes_popup() const { return popup_; }
  const CataloguePrint& last_print() const { return last_print_; }
  // File > "Update Bank Formats" and the popup menu's Process.
  void UpdateBankFormats();

 protected:
  void StartUIApp() override;
  void LocalizeUIControls() override;
  void ClearScreenCaptions() override;
  void DoPrint() override;
  void mnuFile_Export() override;
  std::string GetPrintSetupId() override { return "QM6201"; }
  std::vector<std::string> OwnButtons() const override { return {"cmdPrint"}; }
  std::vector<Anchor> Anchors() const override;

 private:
  void Build();
  void SelectRows();
  void ChooseRegion();
  void OpenImportFormats(int row);
  void ShowCodes(int row);
  std::string RegionText(std::int16_t region) const;

  host::ui::ViewGrid* grid_ = nullptr;
  host::ui::Form* popup_ = nullptr;
  std::optional<std::int16_t> region_;
  bool busy_ = false;
  CataloguePrint last_print_;
};

}  // namespace screens::matching
