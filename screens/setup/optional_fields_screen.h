// The Optional Fields screen QM4912: which optional fields the cash book's
// batch headers (location 0) and batch detail lines (location 1) carry, with
// their defaults, and for each field the switches that pass it on to G/L
// transactions and the sub-ledgers. A RecordScreen over two composed data
// sources: dsQMOFH on the location (QM0501) and dsQMOFD on its optional
// fields (QM0500), shown and edited in the host's optional-field grid
// "optQMOFD".
//
// - The location list "fecQMOFH_Location" asks the pending question while
//   another location is being put: Cancel refuses the put, so the location
//   left stays on screen with its changes.
// - Save commits the grid's new row and updates the location (inserts it
//   when it has no record), then posts; a refusal shows the view's messages
//   and keeps Save enabled.
// - Delete removes a whole location with its fields, after asking.
// - Settings opens the dialog "frmSettings" on the grid's current field: the
//   four G/L switches for a detail field, the bank, A/P and A/R switches for
//   a header field, job cost never. The field is updated when the dialog
//   closes only when a switch was changed in it.
// - Print: the report "QMOPTFLDS"; Import and Export: QM0501 with QM0500
//   under it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/ui/data_source.h"
#include "host/ui/form.h"
#include "host/ui/grid.h"
#include "record_screen_names.h"

namespace screens::setup {

inline constexpr char kSettingsButton[] = "APP_Settings_Button";
inline constexpr char kLocationList[] = "fecQMOFH_Location";
inline constexpr char kOptionalFieldGrid[] = "optQMOFD";

class OptionalFieldsScreen final : public RecordScreen {
 public:
  OptionalFieldsScreen(const framework::ScreenRow& row, host::ui::Desktop& desktop,
                       const host::services::LanguageLibraries& libraries);
  ~OptionalFieldsScreen() override;

  // dsQMOFH, dsQMOFD.
  host::ui::ViewGrid& grid() const { return *grid_; }
  // The location shown (0 batch header, 1 batch detail).
  std::int16_t location() const { return location_; }
  // The Settings dialog while it is shown, else null.
  host::ui::Form* settings_form() const { return settings_; }

 protected:
  // RecordScreen.
  bool SaveRecord() override;
  void DiscardChanges() override;
  std::string PendingQuestion() override;

  void OpenDataSources() override;
  void InitControlStates() override;
  void StartUIApp() override;
  void LocalizeUIControls() override;
  void DoPrint() override { PrintScreenReport(); }
  std::string GetReportName() override { return "QMOPTFLDS"; }
  std::string GetPrintSetupId() override { return "QM4912"; }
  void SetScreenReportParams(framework::ReportPrinter& printer) override;
  void CloseDataSources() override;
  void InitLayoutTable() override;
  std::vector<std::string> OwnButtons() const override {
    return {framework::kSaveButton, kDeleteButton, kSettingsButton};
  }

 private:
  void Build();
  void HeaderChanging(host::ui::Event& e);
  void HeaderChanged(host::ui::Event& e);
  void DetailsChanged(host::ui::Event& e);
  // Reads the location in dsQMOFH's LOCATION and shows its fields.
  void LoadLocation();
  void ReloadGrid();
  void DeleteLocation();
  void ImportExport(bool import) override;
  void OpenSettings();
  // Shows the view's messages of a refused write; `why` (the error raised)
  // when the view posted none.
  void ShowRefusal(const std::string& why);

  host::ui::DataSource* header_ = nullptr;
  host::ui::DataSource* details_ = nullptr;
  host::ui::ViewGrid* grid_ = nullptr;
  host::ui::Form* settings_ = nullptr;
  std::int16_t location_ = 0;
  bool switch_changed_ = false;
};

}  // namespace screens::setup
