// The matching editor's statement-line list: the lines selected for the
// option, sort and category chosen, the match groups of the multiple mode,
// the Go button and the move to a line.
#include "matching_editor.h"

#include <algorithm>

#include "QMRIMP/layout.h"
#include "QMRIMPMM/layout.h"
#include "QMZQDF/layout.h"
#include "editor_cells.h"
#include "screens/framework/field_names.h"
#include "screens/framework/filter_texts.h"
#include "host/db/filter.h"
#include "host/ui/names.h"
#include "matching_rules.h"
#include "matching_texts.h"
#include "rules_templates.h"

namespace screens::matching {

namespace QMRIMP = qm::matching::QMRIMP;
namespace QMRIMPMM = qm::matching::QMRIMPMM;
namespace QMZQDF = qm::matching::QMZQDF;

namespace ui = host::ui;
using ui::Value;
using framework::Condition;
using framework::TextCondition;

namespace {

constexpr char kNoGroupText[] = "First create a Multiple Match ID before displaying the Bank Statement";

}  // namespace

// The matching:: qualifier is needed: inside the class the plain name finds this member, which
// hides the free function of the same name.
std::string MatchingEditor::CategoryRowsFilter() const {
  return matching::CategoryRowsFilter(state().RulesTemplate, state().StatementFormatNo);
}

// A negative list index, as when nothing is selected, counts as entry 0.
int MatchingEditor::option() const { return std::max(0, ListIndex("lOptions")); }

// Rebuilds the statement grid: the bank, option, category and group are gathered in a
// LineSelection, turned into a filter, and browsed through rimp_ in the chosen key order. Row 1 is
// then selected while suppress_list_events_ is up, and the transactions are filled by an explicit
// call once the flag is back.
void MatchingEditor::RefreshStatementLines(bool group_only) {
  // The caller's own suppression is remembered and put back on both ways out. Simply clearing the
  // flag would end a suppression the caller still relies on.
  const bool suppressed = suppress_list_events_;
  cells_->ForgetDescriptions();
  form_->Item("frameQuillmark").Set(ui::props::kCaption, frame_caption_);
  // Both grids stop drawing while their rows change. The catch below does not rethrow, so the two
  // lines after it turn drawing on again after a UiException too.
  lines_->Set(ui::props::kRedraw, false);
  transactions_->Set(ui::props::kRedraw, false);
  try {
    const int opt = option();
    if (opt == kOptionNoMatch || opt == kOptionMatchedError || opt == kOptionPostedBatches)
      transactions_->ClearRows();
    // Batch finds its lines in every view (Batch below says when none is
    // selected).
    if (!multiple_) Enable("App_Batch_Button", !read_only());
    LineSelection selection;
    selection.bank = state().BankCode;
    selection.option = opt;
    selection.multiple = multiple_;
    selection.group_only = group_only;
    if (multiple_) {
      // Group 0 means no current group, and entries, balanced and status then keep their defaults.
      // Otherwise they come from the record groups_source_ stands on, so it must already be on the
      // current group.
      selection.group.uniquifier = current_group();
      if (selection.group.uniquifier != 0) {
        selection.group.entries = groups_source_->FieldValue(QM_FIELD(QMRIMPMM, NOENTRIES)).Int();
        selection.group.balanced =
            AmountUnits(groups_source_->FieldValue(QM_FIELD(QMRIMPMM, BKAMOUNT)).Text()) ==
            AmountUnits(groups_source_->FieldValue(QM_FIELD(QMRIMPMM, QMAMOUNT)).Text());
        selection.group.status =
            static_cast<std::int16_t>(groups_source_->FieldValue(QM_FIELD(QMRIMPMM, STATUS)).Int());
      }
    }
    selection.category = category_;
    line_filter_ = StatementLineFilter(selection);
    // The key is kept in a member because GoToLine sets rimp_ to the same order again before it
    // searches the rows.
    line_key_ = StatementSortKey(ListIndex("lSort"));
    suppress_list_events_ = true;
    rimp_->Set(ui::props::kOrder, line_key_);
    rimp_->Browse(line_filter_, ListIndex("lOrder_QMRIMP") <= 0);
    RefreshStatementGrid();
    lines_->Set(ui::props::kRedraw, true);
    if (!lines_->Empty()) lines_->SelectRow(1);
    suppress_list_events_ = suppressed;
    // The transactions are filled only into an empty grid, which is why OptionChanged, SortChanged
    // and ApplyCategoryFilter clear it before they call this method. A caller that suppresses list
    // events gets the lines alone.
    if (!lines_->Empty() && transactions_->Empty() && !suppress_list_events_)
      FillTransactionGrid(false);
  } catch (const ui::UiException& e) {
    suppress_list_events_ = suppressed;
    messages().ClearErrors();
    messages().ShowInfoMsg(messages().GetMsg(kSetupError, std::string(e.what())));
  }
  transactions_->Set(ui::props::kRedraw, true);
  lines_->Set(ui::props::kRedraw, true);
}

// The access property is raised for the refresh and set to 0 after it. Each setting has its own
// try, so a view that refuses the property still gets its grid refreshed.
void MatchingEditor::RefreshStatementGrid() {
  try {
    rimp_->Set(ui::props::kSystemAccess, 10);
  } catch (const ui::UiException&) {
  }
  lines_->Refresh();
  try {
    rimp_->Set(ui::props::kSystemAccess, 0);
  } catch (const ui::UiException&) {
  }
}

void MatchingEditor::FilterMatchGroups() {
  if (!multiple_) return;
  try {
    groups_->Set(ui::props::kRedraw, false);
    groups_source_->Set(ui::props::kOrder, 0);
    groups_source_->Browse(MatchGroupFilter(state().BankCode, option()), true);
    groups_->Refresh();
    if (!groups_->Empty()) {
      // The grid stays on the current group when it is listed.
      const std::int32_t current = current_group_id_;
      // Row 1 is the fallback selection, and the current group, read beforehand, is then looked
      // for. Both moves run with events_suppressed_ up, so the passing stop on row 1 is not taken
      // for a choice of the user.
      const bool suppressed = events_suppressed_;
      events_suppressed_ = true;
      groups_->SelectRow(1);
      if (current != 0) PositionGroupGrid(current);
      events_suppressed_ = suppressed;
    }
    groups_->Set(ui::props::kRedraw, true);
  } catch (const ui::UiException&) {
    messages().ClearErrors();
  }
}

void MatchingEditor::ApplyOption() {
  const int opt = option();
  if (opt == kOptionNoMatch || opt == kOptionMatchedError) {
    if (!read_only()) Enable("APP_Renumber_Button", opt == kOptionNoMatch);
    // The batch column is always shown for matched with error, but for no match only outside the
    // multiple mode.
    ShowColumn(QM_FIELD(QMRIMP, SWFORBATCH), opt == kOptionMatchedError || !multiple_);
    Show("frameToggleBtch", !multiple_);
  } else {
    Enable("APP_Renumber_Button", false);
    ShowColumn(QM_FIELD(QMRIMP, SWFORBATCH), false);
    Show("frameToggleBtch", false);
  }
  if (opt == kOptionMatchedError) {
    for (const char* field :
         {QM_FIELD(QMRIMP, AUTONUMBER), QM_FIELD(QMRIMP, PREFIX), QM_FIELD(QMRIMP, NEXTNUMBER)})
      ShowColumn(field, false);
    ShowColumn("fldVariance", true);
  } else {
    for (const char* field :
         {QM_FIELD(QMRIMP, AUTONUMBER), QM_FIELD(QMRIMP, PREFIX), QM_FIELD(QMRIMP, NEXTNUMBER)})
      ShowColumn(field, true);
  }
  if (opt == kOptionBatches) ShowColumn("fldVariance", true);
  ShowColumn("fldBatchidEntryno", opt == kOptionBatches || opt == kOptionPostedBatches);
}

void MatchingEditor::OptionChanged() {
  if (suppress_list_events_) return;
  const int opt = option();
  // The multiple mode goes only with the options all and no match. For another option the mode is
  // changed first, because FilterMatchGroups, ApplyOption and RefreshStatementLines below all read
  // multiple_.
  if (multiple_ && opt != kOptionAll && opt != kOptionNoMatch) {
    form_->Item("OptMode", 0).Set(ui::props::kValue, true);
    ModeClicked(false);
  }
  transactions_->ClearRows();
  FilterMatchGroups();
  ApplyOption();
  RefreshStatementLines(false);
  if (!multiple_) {
    // This has to follow the refresh, which fills the transaction grid: the filter button is
    // offered only when there are transactions to filter.
    const bool filter = opt == kOptionNoMatch && !transactions_->Empty();
    Show("APP_Filter_Button", filter);
    const ui::Control& beside = form_->Item(filter ? "APP_Filter_Button" : "APP_Enquiry_Button");
    // The Go button stands 50 units to the right of the last visible neighbour: a button at 1000
    // that is 400 wide puts it at 1450.
    form_->Item("cmdGo_QMTRHD")
        .Set(ui::props::kLeft, beside.Get(ui::props::kLeft).Number() +
                                   beside.Get(ui::props::kWidth).Number() + 50);
  }
  EnableTransactionSorting(opt != kOptionMatchedError);
}

void MatchingEditor::SortChanged() {
  if (suppress_list_events_) return;
  transactions_->ClearRows();
  RefreshStatementLines(false);
}

void MatchingEditor::GoClicked() {
  if (multiple_ && groups_->Empty() && option() != kOptionBatches &&
      option() != kOptionPostedBatches) {
    messages().ShowInfoMsg(kNoGroupText);
    return;
  }
  ApplyCategoryFilter();
}

void MatchingEditor::ApplyCategoryFilter() {
  // This flag is not the suppress_list_events_ that RefreshStatementLines tests, so the
  // transactions are still filled for the new category.
  events_suppressed_ = true;
  transactions_->ClearRows();
  // The typed text is taken before the lookup, since FilterFetch moves zqdf_ to another record. A
  // blank category needs no lookup and lifts the restriction.
  const std::string typed = TrimBlanks(zqdf_->FieldValue(QM_FIELD(QMZQDF, CATEGORY)).Text());
  bool known = typed.empty();
  try {
    if (!known) {
      // The template's row of the category, whatever its uniquifier.
      zqdf_->FilterSelect(CategoryRowsFilter() + " AND " +
                              TextCondition(QM_FIELD(QMZQDF, CATEGORY), "=", typed),
                          true, 0, 1);
      known = zqdf_->FilterFetch(false);
    }
  } catch (const ui::UiException&) {
    known = false;
  }
  if (known) {
    // category_ changes only once the category is known, so later refreshes keep using the last
    // valid one after a mistyped entry.
    category_ = typed;
    RefreshStatementLines(false);
  } else {
    // A category the template does not have: its message, the lines as
    // they were.
    if (messages().ErrorCount() == 0) messages().PutErrorMsg("Category " + typed + " does not exist.");
    messages().ShowErrors();
  }
  events_suppressed_ = false;
  if (!read_only()) Enable("APP_Renumber_Button", option() == kOptionNoMatch);
}

// Selects the grid row of the bank's line with this counter. The line is first read through
// rimp_search_, which leaves the grid's own view where it is. False means that the bank has no
// such line, that it is not among the grid's rows, or that a view call failed.
bool MatchingEditor::GoToLine(std::int32_t counter) {
  try {
    rimp_search_->Set(ui::props::kOrder, 5);
    rimp_search_->Put(QM_FIELD(QMRIMP, BANKCODE), Value(state().BankCode), false);
    rimp_search_->Put(QM_FIELD(QMRIMP, COUNTER), Value(counter), false);
    if (!rimp_search_->Read()) return false;
    const Value mark = rimp_search_->RecordBookMark();
    rimp_->Set(ui::props::kOrder, line_key_);
    // The statement grid's bookmarks are of its own key order.
    for (int row = 1; row <= lines_->RowCount(); ++row) {
      const int col = lines_->ColumnOf(QM_FIELD(QMRIMP, COUNTER));
      if (std::atoi(lines_->FieldText(row, col).c_str()) == counter) return lines_->SelectRow(row);
    }
    (void)mark;
  } catch (const ui::UiException&) {
    messages().ClearErrors();
  }
  return false;
}

}  // namespace screens::matching
