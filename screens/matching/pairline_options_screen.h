// The Pairline options screen QM6208: the one record of the statement
// matching options (QM0069): whether a batch statement matching creates is
// posted at once, and the allocation mode a statement line takes by default
// when it becomes an A/P payment, an A/R receipt or an A/R refund. Usable
// only with A/P or A/R active; an application that is not active has its
// allocation default hidden. Print hands the options to the setup list
// print screen QM4920.
//
// The posting switch is the check box fecQMZQOPTI_AUTOPOSTCB (the view's
// field AUTOPOSTQM); the three allocation defaults are combo boxes of the
// view's choices named by their field edit controls
// (fecQMZQOPTI_APPAYMALLO, _ARRCPTALLO, _ARRFNDALLO), each after a label
// "lbl" + field.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/services/language_libraries.h"
#include "host/ui/data_source.h"
#include "host/ui/desktop.h"
#include "screens/setup/options_record_screen.h"

namespace screens::matching {

// The setup list key QM6208 prints with, for the title `ui_name`.
std::string PairlineOptionsPrintKey(const std::string& ui_name);

class PairlineOptionsScreen final : public setup::OptionsRecordScreen {
 public:
  PairlineOptionsScreen(const framework::ScreenRow& row, host::ui::Desktop& desktop,
                        const host::services::LanguageLibraries& libraries);

  // SaveOptions: verify, write and read back; true when written.
  bool SaveOptions();
  // Whether the options record was read at start-up.
  bool record_read() const { return record_read_; }

 protected:
  void OpenDataSources() override;
  void StartUIApp() override;
  void LocalizeUIControls() override;
  void InitLayoutTable() override;
  void ClearScreenCaptions() override;
  bool SaveChangesPrompt() override;
  void DoPrint() override;
  void CloseDataSources() override;
  bool SaveRecord() override { return SaveOptions(); }
  void ShowRecord() override;
  std::vector<std::string> OwnButtons() const override { return {framework::kSaveButton}; }
  std::int32_t SaveQuestion() const override { return 25626; }

 private:
  void Build();
  void InitPairlineOptions();

  std::string save_caption_;
  bool record_read_ = false;
  bool editable_ = false;  // the start-up found A/P or A/R and showed the options
};

}  // namespace screens::matching
