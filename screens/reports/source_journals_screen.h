// The source journals report screen QM7300: the posted transactions'
// detail lines over up to five chosen ranges, with the reconciliation
// statuses ticked, printed as report "qmsjnl" grouped by the rows chosen.
#pragma once

#include <cstdint>
#include <string>

#include "report_screen.h"

namespace screens::reports {

// One entry of the range table: what a range row compares and how.
struct JournalRange {
  const char* caption;       // the report's caption
  int type;                  // 10 text, 8 date, 4 number
  int length;                // the value's length (0 for the date)
  const char* from_default;  // " ": no default
  const char* to_default;    // the To fill character when from_default is " "
  bool right_align;          // references, right-aligned in length
  const char* report_field;  // empty for <none>
};

inline constexpr int kJournalRows = 5;
inline constexpr int kNoRange = 11;
inline constexpr int kDateRange = 2;

// The twelve entries, in the order of the rows' lists.
const JournalRange& JournalRangeEntry(int entry);

class SourceJournalsScreen final : public ReportScreen {
 public:
  SourceJournalsScreen(const framework::ScreenRow& row, host::ui::Desktop& desktop,
                       const host::services::LanguageLibraries& libraries);

  // The entry row r holds (kNoRange when empty).
  int RangeOf(int r) const { return entries_[r]; }
  // The user's choice of an entry for row r (the row's list).
  void ChooseRange(int r, int entry);
  // The selection formula the last print set.
  const std::string& formula() const { return formula_; }

 protected:
  void OpenDataSources() override;
  void CloseDataSources() override;
  void ScreenStartUp() override;
  void LocalizeUIControls() override;
  void InitLayoutTable() override;
  std::int32_t StartupMessage() const override { return 20003; }
  void DoPrint() override;

 private:
  void Build();
  void SetUpRow(int r, int entry);
  void BindRow(int r, int entry);
  void ShowRow(int r, bool shown);
  void LeaveBound(int r, int end);
  void StatusClicked(int box);
  std::string Bound(int r, int end) const;
  void SetBound(int r, int end, const std::string& text);
  std::string StatusLine();

  int entries_[kJournalRows] = {kNoRange, kNoRange, kNoRange, kNoRange, kNoRange};
  bool setting_up_ = false;
  int setups_ = 0;  // the row set-ups run
  int date_row_ = -1;  // the row the date pickers serve
  std::string formula_;
};

}  // namespace screens::reports
