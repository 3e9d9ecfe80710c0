// The G/L Accounts screen QM4930: the cash book's own accounts (QM0046),
// kept while General Ledger is not active in the company (with it active
// the screen refuses to run). One account at a time: number, description,
// type, income type, status, and a grid of thirteen period rows, whatever
// the company's period count, with the amounts of the current year, the
// previous year and the budget in the functional currency. A RecordScreen.
//
// The key field is bound to a second data source on the view
// (dsQMACCT_SEARCH), so another number typed is asked about while dsQMACCT
// still holds the account being left. The period grid "ag" is one row of
// controls a period: the label "lblPeriod"(n) and the field edit controls
// "fecPeriod"(n), "fecPrevious"(n) and "fecBudget"(n) on PERIODn, LYPERIODn
// and BUDGETn. A period amount of a stored account is written at once.
//
// A save that meets another session's work counts as failed: the account
// deleted meanwhile (20206) stays on screen as a new account to add again,
// one added meanwhile (20207) stays to be saved again; the edits are kept.
#pragma once

#include <cstdint>
#include <string>

#include "host/ui/data_source.h"
#include "record_screen_names.h"

namespace screens::setup {

// The object key with which the account list is printed by QM4920.
std::string AccountListPrintKey(const std::string& title);

class GLAccountsScreen final : public RecordScreen {
 public:
  static constexpr int kPeriodRows = 13;

  GLAccountsScreen(const framework::ScreenRow& row, host::ui::Desktop& desktop,
                   const host::services::LanguageLibraries& libraries);

  // dsQMACCT, dsQMACCT_SEARCH.
  const std::string& account() const { return account_; }

 protected:
  // RecordScreen.
  bool SaveRecord() override;
  void DiscardChanges() override;
  std::string PendingQuestion() override;

  void OpenDataSources() override;
  void InitControlStates() override;
  void StartUIApp() override;
  void DoPrint() override;
  void CloseDataSources() override;
  void InitLayoutTable() override;

 private:
  void Build();
  void SearchChanging(host::ui::Event& e);
  void SearchChanged(host::ui::Event& e);
  void RecordChanged(host::ui::Event& e);
  void LoadAccount(const std::string& number);
  void ShowAccount();
  void NewAccount();
  void DeleteAccount();
  void EnableAccountFields(bool enabled);
  void ImportExport(bool import) override;

  host::ui::DataSource* account_ds_ = nullptr;
  host::ui::DataSource* search_ = nullptr;
  std::string account_;
};

}  // namespace screens::setup
