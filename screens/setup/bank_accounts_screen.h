// The Bank Accounts screen QM4200: one bank of the bank view QM0003 at a
// time, with its address, numbering, currency, tax, allocation and clearing
// options, G/L accounts, the send-to map, its cheque and receipt form
// locations (QM0038) and, where bank security is in force, the users who
// may use it (QM0031). A RecordScreen: the record conventions are there.
//
// Tabs: 0 Address, 1 Bank (with the send-to fields), 2 Options (tax,
// clearing range, A/R-A/P interface), 3 Accounts, 4 Forms, 5 Security
// (offered only with the company's security on and the right "QMBANKSEC").
// Field edit controls and switches are named "fecQMBANK_" + the field.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/ui/data_source.h"
#include "host/ui/grid.h"
#include "record_screen_names.h"
#include "send_to_map.h"
#include "tax_authority_grid.h"

namespace screens::setup {

// The position of a drop-down's text among its items (its ListIndex when
// the text is none of them), kept as its ListIndex.
int ChosenIndex(host::ui::Control& combo);
// Picks the item at `index` of a drop-down (its ListIndex and Text).
void Choose(host::ui::Control& combo, int index);

// The object key with which the bank list is printed by QM4920.
std::string BankListPrintKey(const std::string& title);

class BankAccountsScreen final : public RecordScreen {
 public:
  BankAccountsScreen(const framework::ScreenRow& row, host::ui::Desktop& desktop,
                     const host::services::LanguageLibraries& libraries);

  // dsQMBANK, dsBnkSec, dsCheques, dsReceipts, dsTXGRP, dsTXClass.
  bool SecurityShown() const { return security_shown_; }
  const SendToMap& send_to() const { return send_to_; }
  // The next uniquifier of the cheque (0) or receipt (1) list.
  std::int16_t NextUniquifier(int list) const { return next_uniquifier_[list]; }
  const TaxAuthorityGrid& tax_grid() const { return *tax_grid_; }
  // The programs the send-to list offers, in its order.
  const std::vector<SendToProgram>& offered_programs() const { return offered_; }

 protected:
  // RecordScreen.
  bool SaveRecord() override;
  void DiscardChanges() override;
  std::string PendingQuestion() override;

  void OpenDataSources() override;
  void InitControlStates() override;
  void StartUIApp() override;
  void LinkFieldControls() override {}
  void DoPrint() override;
  void CloseDataSources() override;
  void ResetScreenState() override { lookups_.clear(); }
  void InitLayoutTable() override;

 private:
  // Building (bank_accounts_screen.cc).
  void Build();
  void BuildSendTo(host::ui::Control& frame);
  void BuildLists();
  host::ui::Control& Frame(const char* name);
  void RegisterLookups();
  // The record (bank_accounts_screen.cc).
  void StartBankScreen();
  void TabChanged();
  void RecordChanging(host::ui::Event& e);
  void RecordChanged(host::ui::Event& e);
  void LoadBank();
  void ShowBank();
  void ClearBankScreen();
  void NewBank();
  void DeleteBank();
  void EnableBankControls(bool enabled);
  void ShowSwitches();
  void ShowLabels();
  void ShowTaxControls();
  void FillTaxGrid();
  void ShowClearingAccounts();
  void ShowCurrency();
  bool PutBank(const std::string& field, const host::ui::Value& value);
  std::string Code() const;
  void ImportExport(bool import) override;
  // Send-to fields (bank_accounts_tabs.cc).
  void LoadSendToMap();
  void StoreSendToMap();
  void ShowSendToProgram(int position);
  void ShowSendToChoice();
  void KeepSendToChoice();
  SendToProgram ChosenProgram() const;
  // Form locations (bank_accounts_tabs.cc).
  void LoadFormList(int list);
  void PostFormLists();
  void BrowseSpecification(int list);  // -1: the deposit specification
  // Security (bank_accounts_tabs.cc).
  void LoadSecurityRows();
  bool HasSecurityRows();
  void UseSecurityChanged();
  void SecurityCellClick(int row, const std::string& field);

  host::ui::DataSource* bank_ = nullptr;
  host::ui::DataSource* security_ = nullptr;
  std::array<host::ui::DataSource*, 2> forms_{};
  host::ui::DataSource* groups_ = nullptr;
  host::ui::DataSource* classes_ = nullptr;
  std::array<host::ui::ViewGrid*, 2> form_lists_{};
  host::ui::ViewGrid* security_list_ = nullptr;
  std::unique_ptr<TaxAuthorityGrid> tax_grid_;
  std::vector<std::pair<std::string, std::int32_t>> lookups_;  // label, cookie
  std::string last_code_;
  SendToMap send_to_ = DefaultSendToMap();
  std::vector<SendToProgram> offered_;
  std::array<std::int16_t, 2> next_uniquifier_{1, 1};
  bool security_shown_ = false;
  bool filling_ = false;
  bool key_flag_ = false;
};

}  // namespace screens::setup
