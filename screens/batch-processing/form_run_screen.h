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
// A run (Print, or File > Print, or Align) locks the form location ("CHQ"
// or "RCT" + location, or "Deposit") through QM0038 for its whole length,
// asks the bank's password when the bank wants one, checks that the
// numbers it will issue are free and counts the documents, prints the
// location's specification report over the range, and numbers what came
// out through the posting view QM0095: after a cheque run or a receipt run
// of unposted batches the user says which forms are good (the accept/reject
// dialog); an alignment form, when the user wants it numbered, takes one
// number. The lock is given back on every path.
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
#include "form_print_screen.h"
#include "host/ui/grid.h"
#include "screens/framework/print.h"
#include "screens/framework/shell.h"

namespace screens::batch_processing {

// The names the screen's files share.
namespace qm2300 {
inline constexpr char kProgram[] = "QM2300";
inline constexpr char kBatches[] = "fecQMPRACHK_BATCHID";
inline constexpr char kReferences[] = "fecQMPRACHK_TRANS";
inline constexpr char kSourceCode[] = "fecQMPRACHK_SRCECODE";
inline constexpr char kBankName[] = "fecQMPRACHK_BANKNAME";
// The tops of the ranges, which stand for every record.
inline constexpr char kTopBatch[] = "999999";
inline constexpr char kTopReference[] = "zzzzzzzzzzzz";
}  // namespace qm2300

enum class RunMode : std::int16_t { kCheques = 0, kReceipts = 1, kDeposits = 2 };

// The finder of the reference range: the transaction view, the field the
// range boxes take, the finder's columns, returned field and filter (the
// bank quoted).
struct TransactionFinderView {
  std::string view;
  std::string field;
  std::vector<std::int32_t> columns;
  std::int32_t returned = 0;
  std::string filter;
  bool operator==(const TransactionFinderView&) const = default;
};
TransactionFinderView TransactionFinder(RunMode mode, bool by_detail, std::string_view bank);
// The batch finder's filter: active batches of the bank; for deposits only
// those printing deposit slips.
std::string BatchFinderFilter(RunMode mode, std::string_view bank);
// The form locations of the bank for cheques ("C") or receipts ("R"), or
// the bank itself for deposits.
std::string FormLocationFilter(RunMode mode, std::string_view bank);

// The selection formulas of a run, every value a formula literal. The
// batch selection (cheques, and receipts or deposit slips of unposted
// batches): the bank, the batch range, every entry, the documents' sign,
// the entries not given to sub-details, the batches ready to post and not
// posted, the cheques not printed (all of them for an advice style; only
// the printed ones for advices only), the cash book's own batches, and for
// deposit slips the batches printing them.
struct BatchRunSelection {
  RunMode mode = RunMode::kCheques;
  std::string bank, from, to;
  bool advice_style = false, advices_only = false, unposted = true;
};
std::string BatchSelection(const BatchRunSelection& s);
// Receipts of posted transactions: by the header's reference, or by the
// details' receipt numbers; the bounds right-aligned in 12.
std::string PostedReceiptSelection(bool by_detail, std::string_view bank, std::string_view from,
                                   std::string_view to);
// Deposit slips of posted transactions by reference, bounds right-aligned.
std::string PostedDepositSelection(std::string_view bank, std::string_view from,
                                   std::string_view to);

class FormRunScreen final : public FormPrintScreen {
 public:
  FormRunScreen(const framework::ScreenRow& row, host::ui::Desktop& desktop,
                const host::services::LanguageLibraries& libraries);

  host::ui::ViewGrid& deposits() const { return *deposits_; }
  RunMode mode() const { return mode_; }
  bool bank_loaded() const { return bank_loaded_; }
  const std::string& loaded_bank() const { return loaded_bank_; }
  bool locations_modified() const { return locations_modified_; }
  bool unposted() const;
  bool by_detail() const;
  // The accept/reject dialog over this screen for a run of the mode's
  // documents; Cancel only with "QMCHKRUN".
  RunAnswer AskRun(bool printed, const RunNumbers& run);

  // The Print button (the location locked around File > Print) and the
  // Align button (locked around its own run).
  void PrintButton() override;
  void AlignButton() override;
  // The documents the last reference check counted, and the count the last
  // answer numbered.
  std::int32_t documents() const { return documents_; }
  std::int32_t processed() const { return processed_; }

 protected:
  void OpenDataSources() override;
  bool CheckUISecurity() override;
  void ScreenStartUp() override;
  void LocalizeUIControls() override;
  void InitLayoutTable() override;
  void CloseDataSources() override;
  std::string GetPrintSetupId() override { return "QM0023"; }
  void DoPrint() override;
  void ReleaseUIGlobals() override;
  std::vector<std::string> OwnButtons() const override;

 private:
  void Build();
  void BuildLists();
  bool Checked(const char* name) const;
  void Check(const char* name, bool on);
  void ShowRange(const char* boxes, bool shown);
  void RangeTyped(const char* boxes, int index);

  bool ReadBank(const std::string& code);
  void BankTyped();
  void Arrange();
  void SetUpLists();
  void FilterLists();
  void BindTransactions(const TransactionFinderView& transactions);
  void RangeFinder(const char* boxes, int index, host::ui::Event& e);
  void ChooseSpecification(bool deposit);
  void ModeClicked();

  // The runs (form_run_print.cc).
  bool LockForm();
  void UnlockForm();
  bool PasswordGiven();
  void PrintRun();
  void AlignRun();
  bool OpenSpecification();
  bool PrintForms(bool aligned);
  bool ReferenceCheck(bool aligned);
  bool Numbering(std::int16_t post_type, std::int16_t status, std::int16_t check);
  bool FindAlignmentEntry();
  void AlignmentNumbering(std::int16_t kind);
  void ApplyAnswer(const RunAnswer& answer);
  std::string SpecificationFile();
  std::string Location(const char* field);
  std::int32_t LocationNextNumber();
  std::int16_t PostType() const;

  host::ui::ViewGrid* deposits_ = nullptr;
  RunMode mode_ = RunMode::kCheques;
  bool bank_loaded_ = false;
  std::string loaded_bank_;
  bool may_edit_numbers_ = false;
  bool may_cancel_run_ = false;  // "QMCHKRUN": for the accept/reject dialog
  bool locations_modified_ = false;
  bool starting_ = false;
  std::string transactions_view_ = "QM0018";

  // The run's values.
  std::string report_base_;
  std::int16_t report_style_ = 0;
  std::int32_t start_number_ = 1;
  std::int32_t documents_ = 0;
  std::int32_t processed_ = 0;
  bool duplicate_ = false;
  bool advice_style_ = false, advices_only_ = false;
  bool lock_failed_ = false;
  // What the last answer said: the numbering command sends them.
  std::int32_t run_last_ = 0, run_last_accepted_ = 0;
  // The batch and entry an alignment form is numbered on.
  std::string align_batch_, align_entry_;
};

// The screen table's factory for QM2300.
std::unique_ptr<host::desktop::HostedScreen> MakeFormRunScreen(
    const framework::ScreenRow& row, host::ui::Desktop& desktop,
    const host::services::LanguageLibraries& libraries);

}  // namespace screens::batch_processing
