// The matching editor's command buttons that act on the whole import:
// Post, Batch, Renumber, Refresh, the batch marks (All On, All Off), and
// the programs launched over the editor (Batch List, History, Print,
// Enquiry) with the cash book filter. Each command works through the
// screen's routines on QM0096 and then redraws the editor's grids and
// balances through the editor.
#pragma once

#include <optional>

namespace screens::matching {

class MatchingEditor;
class StatementMatchingScreen;
struct MatchingState;

class EditorCommands {
 public:
  explicit EditorCommands(MatchingEditor& editor);

  void Post();
  void Batch();
  void Renumber();
  void Refresh();
  // All On (true) or All Off: every listed line's Select For Batch mark.
  void Toggle(bool all_on);
  void BatchList();
  void History();
  void Print();
  // The enquiry, then the statement line or cash book entry it chose.
  void Enquiry();
  // The cash book filter dialog, then the candidates selected again.
  void Filter();

 private:
  bool PostDespiteUnpostedBatches();
  std::optional<bool> BatchOfSelectedLines();
  MatchingState& state() const;

  MatchingEditor& editor_;
  StatementMatchingScreen& screen_;
};

}  // namespace screens::matching
