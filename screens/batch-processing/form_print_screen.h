// FormPrintScreen: what the two screens that print on form locations share
// as screens, the cheque screen of one entry (QM2400) and the form runs
// (QM2300): their data sources by name, the location list, the report
// printer, the lock and password state of a print, the texts of their own
// libraries, the controls both build (the data sources, the void/alignment
// source code, the Print, Align and Close buttons) and the shell hooks that
// are the same in both (nothing is ever pending to save; the Print button's
// caption goes with the File menu's; File > Import and Export hidden).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>

#include "host/ui/data_source.h"
#include "host/ui/field_edit.h"
#include "host/ui/grid.h"
#include "screens/framework/print.h"
#include "screens/framework/shell.h"

namespace screens::batch_processing {

// A data source of a form screen: its control name and view.
struct SourceName {
  const char* name;
  const char* view;
};

// Where the button row stands, in twips: the Print and Align buttons from
// `left`, the Close button ending at `right`.
struct ButtonRow {
  double left, right, top, width, height, gap;
};

class FormPrintScreen : public framework::ScreenShell {
 public:
  host::ui::ViewGrid& forms() const { return *forms_; }
  framework::ReportPrinter& printer() { return *printer_; }
  bool password_required() const { return password_required_; }
  bool form_locked() const { return form_locked_; }

  // The Print button (the form location locked around File > Print) and
  // the Align button.
  virtual void PrintButton() = 0;
  virtual void AlignButton() = 0;

 protected:
  using ScreenShell::ScreenShell;

  void ClearScreenCaptions() override;
  bool SavePending() override { return false; }
  // The shell's states; Print Setup off in a remote session; File > Import
  // and Export hidden.
  void InitControlStates() override;
  void ReleaseUIGlobals() override;

  // The form of `width` by `height` twips and its data sources (not opened).
  void MakeSources(std::span<const SourceName> sources, double width, double height);
  // The entry's data sources composed: batch, entry (with its lines when
  // `with_lines`) and payee.
  void ComposeEntry(bool with_lines);
  // Every data source deactivated, quietly.
  void DeactivateSources(std::span<const SourceName> sources);
  // The void/alignment source code `name` in `parent` at (`left`, `top`): its
  // finder button shown, trimmed when it is left, its refusals shown.
  host::ui::FieldEditControl& AddSourceCode(host::ui::Control& parent, const char* name,
                                            double left, double top);
  // A location list's place in its frame: 120 twips in from its sides, 300
  // below its top, 540 above its bottom.
  static void PlaceList(host::ui::Control& list, const host::ui::Control& frame);
  // The form-location list (kFormList, forms_) in `frame`, bound to the
  // list's fields of the data source `source`.
  void AddFormList(host::ui::Control& frame, const char* source);
  // The Print (`buttons[0]`) and Align (`buttons[1]`) buttons along `row`,
  // each running its button in user mode while the screen is open, and the
  // Close button at the row's right; AnchorButtons anchors the three.
  void AddButtons(std::span<const char* const> buttons, const ButtonRow& row);
  void AnchorButtons(std::span<const char* const> buttons);
  // Whether `bank` (a read bank record) asks for its password: only that is
  // kept, the bank view checks the password itself.
  void NoteBankPassword(host::ui::DataSource& bank);
  // The bank `code` read into `bank`: true when found. A refused put or read
  // counts as not found; then `bank` (and `also`, when given) is initialised
  // and the errors the views posted are shown.
  bool ReadBankRecord(host::ui::DataSource& bank, const host::ui::Value& code,
                      host::ui::DataSource* also = nullptr);
  // The posting view's command: `fields` put (unverified), then Process; the
  // view's return code (-1 when it failed without one).
  std::int32_t RunPostCommand(host::ui::DataSource& post,
                              std::span<const std::pair<const char*, host::ui::Value>> fields);
  // The posting view closed after its command, quietly.
  void ClosePost(host::ui::DataSource& post);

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
