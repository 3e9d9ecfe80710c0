// The shape every report screen shares: a Print and a Close button, File >
// Print and Print Setup (Print Setup off in a remote session), Import,
// Export and Customize never offered, nothing ever pending, one report
// object (ReportPrinter) made at start-up, the hourglass around a print and
// a print that cannot run twice at once.
//
// A report screen derives from ReportScreen, adds its own controls in its
// constructor, calls Initialize() and overrides:
//   ScreenStartUp    its own start-up, run after the shared start-up and
//                    before the report object is made;
//   DoPrint          its print, normally one PrintReport call;
//   StartupMessage   the message shown when the report object cannot be
//                    made (10082 by default, 20003 on the cash book, register
//                    and journal screens).
// See screens/reports/README.md.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/services/language_libraries.h"
#include "host/ui/data_source.h"
#include "host/ui/desktop.h"
#include "host/ui/field_edit.h"
#include "screens/framework/print.h"
#include "screens/framework/shell.h"

namespace screens::reports {

// The Print button every report screen carries beside the shell's Close.
inline constexpr char kPrintButton[] = "APP_Print_Button";
// The frame of a screen's range.
inline constexpr char kRangeFrame[] = "frameRanges";

// The small report screen of one range, in twips: design size, the range
// frame, the buttons under it.
namespace range_screen {
inline constexpr double kDesignWidth = 5565, kDesignHeight = 2085;
inline constexpr double kFrameLeft = 120, kFrameTop = 120, kFrameWidth = 5325, kFrameHeight = 1230;
inline constexpr double kBoxWidth = 2000;
inline constexpr double kButtonTop = 1545, kButtonWidth = 1200, kButtonHeight = 360;
}  // namespace range_screen

class ReportScreen : public framework::ScreenShell {
 public:
  // Makes a screen's report object; a null answer is a report object that
  // could not be made (the screen then closes with its start-up message).
  using PrinterFactory = std::function<std::unique_ptr<framework::ReportPrinter>(
      const framework::ScreenServices&)>;

  ReportScreen(const framework::ScreenRow& row, host::ui::Desktop& desktop,
               const host::services::LanguageLibraries& libraries);

  // The report object, null before start-up and after the screen closed.
  framework::ReportPrinter* printer() const { return printer_.get(); }
  // The bounds of a one-range screen (BuildRangeScreen) as typed.
  std::string From() const;
  std::string To() const;
  // Whether a print is running (the report object's status).
  bool Printing() const;
  // The parameters the last print set (SetParameter, NoteParameter), in
  // the order set, as the report held them then.
  const std::vector<std::pair<std::string, std::string>>& parameters_set() const {
    return parameters_;
  }
  // For tests: how the next start-up makes the report object.
  void set_printer_factory(PrinterFactory factory) { printer_factory_ = std::move(factory); }

  // While a print runs the screen refuses to be unloaded.
  bool QueryCloseUIApp() override;

 protected:
  // The screen's own start-up; the report object is made after it.
  void ScreenStartUp() override {}
  virtual std::int32_t StartupMessage() const { return 10082; }
  // Whether Print Setup is hidden (rather than only disabled) in a remote
  // session.
  virtual bool HidePrintSetupWhenRemote() const { return false; }

