// The Pairline history screen's statement lines: the lines of the import
// selected for the option and category chosen, the groups' layout of the
// multiple-match option and the Show Quillmark switch.
#include "history_screen.h"

#include <algorithm>

#include "QMRIMPHD/layout.h"
#include "QMRIMPHM/layout.h"
#include "QMZQDF/layout.h"
#include "editor_filters.h"
#include "screens/framework/field_names.h"
#include "screens/framework/filter_texts.h"
#include "hand_matching.h"
#include "host/core/text.h"
#include "host/db/filter.h"
#include "host/impexp/impexp.h"
#include "host/ui/field_edit.h"
#include "host/ui/names.h"
#include "matching_rules.h"
#include "history_parts.h"
#include "matching_texts.h"

namespace screens::matching {

namespace QMRIMPHD = qm::matching::QMRIMPHD;
namespace QMRIMPHM = qm::matching::QMRIMPHM;
namespace QMZQDF = qm::matching::QMZQDF;

namespace ui = host::ui;
using host::db::FilterQuote;
using ui::Value;
using namespace history_parts;

// ---- Lines

void HistoryScreen::RefreshLinesGrid() {
  // Each access setting has its own try, so a source that refuses one neither stops the refresh
  // nor throws into LoadHistoryLines, whose handler would report a setup error.
  try {
    lines_source_->Set(ui::props::kSystemAccess, 10);
  } catch (const ui::UiException&) {
  }
  lines_->Refresh();
  try {
    lines_source_->Set(ui::props::kSystemAccess, 0);
  } catch (const ui::UiException&) {
  }
}

// Fills the lines grid from what the lists and the category field hold at the moment of the call.
// With group true the lines are narrowed to the current row of the group grid, so that grid has to
// be filled and positioned first; with no group the number passed on stays 0.
void HistoryScreen::LoadHistoryLines(bool group) {
  ui::Form& f = control();
  f.Item("frameQuillmark").Set(ui::props::kCaption, frame_caption_);
  // The flag is saved and put back, not simply cleared, so a call made during another load doesn't
  // end that load's protection. While it is set, the grid's row-changed handler returns at once,
  // and the row selections below don't each load transactions.
  const bool was = loading_;
  loading_ = true;
  lines_->ClearRows();
  transactions_->ClearRows();
  // The check comes after both grids are cleared, so a refused bank can't leave an earlier bank's
  // rows on view.
  if (!allowed_) {
    loading_ = was;
    return;
  }
  try {
    // A list with no entry picked has a negative position, which counts here as the first entry.
    const int option = std::max(0, ListIndex("lOptions"));
    std::int32_t the_group = 0;
    if (group && !groups_->Empty())
      the_group = groups_source_->FieldValue(QM_FIELD(QMRIMPHM, UNIQUIFIER)).Int();
    std::string category;
    try {
      category = TrimBlanks(zqdf_->FieldValue(QM_FIELD(QMZQDF, CATEGORY)).Text());
    } catch (const ui::UiException&) {
      // A category that can't be read leaves the text empty, and the lines are still loaded.
      messages().ClearErrors();
    }
    line_filter_ = HistoryLinesFilter(bank_code_, sequence(), option, the_group, category);
    line_order_ = HistoryLinesOrder(option, std::max(0, ListIndex("lSort")));
    lines_source_->Set(ui::props::kOrder, line_order_);
    // Position 0 (Ascending) and no pick both pass true; position 1 (Descending) passes false.
    lines_source_->Browse(line_filter_, ListIndex("lOrder_QMRIMP") <= 0);
    RefreshLinesGrid();
    if (!lines_->Empty()) lines_->SelectRow(1);
    if (first_load_ && for_transaction_) {
      // The line matched with the launching transaction, once.
      const int col = lines_->ColumnOf(QM_FIELD(QMRIMPHD, UNIQUIFIER));
      for (int row = 1; row <= lines_->RowCount(); ++row) {
        // The line must carry the transaction's number and also an original count above 0. The
        // first such row wins; when there is none, row 1 stays selected.
        if (IntOf(lines_->FieldText(row, col)) == transaction_uniquifier_ &&
            IntOf(lines_->FieldText(row, lines_->ColumnOf(QM_FIELD(QMRIMPHD, ORIGCOUNT)))) > 0) {
          lines_->SelectRow(row);
          break;
        }
      }
    }
    // Cleared only once a load has got this far: after a refused bank or a failed browse, the next
    // load still looks for the launching transaction's line.
    first_load_ = false;
    loading_ = was;
    if (!lines_->Empty()) ShowTransactionsForLine(true);
  } catch (const ui::UiException& e) {
    // Without this the flag would stay set after a failure, and the grid and the lists would
    // ignore the user from then on.
    loading_ = was;
    messages().ClearErrors();
    messages().ShowInfoMsg(messages().GetMsg(kSetupError, std::string(e.what())));
  }
}

// Switches the form between the multiple-match layout and the plain one. Columns and positions are
// set before the lines are loaded, and the group grid is filled before LoadHistoryLines reads its
// current group.
void HistoryScreen::ApplyLinesOption() {
  ui::Form& f = control();
  for (ui::ViewGrid* g : {transactions_, lines_}) g->ClearRows();
  const bool multiple = std::max(0, ListIndex("lOptions")) == kHistoryMultiple;
  ui::Control& import = f.Item("frameImport");
  if (multiple) {
    ShowGroupLayout();
    if (!Ticked("chkFillQM")) {
      // The tick is set first because ShowQuillmarkClicked reads it back to decide whether to show
      // the frame.
      f.Item("chkFillQM").Set(ui::props::kValue, 1);
      ShowQuillmarkClicked();
    }
    for (const char* field : {QM_FIELD(QMRIMPHD, SWUSED), QM_FIELD(QMRIMPHD, SWMTMERROR)})
      ShowColumn(field, true);
    for (const char* field : {QM_FIELD(QMRIMPHD, QMREF), QM_FIELD(QMRIMPHD, QMAMOUNT),
                              QM_FIELD(QMRIMPHD, SHOWSTATUS), "fldVariance"})
      ShowColumn(field, false);
    LoadHistoryLines(true);
    // The load above has already asked for the current line's transactions; in this option the
    // whole group's are selected after it.
    if (lines_->Empty()) transactions_->ClearRows();
    else RefreshGroupTransactions();
  } else {
    groups_->ClearRows();
    ShowGroups(false);
    // The grid reaches to 65 twips above the frame's bottom. With the frame as Build places it,
    // that is 5240 - 65 - 2350 = 2825 high; under the group grid it starts at 3550 and keeps 1625.
    lines_->Move(lines_->Left(), kGridTop, lines_->Width(),
                 import.Top() + import.Height() - 65 - kGridTop);
    ShowColumn(QM_FIELD(QMRIMPHD, SWUSED), false);
    for (const char* field : {QM_FIELD(QMRIMPHD, QMREF), QM_FIELD(QMRIMPHD, QMAMOUNT),
                              QM_FIELD(QMRIMPHD, SHOWSTATUS), "fldVariance"})
      ShowColumn(field, true);
    ShowColumn(QM_FIELD(QMRIMPHD, SWMTMERROR), false);
    LoadHistoryLines(false);
  }
}

void HistoryScreen::ShowGroupLayout() {
  ui::Control& import = control().Item("frameImport");
  ShowGroups(true);
  const double top = kGridTop + kGroupHeight + 100;
  lines_->Move(lines_->Left(), top, lines_->Width(), import.Top() + import.Height() - 65 - top);
  // Selecting the first group would otherwise make the group grid's row-changed handler load lines
  // here, before ApplyLinesOption has set the columns and loads them itself.
  const bool was = setting_up_;
  setting_up_ = true;
  try {
    groups_source_->Set(ui::props::kOrder, 0);
    groups_source_->Browse(
        framework::TextCondition(QM_FIELD(QMRIMPHM, BANKCODE), "=", bank_code_) + " AND " +
            framework::Condition(QM_FIELD(QMRIMPHM, SEQUENCENO), "=", sequence()),
        true);
    groups_->Refresh();
    if (!groups_->Empty()) {
      groups_->SelectRow(1);
    } else {
      groups_source_->Init();
      lines_->ClearRows();
    }
  } catch (const ui::UiException&) {
    messages().ClearErrors();
  }
  setting_up_ = was;
}

// Reads the category's record and reloads the lines. The category source's change handler calls
// this method too, so setting_up_ both turns away a nested call and marks this one as running.
void HistoryScreen::ApplyCategoryFilter(bool fetch) {
  if (setting_up_) return;
  setting_up_ = true;
  transactions_->ClearRows();
  // Taken before the read, which may replace the field's text, and put back after it.
  const std::string typed = TrimBlanks(zqdf_->FieldValue(QM_FIELD(QMZQDF, CATEGORY)).Text());
  try {
    zqdf_->Put(QM_FIELD(QMZQDF, DFAULTCODE), Value(rules_template_), false);
    zqdf_->Put(QM_FIELD(QMZQDF, BANKNO), Value(static_cast<std::int32_t>(bank_number_)), false);
    zqdf_->Put(QM_FIELD(QMZQDF, TRANSCODE), Value(std::string("DEFAULTCODE")), false);
    zqdf_->Put(QM_FIELD(QMZQDF, CATEGORY), Value(typed), false);
    // A category that does not exist: the lines follow the text as typed.
    if (fetch) zqdf_->Fetch();
    else zqdf_->Read();
    zqdf_->Put(QM_FIELD(QMZQDF, CATEGORY), Value(typed), false);
  } catch (const ui::UiException&) {
  }
  messages().ClearErrors();
  const bool multiple = std::max(0, ListIndex("lOptions")) == kHistoryMultiple;
  // Runs whether or not the record was found, since the filter needs only the category's text.
  LoadHistoryLines(multiple);
  setting_up_ = false;
}

// Visibility is set before LayoutFrames so that the layout works from the new state. Hiding the
// frame also empties its grid; showing it loads the current line's transactions anew.
void HistoryScreen::ShowQuillmarkClicked() {
  const bool shown = Ticked("chkFillQM");
  SetShown("pnlSplitter", shown);
  SetShown("frameQuillmark", shown);
  LayoutFrames();
  if (!shown) {
    transactions_->ClearRows();
    return;
  }
  ShowTransactionsForLine(true);
}

}  // namespace screens::matching
