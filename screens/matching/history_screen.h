// The Pairline history screen QM6207: one past statement import of one bank
// (an import sequence of QM0065) with its balances, the statement lines as
// they were matched, batched and posted (QM0066), its multiple-match groups
// (QM0071) and, for the current line, the cash book transactions it was
// matched with: the open headers (QM0018) or, once clearing moved them, the
// history headers (QM0023). The screen only reads: it opens the details and
// Multiple Matches forms read only, the rules, batch entry and transaction
// details screens, prints an import through QM6400 and exports the history
// headers with their lines.
//
// The bank's password is asked once its bank and import are loaded,
// whatever opened the screen (a key, the default bank or the bank typed);
// refused, no line of that bank is shown.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "history_filters.h"
#include "host/services/language_libraries.h"
#include "host/ui/data_source.h"
#include "host/ui/desktop.h"
#include "host/ui/grid.h"
#include "host/ui/layout.h"
#include "screens/framework/shell.h"

namespace screens::matching {

class HistoryScreen final : public framework::ScreenShell {
 public:
  HistoryScreen(const framework::ScreenRow& row, host::ui::Desktop& desktop,
                const host::services::LanguageLibraries& libraries);
  ~HistoryScreen() override;

  // ---- Data sources and grids
  host::ui::DataSource& bank() const { return *bank_; }
  host::ui::DataSource& header() const { return *header_; }
  host::ui::DataSource& line_source() const { return *lines_source_; }
  host::ui::DataSource& line_search() const { return *search_; }
  host::ui::DataSource& group_source() const { return *groups_source_; }
  host::ui::DataSource& open_transactions() const { return *trhd_; }
  host::ui::DataSource& history_transactions() const { return *hshd_; }
  host::ui::ViewGrid& lines() const { return *lines_; }
  host::ui::ViewGrid& groups() const { return *groups_; }
  host::ui::ViewGrid& transactions() const { return *transactions_; }

  // ---- State the tests read
  // The bank whose history is shown ("" when none is: refused or unknown).
  const std::string& bank_code() const { return bank_code_; }
  std::int32_t sequence() const;
  bool bank_allowed() const { return allowed_; }
  const std::string& line_filter() const { return line_filter_; }
  std::int16_t line_order() const { return line_order_; }
  // The cash book grid: its filter and order, the count selected, and
  // whether it shows the history headers.
  const HistoryTransactionFilter& transaction_filter() const { return transaction_filter_; }
  std::int32_t transaction_count() const { return transaction_count_; }
  bool showing_history() const { return history_; }
  // The balances panel's two amounts as shown ("Imported", "Bank").
  std::string ImportedText() const;
  std::string BankText() const;
  // The screens opened (program ID and object key), in order.
  const std::vector<std::pair<std::string, std::string>>& launches() const { return launches_; }

  // ---- What the user's commands run
  void LoadHistoryLines(bool group);
  void ApplyLinesOption();
  void ApplyCategoryFilter(bool fetch);
  // Moves among the bank's imports: 0 first, 1 previous, 2 next, 3 last.
  void StepSequence(int how);
  void ShowTransactionsForLine(bool switch_on);
  void ShowLineDetails();
  void OpenRulesForLine();
  void GotoQMEntry();
  void ShowMultipleMatch(std::int32_t group);
  void OpenTransactionDetails();
  void Export();


 protected:
  void OpenDataSources() override;
  bool CheckUISecurity() override;
  void InitControlStates() override;
  void StartUIApp() override;
  void LocalizeUIControls() override;
  void InitLayoutTable() override;
  void ClearScreenCaptions() override;
  bool SavePending() override { return false; }
  void qmDoSave() override;
  void DoPrint() override;
  void mnuFile_Export() override;
  void mnuFile_Import() override;
  void CloseDataSources() override;
  void ReleaseUIGlobals() override;
  void AfterResize() override;
  std::vector<std::string> OwnButtons() const override { return {"APP_Print_Button"}; }

