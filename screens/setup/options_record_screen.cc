/*
 * Moves one options record between its data source and the screen. A control's value enters
 * through PutOption; WriteOptions verifies, stores, posts and reads it back, calling the derived
 * screen's ShowRecord to refresh the controls. The Save button's enabled state doubles as the flag
 * for unsaved changes: SavePending and WriteOptions read it, AskToSave and qmDoSave clear it.
 */
#include "options_record_screen.h"

#include "host/ui/names.h"

namespace screens::setup {

namespace ui = host::ui;
using framework::kSaveButton;

void OptionsRecordScreen::OpenOptionsSources(const char* table) {
  try {
    if (UISession() != nullptr) UISession()->RegisterSessionWindow(control().window(), table);
    ScreenShell::OpenDataSources();
  } catch (...) {
    CloseDataSources();
    throw;
  }
}

void OptionsRecordScreen::DeactivateOptions() {
  if (options_ != nullptr && options_->active()) options_->Set(ui::props::kActive, false);
}

bool OptionsRecordScreen::AskToSave(std::int32_t message) {
  switch (messages().AskYesNoCancel(messages().GetMsg(message), "", ui::kBoxDefaultButton2)) {
    case ui::kAnswerCancel:
      return true;
    case ui::kAnswerYes:
      if (!SaveRecord()) return true;
      break;
    default:
      break;  // No: the edits stay in the data source, unsaved
  }
  // Reached after No and after a successful Yes: with Save disabled, SavePending is false and the
  // question is not asked again for the same edits.
  SetSaveEnabled(false);
  return false;
}

void OptionsRecordScreen::PutOption(const std::string& field, const ui::Value& value) {
  bool done = false;
  try {
    done = options_->Put(field, value, true);
  } catch (const ui::UiException&) {
    done = false;
  }
  // A false return and a UiException end here alike; the ShowRecord after it brings the control
  // back to the value the record really holds.
  if (!done) messages().ShowErrors();
  ShowRecord();
}

bool OptionsRecordScreen::WriteOptions(std::int32_t unable, const std::function<void()>& before,
                                       const std::function<void()>& post,
                                       bool errors_after_post) {
  // With Save disabled nothing is written and the result is false, without a message.
  if (!control().Item(kSaveButton).Get(ui::props::kEnabled).Bool()) return false;
  try {
    options_->Verify();
    if (options_->LastReturnCode() != 0) {
      messages().ShowErrors();
      messages().ShowErrorMsg("", unable);
      return false;
    }
    if (before) before();
    // A company without its options record (a new one) gets it inserted:
    // an update of a record that is not there would store nothing.
    if (options_->Exists()) {
      options_->Update();
    } else {
      options_->Insert();
    }
    post();
    if (options_->LastReturnCode() != 0) {
      if (errors_after_post) messages().ShowErrors();
      messages().ShowErrorMsg("", unable);
      return false;
    }
    // Read back before showing, so that the controls carry the stored values.
    options_->Read();
    ShowRecord();
    return true;
  } catch (const ui::UiException&) {
    messages().ShowErrors();
    messages().ShowErrorMsg("", unable);
    return false;
  }
}

void OptionsRecordScreen::SetSaveEnabled(bool enabled) {
  control().Item(kSaveButton).Set(ui::props::kEnabled, enabled);
}

void OptionsRecordScreen::Enable(const std::string& name, bool enabled) {
  control().Item(name).Set(ui::props::kEnabled, enabled);
}

bool OptionsRecordScreen::SavePending() {
  if (!user_mode() || !UIAppIsOpen()) return false;
  const ui::Control& save = control().Item(kSaveButton);
  return save.EffectiveEnabled() && save.EffectiveVisible();
}

void OptionsRecordScreen::qmDoSave() {
  // A failed save leaves the button enabled, so the user can correct and try again.
  if (SaveRecord()) SetSaveEnabled(false);
}

void OptionsRecordScreen::ReleaseUIGlobals() {
  try {
    main().MainUnload();
  } catch (...) {
  }
}

}  // namespace screens::setup
