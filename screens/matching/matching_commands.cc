// The whole-bank commands the matching editor runs through the screen
// (posting the reconciliation, batches and their automatic posting,
// renumbering, refreshing the matches, batch marks on and off) and the
// confirmation dialog frmDialog.
#include "QMPLIN/layout.h"
#include "QMPOST/layout.h"
#include "QMZQOPTI/layout.h"
#include "screens/framework/field_names.h"
#include "host/ui/names.h"
#include "matching_rules.h"
#include "matching_texts.h"
#include "statement_matching_screen.h"

namespace screens::matching {

namespace QMPOST = qm::posting::QMPOST;

namespace ui = host::ui;
namespace P = qm::matching::QMPLIN;
namespace O = qm::matching::QMZQOPTI;
using ui::Value;

namespace {

// Activates a data source the screen opens only for one command.
void Activate(framework::ScreenShell& screen, ui::DataSource& ds) {
  if (ds.active()) return;
  ds.Set(ui::props::kProgramName, screen.row().program_id);
  ds.SetSession(&screen.UISession()->session(), screen.company_link()->handle());
  ds.Set(ui::props::kActive, true);
}

void Deactivate(ui::DataSource& ds) {
  try {
    if (ds.active()) ds.Set(ui::props::kActive, false);
  } catch (const ui::UiException&) {
  }
}

}  // namespace

void StatementMatchingScreen::PostMatchedLines(const std::string& category) {
  try {
    PutPlin(P::CATEGORY, Value(category), false);
    // Locking the reconciled transactions needs the lock right.
    PutPlin(P::SWLCKTRNS, Value(state_.LockRight && state_.LockTransactionsOnPost ? 1 : 0), false);
    RunCommand(7);
  } catch (const ui::UiException&) {
  }
  messages().ShowErrors();
}

void StatementMatchingScreen::GenerateBatches() {
  // Set for the whole run, retries included; cleared on every way out.
  struct Busy {
    bool& flag;
    explicit Busy(bool& f) : flag(f) { flag = true; }
    ~Busy() { flag = false; }
  } busy(state_.BatchRunBusy);
  const EditorChoices& editor = state_.editor;
  try {
    for (;;) {
      PutPlin(P::CATEGORY, Value(TrimBlanks(editor.category)), false);
      PutPlin(P::CREATEKEY, Value(CreateKeyOfSort(editor.sort)), false);
      PutPlin(P::CREATEORD, Value(editor.order == 0 ? 1 : 0), false);
      PutPlin(P::BATCHTYPE, Value(BatchTypeOfSelection(editor.selection)), false);
      PutPlin(P::BATCHID, Value("000000"), false);
      PutPlin(P::AMOUNT, Value(0), false);
      const std::int32_t status = RunCommand(6);
      if (BatchRunBlocked(status)) {
        // What the view posted is said by the question.
        messages().ClearErrors();
        if (messages().AskRetryCancel(messages().GetMsg(BlockedRunMessage(status))) ==
            ui::kAnswerRetry) {
          continue;
        }
        break;
      }
      // A run stopped at a refused line names it in INVALIDREC (the view
      // answers the selection's status), so the line is handed to the
      // editor whatever the status says.
      const std::int32_t invalid = Plin(P::INVALIDREC).Int();
      state_.InvalidRec = invalid;
      if (invalid != 0 || status != 0) break;
      const std::string batch = PlinText(P::BATCHID);
      if (NoBatchMade(batch)) {
        messages().ShowInfoMsg("", kNoBatchEntries);
      } else {
        messages().ShowInfoMsg("", kBatchGenerated, Value(batch));
        AutoPostBatch();
      }
      break;
    }
  } catch (const ui::UiException&) {
  }
  messages().ShowErrors();
}

void StatementMatchingScreen::AutoPostBatch() {
  bool post = false;
  try {
    Activate(*this, *options_);
    // The options record keeps the switch as AUTOPOSTQM.
    if (options_->GoTop()) post = options_->FieldValue(FieldId(O::AUTOPOSTQM)).Int() != 0;
  } catch (const ui::UiException&) {
    messages().ShowErrors();
  }
  Deactivate(*options_);
  if (post) PostGeneratedBatch();
}

bool StatementMatchingScreen::PostGeneratedBatch() {
  bool posted = false;
  try {
    Activate(*this, *post_);
    const Value bank = Value(PlinText(P::BANKCODE));
    const Value batch = Value(PlinText(P::BATCHID));
    // A put of SWGETRANGE fills the range with every ready batch, so it
    // goes first and the bank's batch is put over it.
    post_->Put(QM_FIELD(QMPOST, POSTTYPE), Value(0), false);
    post_->Put(QM_FIELD(QMPOST, SWGETRANGE), Value(0), false);
    post_->Put(QM_FIELD(QMPOST, BANKCODEFR), bank, false);
    post_->Put(QM_FIELD(QMPOST, BANKCODETO), bank, false);
    post_->Put(QM_FIELD(QMPOST, BATCHIDFR), batch, false);
    post_->Put(QM_FIELD(QMPOST, BATCHIDTO), batch, false);
    CommandProgress progress(*this);
    post_->Process();
    posted = post_->LastReturnCode() == 0;
  } catch (const ui::UiException&) {
    posted = false;
  }
  messages().ShowErrors();
  Deactivate(*post_);
  return posted;
}

void StatementMatchingScreen::RenumberLines() {
  try {
    PutPlin(P::CATEGORY, Value(TrimBlanks(state_.editor.category)), false);
    PutPlin(P::IMPSTATUS, Value(StatusOfSelection(state_.editor.selection)), false);
    RunCommand(9);
  } catch (const ui::UiException&) {
  }
  messages().ShowErrors();
}

void StatementMatchingScreen::RefreshMatches(const std::string& category) {
  try {
    PutPlin(P::CATEGORY, Value(category), false);
    std::int32_t status = RunCommand(13);
    if (status == 0 && control().Item("fecQMPLIN_SWAMOUNTS").Get(ui::props::kValue).Int() == 1)
      status = RunCommand(3);
    if (status == 0) messages().ShowInfoMsg(messages().GetMsg(kRefreshed));
  } catch (const ui::UiException&) {
  }
  messages().ShowErrors();
}

void StatementMatchingScreen::ToggleBatchSelection(bool all_on) {
  try {
    // The view holds the screen's bank already (the field edit control is
    // bound to it): putting it again would load the bank anew.
    PutPlin(P::BATCHTYPE, Value(1), false);
    PutPlin(P::CATEGORY, Value(TrimBlanks(state_.editor.category)), false);
    PutPlin(P::IMPSTATUS, Value(StatusOfSelection(state_.editor.selection)), false);
    RunCommand(all_on ? 11 : 12);
  } catch (const ui::UiException&) {
  }
  messages().ShowErrors();
}

// ---- frmDialog

std::int16_t StatementMatchingScreen::AskDialog(DialogQuestion question, const std::string& text,
                                                bool ticked) {
  const bool group = question == DialogQuestion::kMultipleMatch;
  ui::Form& form = desktop().NewForm("frmDialog");
  form.Set(ui::props::kCaption, std::string(row().fallback_title));
  form.Move(0, 0, 5400, 2280);
  ui::Control& message = form.Add(ui::ControlKind::kLabel, "lblMsg");
  message.Move(240, 180, 4920, 780);
  message.Set(ui::props::kCaption, text);
  ui::Control& box = form.Add(ui::ControlKind::kCheckBox, "chkLocktransactions");
  box.Move(240, 1020, 4920, 300);
  box.Set(ui::props::kCaption, group ? messages().GetMsg(kShowMessageAgain)
                                     : Text(kLockCaption, "Lock Transactions on Posting"));
  box.Set(ui::props::kValue, group && ticked ? 1 : 0);
  // Locking is offered only with its right; the group question's box is
  // about the message and always shown.
  box.Set(ui::props::kVisible, group || state_.LockRight);
  std::int16_t answer = kDialogNo;
  ui::Control& yes = form.Add(ui::ControlKind::kCommandButton, "APP_Yes_Button");
  yes.Move(1440, 1500, 1200, 360);
  yes.Set(ui::props::kCaption, Text(kYesCaption, "Yes"));
  yes.Set(ui::props::kDefault, true);
  yes.On(ui::events::kClick, [&](ui::Event&) {
    const bool checked = box.Get(ui::props::kValue).Int() != 0;
    answer = group ? kDialogNewGroup
                   : (checked && state_.LockRight ? kDialogPostAndLock : kDialogPost);
    form.Hide();
  });
  ui::Control& no = form.Add(ui::ControlKind::kCommandButton, "APP_No_Button");
  no.Move(2760, 1500, 1200, 360);
  no.Set(ui::props::kCaption, Text(kNoCaption, "No"));
  no.Set(ui::props::kCancel, true);
  no.On(ui::events::kClick, [&](ui::Event&) {
    answer = kDialogNo;
    form.Hide();
  });
  try {
    form.Show(true, &control());
  } catch (const ui::UiException&) {
    answer = kDialogNo;
  }
  if (group) state_.ShowMultipleMatchMessage = box.Get(ui::props::kValue).Int() != 0;
  desktop().DestroyForm(form);
  return answer;
}

}  // namespace screens::matching
