// The matching editor's cell texts and formats: the statement grid's
// computed and coded cells (batch and entry, period, the group's status and
// variance, the descriptions its lookups give), the cash book grid's
// "Used" texts, amounts and statuses, and the group grid's totals,
// variance and status. It keeps the last row's cells and the
// descriptions read while the lines stay listed.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "hand_matching.h"
#include "host/ui/data_source.h"
#include "host/ui/grid.h"

namespace screens::matching {

class MatchingEditor;

class EditorCells {
 public:
  explicit EditorCells(MatchingEditor& editor);

  // The "Used" cell's captions in the user's language.
  void SetCaptions(std::string yes, std::string no, std::string used);
  // The descriptions of the line's transaction code, tax group and account
  // looked up on the statement lines' source.
  void RegisterLookups(host::ui::DataSource& lines, bool gl);
  void UnregisterLookups(host::ui::DataSource* lines);
  // The descriptions read again (the lines are listed again).
  void ForgetDescriptions() { descriptions_.clear(); }

  void LineText(host::ui::Event& e);
  void LineFormat(host::ui::Event& e);
  void TransactionText(host::ui::Event& e);
  void TransactionFormat(host::ui::Event& e);
  void GroupText(host::ui::Event& e);
  void GroupFormat(host::ui::Event& e);

 private:
  bool GroupView(std::int32_t group) const;
  LineCellData RowCells(int row) const;
  bool RowGroupAmounts(const LineCellData& line, GroupTotals* totals);
  // A description column's text for a grid row: TRANSDESC or ACCTDESC from
  // the line's lookups, kept per code while the lines stay listed.
  std::string RowDescription(int row, const std::string& field);

  MatchingEditor& editor_;
  std::string text_yes_ = "Yes", text_no_ = "No", text_used_ = "Used";
  // TransCodeLookup, TaxGroupLookup, AccountLookup on dsQMRIMP.
  std::int32_t lookups_[3] = {0, 0, 0};
  std::map<std::string, std::string> descriptions_;
  // The cells of the row RowCells last worked out, with the stored texts
  // they came from: a row's cells are asked for once for each column's
  // text and format, and the texts say whether the row is still the same.
  mutable struct {
    std::string amount, qm_amount, status, group;
    LineCellData line;
    bool known = false;
  } row_cells_;
};

}  // namespace screens::matching
