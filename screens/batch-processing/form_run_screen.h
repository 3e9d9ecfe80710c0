// QM2300 Cheque/Receipt/Deposit Forms: runs of cheques, receipts or
// deposit slips of one bank on its form locations.
//
// The screen opens on the user's default bank in cheque mode. The mode
// decides what is shown: for cheques the batch range and the bank's cheque
// locations; for receipts and deposits either the batch range (unposted
// batches) or a range of posted references or receipt numbers, and the
// receipt locations or the bank's own deposit numbering. Nothing can be
// printed before a bank was read. The range finders read the batch view or
// the transaction views; `dsQMTRANS` is re-bound between the transaction
// headers (QM0018) and details (QM0019) as the finder's kind changes.
//
// Built so far: the start-up, the modes, the bank, the ranges and their
// finders and the form-location lists with their editing rules. The print
// runs, the alignment and the accept/reject dialog are not built yet: Print
// and Align do nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/services/language_libraries.h"
#include "host/ui/data_source.h"
#include "host/ui/desktop.h"
#include "accept_reject_form.h"
#include "host/ui/grid.h"
#include "shell.h"

namespace screens::batch_processing {

enum class RunMode : std::int16_t { kCheques = 0, kReceipts = 1, kDeposits = 2 };

// The finder of the reference range: the transaction view, the field the
// range boxes take, the finder's columns, returned field and filter (the
// bank quoted).
struct TransactionFinderSpec {
  std::string view;
  std::string field;
  std::vector<std::int32_t> columns;
  std::int32_t returned = 0;
  std::string filter;
  bool operator==(const TransactionFinderSpec&) const = default;
};
TransactionFinderSpec TransactionFinder(RunMode mode, bool by_detail, std::string_view bank);
// The batch finder's filter: active batches of the bank; for deposits only
// those printing deposit slips.
std::string BatchFinderFilter(RunMode mode, std::string_view bank);
// The form locations of the bank for cheques ("C") or receipts ("R"), or
// the bank itself for deposits.
std::string FormLocationFilter(RunMode mode, std::string_view bank);

class FormRunScreen final : public framework::ScreenShell {
 public:
  FormRunScreen(const framework::ScreenRow& row, host::ui::Desktop& desktop,
                const host::services::LanguageLibraries& libraries);

  host::ui::DataSource& ds(const char* name) const;
  host::ui::ViewGrid& forms() const { return *forms_; }
  host::ui::ViewGrid& deposits() const { return *deposits_; }
  RunMode mode() const { return mode_; }
  bool bank_loaded() const { return bank_loaded_; }
  const std::string& loaded_bank() const { return loaded_bank_; }
  bool locations_modified() const { return locations_modified_; }
  bool password_required() const { return password_required_; }
  bool unposted() const;
  bool by_detail() const;
  // The accept/reject dialog over this screen for a run of the mode's
  // documents; Cancel only with "QMCHKRUN".
  RunAnswer AskRun(bool printed, const RunNumbers& run);

 protected:
  void OpenDataSources() override;
  bool CheckUISecurity() override;
  void InitControlStates() override;
  void ScreenStartUp() override;
  void LocalizeUIControls() override;
  void ClearScreenCaptions() override;
  void InitLayoutTable() override;
  void CloseDataSources() override;
  bool SavePending() override { return false; }
  std::string GetPrintSetupId() override { return "QM0023"; }
  void ReleaseUIGlobals() override;
  std::vector<std::string> OwnButtons() const override;

 private:
  void Build();
  void BuildLists();
  std::string Text(std::int32_t number, const char* fallback) const;
  std::string Msg(std::int32_t number) const;
  bool Checked(const char* name) const;
  void Check(const char* name, bool on);
  void ShowRange(const char* boxes, bool shown);

  bool ReadBank(const std::string& code);
  void BankTyped();
  void Arrange();
  void SetUpLists();
  void FilterLists();
  void BindTransactions(const TransactionFinderSpec& spec);
  void RangeFinder(const char* boxes, int index, host::ui::Event& e);
  void ChooseSpecification(bool deposit);
  void ModeClicked();

  host::ui::ViewGrid* forms_ = nullptr;
  host::ui::ViewGrid* deposits_ = nullptr;
  RunMode mode_ = RunMode::kCheques;
  bool bank_loaded_ = false;
  std::string loaded_bank_;
  bool password_required_ = false;
  bool may_edit_numbers_ = false;
  bool may_cancel_run_ = false;  // "QMCHKRUN": for the accept/reject dialog
  bool locations_modified_ = false;
  bool starting_ = false;
  std::string transactions_view_ = "QM0018";
};

// Made by the form runs' tests until the print runs land; the screen table
// names no factory for QM2300 yet, so qmdesk does not list it.
std::unique_ptr<host::desktop::HostedScreen> MakeFormRunScreen(
    const framework::ScreenRow& row, host::ui::Desktop& desktop,
    const host::services::LanguageLibraries& libraries);

}  // namespace screens::batch_processing
