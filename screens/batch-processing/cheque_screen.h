// QM2400 Cheques/Receipts: the cheque, receipt or deposit slip of one entry.
//
// Batch Entry opens the screen right after an entry was saved, with a key
// naming the batch, the entry, its amount and whether it is an A/R refund.
// The amount's sign decides the document: below 0 a cheque, else a receipt
// (or, in a batch that prints deposit slips, the batch's deposit slip). The
// user picks the form location (the stock in the printer, with its next
// number and specification report) and prints; after a cheque or receipt
// he says whether it came out right, and the answer is recorded through the
// posting view QM0095: an accepted cheque is numbered and its entry posted,
// an accepted receipt numbered and marked printed, a spoiled form voided
// and the location's next number moved on.
//
// While a print runs the screen holds the form location's lock ("CHQ" or
// "RCT" + location, or "Deposit") through QM0038, so two users never print
// on one stock at once; the lock is given back on every path, before the
// screen closes. The bank's password, when the bank asks one, is checked
// by the bank view at each print; the screen keeps only whether one is
// needed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "host/services/language_libraries.h"
#include "host/ui/data_source.h"
#include "host/ui/desktop.h"
#include "form_list.h"
#include "form_print_screen.h"
#include "host/ui/grid.h"
#include "screens/framework/print.h"
#include "screens/framework/shell.h"

namespace screens::batch_processing {

namespace qm2400 {
inline constexpr char kProgram[] = "QM2400";
inline constexpr char kSourceCode[] = "fecQMSRCE_SRCECODE";
inline constexpr char kDepositSpec[] = "txtDepSpec";
}  // namespace qm2400

// The launch key "P_" + batch + ";" + entry + ";" + amount + ";" + refund
// flag ("P_" in any letter case). Without "P_" nothing is given: no batch or
// entry, amount 0, no refund. The amount is read with a decimal point; a
// refund flag that is no number is false.
struct ChequePrintKey {
  bool given = false;
  std::string batch, entry;
  double amount = 0;
  bool refund = false;
};
ChequePrintKey ParseChequePrintKey(std::string_view key);

enum class DocumentKind { kCheque, kReceipt, kDeposit };
enum class PrintKind { kDocument, kAlignment };

// The form-location lock (RESTOLOCK of QM0038) and its name in messages:
// "CHQ" + location and "Cheque (" location ")", "RCT" + location and
// "Receipt (" location ")", "Deposit" for a deposit slip.
std::string FormLockName(DocumentKind kind, std::string_view location);
std::string FormLockDisplay(DocumentKind kind, std::string_view location,
                            std::string_view word);

// The selection formula of a print: the batch, for a cheque or receipt the
// entry too, and for an alignment of a style other than 0 the advice lines
// of one form (`lines`, 1 when 0). Values are formula literals.
std::string SpecificationSelection(PrintKind print, DocumentKind kind, std::string_view batch,
                                   std::string_view entry, std::int16_t style,
                                   std::int16_t lines);

// POSTTYPE of the posting view's reference check and of its recording
// calls (a deposit slip is never recorded).
std::int16_t DuplicateCheckType(DocumentKind kind, double amount);
std::int16_t UpdateType(DocumentKind kind);

class ChequeScreen final : public FormPrintScreen {
 public:
  ChequeScreen(const framework::ScreenRow& row, host::ui::Desktop& desktop,
               const host::services::LanguageLibraries& libraries);
  ~ChequeScreen() override;

  const ChequePrintKey& key() const { return key_; }
  DocumentKind kind() const;
  bool entry_loaded() const { return loaded_; }
  std::int32_t next_document() const { return next_document_; }
  bool printed() const { return printed_; }

  void PrintButton() override;
  void AlignButton() override;

  void CloseUIApp() override;

 protected:
  void OpenDataSources() override;
  void InitControlStates() override;
  void ScreenStartUp() override;
  void LocalizeUIControls() override;
  void InitLayoutTable() override;
  void CloseDataSources() override;
  std::string GetPrintSetupId() override { return "QM2400"; }
  void DoPrint() override;
  std::vector<std::string> OwnButtons() const override;

 private:
  void Build();
  void BuildForms();
  host::ui::Value Field(const char* source, const char* field) const;
  std::string Trim(const char* source, const char* field) const;

  // Start-up (cheque_screen.cc).
  bool LoadEntry();
  void ShowByKind();
  bool SelectForms(bool receipts);
  void ReadBank();
  void OptionClicked();
  void FormRowChanged();
  void BrowseSpecification(bool deposit);

  // The print road (cheque_print.cc).
  bool LockForm();
  void UnlockForm();
  void CloseIfAsked();
  bool PasswordGiven();
  void Print(PrintKind print);
  bool DocumentPrint(PrintKind print);
  bool CheckDuplicateReference(PrintKind print);
  bool RunChequePostView(std::int16_t post_type, std::int16_t status, std::int16_t check_only);
  bool ChequeUpdates(std::int16_t status);
  void ChequeAccept();
  std::string SpecificationFile() const;
  std::string LockLocation() const;

  ChequePrintKey key_;
  bool loaded_ = false;
  bool deposit_allowed_ = false;
  bool deposit_chosen_ = false;
  std::string word_;
  std::string entry_reference_;
  std::int32_t next_document_ = 0;
  std::int16_t report_style_ = 0;
  bool advice_only_ = false;
  bool lock_refused_ = false;
  bool duplicate_found_ = false;
  std::int32_t messages_shown_ = 0;  // by the posting view's last call
  bool suspend_option_clicks_ = false;
  // Whether the print road asked for the close.
  bool close_asked_ = false;
};

}  // namespace screens::batch_processing
