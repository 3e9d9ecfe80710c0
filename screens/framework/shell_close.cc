// The screen shell's close: the Close button, the may-close check and the
// save it may run, the close of the UI app, hide and terminate.
#include "shell.h"

#include <functional>

#include "host/services/session.h"
#include "host/ui/data_source.h"

namespace screens::framework {

namespace ui = host::ui;

// Rows with kCloseWithoutAsking skip QueryCloseUIApp, so its hourglass and open-settled tests do
// not hold them back; for the others a false answer leaves the screen open.
void ScreenShell::CloseButton() {
  desktop_.DoEvents();
  try {
    if (row_.has(kCloseWithoutAsking) || QueryCloseUIApp()) CloseUIApp();
  } catch (...) {
    errors().Clear();
  }
}

// RunDoSave puts the hourglass on the desktop, so a close requested in the middle of a save is
// refused here before the user is asked.
bool ScreenShell::QueryCloseUIApp() {
  if (!open_settled_ || control_.Get(ui::props::kMousePointer).Int() == ui::kPointerHourglass ||
      desktop_.mouse_pointer == ui::kPointerHourglass) {
    return false;
  }
  try {
    return MayCloseCheck();
  } catch (...) {
    errors().Clear();
    return false;
  }
}

void ScreenShell::ResetUI() {
  profile_name_.clear();
  ClearFieldEditControls();
  ResetCustomizeState();
  Step(Epilogue::kStandard, [this] { CloseDataSources(); });
  CloseDBLinks();
}

// Each risky part is its own Step, so a failure in one does not keep the session from being
// closed. With the screen not open no event is raised.
void ScreenShell::CloseUIApp() {
  if (!user_mode_ || !ui_app_is_open_) {
    ui_app_is_open_ = false;
    return;
  }
  Step(Epilogue::kStandard, [this] { Raise(host::desktop::kBeforeUIAppClosed); });
  Step(Epilogue::kStandard, [this] { ResetUI(); });
  if (row_.resizable && !row_.has(kNoSizeSaved)) Step(Epilogue::kStandard, [this] { SaveUISize(); });
  // ResetUI has already closed the data sources and the company link, which must not outlive the
  // session.
  Step(Epilogue::kStandard, [this] {
    company_id_.clear();
    CloseSession();
  });
  // Cleared before OnUIAppClosed is raised, so a listener that reads UIAppIsOpen then gets false;
  // during BeforeUIAppClosed it still gets true.
  ui_app_is_open_ = false;
  Step(Epilogue::kStandard, [this] { SetHelpFile(); });
  ShowUIAppControls(false);
  RaiseUIAppClosed();
}

void ScreenShell::Hide() {
  try {
    CloseUIApp();
  } catch (...) {
    errors().Clear();
  }
  ClearLayoutTable();
  ReleaseControlCollections();
  ReleaseResources();
  InitUIIcon();
  tab_manager_.reset();
  tab_controls_.clear();
  if (row_.has(kHideRunsTerminate)) Terminate();
}

// Hide can lead here as well as the host, so the flag makes a second call do nothing.
void ScreenShell::Terminate() {
  if (terminated_) return;
  terminated_ = true;
  auto ignore = [this](const std::function<void()>& step) {
    try {
      step();
    } catch (...) {
      errors().Clear();
    }
  };
  ignore([this] { CloseDataSources(); });
  db_links_.reset();
  ds_controls_.reset();
  app_controls_.reset();
  closed_controls_.reset();
  cust_controls_.reset();
  ReleaseResources();
  InitUIIcon();
  tab_manager_.reset();
  tab_controls_.clear();
  ignore([this] {
    if (control_.Find(kClosedFrame) != nullptr) {
      control_.Item(kClosedLabel).Set(ui::props::kVisible, false);
      control_.Item(kClosedFrame).Set(ui::props::kVisible, false);
    }
  });
  ignore([this] { ReleaseUIGlobals(); });
  // The shared module and the messages let go of their pointers before the link and the session
  // are released.
  main_.Attach(nullptr, nullptr);
  messages_.Attach(&desktop_, nullptr, nullptr);
  db_link_.reset();
  CloseSession();
}

// SaveChangesPrompt answers true when the screen must stay open, hence the negation. In the
// kAlways case SavePending runs for its effects alone, but a failure in it still refuses the
// close.
bool ScreenShell::MayCloseCheck() {
  try {
    // The older revision asks the screen alone; SavePending is not run.
    if (row_.has(kOlderShell)) return ScreenMayClose();
    switch (row_.may_close) {
      case MayCloseForm::kAskToSave:
      case MayCloseForm::kOwnQuestion:  // the question is the screen's SaveChangesPrompt
        return SavePending() ? !SaveChangesPrompt() : true;
      case MayCloseForm::kAlways:
        SavePending();
        return true;
      default:
        return !SavePending();
    }
  } catch (...) {
    errors().Catch(std::current_exception());
    ShellOnError(Epilogue::kStandard);
    return false;
  }
}

// Answers true when there is nothing to run, false only when qmDoSave failed. The pointer is
// restored before the epilogue runs.
bool ScreenShell::RunDoSave() {
  if (!user_mode_ || !ui_app_is_open_) return true;
  const int pointer = desktop_.mouse_pointer;
  desktop_.mouse_pointer = ui::kPointerHourglass;
  try {
    qmDoSave();
    desktop_.mouse_pointer = pointer;
    return true;
  } catch (...) {
    desktop_.mouse_pointer = pointer;
    errors().Catch(std::current_exception());
    ShellOnError(Epilogue::kStandard);
    return false;
  }
}

}  // namespace screens::framework
