// The transaction codes screen QM6202: the bank transaction codes (QM0050)
// of one statement import format, edited in a list and saved together.
//
// The view writes a code as soon as it is updated, so the list's own
// update of a typed cell is held back: a changed code stays in the data
// source until Save, and leaving it for another code, another format or
// the screen asks first.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "catalogue.h"
#include "host/services/language_libraries.h"
#include "host/ui/desktop.h"
#include "host/ui/grid.h"
#include "screens/framework/shell.h"

namespace screens::matching {

class TransactionCodesScreen final : public CatalogueScreen {
 public:
  TransactionCodesScreen(const framework::ScreenRow& row, host::ui::Desktop& desktop,
                         const host::services::LanguageLibraries& libraries);

  host::ui::ViewGrid& list() const { return *grid_; }
  std::int16_t format() const { return format_; }
  const CataloguePrint& last_print() const { return last_print_; }
  // Import Transaction Codes (File menu and the popup's Process).
  void ImportTransactionCodes();

 protected:
  void StartUIApp() override;
  void LocalizeUIControls() override;
  void ClearScreenCaptions() override;
  bool SaveChangesPrompt() override;
  void qmDoSave() override;
  void DoPrint() override;
  void mnuFile_Import() override;
  void mnuFile_Export() override;
  std::string GetPrintSetupId() override { return "QM6202"; }
  std::vector<std::string> OwnButtons() const override { return {framework::kSaveButton}; }
  std::int32_t SaveQuestion() const override { return 24441; }
  std::vector<Anchor> Anchors() const override;

 private:
  void Build();
  void ChooseFormat();
  void FillList();
  bool Save();
  std::string FormatName() const;

  host::ui::ViewGrid* grid_ = nullptr;
  std::int16_t format_ = 0;
  bool loading_ = false;
  bool busy_ = false;
  bool saving_ = false;
  CataloguePrint last_print_;
};

}  // namespace screens::matching
