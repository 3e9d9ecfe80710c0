/*
 * Lets the user pick one of the current bank's statement lines in a finder, then brings the
 * editor's grid to that line. The choice is read back through the editor's search data source, and
 * that record supplies the counter and the group that steer the rest. A non-zero group in single
 * mode first switches the editor over and positions its group grid. The grid is then asked to go
 * to the counter, and is narrowed to that one line if it cannot.
 */
#include "statement_line_search.h"

#include <cstdlib>
#include <string>

#include "QMRIMP/layout.h"
#include "screens/framework/field_names.h"
#include "screens/framework/filter_texts.h"
#include "host/db/filter.h"
#include "host/ui/desktop.h"
#include "matching_editor.h"

namespace screens::matching {

namespace QMRIMP = qm::matching::QMRIMP;

namespace ui = host::ui;
using ui::Value;
using framework::Condition;
using framework::TextCondition;

StatementLineSearch::StatementLineSearch(MatchingEditor& editor) : editor_(editor) {}

void StatementLineSearch::Search() {
  const std::string bank = editor_.state().BankCode;
  ui::DataSource& search = editor_.line_search();
  ui::Finder finder;
  finder.ViewID = QMRIMP::kRotoId;
  finder.DisplayFieldIDs = {2, 4, 90, 5, 10, 6, 92, 12, 13, 25};
  finder.ReturnFieldIDs = {1, 2, 3};
  finder.Order = 0;
  finder.Filter =
      std::string(QM_FIELD(QMRIMP, BANKCODE)) + "  = " + host::db::FilterQuote(bank) +
      (editor_.multiple() ? " AND " + Condition(QM_FIELD(QMRIMP, IMPSTATUS), "=", 5) : "");
  // An empty grid has no current line to take a reference and counter from, so the finder then
  // opens without a start key.
  if (!editor_.lines().Empty()) {
    finder.InitKeyType = 3;
    finder.InitKeyValue = {Value(bank), Value(editor_.LineField(QM_FIELD(QMRIMP, REFERENCE))),
                           editor_.line_source().FieldValue(QM_FIELD(QMRIMP, COUNTER))};
  }
  try {
    // The returned values follow ReturnFieldIDs, so index 1 is the reference and index 2 the
    // counter; with fewer than three there is no key to read.
    if (!finder.Show(editor_.screen().desktop(), *search.client(), QMRIMP::kRotoId) ||
        finder.returned().size() < 3)
      return;
  } catch (const ui::UiException&) {
    editor_.messages().ClearErrors();
    return;
  }
  editor_.lines().Set(ui::props::kRedraw, false);
  try {
    search.Set(ui::props::kOrder, 0);
    search.Put(QM_FIELD(QMRIMP, BANKCODE), Value(bank), false);
    search.Put(QM_FIELD(QMRIMP, REFERENCE), Value(finder.returned()[1]), false);
    search.Put(QM_FIELD(QMRIMP, COUNTER), Value(std::atoi(finder.returned()[2].c_str())), false);
    if (!search.Read()) {
      editor_.messages().ClearErrors();
      editor_.lines().Set(ui::props::kRedraw, true);
      return;
    }
    const std::int32_t counter = search.FieldValue(QM_FIELD(QMRIMP, COUNTER)).Int();
    const std::int32_t group = search.FieldValue(QM_FIELD(QMRIMP, MTMUNIQ)).Int();
    if (group != 0 && !editor_.multiple()) {
      editor_.form().Item("OptMode", 1).Set(ui::props::kValue, true);
      editor_.ModeClicked(true);
      editor_.PositionGroupGrid(group);
      editor_.RefreshStatementLines(false);
    }
    editor_.lines().Set(ui::props::kRedraw, true);
    // The line is looked for in the grid's selection; one outside it
    // (another option or category) narrows the grid to it.
    if (!editor_.GoToLine(counter))
      editor_.NarrowLines(
          TextCondition(QM_FIELD(QMRIMP, BANKCODE), "=", bank) + " AND " +
              Condition(QM_FIELD(QMRIMP, COUNTER), "=", counter),
          5, true);
  } catch (const ui::UiException&) {
    editor_.messages().ClearErrors();
  }
  // Turns redraw back on after an exception thrown while it was off; after a normal run it only
  // repeats the setting.
  editor_.lines().Set(ui::props::kRedraw, true);
}

}  // namespace screens::matching
