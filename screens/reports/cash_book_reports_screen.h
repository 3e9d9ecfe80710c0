// The cash book reports screen QM7100: prints a bank's cash book (its
// transactions over dates, references and optionally fiscal periods, from
// an opening balance to the closing one) or its reconciliation report (what
// is not reconciled up to a statement date). The reconciliation and enquiry
// screens open it with the key "P_" + bank code.
//
// Print reads the bank again (its balances and period dates, not the
// pickers) so that a posting since the screen opened is in the opening
// balance.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "cash_book_selection.h"
#include "host/ui/data_source.h"
#include "report_screen.h"

namespace screens::reports {

// What the screen holds of the chosen bank (read by ReadBank).
struct CashBookBank {
  host::core::Date period_start, period_end;
  std::string opening, running_opening, running_current;  // exact decimal text
  std::string reconciled, running_reconciled;             // BALBANK, BALRUNBANK
  std::string overdraft;                                  // AMTOVRDRFT, decimal text
};

class CashBookReportsScreen final : public ReportScreen {
 public:
  CashBookReportsScreen(const framework::ScreenRow& row, host::ui::Desktop& desktop,
                        const host::services::LanguageLibraries& libraries);

  // The choices as Print reads them.
  CashBookChoices Choices();
  const CashBookBank& bank() const { return bank_; }
  // What the last Print worked out: no transaction in the ranges, the
  // opening balance, the report, the filter (its parameters: parameters_set).
  bool balance_only() const { return balance_only_; }
  const std::string& opening_balance() const { return opening_balance_; }
  const std::string& report_name() const { return report_; }
  const std::string& range_filter() const { return filter_; }
  bool balance_view_run() const { return balance_view_run_; }
  // For tests: what the waiting form runs between two passes.
  std::function<void()> wait_pause;

 protected:
  void OpenDataSources() override;
  void CloseDataSources() override;
  void ScreenStartUp() override;
  void LocalizeUIControls() override;
  void InitControlStates() override;
  void InitLayoutTable() override;
  std::int32_t StartupMessage() const override { return 20003; }
  void DoPrint() override;

 private:
  void Build();
  bool Checked(const char* name, int index = host::ui::kNoIndex) const;
  void Check(const char* name, bool on);
  void ShowControl(const char* name, bool shown, int index = host::ui::kNoIndex);
  bool Multicurrency();
  bool WaitForPosting();
  void FillReportLists();
  void SetDefaultRanges();
  bool ReadBank(bool quiet, bool printing = false);
  void EnablePrint(bool on);
  void SyncPeriodPickers();
  void ReportTypeRules();
  void DetailRules();
  void PanelOrder();
  void ReferenceFinder(int index, host::ui::Event& e);
  bool AskPassword();
  void RunReport();
  void CheckRanges(const CashBookChoices& c);
  void GetRangeBalances(const CashBookChoices& c);
  void GetStatementBalance(const CashBookChoices& c);
  void SetParameters(framework::ReportPrinter& printer, const CashBookChoices& c);
  std::string BankCode() const;

  CashBookBank bank_;
  bool balance_only_ = false, balance_view_run_ = false, reading_bank_ = false;
  std::string opening_balance_ = "0", report_, filter_;
  // The reconciliation report's: the bank's reconciled balance at its
  // statement date.
  std::string statement_balance_ = "0";
};

}  // namespace screens::reports
