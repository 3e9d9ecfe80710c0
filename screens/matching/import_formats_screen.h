// The import formats screen QM6205: one statement import format at a time,
// its header (QM0049) in three frames and its record types (QM0062) in a
// list with the Details dialog frmQMZqdt.
//
// Free mode (no object key): any format, every setting. Single-format mode
// (key "P_ZQBKDT" + number, the prefix in any letter case): that format
// only, only its date format editable, the record types looked at. Another
// key leaves every frame disabled on format 1.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "catalogue.h"
#include "record_type_details.h"
#include "host/services/language_libraries.h"
#include "host/ui/desktop.h"
#include "host/ui/grid.h"
#include "screens/framework/shell.h"

namespace screens::matching {

class ImportFormatsScreen final : public CatalogueScreen {
 public:
  ImportFormatsScreen(const framework::ScreenRow& row, host::ui::Desktop& desktop,
                      const host::services::LanguageLibraries& libraries);

  host::ui::ViewGrid& record_types() const { return *grid_; }
  // The format fixed by the object key (single-format mode), if any.
  const std::optional<std::int16_t>& fixed_format() const { return fixed_; }
  // The Details dialog while it is shown (null otherwise).
  host::ui::Form* details_dialog() const {
    return details_ != nullptr ? details_->form() : nullptr;
  }

 protected:
  void StartUIApp() override;
  void LocalizeUIControls() override;
  void ClearScreenCaptions() override;
  void InitControlStates() override;
  bool SaveChangesPrompt() override;
  void qmDoSave() override;
  void mnuFile_Import() override;
  void mnuFile_Export() override;
  std::string GetPrintSetupId() override { return "QM6202"; }
  std::vector<std::string> OwnButtons() const override { return {framework::kSaveButton, "cmdOpen"}; }
  std::int32_t SaveQuestion() const override { return 24476; }
  std::vector<Anchor> Anchors() const override;

 private:
  void Build();
  void Prepare();
  bool ReadFormat(std::int16_t number);
  void ChooseFormat();
  void LoadFormat();
  void ApplyVisibility();
  bool SaveEnabled() const;
  bool Save();
  void AddBankFormats();
  void Enable(const std::string& name, bool enabled);
  // The record-type list.
  void ToggleSkip(int row);
  // The Details dialog on the list's current row.
  void OpenDetails();

  host::ui::ViewGrid* grid_ = nullptr;
  RecordTypeDetails* details_ = nullptr;  // the Details dialog while it is shown
  std::optional<std::int16_t> fixed_;
  std::int16_t current_ = 1;  // the format shown
  bool loading_ = false;
  bool opening_ = false;  // the Open button's guard
};

}  // namespace screens::matching