 private:
  void Build();
  void BuildGrids();
  void Wire();
  void SetupHistoryScreen();
  void ReadObjectKey();
  void SetColumns();
  // Binds the cash book grid to QM0018, or to QM0023 (`history`).
  void BindTransactions(bool history);
  bool LoadBankAndSequence();
  // Reads the bank `code` (12 characters) into dsQMBANK; false when unknown.
  bool ReadBank(const std::string& code);
  // The password of the bank read, when the bank asks one; false refused.
  bool CheckBankPassword();
  // Clears every grid and the balances (a refused or unknown bank).
  void ShowNothing();
  void ShowBalances();
  void LoadBankSettings();
  void FillOptionLists();
  void ShowGroupLayout();
  void ShowQuillmarkClicked();
  void LayoutFrames();
  void SplitterDown();
  void SplitterUp();
  // Binds the cash book grid to QM0018 or QM0023 (`history`) and selects
  // the filter's transactions there; their count.
  std::int32_t SelectInto(bool history, const HistoryTransactionFilter& filter);
  std::int32_t SelectOpenTransactions();
  std::int32_t SelectHistoryTransactions();
  std::int32_t SelectGroupTransactions();
  void RefreshGroupTransactions();
  void RefreshLinesGrid();
  void HeaderChanged(host::ui::Event& e);
  void BankTyped();
  HistoryLine CurrentLine() const;
  void LineText(host::ui::Event& e);
  void LineFormat(host::ui::Event& e);
  void GroupText(host::ui::Event& e);
  void GroupFormat(host::ui::Event& e);
  void TransactionText(host::ui::Event& e);
  void TransactionFormat(host::ui::Event& e);
  void Launch(const char* program, const std::string& key);
  std::string ScreenText(std::int32_t number, const char* fallback) const;
  std::string Msg(std::int32_t number) const;
  std::string LineField(const char* field) const;
  std::int32_t LineInt(const char* field) const;
  std::string TransactionField(const char* field) const;
  int ListIndex(const char* name) const;
  void SetListIndex(const char* name, int index);
  bool Ticked(const char* name) const;
  void Enable(const char* name, bool enabled);
  void ShowColumn(const char* field, bool shown);
  // The description of a transaction code (bank format, code) or an
  // account; empty when there is none.
  std::string Description(bool account, const std::string& first, const std::string& second);
  // The group grid shown (the option Multiple) or hidden.
  void ShowGroups(bool shown);

  host::ui::DataSource* bank_ = nullptr;            // dsQMBANK, QM0003
  host::ui::DataSource* header_ = nullptr;          // dsQMRIMPHH, QM0065
  host::ui::DataSource* lines_source_ = nullptr;    // dsQMRIMPHD, QM0066
  host::ui::DataSource* zqdf_ = nullptr;            // dsQMZQDF, QM0051
  host::ui::DataSource* trhd_ = nullptr;            // dsQMTRHD, QM0018
  host::ui::DataSource* search_ = nullptr;          // dsQMRIMPHD_SEARCH, QM0066
  host::ui::DataSource* hshd_ = nullptr;            // dsQMHSHD, QM0023
  host::ui::DataSource* zqbk_ = nullptr;            // dsQMZQBK, QM0049
  host::ui::DataSource* groups_source_ = nullptr;   // dsQMRIMPHM, QM0071
  host::ui::DataSource* codes_ = nullptr;           // QM0050, transaction code descriptions
  host::ui::DataSource* accounts_ = nullptr;        // GL0001 or QM0046, account descriptions
  host::ui::ViewGrid* lines_ = nullptr;
  host::ui::ViewGrid* groups_ = nullptr;
  host::ui::ViewGrid* transactions_ = nullptr;
  std::unique_ptr<host::ui::Splitter> splitter_;

  // Screen state.
  std::string bank_code_;
  bool for_transaction_ = false;
  std::int32_t transaction_uniquifier_ = 0;
  std::int16_t key_sequence_ = -1;  // the key's import sequence (-1: none)
  std::int16_t bank_number_ = 0;
  std::string rules_template_;
  int decimals_ = 2;
  std::string currency_;
  bool tax_tracking_ = false;
  bool allowed_ = false;
  struct Balances {
    std::int64_t book = 0, bank = 0, imported = 0, matched = 0, previous = 0;
  } balances_;
  bool loading_ = false;
  bool setting_up_ = false;
  bool first_load_ = true;
  bool export_right_ = false;
  bool lock_right_ = false;
  std::string frame_caption_;
  std::string text_yes_ = "Yes", text_used_ = "Used";
  std::string line_filter_;
  std::int16_t line_order_ = 1;
  HistoryTransactionFilter transaction_filter_;
  std::int16_t transaction_order_ = 14;
  std::int32_t transaction_count_ = 0;
  bool history_ = false;
  bool groups_shown_ = false;
  // Descriptions of codes and accounts read for the lines grid, by key.
  std::map<std::string, std::string> descriptions_;
  double splitter_ratio_ = 0.5;
  std::vector<std::pair<std::string, std::string>> launches_;
};

}  // namespace screens::matching
