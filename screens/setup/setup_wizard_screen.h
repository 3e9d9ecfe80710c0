// The Setup Wizard screen QM4911: default setup data for a new company in
// one step. Two boxes ("chkCreate" 0, source codes; 1, bank accounts, both
// ticked at start) choose the runs of the wizard view QM0097 (command 0 the
// standard source codes, command 1 a cash book bank for every Bank Services
// bank). Create runs them in that order (the banks need the codes: a failed
// first run skips the second), shows what the view posted, then on a
// failure message 27006 with the error's text; after banks were made, the
// tips dialog "frmMsg". The screen closes after the run either way; with
// neither box ticked Create tells 27000 and the screen stays.
//
// The tips' Print prints the report "QMWIZTIPS" through the engine (fixed
// positions, no destination dialog) to the printer destination, the file
// in the print directory, and shows it in the viewer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/ui/data_source.h"
#include "host/ui/form.h"
#include "screens/framework/shell.h"

namespace screens::setup {

inline constexpr char kCreateButton[] = "APP_Create_Button";
inline constexpr char kCreateBoxes[] = "chkCreate";
inline constexpr char kTipsReport[] = "QMWIZTIPS";

class SetupWizardScreen final : public framework::ScreenShell {
 public:
  SetupWizardScreen(const framework::ScreenRow& row, host::ui::Desktop& desktop,
                    const host::services::LanguageLibraries& libraries);

  host::ui::DataSource& wizard() const { return *wizard_; }
  // The tips dialog while it is shown, else null.
  host::ui::Form* tips() const { return tips_; }
  // The file the tips were printed to last (empty before).
  const std::string& tips_output() const { return tips_output_; }
  // Where each command run is told, in order (for tests; the screen is gone
  // once Create has run).
  void set_command_log(std::vector<std::int16_t>* log) { command_log_ = log; }

  // The tips' Print: the title with the session date, Label1 and Label2.
  void PrintTips();

 protected:
  void OpenDataSources() override;
  void InitControlStates() override;
  void StartUIApp() override;
  void LocalizeUIControls() override;
  void ClearScreenCaptions() override;
  bool SavePending() override { return false; }
  void qmDoSave() override;
  void CloseDataSources() override;
  void InitLayoutTable() override;
  void ReleaseUIGlobals() override;
  std::vector<std::string> OwnButtons() const override { return {kCreateButton}; }

 private:
  void Build();
  bool Ticked(int box) const;
  bool CreateWizardDefaults();
  // One run of the view; false on a failure, `why` the error's text.
  bool RunCommand(std::int16_t command, std::string* why);
  void ShowTips();

  host::ui::DataSource* wizard_ = nullptr;
  host::ui::Form* tips_ = nullptr;
  std::string tips_output_;
  std::vector<std::int16_t>* command_log_ = nullptr;
};

}  // namespace screens::setup
