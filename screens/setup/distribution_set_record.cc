// The distribution sets screen's set: its method and the controls it
// enables, the header's and lines' events, a set loaded with its lines,
// New, Delete, Save and Calculate.
#include "distribution_sets_screen.h"

#include <cctype>

#include "QMDISTD/layout.h"
#include "QMDISTH/layout.h"
#include "distribution_tax_form.h"
#include "screens/framework/field_names.h"
#include "host/core/decimal.h"
#include "host/core/text.h"
#include "host/db/filter.h"
#include "host/ui/field_edit.h"
#include "host/ui/names.h"
#include "screens/framework/list_fields.h"
#include "modules/gl_layout.h"
#include "modules/tx_layout.h"
#include "screens/framework/system_manager.h"
#include "screens/batch-entry/tax_class_editor.h"
#include "distribution_sets_parts.h"

namespace screens::setup {

namespace ui = host::ui;
namespace H = qm::setup::QMDISTH;
namespace D = qm::setup::QMDISTD;
using framework::kSaveButton;
using host::core::Trimmed;
using ui::Value;
using namespace distribution_sets_parts;

namespace {

// Messages.
constexpr std::int32_t kDistAskDelete = 20800;
constexpr std::int32_t kDistAskAdd = 20804;
constexpr std::int32_t kDistAskSave = 20805;
constexpr std::int32_t kDistDeleteFailed = 20808;

}  // namespace

// ---- The set

std::int32_t DistributionSetsScreen::Method() {
  // Answers 0 when the header source is inactive or the read fails. 0 equals neither kAmountsTyped
  // (1) nor kByPercentage (2), so callers then treat the amounts as not typed and offer no
  // percentages.
  try {
    return header_->active() ? header_->FieldValue(QM_FIELD(H, CODEMETH)).Int() : 0;
  } catch (const ui::UiException&) {
    messages().ClearErrors();
    return 0;
  }
}

// An event for which PutField names no field is ignored. A typed key never marks the set changed:
// it either loads another set or does nothing, as OtherKeyTyped decides against current_code_. Any
// other field counts as an edit.
void DistributionSetsScreen::HeaderChanged(ui::Event& e) {
  const std::string field = PutField(e);
  if (field.empty()) return;
  if (field == QM_FIELD(H, DISTCODE)) {
    std::string code;
    if (OtherKeyTyped(*header_, QM_FIELD(H, DISTCODE), current_code_, &code))
      LoadDistributionSet(code);
    return;
  }
  MarkChanged();
  // The method decides which columns can be typed or seen, so the grid is redrawn after the states
  // are applied.
  if (field == QM_FIELD(H, CODEMETH)) {
    ApplyMethodStates();
    grid_->Refresh();
  }
  ShowHeader();
}

// args[0] is the reason and args[1] the field, if there is one. Events raised while the screen
// itself works on the lines are dropped by the busy() test; without it, loading or clearing a set
// would mark it changed.
void DistributionSetsScreen::LinesChanged(ui::Event& e) {
  if (busy() || e.args.empty()) return;
  const std::int32_t reason = e.args[0].Int();
  const std::string field = Upper(Arg(e, 1));
  // The set's code in a line is its key, not something edited there, so a put of it leaves the set
  // unmarked.
  if (reason == ui::kReasonField && field == QM_FIELD(H, DISTCODE)) return;
  if (reason == ui::kReasonField || reason == ui::kReasonInsert || reason == ui::kReasonUpdate ||
      reason == ui::kReasonDelete) {
    MarkChanged();
  }
  if (reason == ui::kReasonField && field == QM_FIELD(D, SRCECODE)) {
    // The first line of an empty set gives the class type its source's.
    if (header_->FieldValue(QM_FIELD(H, CNTENTR)).Int() == 0) TakeSourceTaxType();
  }
  ShowHeader();
}

// Busy is held while the controls are filled from the header, since filling them is no edit.
void DistributionSetsScreen::ShowHeader() {
  Busy busy(*this);
  ShowFieldControls();
  framework::ShowListField(control().Item(kDistMethod), *header_, QM_FIELD(H, CODEMETH));
}

// Makes the given code the remembered set and shows it, stored or new. An empty code leads to the
// screen without a set. ApplyMethodStates has to follow SetState, because it reads state() to
// decide whether Delete is enabled.
void DistributionSetsScreen::LoadDistributionSet(const std::string& typed) {
  // The trimmed copy is taken before current_code_ is assigned: DiscardChanges passes
  // current_code_ itself as the argument.
  const std::string code = Trimmed(typed);
  if (code.empty() && current_code_.empty() && state() == RecordState::kNone) return;
  Busy busy(*this);
  current_code_ = code;
  messages().ClearErrors();
  // No code: the lines and header are emptied and the controls disabled. ClearSetControls runs
  // once more after SetState, so that its disabled controls stand whatever SetState did to them.
  if (code.empty()) {
    SetSaveEnabled(false);
    ResetLineGrid();
    ClearSetControls();
    SetState(RecordState::kNone);
    ClearSetControls();
    return;
  }
  // The header first: reading it drops the lines' pending changes, which
  // belong to the set shown before.
  header_->Put(QM_FIELD(H, DISTCODE), Value(code), false);
  // When no header is stored under the code, Init starts a fresh record, and the code is put once
  // more so that this record carries the key.
  if (!header_->Read()) {
    header_->Init();
    header_->Put(QM_FIELD(H, DISTCODE), Value(code), false);
  }
  // A set without stored lines is a new one, whatever Calc Dist. stored of
  // its header before.
  const bool stored = FetchSetLines(code);
  SetState(stored ? RecordState::kStored : RecordState::kNew);
  adjustment_set_ = header_->FieldValue(QM_FIELD(H, ADJLINE)).Int() != 0;
  ApplyMethodStates();
  ShowHeader();
  ui::Control& description = control().Item(DistControl(QM_FIELD(H, DISTDESC)));
  if (!stored && description.CanTakeFocus()) control().SetFocus(description);
}

// Selects the lines of the set and tells whether there is at least one. After an exception the
// answer is what GoTop had given by then, so a failing select counts as no lines and a failing
// refresh does not undo a line already found.
bool DistributionSetsScreen::FetchSetLines(const std::string& code) {
  grid_->ClearRows();
  bool found = false;
  try {
    lines_->FilterSelect(LinesFilter(code), true, 0, 1);
    found = lines_->GoTop();
    // The tax type is looked up from the current line, so this comes right after GoTop has placed
    // the view on the first one.
    if (found) TakeSourceTaxType();
    grid_->Refresh();
  } catch (const ui::UiException& e) {
    messages().ShowErrorMsg("Error retrieving Distribution Set details. " + e.error().description);
  }
  return found;
}

// Sets class_type_ from the source of the current line. Type 2 gives 2 and any other type but 0
// gives 1, so a 3 would become 1; a 0 leaves class_type_ as it was. A lookup handle of 0 means
// none is registered, and a failed lookup keeps the old type too.
void DistributionSetsScreen::TakeSourceTaxType() {
  try {
    if (source_type_lookup_ == 0) return;
    const std::int32_t type = lines_->GetLookupValue(source_type_lookup_).Int();
    if (type != 0) class_type_ = type == 2 ? 2 : 1;
  } catch (const ui::UiException&) {
    messages().ClearErrors();
  }
}

// Typed amounts (1): the amount column is editable, the total is disabled and Calc Dist. hidden.
// By percentage (2): the percentage column and its total appear, the set's total can be typed and
// Calc Dist. spreads it. Other methods are like 2 without the percentages.
void DistributionSetsScreen::ApplyMethodStates() {
  const std::int32_t method = Method();
  ui::Form& f = control();
  f.Item(DistControl(QM_FIELD(H, DISTDESC))).Set(ui::props::kEnabled, true);
  f.Item(kDeleteButton).Set(ui::props::kEnabled, state() == RecordState::kStored);
  f.Item(DistControl(QM_FIELD(H, TOTDIST))).Set(ui::props::kEnabled, method != kAmountsTyped);
  Shown(kDistCalc, method != kAmountsTyped);
  f.Item(kDistCalc).Set(ui::props::kEnabled, true);
  Shown(DistControl(QM_FIELD(H, TOTPCT)), method == kByPercentage);
  // The total percentage is only shown, under no method typed.
  f.Item(DistControl(QM_FIELD(H, TOTPCT))).Set(ui::props::kEnabled, false);
  // The grid's kCanEdit handler refuses the amount under the same condition; change both together.
  grid_->Column(QM_FIELD(D, DFAMOUNT)).editable = method == kAmountsTyped;
  grid_->Column(QM_FIELD(D, DISTPCT)).visible = method == kByPercentage;
  f.Item(kDistMethod).Set(ui::props::kEnabled, true);
  grid_->Set(ui::props::kEnabled, true);
  grid_->Set(ui::props::kRedraw, true);
}

// The counterpart of ApplyMethodStates for a screen without a set. The code field is left alone,
// so that a set can still be typed.
void DistributionSetsScreen::ClearSetControls() {
  ui::Form& f = control();
  grid_->Set(ui::props::kEnabled, false);
  for (const char* name : {QM_FIELD(H, DISTDESC), QM_FIELD(H, TOTDIST)}) {
    f.Item(DistControl(name)).Set(ui::props::kEnabled, false);
  }
  f.Item(kDistMethod).Set(ui::props::kEnabled, false);
  SetSaveEnabled(false);
  f.Item(kDeleteButton).Set(ui::props::kEnabled, false);
  Shown(kDistCalc, false);
  Shown(DistControl(QM_FIELD(H, TOTPCT)), false);
}

void DistributionSetsScreen::ResetLineGrid() {
  Busy busy(*this);
  grid_->Column(QM_FIELD(D, DISTPCT)).visible = false;
  grid_->ClearRows();
  grid_->Set(ui::props::kEnabled, false);
  try {
    header_->Init();
  } catch (const ui::UiException&) {
    messages().ClearErrors();
  }
}

// When ConfirmPendingSave answers false, the set on screen stays as it is.
void DistributionSetsScreen::NewSet() {
  messages().SuppressMessages = false;
  if (!ConfirmPendingSave()) return;
  ShowNoSet();
}

void DistributionSetsScreen::ShowNoSet() {
  {
    // Busy covers only this block; the focus moves after it has ended.
    Busy busy(*this);
    ResetLineGrid();
    current_code_.clear();
    SetState(RecordState::kNone);
    ClearSetControls();
    ShowHeader();
  }
  ui::Control& code = control().Item(DistControl(QM_FIELD(H, DISTCODE)));
  if (code.CanTakeFocus()) control().SetFocus(code);
}

// Deletes the remembered set, not the code standing in the key field. If RemoveSet fails, the set
// stays on screen.
void DistributionSetsScreen::DeleteSet() {
  messages().SuppressMessages = false;
  if (!user_mode() || !UIAppIsOpen()) return;
  if (messages().AskYesNo(messages().GetMsg(kDistAskDelete, Value(current_code_))) !=
      ui::kAnswerYes) {
    return;
  }
  if (RemoveSet(current_code_)) ShowNoSet();
}

// Removes a set's lines and then its header, and answers false after showing why it could not. An
// empty code has nothing stored, which counts as success.
bool DistributionSetsScreen::RemoveSet(const std::string& code) {
  Busy busy(*this);
  if (code.empty()) return true;
  try {
    // The lines' pending changes belong to the set being removed.
    lines_->RevisionCancel(1);
    // Lines can exist without a stored header and the other way round, so each is removed by
    // itself: a header that Read does not find is simply skipped.
    lines_->FilterDelete(LinesFilter(code), 0);
    header_->Put(QM_FIELD(H, DISTCODE), Value(code), false);
    if (header_->Read()) {
      header_->Delete();
      if (header_->LastReturnCode() != 0) {
        // A return code without an exception is raised here, so that both kinds of failure reach
        // the one message below.
        ui::Raise(header_->LastReturnCode(), "RemoveSet", "");
      }
    }
  } catch (const ui::UiException& e) {
    messages().ShowErrorMsg("", kDistDeleteFailed, Value(code), Value(e.error().description));
    return false;
  }
  return true;
}

std::string DistributionSetsScreen::PendingQuestion() {
  return messages().GetMsg(state() == RecordState::kNew ? kDistAskAdd : kDistAskSave,
                           Value(current_code_));
}

void DistributionSetsScreen::DiscardChanges() {
  if (state() == RecordState::kNew) {
    // What Calc Dist. or the tax dialog stored of the new set goes: the
    // set remembered, never the code being typed.
    RemoveSet(current_code_);
  } else {
    try {
      // A stored set keeps its records; only the line changes not yet posted are dropped, and the
      // reload below shows what is stored.
      lines_->RevisionCancel(1);
    } catch (const ui::UiException&) {
      messages().ClearErrors();
    }
  }
  // The set as stored (a new one afresh) until the screen moves on: Print,
  // Import and Export stay on it.
  LoadDistributionSet(current_code_);
}

// Writes the header first and posts the lines' pending changes only once that has succeeded. On
// failure the errors are shown and false is returned, with the state left as it was.
bool DistributionSetsScreen::SaveRecord() {
  messages().SuppressMessages = false;
  Busy busy(*this);
  // The current line is remembered before the write, because selecting the lines again afterwards
  // loses the position. If it cannot be read, the empty value makes the return to it be skipped.
  const ui::Value bookmark = [&] {
    try {
      return lines_->RecordBookMark();
    } catch (const ui::UiException&) {
      return ui::Value();
    }
  }();
  bool written = false;
  // Both ways out of the method have to turn redrawing on again.
  grid_->Set(ui::props::kRedraw, false);
  try {
    // The set on screen is the remembered one, whatever the key field shows.
    if (Trimmed(header_->FieldValue(QM_FIELD(H, DISTCODE)).Text()) != current_code_) {
      header_->Put(QM_FIELD(H, DISTCODE), Value(current_code_), false);
    }
    // The row still being typed is stored before Verify, so that it belongs to what is checked and
    // written.
    grid_->SaveNewRow();
    header_->Verify();
    if (header_->LastReturnCode() == 0) {
      // A set whose header Calc Dist. or the tax dialog stored is updated,
      // so that its pending lines are written with it.
      if (header_->Exists()) {
        header_->Update();
      } else {
        header_->Insert();
      }
      written = header_->LastReturnCode() == 0;
    }
    if (written) lines_->RevisionPost(1);
  } catch (const ui::UiException&) {
    written = false;
  }
  if (!written) {
    messages().ShowErrors();
    grid_->Set(ui::props::kRedraw, true);
    return false;
  }
  SetState(RecordState::kStored);
  lines_->FilterSelect(LinesFilter(current_code_), true, 0, 1);
  grid_->Set(ui::props::kRedraw, true);
  grid_->Refresh();
  if (!bookmark.Text().empty()) grid_->GoToBookMark(bookmark);
  adjustment_set_ = header_->FieldValue(QM_FIELD(H, ADJLINE)).Int() != 0;
  // Runs after SetState(kStored), which is what enables Delete for a set just added.
  ApplyMethodStates();
  ShowHeader();
  return true;
}

// Spreads the set's total over its lines through the lines view's own process, then selects the
// lines again to show the result. The selection is repeated after a failure as well.
void DistributionSetsScreen::CalcDist() {
  if (state() == RecordState::kNone) return;
  grid_->Set(ui::props::kRedraw, false);
  {
    Busy busy(*this);
    try {
      grid_->SaveNewRow();
      // A new set's header is stored first: the spread updates it.
      if (!header_->Exists()) {
        if (!header_->Insert() || header_->LastReturnCode() != 0) {
          ui::Raise(header_->LastReturnCode(), "CalcDist", "");
        }
      }
      // The total is read before the lines view moves and put back just before Process, so that
      // the spread works with the total on screen whatever the steps between did to the composed
      // header.
      const Value total = header_->FieldValue(QM_FIELD(H, TOTDIST));
      lines_->GoTop();
      lines_->Put(QM_FIELD(D, PROCESSCMD), Value(1), false);
      header_->Put(QM_FIELD(H, TOTDIST), total, false);
      lines_->Process();
      lines_->Put(QM_FIELD(D, PROCESSCMD), Value(0), false);
    } catch (const ui::UiException&) {
      try {
        // The command is set back to 0 after a failure too, so that it does not stay on the line.
        // A second exception is swallowed so that the errors are still shown.
        lines_->Put(QM_FIELD(D, PROCESSCMD), Value(0), false);
      } catch (const ui::UiException&) {
      }
      messages().ShowErrors();
    }
    lines_->FilterSelect(LinesFilter(current_code_), true, 0, 1);
  }
  grid_->Set(ui::props::kRedraw, true);
  grid_->Refresh();
  ShowHeader();
}

}  // namespace screens::setup
