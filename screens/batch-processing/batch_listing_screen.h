// QM2200 Print Batches: a range of batch numbers and the report "qmprbtch",
// the batches' entries with their lines and totals, for the banks the user
// may see. Batch Entry and the Batch List open it on one batch
// ("P_" + batch + ";" + batch + ";1"); any other key starts on every batch.
#pragma once

#include <string>
#include <string_view>

#include "host/ui/data_source.h"
#include "screens/reports/report_screen.h"

namespace screens::batch_processing {

// The bounds a key names: "P_" + from + ";" + to + ";" ...; false for any
// other key.
bool BatchRangeOfKey(std::string_view key, std::string* from, std::string* to);
// A bound as the batch number it names (six digits, zero-filled); false
// when it is not one to six digits.
bool BatchNumber(std::string_view bound, std::string* number);

class BatchListingScreen final : public reports::ReportScreen {
 public:
  BatchListingScreen(const framework::ScreenRow& row, host::ui::Desktop& desktop,
                     const host::services::LanguageLibraries& libraries);

 protected:
  void OpenDataSources() override;
  void CloseDataSources() override;
  void ScreenStartUp() override;
  void LocalizeUIControls() override;
  void InitLayoutTable() override;
  void DoPrint() override;

 private:
  host::ui::DataSource* batches_ = nullptr;
};

}  // namespace screens::batch_processing
