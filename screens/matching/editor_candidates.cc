// The matching editor's cash book grid: the current statement line's
// candidates (or a match group's) selected and listed, their sorting, the
// cash book filter applied again, the statement lines narrowed from a
// transaction and the transaction's detail opened from its reference.
#include "matching_editor.h"

#include <algorithm>

#include "QMRIMP/layout.h"
#include "QMRIMPMM/layout.h"
#include "QMTRHD/layout.h"
#include "screens/framework/field_names.h"
#include "screens/framework/filter_texts.h"
#include "host/db/filter.h"
#include "host/ui/names.h"
#include "matching_rules.h"
#include "matching_texts.h"

namespace screens::matching {

namespace QMRIMP = qm::matching::QMRIMP;
namespace QMRIMPMM = qm::matching::QMRIMPMM;
namespace QMTRHD = qm::transactions::QMTRHD;

namespace ui = host::ui;
using ui::Value;
using framework::Condition;
using framework::TextCondition;

// Copies the line from the data source's current record, not from the grid, so that record must be
// the line meant. The amount stays text for the filter, and the reference loses its padding.
CandidateLine MatchingEditor::CurrentLine() const {
  CandidateLine line;
  line.bank = state().BankCode;
  line.import_status =
      static_cast<std::int16_t>(rimp_->FieldValue(QM_FIELD(QMRIMP, IMPSTATUS)).Int());
  line.posted = rimp_->FieldValue(QM_FIELD(QMRIMP, SWPOSTTOQM)).Int() == 1;
  line.counter = rimp_->FieldValue(QM_FIELD(QMRIMP, COUNTER)).Int();
  line.uniquifier = rimp_->FieldValue(QM_FIELD(QMRIMP, UNIQUIFIER)).Int();
  line.amount = rimp_->FieldValue(QM_FIELD(QMRIMP, AMOUNT)).Text();
  line.qm_reference = TrimBlanks(rimp_->FieldValue(QM_FIELD(QMRIMP, QMREF)).Text());
  line.group = rimp_->FieldValue(QM_FIELD(QMRIMP, MTMUNIQ)).Int();
  return line;
}

// Builds the line's filter, counts the matches and starts the browse that the grid will show. It
// does not refresh the grid; the caller does that when the count is above zero. With no match the
// grid is emptied here.
std::int32_t MatchingEditor::SelectCandidates(bool by_amount) {
  const bool only = Ticked("chkOnlyReconciled");
  const CandidateLine line = CurrentLine();
  const bool ascending = ListIndex("lOrder_QMTRHD") <= 0;
  candidate_count_ = 0;
  try {
    CandidateFilter filter = BuildCandidateFilter(line, by_amount, only, option());
    auto select = [&](const CandidateFilter& f) {
      // A negative key or sort means the filter has no preference, so the key in use and the
      // user's sort choice stay.
      if (f.key >= 0) transaction_key_ = f.key;
      if (f.sort >= 0) SetListIndex("lSort_QMTRHD", f.sort);
      const std::string& text = f.text;
      trhd_->Init();
      candidate_count_ = trhd_->FilterCount(text, transaction_key_);
      if (candidate_count_ > 0) {
        // The grid reads the data source's browse: its key first, then
        // the filter (a change of key starts a browse of its own).
        trhd_->Set(ui::props::kOrder, transaction_key_);
        trhd_->Browse(text, ascending);
      }
    };
    select(filter);
    // An amount search that finds nothing is repeated without the amount: a line of 50.00 with no
    // transaction of 50.00 then lists its wider candidates. Lines of status 3 are not widened.
    if (candidate_count_ == 0 && line.import_status != 3 && by_amount) {
      select(BuildCandidateFilter(line, false, only, option()));
    }
  } catch (const ui::UiException& e) {
    // The error is shown as information and counts as no candidates, so the grid is cleared below
    // instead of keeping another line's rows.
    candidate_count_ = 0;
    messages().ClearErrors();
    messages().ShowInfoMsg(e.what());
  }
  if (candidate_count_ == 0) transactions_->ClearRows();
  return candidate_count_;
}

void MatchingEditor::FillTransactionGrid(bool redraw) {
  if (suppress_list_events_ || !Ticked("chkFillQM") || lines_->Empty()) return;
  // The cash book filter belongs to the line it was set on, so filling the grid for a line drops
  // it.
  ClearExtraFilter();
  const int opt = option();
  const std::int32_t group = rimp_->FieldValue(QM_FIELD(QMRIMP, MTMUNIQ)).Int();
  // Group work does not use the line's own candidates. Here the grid is filled only in multiple
  // mode with a current group; in the matched error view sorting is also switched off, which
  // empties the grid first.
  if ((group != 0 && opt == kOptionMatchedError) || multiple_) {
    if (opt == kOptionMatchedError) EnableTransactionSorting(false);
    // Multiple mode: the current group's transactions and the free ones.
    if (multiple_ && current_group() != 0 && SelectGroupCandidates(true) > 0) {
      transactions_->Refresh();
      transactions_->SelectRow(1);
    }
    return;
  }
  const std::int16_t status =
      static_cast<std::int16_t>(rimp_->FieldValue(QM_FIELD(QMRIMP, IMPSTATUS)).Int());
  const std::int32_t counter = rimp_->FieldValue(QM_FIELD(QMRIMP, COUNTER)).Int();
  // The amount narrows the search only for lines of status 5 while amount matching is on.
  const std::int32_t found = SelectCandidates(status == 5 && match_amounts_);
  if (status != 5 || !match_amounts_) EnableTransactionSorting(true);
  if (found <= 0) {
    form_->Item("frameQuillmark").Set(ui::props::kCaption, frame_caption_);
    return;
  }
  transactions_->Set(ui::props::kRedraw, false);
  transactions_->Refresh();
  form_->Item("frameQuillmark")
      .Set(ui::props::kCaption, TrimBlanks(frame_caption_) + " (" + std::to_string(found) + ")");
  transactions_->Set(ui::props::kRedraw, redraw);
  transactions_->Set(ui::props::kRedraw, true);
  if (status == 3 || status == 1) {
    // Open on the transaction matched to the line.
    const int col = transactions_->ColumnOf(QM_FIELD(QMTRHD, PLINUNIQ));
    // Bounded by both counts, so no row beyond the grid or the selection is read. If no row
    // carries the line's counter, the selection stays as the refresh left it.
    for (int row = 1; row <= std::min(transactions_->RowCount(), found); ++row) {
      if (std::atoi(transactions_->FieldText(row, col).c_str()) == counter) {
        transactions_->SelectRow(row);
        break;
      }
    }
  } else {
    transactions_->SelectRow(1);
  }
}

// Switching off does more than disable the controls: it also clears the rows and takes the count
// out of the caption, so callers must fill the grid afterwards if it should show anything.
void MatchingEditor::EnableTransactionSorting(bool enabled) {
  for (const char* name : {"lSort_QMTRHD", "lOrder_QMTRHD", "chkOnlyReconciled",
                           "APP_Enquiry_Button", "APP_Filter_Button", "cmdGo_QMTRHD"})
    Enable(name, enabled);
  if (!enabled) {
    transactions_->ClearRows();
    form_->Item("frameQuillmark").Set(ui::props::kCaption, frame_caption_);
  }
}

// Only the text and the flag go; the choices stay, so the filter form can still offer them. The
// button is reset here as well, to keep it in step with the flag.
void MatchingEditor::ClearExtraFilter() {
  state().cash_filter.ExtraFilter.clear();
  state().cash_filter.ExtraFilterActive = false;
  ui::Control& button = form_->Item("APP_Filter_Button");
  button.Set(ui::props::kCaption, ScreenText(1729, "Filter "));
  button.Set(ui::props::kToolTipText, std::string("Filter Off"));
}

// The date range ends at the session date, not at the computer's date.
void MatchingEditor::ResetTransactionFilter() {
  ResetCashBookFilter(state().cash_filter, state().BankCode, screen_.main().company().session_date);
}

// Runs the selection again after a sort, a tick or the cash book filter has changed. `clear` drops
// that filter first, and multiple mode drops it regardless because the group selection does not
// use it.
void MatchingEditor::ReapplyTransactionFilter(bool clear) {
  if (lines_->Empty()) return;
  if (clear || multiple_) ClearExtraFilter();
  try {
    if (multiple_) {
      if (SelectGroupCandidates(clear) == 0) return;
    } else {
      // The line's own candidates under the cash book's sort (not the one
      // the candidate filter would choose), with the cash book filter
      // appended while it is on.
      const CashBookFilterState& extra = state().cash_filter;
      std::string filter =
          BuildCandidateFilter(CurrentLine(), false, Ticked("chkOnlyReconciled"), option()).text;
      const int sort = ListIndex("lSort_QMTRHD");
      // The list position is not the key itself: positions 1, 2 and 3 stand for keys 2, 4 and 3,
      // and any other position for key 0.
      transaction_key_ = sort == 1 ? 2 : sort == 2 ? 4 : sort == 3 ? 3 : 0;
      ui::Control& button = form_->Item("APP_Filter_Button");
      if (extra.ExtraFilterActive) {
        // The text begins with its own " AND", so it can be appended directly to the candidate
        // filter.
        filter += extra.ExtraFilter;
        button.Set(ui::props::kCaption, ScreenText(1728, "Filter Active"));
        button.Set(ui::props::kToolTipText, std::string("Filter Active"));
      }
      trhd_->Init();
      candidate_count_ = trhd_->FilterCount(filter, transaction_key_);
      trhd_->Set(ui::props::kOrder, transaction_key_);
      // The browse starts even when the count is zero, unlike in SelectCandidates, so the refresh
      // below empties the grid.
      trhd_->Browse(filter, ListIndex("lOrder_QMTRHD") <= 0);
      form_->Item("frameQuillmark")
          .Set(ui::props::kCaption,
               TrimBlanks(frame_caption_) + " (" + std::to_string(candidate_count_) + ")");
    }
    transactions_->Set(ui::props::kRedraw, false);
    transactions_->Refresh();
    transactions_->Set(ui::props::kRedraw, true);
    if (!transactions_->Empty()) transactions_->SelectRow(1);
  } catch (const ui::UiException& e) {
    // The exception may have come while redrawing was off; without this the grid would stay
    // frozen.
    transactions_->Set(ui::props::kRedraw, true);
    messages().ClearErrors();
    messages().ShowInfoMsg(messages().GetMsg(kSetupError, std::string(e.what())));
  }
}

// Lists only the statement lines that meet `filter`, in the order of `key`, and selects the first.
// List events are held back meanwhile, since selecting a row would otherwise start a refill. The
// previous suppression state is restored rather than simply cleared, so a caller that had already
// suppressed events keeps them so.
void MatchingEditor::NarrowLines(const std::string& filter, std::int16_t key, bool refill) {
  form_->Item("frameQuillmark").Set(ui::props::kCaption, frame_caption_);
  const bool suppressed = suppress_list_events_;
  const std::int16_t order = line_key_;
  try {
    suppress_list_events_ = true;
    lines_->Set(ui::props::kRedraw, false);
    line_filter_ = filter;
    rimp_->Set(ui::props::kOrder, key);
    rimp_->Browse(filter, true);
    RefreshStatementGrid();
    if (!lines_->Empty()) lines_->SelectRow(1);
    // Must come before the refill, because FillTransactionGrid returns at once while list events
    // are suppressed.
    suppress_list_events_ = suppressed;
    if (refill && !lines_->Empty()) {
      transactions_->ClearRows();
      FillTransactionGrid(true);
    }
  } catch (const ui::UiException& e) {
    suppress_list_events_ = suppressed;
    messages().ClearErrors();
    messages().ShowInfoMsg(messages().GetMsg(kSetupError, std::string(e.what())));
  }
  // Reached after success and failure alike: the remembered line key is put back, so `key` serves
  // this browse only, and redrawing is on again.
  line_key_ = order;
  lines_->Set(ui::props::kRedraw, true);
}

// Passes false for the refill, so the transaction whose amount was picked stays in view beside the
// lines found.
void MatchingEditor::ShowLinesWithAmount() {
  const std::string amount = PlainAmount(PickedField(QM_FIELD(QMTRHD, BANKAMOUNT)));
  NarrowLines(TextCondition(QM_FIELD(QMRIMP, BANKCODE), "=", state().BankCode) + " AND " +
                  Condition(QM_FIELD(QMRIMP, COUNTER), "<", 2000000) + "  AND " +
                  Condition(QM_FIELD(QMRIMP, AMOUNT), "=", amount),
              7, false);
}

void MatchingEditor::ShowQuillmarkClicked() {
  const bool shown = Ticked("chkFillQM");
  Show("pnlSplitter", shown);
  Show("frameQuillmark", shown);
  if (!shown) {
    transactions_->ClearRows();
    return;
  }
  // FillTransactionGrid tests the same tick itself, so it can fill the grid only once the box is
  // on.
  transactions_->Set(ui::props::kReadOnly, true);
  FillTransactionGrid(true);
}


// ---- The transaction's detail

void MatchingEditor::TransactionZoom() {
  if (transactions_->Empty()) return;
  // The current column counts from 1 and the column list from 0. The test for col < 1 has to come
  // first, as it keeps the index from going below zero.
  const int col = transactions_->current_col();
  if (col < 1 || transactions_->column_list()[static_cast<std::size_t>(col - 1)].field !=
                     QM_FIELD(QMTRHD, REFERENCE))
    return;
  Launch("QM6600", TransactionDetailKey(TransactionField(QM_FIELD(QMTRHD, BANKCODE)),
                                        TransactionField(QM_FIELD(QMTRHD, REFERENCE)),
                                        TransactionField(QM_FIELD(QMTRHD, UNIQUIFIER))));
}

// ---- A match group's candidates

std::int32_t MatchingEditor::SelectGroupCandidates(bool free_too) {
  const std::int32_t group = current_group();
  const auto used = [](int n) { return Condition(QM_FIELD(QMTRHD, SWUSED), "=", n); };
  const std::string in_group = Condition(QM_FIELD(QMTRHD, ZQMTMUNIQ), "=", group);
  std::string filter = "(" + TextCondition(QM_FIELD(QMTRHD, BANKCODE), "=", state().BankCode) + ")";
  try {
    const std::int16_t status =
        static_cast<std::int16_t>(groups_source_->FieldValue(QM_FIELD(QMRIMPMM, STATUS)).Int());
    // A group of status 1 ignores the tick, so its reconciled transactions stay listed.
    if (status != 1 && Ticked("chkOnlyReconciled")) filter += " AND (" + Condition(QM_FIELD(QMTRHD, RECONCILED), "=", 0) + ")";
    const bool empty = groups_source_->FieldValue(QM_FIELD(QMRIMPMM, NOENTRIES)).Int() == 0;
    const bool differ =
        AmountUnits(groups_source_->FieldValue(QM_FIELD(QMRIMPMM, BKAMOUNT)).Text()) !=
        AmountUnits(groups_source_->FieldValue(QM_FIELD(QMRIMPMM, QMAMOUNT)).Text());
    // Free transactions, those with no group and SWPLIN 0, are offered while the group is
    // unfinished: with 100.00 on the bank side and 60.00 on the other the amounts differ, so they
    // are included. At 100.00 on both sides, with entries and `free_too` false, only the group's
    // used transactions are listed.
    if (empty || differ || free_too)
      filter += " AND (" + used(0) + " or " + used(1) + ") AND ((" + in_group + ") OR (" +
                Condition(QM_FIELD(QMTRHD, ZQMTMUNIQ), "=", 0) + " AND " +
                Condition(QM_FIELD(QMTRHD, SWPLIN), "=", 0) + "))";
    else
      filter += " AND (" + used(1) + ") AND (" + in_group + ")";
    trhd_->Init();
    transaction_key_ = 13;
    candidate_count_ = trhd_->FilterCount(filter, 13);
    if (candidate_count_ > 0) {
      trhd_->Set(ui::props::kOrder, 13);
      trhd_->Browse(filter, ListIndex("lOrder_QMTRHD") <= 0);
      return candidate_count_;
    }
  } catch (const ui::UiException& e) {
    candidate_count_ = 0;
    messages().ClearErrors();
    messages().ShowInfoMsg(e.what());
  }
  // Shared by an empty result and an error, so rows of an earlier group do not remain.
  transactions_->ClearRows();
  return 0;
}

// Shows the group's candidates and selects the first transaction that already belongs to it. With
// no groups and no group on the line the grid is cleared; otherwise group 0 leaves it as it is.
void MatchingEditor::ShowGroupTransaction() {
  const std::int32_t group = current_group();
  if (groups_->Empty() && LineInt(QM_FIELD(QMRIMP, MTMUNIQ)) == 0) {
    transactions_->ClearRows();
    return;
  }
  if (group == 0) return;
  // Held until the row is selected, so the editor does not react to the steps in between.
  events_suppressed_ = true;
  transactions_->Set(ui::props::kRedraw, false);
  const std::int32_t found = SelectGroupCandidates(true);
  transactions_->Set(ui::props::kRedraw, true);
  if (found > 0) {
    transactions_->Refresh();
    const int col = transactions_->ColumnOf(QM_FIELD(QMTRHD, ZQMTMUNIQ));
    // Row 1 is the fallback when only free transactions were found.
    int row = 1;
    for (int r = 1; r <= transactions_->RowCount(); ++r) {
      if (std::atoi(transactions_->FieldText(r, col).c_str()) == group) {
        row = r;
        break;
      }
    }
    transactions_->SelectRow(row);
  }
  events_suppressed_ = false;
}

}  // namespace screens::matching
