// The print banks screen YP4100 of the EFT application: the list of the
// EFT bank settings (QM0101, table QMYPBANK) for a range of bank codes,
// printed as the report "ypprbank". It reads no object key: a launch always
// shows the full default range, empty to twelve "Z".
#pragma once

#include "host/ui/data_source.h"
#include "report_screen.h"

namespace screens::reports {

class PrintBanksScreen final : public ReportScreen {
 public:
  PrintBanksScreen(const framework::ScreenRow& row, host::ui::Desktop& desktop,
                   const host::services::LanguageLibraries& libraries);

  host::ui::DataSource& banks() const { return *banks_; }
  // Whether the range goes into the selection (on from start-up).
  bool selection_on() const { return selection_on_; }
  void set_selection_on(bool on) { selection_on_ = on; }

 protected:
  void OpenDataSources() override;
  void ScreenStartUp() override;
  void LocalizeUIControls() override;
  void InitLayoutTable() override;
  void AfterResize() override;
  void DoPrint() override;
  void CloseDataSources() override;
  bool HidePrintSetupWhenRemote() const override { return true; }

 private:
  host::ui::DataSource* banks_ = nullptr;
  bool selection_on_ = true;
};

}  // namespace screens::reports
