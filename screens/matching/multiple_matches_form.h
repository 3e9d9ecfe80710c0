// The Multiple Matches form frmMTM: one match group of the bank, its
// statement lines with the bank total and its cash book transactions with
// the cash book total and the variance. The user chooses the line that
// carries the group's variance ("Err. Line") and gives it the reference of
// one of the group's transactions. The matching editor shows it modally
// and reads CurrentMTMUniquifier and DataChanged back; read only (the
// bank held elsewhere, or the history screen) it takes no input that
// writes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "host/ui/data_source.h"
#include "host/ui/form.h"
#include "host/ui/grid.h"
#include "screens/framework/shell.h"

namespace screens::matching {

class StatementMatchingScreen;

// The history screen's group: one import sequence of a bank. Its form reads
// the group and its lines from the history views (QM0071, QM0066), its
// transactions from QM0018 or, when none is open any more, from the history
// headers QM0023; it is read only and writes nothing.
struct MatchHistory {
  std::string bank;
  std::int32_t sequence = 0;
};

class MultipleMatchesForm {
 public:
  MultipleMatchesForm(StatementMatchingScreen& screen, bool read_only);
  MultipleMatchesForm(framework::ScreenShell& screen, const MatchHistory& history);
  ~MultipleMatchesForm();
  MultipleMatchesForm(const MultipleMatchesForm&) = delete;
  MultipleMatchesForm& operator=(const MultipleMatchesForm&) = delete;

  // Opens the form's data sources; false when they cannot be opened.
  bool Load();
  // The group CurrentMTMUniquifier into both grids (nothing for group 0).
  void FetchMTM(bool allow_scrolling);
  // The three totals' labels.
  void ShowGroupTotals();
  // Shows the form modally over `owner` until it is closed.
  void Show(host::ui::Form* owner);

  host::ui::Form& form() const { return *form_; }
  host::ui::ViewGrid& lines() const { return *lines_; }
  host::ui::ViewGrid& transactions() const { return *transactions_; }
  host::ui::DataSource& group_source() const { return *groups_; }
  host::ui::DataSource& line_source() const { return *rimp_; }
  // Whether the transactions grid shows the history headers.
  bool showing_history() const { return history_rows_; }

  std::int32_t CurrentMTMUniquifier = 0;
  bool DataChanged = false;
  int AmountDecimals = 2;

  // Called after each line the variance choice writes; false stops the
  // choice there as a failed write would (tests).
  std::function<bool()> before_write;

 private:
  MultipleMatchesForm(framework::ScreenShell& screen, std::string bank, bool read_only,
                      std::int32_t history_sequence);
  bool history() const { return sequence_ >= 0; }
  void BindTransactions(bool history_rows);
  void Build();
  void Wire();
  void Activate();
  void Unload();
  void Layout();
  bool ReadGroup(std::int32_t group);
  bool Totals(std::int64_t* bank, std::int64_t* book) const;
  void ChooseVarianceLine(int row);
  bool ReferenceOfGroup(const std::string& typed);
  std::string TransactionFilter() const;
  std::string LineFilter() const;

  framework::ScreenShell& screen_;
  std::string bank_;
  bool read_only_;
  std::int32_t sequence_ = -1;  // the history's import sequence (-1: the editor's form)
  bool history_rows_ = false;
  host::ui::DataSource* hshd_ = nullptr;        // dsQMHSHD, QM0023 (history)
  host::ui::Form* form_ = nullptr;
  host::ui::DataSource* groups_ = nullptr;      // dsQMRIMPMM, QM0070
  host::ui::DataSource* rimp_ = nullptr;        // dsQMRIMP, QM0042
  host::ui::DataSource* trhd_ = nullptr;        // dsQMTRHD, QM0018
  host::ui::DataSource* trhd_search_ = nullptr; // dsQMTRHD_Search
  host::ui::ViewGrid* lines_ = nullptr;
  host::ui::ViewGrid* transactions_ = nullptr;
  bool loading_ = false;
  bool writing_ = false;
  bool unloaded_ = false;
  std::string pending_reference_;
};

}  // namespace screens::matching
