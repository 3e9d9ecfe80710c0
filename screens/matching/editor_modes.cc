// The matching editor's two modes: the grids arranged for single or
// multiple matching and the switch between them.
#include <string>

#include "QMRIMP/layout.h"
#include "QMTRHD/layout.h"
#include "screens/framework/field_names.h"
#include "hand_matching.h"
#include "host/ui/names.h"
#include "matching_editor.h"
#include "matching_rules.h"
#include "matching_texts.h"

namespace screens::matching {

namespace QMRIMP = qm::matching::QMRIMP;
namespace QMTRHD = qm::transactions::QMTRHD;

namespace ui = host::ui;
using ui::Value;

namespace {

constexpr char kNewGroupPrompt[] =
    "In order to continue in Multiple Match mode, please click on the  Multiple Match ID column "
    "to create a new Multiple Match ID.";

}  // namespace

double MatchingEditor::ImportFrameBottom() const {
  const ui::Control& frame = form_->Item("frameImport");
  return frame.Get(ui::props::kTop).Number() + frame.Get(ui::props::kHeight).Number();
}

// Clears the statement and cash book rows in both modes, so the caller has to fill them
// afterwards. The option is read here, so it must be settled before the call. Redraw is off
// meanwhile, to spare the user the intermediate states.
void MatchingEditor::ArrangeGridsForMode() {
  for (ui::ViewGrid* g : {lines_, transactions_, groups_}) g->Set(ui::props::kRedraw, false);
  transactions_->ClearRows();
  lines_->ClearRows();
  const int opt = option();
  const double top = groups_->Get(ui::props::kTop).Number();
  if (multiple_) {
    Show("frameToggleBtch", false);
    groups_->Set(ui::props::kVisible, true);
    const double below = top + groups_->Get(ui::props::kHeight).Number() + 60;
    lines_->Set(ui::props::kTop, below);
    lines_->Set(ui::props::kHeight, ImportFrameBottom() - 160 - below);
    // Multiple matching needs the cash book panel, so it is ticked on here, and its sort and order
    // lists are locked.
    form_->Item("chkFillQM").Set(ui::props::kValue, 1);
    Enable("lSort_QMTRHD", false);
    Enable("lOrder_QMTRHD", false);
    for (const char* f :
         {QM_FIELD(QMTRHD, SWUSED), QM_FIELD(QMRIMP, MTMUNIQ), QM_FIELD(QMRIMP, SWMTMERROR)})
      ShowColumn(f, true);
    for (const char* f :
         {QM_FIELD(QMRIMP, QMREF), QM_FIELD(QMRIMP, QMAMOUNT), QM_FIELD(QMRIMP, SHOWSTATUS)})
      ShowColumn(f, false);
    ShowColumn("fldVariance", opt == kOptionMatchedError || opt == kOptionBatches);
    ShowColumn(QM_FIELD(QMRIMP, SWFORBATCH), opt == kOptionMatchedError);
  } else {
    Enable("lSort_QMTRHD", true);
    Enable("lOrder_QMTRHD", true);
    // The batch toggles and the SWFORBATCH column below follow the same two options, so the
    // buttons appear only where their marks can be seen.
    Show("frameToggleBtch", opt == kOptionNoMatch || opt == kOptionMatchedError);
    groups_->Set(ui::props::kVisible, false);
    lines_->Set(ui::props::kTop, top);
    lines_->Set(ui::props::kHeight, ImportFrameBottom() - 160 - top);
    ShowColumn(QM_FIELD(QMTRHD, SWUSED), false);
    for (const char* f : {QM_FIELD(QMRIMP, QMREF), QM_FIELD(QMRIMP, QMAMOUNT),
                          QM_FIELD(QMRIMP, SHOWSTATUS), "fldVariance"})
      ShowColumn(f, true);
    ShowColumn(QM_FIELD(QMRIMP, SWFORBATCH), opt == kOptionNoMatch || opt == kOptionMatchedError);
    ShowColumn(QM_FIELD(QMRIMP, SWMTMERROR), false);
  }
  for (ui::ViewGrid* g : {lines_, transactions_, groups_}) g->Set(ui::props::kRedraw, true);
}

void MatchingEditor::ModeClicked(bool multiple) {
  // Setting OptMode below may report a click of its own; multiple_ already has the new value by
  // then, so that call ends here.
  if (multiple_ == multiple) return;
  multiple_ = multiple;
  form_->Item("OptMode", multiple ? 1 : 0).Set(ui::props::kValue, true);
  Show("fecQMZQDF_CATEGORY", !multiple);
  // The other options do not carry over into multiple mode and fall back to All. This precedes
  // ArrangeGridsForMode, which chooses columns by option.
  if (multiple && option() != kOptionAll && option() != kOptionNoMatch) {
    SetListIndex("lOptions", kOptionAll);
    ApplyOption();
  }
  SetEditorHelpIds();
  // Restores the earlier value and not plain false, so the switch can run inside a caller that
  // suppresses events itself.
  const bool suppressed = suppress_list_events_;
  suppress_list_events_ = true;
  ArrangeGridsForMode();
  suppress_list_events_ = suppressed;
  FilterMatchGroups();
  if (on_mode_change) on_mode_change(*this, multiple);
  // In multiple mode the lines depend on a group, so without one there is nothing to select yet.
  if (!(multiple && groups_->Empty())) RefreshStatementLines(true);
  if (!multiple) {
    FillTransactionGrid(true);
    return;
  }
  SetListIndex("lSort_QMTRHD", 1);
  if (groups_->Empty()) {
    // With no group to stand on, the user is asked and may create one at once. A read-only editor,
    // or one with the question turned off, gets just the prompt.
    if (!read_only() && state().ShowMultipleMatchMessage) {
      if (screen_.AskDialog(DialogQuestion::kMultipleMatch, Msg(kNewGroupQuestion), true) ==
          kDialogNewGroup)
        CreateMultipleMatchGroup();
    } else {
      messages().ShowInfoMsg(kNewGroupPrompt);
    }
  } else {
    // Selecting the first group gives the two calls after it a group whose line and transaction
    // they can show.
    groups_->SelectRow(1);
    ShowGroupStatementLine();
    ShowGroupTransaction();
  }
}

}  // namespace screens::matching
