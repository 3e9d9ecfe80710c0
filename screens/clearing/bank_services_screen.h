// The Clear Bank Services screen QM3200 (running as program QM3100): for
// each marked bank of a range it clears, in Bank Services, the entries of
// the cash book's reconciled transactions between the bank's own clear-from
// and clear-to dates, taken from the open transactions or from history.
// The clearing is the Bank Services clearing view's (QM0064); the screen
// keeps the marks and dates in the bank records, locks each bank through
// the clearing process view while it is cleared, and reports the outcome.
//
// The range is two bank codes, each on a record of the bank view of its
// own (the two controls show different codes).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/services/language_libraries.h"
#include "host/ui/data_source.h"
#include "host/ui/desktop.h"
#include "host/ui/grid.h"
#include "clearing_screen.h"

namespace screens::clearing {

class BankServicesClearScreen final : public ClearingScreen {
 public:
  BankServicesClearScreen(const framework::ScreenRow& row, host::ui::Desktop& desktop,
                          const host::services::LanguageLibraries& libraries);

  host::ui::ViewGrid& list() const { return *list_; }

 protected:
  void StartUIApp() override;
  void InitControlStates() override;
  void LocalizeUIControls() override;
  void InitLayoutTable() override;
  void qmDoSave() override;
  void CloseDataSources() override;

 private:
  void Build();
  void InitBankServicesClear();
  void LoadBankRange();
  void ReadBanks();
  bool bsClear(const std::string& bank, const host::ui::Value& from, const host::ui::Value& to);
  std::string RangeCode(int index);

  host::ui::ViewGrid* list_ = nullptr;
  bool started_ = false;
  bool from_history_ = false;
  bool no_toggle_ = false;
  std::string last_from_, last_to_;
  std::vector<std::string> results_;
};

}  // namespace screens::clearing