  // Prints `report` under the screen's program ID, with `setup_id` as its
  // print setup (empty: GetPrintSetupId): nothing while a print runs; the
  // hourglass meanwhile; after the destination dialog `parameters` sets the
  // parameters and the selection, then the print. A report that does not
  // open or print shows the session's errors and the screen stays open.
  // True when printed.
  bool PrintReport(std::string_view report,
                   const std::function<void(framework::ReportPrinter&)>& parameters,
                   std::string_view setup_id = {});
  // The whole of a one-range screen: its design size, the range frame with
  // the `boxes`, Print at the left and Close at the right under it.
  void BuildRangeScreen(const char* boxes, std::function<void(int index, host::ui::Event&)> finder);
  // A range frame at (left, top) with its From (index 0) and To (1) boxes,
  // field edit controls `boxes` of `box_width` twips after their captions,
  // one under the other; `finder` runs a box's button click.
  host::ui::Control& AddRangeFrame(const char* frame, const char* boxes, double left, double top,
                                   double width, double height, double box_width,
                                   std::function<void(int index, host::ui::Event&)> finder);
  // Both boxes' width after their captions.
  void SetRangeBoxWidth(const char* boxes, double box_width);
  // A range box's finder button (its button-click event): lists `view`
  // with `columns` and types the picked row's `key_field` into the box. The
  // range boxes hold their own texts (both ends bound to one field would
  // show one value), so the screen runs their finder itself.
  void RangeFinder(host::ui::Event& e, host::ui::FieldEditControl& box,
                   host::ui::DataSource& source, const std::string& view,
                   const std::string& key_field, const std::vector<std::int32_t>& columns);
  // The bank code box `code` (bound to `banks`' BANKCODE, with the bank
  // finder; its errors shown) at (left, top), `box_width` after a caption of
  // `label_width`, and the bank's name `name` beside it up to `right`,
  // read only.
  host::ui::FieldEditControl& AddBankFields(const char* code, const char* name,
                                            host::ui::DataSource& banks, double left, double top,
                                            double label_width, double box_width, double right,
                                            double height);
  // A reference box's finder button over the transaction headers of one
  // bank (`headers`, a data source on QM0018): lists that bank's
  // transactions from the box's reference with `columns` (the code is data
  // in the finder's filter) and types the picked reference, unpadded.
  void BankReferenceFinder(host::ui::Event& e, host::ui::FieldEditControl& box,
                           host::ui::DataSource& headers, const std::string& bank,
                           const std::vector<std::int32_t>& columns);
  // Walks `banks` (a data source on QM0003) from the first record of its
  // current browse: every bank whose password security is on and that
  // `include` takes (all when empty) asks its password in that order when
  // its record says so (GetBankPassword, CheckBankPassword). False at the
  // first refusal or cancel, or when a bank cannot be read (its errors
  // shown).
  bool AskBankPasswords(host::ui::DataSource& banks,
                        const std::function<bool(host::ui::DataSource&)>& include = {});
  // AskBankPasswords over the banks `filter` (a view filter, its values
  // through FilterQuote; all banks when empty) browses; a browse refused
  // shows 10145 with its error and fails.
  bool AskBankPasswordsWhere(host::ui::DataSource& banks, const std::string& filter);
  // Deactivates the data sources named (a failure passes over), then gives
  // back the named lock `lock` a print left behind (none when empty).
  void CloseSources(std::initializer_list<const char*> names, std::string_view lock = {});
  // The standard parameters (user, date, time, multicurrency) of the session.
  void SetStandardParameters(framework::ReportPrinter& printer);
  // Sets one parameter of the open report (a report without it says so)
  // and notes it for parameters_set.
  void SetParameter(framework::ReportPrinter& printer, const std::string& name,
                    const std::string& value);
  // Notes a parameter another routine set (the standard ones, a range).
  void NoteParameter(const std::string& name) { noted_.push_back(name); }

  // The Print button's path: a pass of the message loop, then File > Print.
  void PrintButton();
  // Positions of the two buttons, for the screen's layout.
  host::ui::Control& print_button() const { return control().Item(kPrintButton); }
  host::ui::Control& close_button() const { return control().Item(framework::kCloseButton); }

  // Hooks every report screen shares.
  void InitControlStates() override;
  void StartUIApp() override;
  void LocalizeUIControls() override;
  void ClearScreenCaptions() override;
  bool SavePending() override { return false; }
  void qmDoSave() override {}
  std::string GetPrintSetupId() override { return row().program_id; }
  void ReleaseUIGlobals() override;
  std::vector<std::string> OwnButtons() const override { return {kPrintButton}; }

 private:
  std::unique_ptr<framework::ReportPrinter> printer_;
  PrinterFactory printer_factory_;
  std::string range_boxes_;  // the boxes of BuildRangeScreen
  std::vector<std::string> noted_;  // the parameters the print set
  std::vector<std::pair<std::string, std::string>> parameters_;
};

}  // namespace screens::reports
