// FormPrintScreen: what the two screens that print on form locations share
// as screens, the cheque screen of one entry (QM2400) and the form runs
// (QM2300): their data sources by name, the location list, the report
// printer, the lock and password state of a print, the texts of their own
// libraries and the shell hooks that are the same in both (nothing is ever
// pending to save; the Print button's caption goes with the File menu's).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/ui/data_source.h"
#include "host/ui/grid.h"
#include "screens/framework/print.h"
#include "screens/framework/shell.h"

namespace screens::batch_processing {

class FormPrintScreen : public framework::ScreenShell {
 public:
  host::ui::DataSource& ds(const char* name) const;
  host::ui::ViewGrid& forms() const { return *forms_; }
  framework::ReportPrinter& printer() { return *printer_; }
  bool password_required() const { return password_required_; }
  bool form_locked() const { return form_locked_; }

 protected:
  using ScreenShell::ScreenShell;

  void ClearScreenCaptions() override;
  bool SavePending() override { return false; }

  // A text of the screen's own library (`fallback` without one), and a
  // message of the application's.
  std::string Text(std::int32_t number, const char* fallback) const;
  std::string Msg(std::int32_t number) const;

  host::ui::ViewGrid* forms_ = nullptr;
  std::unique_ptr<framework::ReportPrinter> printer_;
  bool password_required_ = false;
  bool printed_ = false;
  // The lock held now.
  bool form_locked_ = false;
  std::string held_lock_;
};

}  // namespace screens::batch_processing
