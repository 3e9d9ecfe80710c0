/*
 * Keeps the Save, Delete and New buttons in step with whether the screen holds no record, a new
 * one or a stored one, and asks about unsaved changes before they are lost. The enabled state of
 * Save is itself the mark of pending changes: SetState and MarkChanged set it, ConfirmPendingSave
 * and SavePending read it. A derived screen supplies the question, the write and the undo through
 * PendingQuestion, SaveRecord and DiscardChanges.
 */
#include "record_screen.h"

namespace screens::setup {

namespace ui = host::ui;
using framework::kSaveButton;

namespace {
// The host's common template texts of the record buttons.
constexpr std::int32_t kTemplateDelete = 1027;
constexpr std::int32_t kTemplateSave = 1028;
constexpr std::int32_t kTemplateAdd = 1045;
// The New button's caption in the screen's own language library.
constexpr std::int32_t kNewCaption = 1029;
}  // namespace

RecordScreen::RecordScreen(const framework::ScreenRow& row, ui::Desktop& desktop,
                           const host::services::LanguageLibraries& libraries)
    : ScreenShell(row, desktop, libraries) {}

void RecordScreen::AddRecordButtons(double left, double top, double width, double height,
                                    double gap) {
  ui::Form& f = control();
  // With left 120, width 1200 and gap 120 the three buttons stand at 120, 1440 and 2760.
  double x = left;
  for (const char* name : {kSaveButton, kDeleteButton, kNewButton}) {
    ui::Control& b = f.Add(ui::ControlKind::kCommandButton, name);
    b.Move(x, top, width, height);
    x += width + gap;
  }
}

void RecordScreen::SetState(RecordState state) {
  state_ = state;
  if (const auto t = template_resources(); t != nullptr) {
    control().Item(kSaveButton)
        .Set(ui::props::kCaption,
             t->GetResString(state == RecordState::kNew ? kTemplateAdd : kTemplateSave));
  }
  // A new record counts as pending from the start, even with no field touched; a stored one waits
  // for MarkChanged.
  SetSaveEnabled(state == RecordState::kNew);
  control().Item(kDeleteButton).Set(ui::props::kEnabled, state == RecordState::kStored);
}

void RecordScreen::MarkChanged() {
  // Values the screen itself puts while busy, or with no record open, are not the user's edits.
  if (busy() || state_ == RecordState::kNone) return;
  SetSaveEnabled(true);
}

void RecordScreen::SetSaveEnabled(bool enabled) {
  control().Item(kSaveButton).Set(ui::props::kEnabled, enabled);
}

bool RecordScreen::SaveEnabled() const {
  return control().Item(kSaveButton).Get(ui::props::kEnabled).Bool();
}

// True lets the caller go on: nothing was pending, Yes and the write succeeded, or No and the
// changes were dropped. Cancel or a failed write gives false.
bool RecordScreen::ConfirmPendingSave() {
  if (!SaveEnabled()) return true;
  const int answer = messages().AskYesNoCancel(PendingQuestion(), "", ui::kBoxDefaultButton2);
  if (answer == ui::kAnswerCancel) return false;
  if (answer == ui::kAnswerYes) {
    if (!SaveRecord()) return false;
  } else {
    // Busy keeps the values put back from being marked as new edits.
    Busy busy(*this);
    DiscardChanges();
  }
  SetSaveEnabled(false);
  return true;
}

void RecordScreen::WatchField(ui::FieldEditControl& field) {
  // The error event only notes the field; whether its messages are shown is decided in FieldLeft,
  // once it is known where the focus goes.
  field.On(ui::events::kError, [this, &field](ui::Event&) { refused_ = &field; });
  field.On(ui::events::kLostFocus, [this, &field](ui::Event&) { FieldLeft(field); });
}

void RecordScreen::FieldLeft(ui::FieldEditControl& field) {
  if (refused_ != &field) return;
  // Forgotten before anything is shown, so one refusal is handled once.
  refused_ = nullptr;
  const ui::Control* next = control().active_control();
  const bool leaving = next != nullptr && (next->name() == kNewButton ||
                                           next->name() == kDeleteButton ||
                                           next->name() == framework::kCloseButton);
  if (leaving) {
    // The button is being pressed: the field's complaint is not posted.
    messages().SuppressMessages = true;
    messages().ClearErrors();
    return;
  }
  if (messages().ShowErrors() > 0 && field.CanTakeFocus()) control().SetFocus(field);
}

bool RecordScreen::SavePending() {
  if (!user_mode() || !UIAppIsOpen()) return false;
  const ui::Control& save = control().Item(kSaveButton);
  return save.EffectiveEnabled() && save.EffectiveVisible();
}

// MayCloseCheck's question: true keeps the screen open.
bool RecordScreen::SaveChangesPrompt() { return !ConfirmPendingSave(); }

void RecordScreen::qmDoSave() {
  // FieldLeft may have left messages suppressed; a save must be able to report.
  messages().SuppressMessages = false;
  if (SaveRecord()) SetSaveEnabled(false);
}

void RecordScreen::LocalizeUIControls() {
  if (const auto t = template_resources(); t != nullptr) {
    control().Item(kSaveButton)
        .Set(ui::props::kCaption,
             t->GetResString(state_ == RecordState::kNew ? kTemplateAdd : kTemplateSave));
    control().Item(kDeleteButton).Set(ui::props::kCaption, t->GetResString(kTemplateDelete));
  }
  if (const auto s = screen_resources(); s != nullptr) {
    control().Item(kNewButton).Set(ui::props::kCaption, s->GetResString(kNewCaption));
  }
}

void RecordScreen::ClearScreenCaptions() {
  for (const char* item : {kSaveButton, kDeleteButton}) {
    control().Item(item).Set(ui::props::kCaption, "");
  }
}

}  // namespace screens::setup
