// The Options screen QM4100: the company's cash book options, the single
// record of the options view QM0001, over three tabs whose use depends on
// the applications active in the company.
//
// Tabs: 0 general and batch options, 1 integration (shown with G/L, A/P or
// A/R), 2 retrieval (shown with A/P, A/R or payroll). A tab that is not
// shown has an empty caption in the tab control's list and cannot be
// selected. Yes/no fields are check boxes named by their field; lists
// (SWCHKDUP, DFCLASSTYP) combo boxes of the view's presentation strings;
// the codes field edit controls with finders; TRNSFRGL is the option
// buttons optGL(0) "During Posting" and optGL(1) "On Request Using Create
// G/L Batch Icon".
#pragma once

#include <array>
#include <memory>
#include <string>

#include "host/services/language_libraries.h"
#include "host/ui/data_source.h"
#include "host/ui/desktop.h"
#include "screens/setup/options_record_screen.h"

namespace screens::setup {

class OptionsScreen final : public OptionsRecordScreen {
 public:
  // `row`: the Options screen's row of the screen table.
  OptionsScreen(const framework::ScreenRow& row, host::ui::Desktop& desktop,
                const host::services::LanguageLibraries& libraries);

  // Whether tab i can be shown.
  bool TabShown(int tab) const { return tab_shown_.at(static_cast<std::size_t>(tab)); }
  // The Save of the screen (the Save button, and Yes when asked to save the
  // changes): verify, insert or update, post and show the record again;
  // true when the record was written.
  bool Save();

 protected:
  void OpenDataSources() override;
  void StartUIApp() override;
  void LocalizeUIControls() override;
  void ClearScreenCaptions() override;
  bool SaveChangesPrompt() override;
  void DoPrint() override;
  void CloseDataSources() override;
  bool SaveRecord() override { return Save(); }
  void ShowRecord() override;
  std::vector<std::string> OwnButtons() const override { return {framework::kSaveButton}; }
  std::int32_t SaveQuestion() const override { return 25606; }

 private:
  void Build();
  void Prepare();
  void RetrievalRules();
  void TabChanged();
  bool SaveEnabled();
  bool Checked(const char* field);

  std::array<bool, 3> tab_shown_{true, false, false};
};

}  // namespace screens::setup
