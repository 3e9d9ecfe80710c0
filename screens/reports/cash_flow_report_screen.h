// The cash-flow report screen QM7400: the bookkeeper ticks banks in a grid
// (the tick is the bank record's SWCASHACCT, kept between sessions), chooses
// a fiscal year and starting period, the number of periods (up to 13), how
// the movements are grouped (G/L account, source code or one G/L account
// segment) over a range, and whether history, budgets and tax count; Print
// has the cash-flow view QM0056 compute the projection into QM0037 and
// prints the report "qmcflw" over it.
//
// The screen holds the projection's named lock "QMCASHFLOW" from before the
// compute until its print is complete, so another desktop's compute cannot
// replace the rows in between: that desktop's Print is refused with the
// view's message and computes nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "host/ui/data_source.h"
#include "host/ui/grid.h"
#include "report_screen.h"

namespace screens::reports {

// The projection's named lock (the view takes it too).
inline constexpr char kCashFlowLock[] = "QMCASHFLOW";

class CashFlowReportScreen final : public ReportScreen {
 public:
  CashFlowReportScreen(const framework::ScreenRow& row, host::ui::Desktop& desktop,
                       const host::services::LanguageLibraries& libraries);

  // Whether the last Print ran the compute (command 1) at all.
  bool computed() const { return computed_; }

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
  host::ui::ViewGrid& grid() const;
  std::int32_t Int(const char* field);
  std::string Text(const char* field);
  // Puts a choice into the projection's record; a refusal shows the
  // view's message and answers False.
  bool PutChoice(const char* field, const host::ui::Value& value);
  void OnPick(const char* list, std::function<void(int)> picked);
  void FillLists();
  void ShowRecord();
  bool GlActive();

  void SetupBankList();
  void ToggleAll(bool on);
  void FlipBank(int row);
  void SortSequenceRules();
  void SegmentRules();
  void SegmentRangeDefaults();
  void SegmentFinder(host::ui::Event& e);
  void RangeFinderOf(int index, host::ui::Event& e);
  void BudgetRule();
  void RebindRangeHost(const std::string& view, const std::string& field);

  bool CheckSelectedBankPasswords();
  void ComputeAndPrint();
  bool PrintCashflowReport();
  void SetParameters(framework::ReportPrinter& printer);

  bool busy_ = false;
  bool computed_ = false;
  std::string yes_, no_;
  // The range host's view and field, and the range's finder.
  std::string range_view_, range_field_;
  std::vector<std::int32_t> range_columns_;
  std::string range_filter_;
  std::int32_t segment_lookup_ = 0;
};

}  // namespace screens::reports
