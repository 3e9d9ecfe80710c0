// The statement line search behind the matching editor's fecQMRIMP_SEARCH
// finder: the bank's lines (only grouped lines in the multiple mode) in a
// finder, the line chosen reached in the grid, or the grid narrowed to it
// when the selection leaves it out; a grouped line chosen in the single
// mode turns the editor to the multiple mode on its group.
#pragma once

namespace screens::matching {

class MatchingEditor;

class StatementLineSearch {
 public:
  explicit StatementLineSearch(MatchingEditor& editor);

  void Search();

 private:
  MatchingEditor& editor_;
};

}  // namespace screens::matching
