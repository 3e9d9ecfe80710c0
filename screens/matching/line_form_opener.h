// The forms and programs the matching editor opens on the current
// statement line: its details, posting period, optional fields and tax
// (the line updated and read again when the form changed it), its Pairline
// entry, its rule, distribution and source code.
#pragma once

#include <string>

namespace screens::matching {

class MatchingEditor;
class StatementMatchingScreen;

class LineFormOpener {
 public:
  explicit LineFormOpener(MatchingEditor& editor);

  void OpenLineEntry();
  void OpenLineDetails();
  // The line's batch mark presented for the details form (before it
  // opens, and on each line it moves to).
  void PrepareLineDetails();
  void EditPostingPeriod();
  void OpenLineRule();
  void OpenLineDistribution();
  void OpenLineSourceCode();
  // The tax ("frmTax") or optional-field ("frmOpt") form of the line.
  void OpenLineSubForm(const std::string& name);
  bool details_open() const { return details_open_; }

 private:
  void ShowLineForm(const std::string& name);

  MatchingEditor& editor_;
  StatementMatchingScreen& screen_;
  bool details_open_ = false;
};

}  // namespace screens::matching
