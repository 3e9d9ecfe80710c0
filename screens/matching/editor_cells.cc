/*
 * Answers the grids' requests for cell texts and formats: each handler takes the row from the
 * event, reads that row's stored texts, has the rules work out the result and writes it back into
 * the event. Text handlers get the field's name in args[3], format handlers a column number in
 * args[1]. An argument left unwritten keeps what it held. Statement lines share a one-row cache
 * and a map of descriptions, which need their lookups registered first.
 */
#include "editor_cells.h"

#include <cstdlib>
#include <utility>
#include <vector>

#include "QMACCT/layout.h"
#include "QMRIMP/layout.h"
#include "QMRIMPMM/layout.h"
#include "QMTRHD/layout.h"
#include "QMZQTC/layout.h"
#include "screens/framework/field_names.h"
#include "matching_editor.h"
#include "matching_rules.h"
#include "modules/gl_layout.h"
#include "modules/tx_layout.h"
#include "screens/matching/list_columns.h"

namespace screens::matching {

namespace GL0001 = host::modules::GL0001;
namespace QMACCT = qm::setup::QMACCT;
namespace QMRIMP = qm::matching::QMRIMP;
namespace QMRIMPMM = qm::matching::QMRIMPMM;
namespace QMTRHD = qm::transactions::QMTRHD;
namespace QMZQTC = qm::matching::QMZQTC;
namespace TX0003 = host::modules::TX0003;

namespace ui = host::ui;

namespace {

// The field of a grid's column `col` (from 1); none out of range.
const std::string* ColumnField(const ui::ViewGrid& grid, int col) {
  const auto& columns = grid.column_list();
  // Grid columns count from 1, the list from 0: with five columns, 5 gives element 4, and 0 or 6
  // gives null. The result points into the list, so don't keep it.
  if (col < 1 || col > static_cast<int>(columns.size())) return nullptr;
  return &columns[static_cast<std::size_t>(col - 1)].field;
}

}  // namespace

EditorCells::EditorCells(MatchingEditor& editor) : editor_(editor) {}

void EditorCells::SetCaptions(std::string yes, std::string no, std::string used) {
  text_yes_ = std::move(yes);
  text_no_ = std::move(no);
  text_used_ = std::move(used);
}

void EditorCells::RegisterLookups(ui::DataSource& lines, bool gl) {
  // RowDescription passes its keys in the order of the fields given here, bank before transaction
  // code, and finds the lookups by slot: 0 for transaction codes, 2 for accounts. Keep both in
  // step.
  lookups_[0] = lines.RegisterLookup({QM_FIELD(QMRIMP, BANKNO), QM_FIELD(QMRIMP, TRANSCODE)}, QMZQTC::kRotoId,
                                     0, {"1", "2"}, "3");
  lookups_[1] = lines.RegisterLookup({QM_FIELD(QMRIMP, TAXGROUP), QM_FIELD(QMRIMP, CLASSTYPE)},
                                     TX0003::kRotoId, 0, {"1", "2"}, "3");
  lookups_[2] = lines.RegisterLookup({QM_FIELD(QMRIMP, ACCTID)}, gl ? GL0001::kRotoId : QMACCT::kRotoId, 0,
                                     {"1"}, gl ? "3" : "2");
}

void EditorCells::UnregisterLookups(ui::DataSource* lines) {
  for (std::int32_t& lookup : lookups_) {
    // Each lookup has its own try, so one failure does not keep the rest registered. The number is
    // zeroed in any case, and RowDescription takes 0 as no lookup.
    try {
      if (lookup != 0 && lines != nullptr) lines->UnregisterLookup(lookup);
    } catch (...) {
    }
    lookup = 0;
  }
}

bool EditorCells::GroupView(std::int32_t group) const {
  // Group 0 stands for a line in no group, so such a line never gets the group view, whichever
  // option is chosen.
  return group != 0 && GroupViewOption(editor_.option());
}

void EditorCells::LineText(ui::Event& e) {
  const int row = e.args[0].Int();
  const std::string field = e.args[3].Text();
  auto stored = [&](const char* f) {
    return TrimBlanks(editor_.lines().FieldText(row, editor_.lines().ColumnOf(f)));
  };
  try {
    if (field == "fldBatchidEntryno") {
      e.args[2] = stored(QM_FIELD(QMRIMP, BATCHID)) + " - " + stored(QM_FIELD(QMRIMP, ENTRYNO));
    } else if (field == QM_FIELD(QMRIMP, MTMUNIQ)) {
      const std::string id = stored(QM_FIELD(QMRIMP, MTMUNIQ));
      e.args[2] = id == "0" ? std::string() : id;
    } else if (field == QM_FIELD(QMRIMP, STMTNO)) {
      e.args[2] = StatementNumberText(stored(QM_FIELD(QMRIMP, STMTNO)));
    } else if (field == QM_FIELD(QMRIMP, FISCYR)) {
      e.args[2] = stored(QM_FIELD(QMRIMP, FISCYR)) + " - " + stored(QM_FIELD(QMRIMP, PERIOD));
    } else if (field == kTransactionDescriptionColumn || field == kAccountDescriptionColumn) {
      e.args[2] = RowDescription(row, field);
    } else if (field == QM_FIELD(QMRIMP, PROCESSCMD)) {
      e.args[2] = std::atoi(stored(QM_FIELD(QMRIMP, VALUES)).c_str()) > 0 ? text_yes_ : text_no_;
    } else {
      const LineCellData line = RowCells(row);
      const bool view = GroupView(line.group);
      GroupTotals totals;
      // Totals are fetched just for the cells that need them; known stays false when they were not
      // needed or could not be had, and the rules get that flag with the amounts.
      if (LineCellNeedsGroup(field, line, view)) totals.known = RowGroupAmounts(line, &totals);
      if (const auto text = LineCellText(field, line, view, totals, editor_.state().AmountDecimals))
        e.args[2] = *text;
    }
  } catch (const ui::UiException&) {
    editor_.messages().ClearErrors();
  }
}

LineCellData EditorCells::RowCells(int row) const {
  auto stored = [&](const char* f) { return editor_.lines().FieldText(row, editor_.lines().ColumnOf(f)); };
  std::string amount = stored(QM_FIELD(QMRIMP, AMOUNT)), qm_amount = stored(QM_FIELD(QMRIMP, QMAMOUNT)),
              status = stored(QM_FIELD(QMRIMP, STATUS)), group = stored(QM_FIELD(QMRIMP, MTMUNIQ));
  auto& c = row_cells_;
  // The row is recognised by its four texts, not its number, so an edited or re-sorted row is
  // worked out afresh. Rows with equal texts can share the result, as nothing else goes into it.
  // Without known, the empty initial cache would pass for a row of blanks.
  if (c.known && amount == c.amount && qm_amount == c.qm_amount && status == c.status && group == c.group) {
    return c.line;
  }
  LineCellData line;
  line.amount = AmountUnits(TrimBlanks(amount));
  line.qm_amount = AmountUnits(TrimBlanks(qm_amount));
  line.status = static_cast<std::int16_t>(std::atoi(TrimBlanks(status).c_str()));
  line.group = std::atoi(TrimBlanks(group).c_str());
  c = {std::move(amount), std::move(qm_amount), std::move(status), std::move(group), line, true};
  return line;
}

bool EditorCells::RowGroupAmounts(const LineCellData& line, GroupTotals* totals) {
  const int opt = editor_.option();
  // The matched in error and batches views take the group's totals even in multiple mode.
  // Elsewhere in that mode, a line of 100.00 against 80.00 gives just those two amounts.
  if (opt != kOptionMatchedError && opt != kOptionBatches && editor_.multiple()) {
    // Multiple mode shows each line's own amounts.
    totals->bank = line.amount;
    totals->book = line.qm_amount;
    return true;
  }
  return editor_.GetGroupAmounts(line.group, &totals->bank, &totals->book);
}

void EditorCells::LineFormat(ui::Event& e) {
  const int row = e.args[0].Int();
  const int col = e.args[1].Int();
  const std::string* column = ColumnField(editor_.lines(), col);
  if (column == nullptr) return;
  const std::string& field = *column;
  try {
    const LineCellData line = RowCells(row);
    const bool view = GroupView(line.group);
    GroupTotals totals;
    if (LineCellNeedsGroup(field, line, view)) totals.known = RowGroupAmounts(line, &totals);
    const CellStyle s = LineCellStyle(field, line, view, totals);
    e.args[2] = s.bold;
    // Without a colour of its own the cell keeps the one already in the event; weight and
    // background are always set.
    if (s.fore) e.args[3] = *s.fore;
    e.args[4] = s.back;
  } catch (const ui::UiException&) {
    editor_.messages().ClearErrors();
  }
}

std::string EditorCells::RowDescription(int row, const std::string& field) {
  const bool code = field == kTransactionDescriptionColumn;
  auto stored = [&](const char* f) {
    return TrimBlanks(editor_.lines().FieldText(row, editor_.lines().ColumnOf(f)));
  };
  std::vector<std::string> keys;
  if (code)
    keys = {stored(QM_FIELD(QMRIMP, BANKNO)), stored(QM_FIELD(QMRIMP, TRANSCODE))};
  else
    keys = {stored(QM_FIELD(QMRIMP, ACCTID))};
  // The last key is the transaction code or account itself. When it is blank there is nothing to
  // describe; a blank bank alone does not stop the lookup.
  if (keys.back().empty()) return {};
  std::string cached = field;
  // The line breaks keep entries apart: bank "A1" with code "2" and bank "A" with code "12" would
  // otherwise make the same key.
  for (const std::string& k : keys) cached += '\n' + k;
  if (auto it = descriptions_.find(cached); it != descriptions_.end()) return it->second;
  std::string text;
  const std::int32_t lookup = lookups_[code ? 0 : 2];
  if (lookup != 0) {
    try {
      text = TrimBlanks(editor_.line_source().GetLookupValueOf(lookup, keys).Text());
    } catch (const ui::UiException&) {
      editor_.messages().ClearErrors();
    }
  }
  // Blank results of a failed or unregistered lookup are kept as well, which spares a repeat at
  // each redraw; they stay until ForgetDescriptions clears the map.
  descriptions_[cached] = text;
  return text;
}

void EditorCells::TransactionText(ui::Event& e) {
  const int row = e.args[0].Int();
  const std::string field = e.args[3].Text();
  auto stored = [&](const char* f) {
    return TrimBlanks(editor_.transactions().FieldText(row, editor_.transactions().ColumnOf(f)));
  };
  if (field == QM_FIELD(QMTRHD, SWUSED)) {
    if (stored(QM_FIELD(QMTRHD, SWUSED)) == "0") {
      e.args[2] = text_no_;
    } else if (editor_.multiple()) {
      // In multiple mode a used transaction shows Yes only if it belongs to a group; with group 0
      // the cell's text is left as it was.
      if (stored(QM_FIELD(QMTRHD, ZQMTMUNIQ)) != "0") e.args[2] = text_yes_;
    } else {
      // With the current statement line's COUNTER at 57, a PLINUNIQ of "57" gives Yes and "58"
      // gives Used. The answer depends on the line source's current record, so it can change when
      // that moves.
      const bool mine = stored(QM_FIELD(QMTRHD, PLINUNIQ)) ==
                        std::to_string(editor_.line_source().FieldValue(QM_FIELD(QMRIMP, COUNTER)).Int());
      e.args[2] = mine ? text_yes_ : text_used_;
    }
  } else if (field == QM_FIELD(QMTRHD, BANKAMOUNT)) {
    e.args[2] = UnitsText(AmountUnits(stored(QM_FIELD(QMTRHD, BANKAMOUNT))), editor_.state().AmountDecimals);
  } else if (field == QM_FIELD(QMTRHD, STATUS)) {
    e.args[2] = ReconciledStatusText(stored(QM_FIELD(QMTRHD, RECONCILED)));
  } else if (field == QM_FIELD(QMTRHD, ZQMTMUNIQ)) {
    const std::string id = stored(QM_FIELD(QMTRHD, ZQMTMUNIQ));
    e.args[2] = id == "0" ? std::string() : id;
  }
}

void EditorCells::TransactionFormat(ui::Event& e) {
  const int row = e.args[0].Int();
  const int col = e.args[1].Int();
  const std::string* column = ColumnField(editor_.transactions(), col);
  if (column == nullptr) return;
  const std::string& field = *column;
  auto stored = [&](const char* f) {
    return TrimBlanks(editor_.transactions().FieldText(row, editor_.transactions().ColumnOf(f)));
  };
  const CellStyle s = TransactionCellStyle(field, stored(QM_FIELD(QMTRHD, RECONCILED)),
                                           AmountUnits(stored(QM_FIELD(QMTRHD, BANKAMOUNT))));
  if (!s.given) return;
  e.args[2] = s.bold;
  if (s.fore) e.args[3] = *s.fore;
  e.args[4] = s.back;
}

void EditorCells::GroupText(ui::Event& e) {
  const int row = e.args[0].Int();
  const std::string field = e.args[3].Text();
  auto stored = [&](const char* f) {
    return TrimBlanks(editor_.groups().FieldText(row, editor_.groups().ColumnOf(f)));
  };
  // Both totals are read whichever column is asked for, since variance and status need the pair.
  // Integer units keep the subtraction exact: 100 against 120 gives -20.
  const std::int64_t bk = AmountUnits(stored(QM_FIELD(QMRIMPMM, BKAMOUNT))),
                     qm = AmountUnits(stored(QM_FIELD(QMRIMPMM, QMAMOUNT)));
  const int decimals = editor_.state().AmountDecimals;
  if (field == QM_FIELD(QMRIMPMM, BKAMOUNT))
    e.args[2] = UnitsText(bk, decimals);
  else if (field == QM_FIELD(QMRIMPMM, QMAMOUNT))
    e.args[2] = UnitsText(qm, decimals);
  else if (field == "fldVariance")
    e.args[2] = UnitsText(bk - qm, decimals);
  else if (field == "fldStatus")
    e.args[2] = GroupStatusText(bk, qm);
}

void EditorCells::GroupFormat(ui::Event& e) {
  const int row = e.args[0].Int();
  const int col = e.args[1].Int();
  const std::string* column = ColumnField(editor_.groups(), col);
  if (column == nullptr) return;
  const std::string& field = *column;
  auto stored = [&](const char* f) {
    return TrimBlanks(editor_.groups().FieldText(row, editor_.groups().ColumnOf(f)));
  };
  const CellStyle s = GroupCellStyle(field, AmountUnits(stored(QM_FIELD(QMRIMPMM, BKAMOUNT))),
                                     AmountUnits(stored(QM_FIELD(QMRIMPMM, QMAMOUNT))));
  e.args[2] = s.bold;
  // Unlike the other two grids, a missing colour is written as black instead of being left alone.
  e.args[3] = s.fore.value_or(kCellBlack);
  e.args[4] = s.back;
}

}  // namespace screens::matching
