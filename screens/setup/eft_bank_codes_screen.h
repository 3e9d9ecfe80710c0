// The Yarrowpay Bank Codes screen YP1100: for each cash book bank, the EFT
// settings of QM0101 with which posting writes the bank's payment files
// (folder, extension, bank format, the bank's own numbers, the signing seed,
// the format's further values) and the two statement-description setups. A
// RecordScreen: the record conventions are there.
//
// The bank is chosen in fecQMBANK_BANKCODE (QM0003); a bank under password
// security asks its password first (the framework's check). The chosen
// format (QM0106 and its lines in QM0107) decides which values are asked
// for, how they are labelled and which are required (eft_bank_format.cc).
// A bank without settings shows defaults under the Add caption; nothing is
// written until Add. The seed field shows the view's mask: typing replaces
// the stored seed, putting the mask back keeps it.
//
// The statement-description setups are one row each (the bank's record):
// a frame per setup ("avlcQMYPBANK_MYSTMT", "avlcQMYPBANK_BENSTMT") holding
// one control per column, "col" + the field, shown or hidden by the column
// rules.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "host/ui/data_source.h"
#include "record_screen_names.h"

namespace screens::setup {

// The object key with which YP1100 opens YP4100: the setup-list print key
// of the bank settings, `bank` the bank code shown.
std::string EftBankPrintKey(const std::string& title, const std::string& bank);
// The export folder a bank without settings gets: the shared data folder,
// one "/", "QM67A/"; the folder's letter case kept.
std::string DefaultEftFolder(const std::string& shared_folder);

class EftBankCodesScreen final : public RecordScreen {
 public:
  EftBankCodesScreen(const framework::ScreenRow& row, host::ui::Desktop& desktop,
                     const host::services::LanguageLibraries& libraries);

  // dsQMBANK, dsYPBANK, dsYPMISC, dsQMYPFMTH, dsQMYPFMTD, dsQMYPFMTD_Search.
  // Whether a field of QM0101 (its name) is marked required.
  bool required(const std::string& field) const { return required_.count(field) > 0; }
  const std::string& remembered_bank() const { return last_bank_; }

 protected:
  // RecordScreen.
  bool SaveRecord() override;
  void DiscardChanges() override;
  std::string PendingQuestion() override;

  void OpenDataSources() override;
  void InitControlStates() override;
  void StartUIApp() override;
  void LocalizeUIControls() override;
  void DoPrint() override;
  std::int32_t NewCaptionId() const override { return 1204; }
  void CloseDataSources() override;
  void InitLayoutTable() override;
  // Each statement list takes its frame's width less 270 twips.
  void AfterResize() override;

 private:
  void Build();
  void BuildStatementList(const char* frame, const char* list, const char* check,
                          const std::vector<const char*>& columns, double top);
  // The bank.
  void BankChanged(host::ui::Event& e);
  void BankCodeChanged();
  bool AcceptBank(const std::string& code);
  void LoadBankSetup();
  void ClearBankSetup();
  void NewBank();
  void DeleteBank();
  // The settings.
  void SettingChanged(host::ui::Event& e);
  void BrowseExportPath();
  void FormatZoom();
  void UpdateFormats();
  void ImportExport(bool import) override;
  bool ValidateRequiredFields();

  // The format rules (eft_bank_format.cc).
  void FormatLostFocus();
  void ApplyBankFormat(bool clear);
  void ApplyFormatLines();
  void EnableFormatFields();
  void ResetFormatFields();
  void ShowOptionalFields();
  void ApplyColumnRules();
  void TickOptionalFieldBoxes();
  void ShowStatementLists();
  void IndicatorChosen();
  void MarkRequired(const std::string& field, bool on);
  void Label(const std::string& field, const std::string& text);
  void Enable(const std::string& name, bool on);
  void Show(const std::string& name, bool on);
  std::string Format() const;
  bool IndicatorFormat() const;
  std::string Text(const char* field);
  std::int32_t Int(const char* field);

  host::ui::DataSource* bank_ = nullptr;
  host::ui::DataSource* settings_ = nullptr;
  host::ui::DataSource* payees_ = nullptr;
  host::ui::DataSource* header_ = nullptr;
  host::ui::DataSource* lines_ = nullptr;
  host::ui::DataSource* search_ = nullptr;
  std::string last_bank_;
  std::string last_format_;
  std::set<std::string> required_;
  bool format_found_ = false;
};

}  // namespace screens::setup
