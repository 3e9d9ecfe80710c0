// A statement line's category changed by hand, carried to the rules
// template: the line moved from its old category's rule to the new one, or
// (from "OTHER") a rule added for it, when the user agrees; then the rule
// itself offered for editing.
#pragma once

#include <string>

namespace screens::matching {

class LineFormOpener;
class MatchingEditor;

class CategoryRuleChange {
 public:
  CategoryRuleChange(MatchingEditor& editor, LineFormOpener& line_forms);

  // The line's category and rule before the change (its field event).
  void Remember(std::string category, std::string rule_uniq);
  // The change carried to the rules (the line's category put).
  void Apply();

 private:
  MatchingEditor& editor_;
  LineFormOpener& line_forms_;
  std::string old_category_;
  std::string old_rule_uniq_;
};

}  // namespace screens::matching
