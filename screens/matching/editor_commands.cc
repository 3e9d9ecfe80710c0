/*
 * Carries out the matching editor's commands: posting, batching, renumbering, refreshing matches,
 * selecting lines for a batch, opening other screens and filtering the cash book. The commands
 * that work on the lines copy the editor's choices into the state shared with the screen, call the
 * screen to do the work and then load the lists again. The copy has to come before the call, or
 * the state would still hold earlier choices. Where rows are rebuilt, a bookmark taken beforehand
 * brings the user back to the same line.
 */
#include "editor_commands.h"

#include <cstdint>
#include <string>

#include "QMBANK/layout.h"
#include "QMRIMP/layout.h"
#include "QMTRHD/layout.h"
#include "editor_filters.h"
#include "screens/reconciliation/enquiry_texts.h"
#include "screens/framework/field_names.h"
#include "screens/framework/filter_texts.h"
#include "host/db/filter.h"
#include "host/ui/desktop.h"
#include "matching_editor.h"
#include "matching_rules.h"
#include "matching_texts.h"
#include "screens/framework/small_forms.h"

namespace screens::matching {

namespace QMBANK = qm::setup::QMBANK;
namespace QMRIMP = qm::matching::QMRIMP;
namespace QMTRHD = qm::transactions::QMTRHD;

namespace ui = host::ui;
using ui::Value;
using framework::Condition;
using framework::TextCondition;

namespace {

// The commands' messages of the module library.
constexpr std::int32_t kRenumbered = 24000, kRenumberFailed = 24001;
constexpr std::int32_t kRenumberCategory = 24002, kRenumberAll = 24003;
constexpr std::int32_t kBatchVariance = 24030, kBatchSelected = 24031;
constexpr char kNothingSelectedForBatch[] =
    "No unmatched line is selected for a batch. Choose the view \"No Match\", select the lines "
    "for the batch (All On, or a line's Select For Batch box) and press Batch again.";
constexpr std::int32_t kRefreshQuestion = 24087;

}  // namespace

EditorCommands::EditorCommands(MatchingEditor& editor) : editor_(editor), screen_(editor.screen()) {}

MatchingState& EditorCommands::state() const { return screen_.state(); }

// Lines in a Pairline batch not yet posted have no cash book entry to
// reconcile: posting the reconciliation before the batch leaves them out.
// The user is told to post the batch first and posts now only on Yes.
bool EditorCommands::PostDespiteUnpostedBatches() {
  std::string filter = TextCondition(QM_FIELD(QMRIMP, BANKCODE), "=", state().BankCode) +
                       " AND " + Condition(QM_FIELD(QMRIMP, SWFORBATCH), "=", 2);
  const std::string category = TrimBlanks(editor_.category());
  if (!category.empty()) filter += " AND " + TextCondition(QM_FIELD(QMRIMP, CATEGORY), "=", category);
  std::int32_t waiting = 0;
  try {
    // A count that fails leaves waiting at 0, and the posting goes on without the question.
    waiting = editor_.line_search().FilterCount(filter, 0);
  } catch (const ui::UiException&) {
    editor_.messages().ClearErrors();
  }
  if (waiting == 0) return true;
  const std::string question =
      std::to_string(waiting) + (waiting == 1 ? " line is" : " lines are") +
      " in a Pairline batch that is not posted yet. Post the batch first (Batch List, Post), then "
      "Post Plin: posted now, the reconciliation leaves these lines unreconciled. Post the "
      "reconciliation anyway?";
  return editor_.messages().AskYesNo(question, {}, 256) == ui::kAnswerYes;
}

void EditorCommands::Post() {
  state().editor = editor_.Choices();
  // Three checks can end the command before anything is posted: the posting lock, then unposted
  // batches, then the question itself.
  if (!framework::PassPostingLock(screen_.services(), &editor_.form(), editor_.wait_pause)) return;
  if (!PostDespiteUnpostedBatches()) return;
  const std::string question = editor_.category().empty()
                                   ? editor_.Msg(kPostQuestion)
                                   : editor_.messages().GetMsg(kPostCategoryQuestion, editor_.category());
  const std::int16_t answer = screen_.AskDialog(DialogQuestion::kPost, question);
  if (answer == kDialogNo) {
    editor_.messages().ShowErrors();
    return;
  }
  // Any answer but No posts. The flag is written each time, so a plain post also clears what an
  // earlier post and lock left set.
  state().LockTransactionsOnPost = answer == kDialogPostAndLock;
  screen_.PostMatchedLines(editor_.category());
  // Posting ends in the view of all lines. ApplyOption follows the new list index and comes before
  // the reading, so that the lines are read for that view.
  if (editor_.option() != kOptionAll) {
    editor_.SetListIndex("lOptions", kOptionAll);
    editor_.ApplyOption();
    editor_.RefreshStatementLines(false);
  } else {
    editor_.RefreshStatementLines(false);
  }
  editor_.FilterMatchGroups();
  editor_.LoadBankTotals();
  editor_.ShowBalances();
  editor_.messages().ShowErrors();
}

// Which lines Batch turns into a batch: the No Match view's selected
// lines, the variance of the lines matched in error in their view and in
// the multiple mode; in another view the selected unmatched lines, else
// the selected lines matched in error. None selected: what to do.
std::optional<bool> EditorCommands::BatchOfSelectedLines() {
  const int opt = editor_.option();
  // True stands for unmatched lines, false for lines matched in error, and no value for nothing to
  // batch. Here the mode or view settles the kind without counting the selected lines.
  if (editor_.multiple() || opt == kOptionMatchedError) return false;
  if (opt == kOptionNoMatch) return true;
  const std::string category = TrimBlanks(editor_.category());
  auto selected = [&](bool unmatched) {
    try {
      return editor_.line_search().FilterCount(SelectedForBatchFilter(state().BankCode, category, unmatched),
                                               0) > 0;
    } catch (const ui::UiException&) {
      editor_.messages().ClearErrors();
      return false;
    }
  };
  // Unmatched lines win when both kinds are selected: with three unmatched and two in error the
  // answer is true, and the two are not even counted.
  if (selected(true)) return true;
  if (selected(false)) return false;
  editor_.messages().ShowInfoMsg(kNothingSelectedForBatch);
  return std::nullopt;
}

void EditorCommands::Batch() {
  const std::optional<bool> unmatched = BatchOfSelectedLines();
  if (!unmatched.has_value()) return;
  if (editor_.messages().AskYesNo(editor_.Msg(*unmatched ? kBatchSelected : kBatchVariance)) !=
      ui::kAnswerYes)
    return;
  // The mark stays empty when the grid has no lines or the bookmark can't be read; the batch goes
  // on regardless.
  Value mark;
  try {
    if (!editor_.lines().Empty()) mark = editor_.line_source().RecordBookMark();
  } catch (const ui::UiException&) {
  }
  // Batches are made with the lines in the list's first order. Changing the order reloads them, so
  // the bookmark taken before is dropped.
  if (editor_.ListIndex("lOrder_QMRIMP") != 0) {
    editor_.SetListIndex("lOrder_QMRIMP", 0);
    editor_.RefreshStatementLines(false);
    mark = Value();
  }
  // Both frames stay disabled during the work. The catch below falls through to the lines that
  // enable them again, so a batch that fails there does not leave them locked.
  editor_.Enable("frameImport", false);
  editor_.Enable("frameQuillmark", false);
  try {
    state().editor = editor_.Choices();
    // The batch's kind follows the lines batched, whatever the view.
    state().editor.selection = *unmatched ? kOptionNoMatch : kOptionMatchedError;
    // Cleared first, so that a value found after GenerateBatches comes from this run; the editor
    // then ends on that line instead of the bookmarked one.
    state().InvalidRec = 0;
    screen_.GenerateBatches();
    editor_.FilterMatchGroups();
    // List events are held back while the rows are replaced and the position restored. The catch
    // releases them too, since the error may come in between.
    editor_.SuppressListEvents(true);
    editor_.RefreshStatementGrid();
    editor_.ReturnTo(mark);
    editor_.SuppressListEvents(false);
    if (state().InvalidRec != 0) editor_.GoToLine(state().InvalidRec);
  } catch (const ui::UiException&) {
    editor_.SuppressListEvents(false);
    editor_.messages().ClearErrors();
  }
  editor_.Enable("frameImport", true);
  editor_.Enable("frameQuillmark", true);
}

void EditorCommands::Renumber() {
  const std::string question = editor_.category().empty()
                                   ? editor_.Msg(kRenumberAll)
                                   : editor_.messages().GetMsg(kRenumberCategory, editor_.category());
  if (editor_.messages().AskYesNo(question, {}, 256) != ui::kAnswerYes) return;
  // Set only after the last step, so an error in the bookmark, the renumbering or the redraw leads
  // to the failure message.
  bool done = false;
  try {
    Value mark;
    if (!editor_.lines().Empty()) mark = editor_.line_source().RecordBookMark();
    state().editor = editor_.Choices();
    screen_.RenumberLines();
    editor_.RefreshStatementGrid();
    editor_.ReturnTo(mark);
    done = true;
  } catch (const ui::UiException&) {
    editor_.messages().ClearErrors();
  }
  if (done)
    editor_.messages().ShowInfoMsg(editor_.Msg(kRenumbered));
  else
    editor_.messages().ShowErrorMsg(editor_.Msg(kRenumberFailed));
}

void EditorCommands::Refresh() {
  if (editor_.messages().AskYesNoLogged(editor_.Msg(kRefreshQuestion)) != ui::kAnswerYes) {
    editor_.messages().ShowErrors();
    return;
  }
  state().editor = editor_.Choices();
  screen_.RefreshMatches(editor_.category());
  if (editor_.option() != kOptionAll) {
    editor_.SetListIndex("lOptions", kOptionAll);
    editor_.ApplyOption();
  }
  editor_.RefreshStatementLines(false);
  editor_.LoadBankTotals();
  editor_.ShowBalances();
  editor_.messages().ShowErrors();
}

void EditorCommands::Toggle(bool all_on) {
  if (editor_.read_only()) return;
  Value mark;
  try {
    if (!editor_.lines().Empty()) mark = editor_.line_source().RecordBookMark();
  } catch (const ui::UiException&) {
  }
  state().editor = editor_.Choices();
  screen_.ToggleBatchSelection(all_on);
  // Events are held until the bookmarked line is current again, so the redraw does not act like
  // the user moving through the list.
  editor_.SuppressListEvents(true);
  editor_.RefreshStatementGrid();
  editor_.ReturnTo(mark);
  editor_.SuppressListEvents(false);
}

void EditorCommands::BatchList() {
  editor_.Launch("QM1100", kBatchListKey);
  editor_.RefreshStatementLines(false);
  // With no lines listed the tick is taken off, and the click handler is called directly so that
  // the editor follows the box.
  if (editor_.lines().Empty() && editor_.Ticked("chkFillQM")) {
    editor_.form().Item("chkFillQM").Set(ui::props::kValue, 0);
    editor_.ShowQuillmarkClicked();
  }
  editor_.FilterMatchGroups();
}

void EditorCommands::History() {
  editor_.Launch("QM6206",
                 HistoryKey(TrimBlanks(screen_.bank().FieldValue(QM_FIELD(QMBANK, BANKCODE)).Text())));
}

void EditorCommands::Print() { editor_.Launch("QM6400", PrintKey(state().BankCode, state().RulesTemplate)); }

void EditorCommands::Enquiry() {
  editor_.Launch("QM6500", EnquiryKey(state().BankCode));
  host::desktop::UiSession* session = screen_.UISession();
  if (session == nullptr) return;
  std::string value;
  // The reference picked in the enquiry is read from a user preference. A result other than 0
  // means none was read, and the grids stay as they are.
  if (session->ReadUserPreference(reconciliation::kEnquirySelectionProgram,
                                  reconciliation::kEnquirySelectionKey, &value) != 0)
    return;
  const reconciliation::EnquirySelection chosen = reconciliation::ParseEnquirySelection(value);
  if (chosen.grid == reconciliation::kGridNone) return;
  const std::string wanted = TrimBlanks(chosen.reference);
  ui::ViewGrid& grid = chosen.grid == reconciliation::kGridTop ? editor_.lines() : editor_.transactions();
  editor_.set_events_suppressed(true);
  const int col = grid.ColumnOf(QM_FIELD(QMTRHD, REFERENCE));
  for (int row = 1; row <= grid.RowCount(); ++row) {
    // Trimmed texts are compared and the first equal row wins: with the reference on rows 3 and 7,
    // row 3 is selected. No match leaves the selection alone.
    if (TrimBlanks(grid.FieldText(row, col)) == wanted) {
      const bool suppressed = editor_.SuppressListEvents(true);
      grid.SelectRow(row);
      editor_.SuppressListEvents(suppressed);
      if (&grid == &editor_.lines()) {
        // With events held back, the new statement line does not bring up its transactions by
        // itself, so they are filled here.
        editor_.transactions().ClearRows();
        editor_.FillTransactionGrid(true);
      }
      break;
    }
  }
  editor_.set_events_suppressed(false);
}

void EditorCommands::Filter() {
  if (editor_.show_filter_dialog) {
    editor_.show_filter_dialog(editor_);
  } else {
    CashBookFilterDialog dialog(screen_, state().cash_filter);
    dialog.Show(&editor_.form());
  }
  // Done after either dialog and however it was closed, as no result of theirs is checked.
  editor_.ReapplyTransactionFilter(false);
}

}  // namespace screens::matching
