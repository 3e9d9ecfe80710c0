// OptionsRecordScreen: what the screens of one options record share (the
// cash book's options, the matching options): the record's data source, the
// Save button's state and the save question, a field put from a control,
// the record's write (inserted when the company has none yet) and the shell
// hooks that are the same for both.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "host/ui/data_source.h"
#include "screens/framework/shell.h"

namespace screens::setup {

class OptionsRecordScreen : public framework::ScreenShell {
 public:
  host::ui::DataSource& options() const { return *options_; }

 protected:
  using ScreenShell::ScreenShell;

  // ---- What an options screen gives.
  // The screen's Save: true when the record was written.
  virtual bool SaveRecord() = 0;
  // The record's fields shown again.
  virtual void ShowRecord() = 0;

  // ---- What it calls.
  // OpenDataSources' part: the session's window registered under `table`,
  // then the shell's sources opened; a failure closes them and is passed on.
  void OpenOptionsSources(const char* table);
  // The options' data source deactivated when active.
  void DeactivateOptions();
  // The Yes/No/Cancel question `message` over unsaved changes: true to stay
  // (Cancel, or Yes with a failed save); No keeps the edits unsaved.
  bool AskToSave(std::int32_t message);
  // A control's value put into `field` (verified); a refusal is shown, and
  // the record shown again either way.
  void PutOption(const std::string& field, const host::ui::Value& value);
  // The record verified, inserted or updated (`before` first), posted by
  // `post` and read back; a failure shows `unable` (after the session's
  // errors, and after a failed post too when `errors_after_post`).
  bool WriteOptions(std::int32_t unable, const std::function<void()>& before,
                    const std::function<void()>& post, bool errors_after_post);
  void SetSaveEnabled(bool enabled);
  void Enable(const std::string& name, bool enabled);

  // ---- Hooks of the shell both share.
  bool SavePending() override;
  void qmDoSave() override;
  void ReleaseUIGlobals() override;

  host::ui::DataSource* options_ = nullptr;
  bool loading_ = false;
};

}  // namespace screens::setup
