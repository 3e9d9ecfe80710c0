// The report interface the screens print through: a report selected by its
// ID, parameters set by name (answering whether the report has one of that
// name), a selection formula, the destination prompt and the print, and the
// viewer of what was printed.
//
// Until the report engine is built, a report is what its declaration says:
// an ID, a name and the parameters it takes. Printing writes an HTML page
// of the parameters' values and the selection formula into the print
// directory; the print succeeds only once the file is complete (written
// beside its final name and renamed). The destination dialog and the
// viewer are forms of the UI model, so tests and the desktop drive them as
// any other form.
//
// Declarations are process-wide; everything else is used on the desktop's
// UI thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/ui/desktop.h"
#include "host/ui/form.h"

namespace host::report {

// Print destinations.
enum Destination : std::int32_t {
  kToPrinter = 0,  // the desktop's printer: the page goes to the print directory
  kToFile = 1,     // a file in the print directory
  kToPreview = 2,  // the page is written and shown in the viewer
};
// Print formats: only HTML is written.
inline constexpr std::int32_t kFormatHtml = 0;

struct ReportDefinition {
  std::string id;    // the report ID screens select it by, e.g. "QMZQBK"
  std::string name;  // what messages call it, e.g. "QMZQBK.RPT"
  std::vector<std::string> parameters;  // names, compared without regard to case
  bool prompt_destination = true;       // the destination dialog comes before a print
  bool takes_selection = true;          // a selection formula may be set
};

// Declares a report (replacing one of the same ID, compared without regard
// to case); false for an empty ID.
bool Declare(ReportDefinition definition);
// The declaration of an ID, or nothing.
bool FindDeclaration(std::string_view id, ReportDefinition* out);

// The print directory of a report without one set: `dir`, or, when empty,
// "qm-reports" in the system's temporary folder.
void SetDefaultDirectory(std::string dir);
std::string DefaultDirectory();

struct PrintSettings {
  std::int32_t destination = kToPreview;
  std::int32_t format = kFormatHtml;
  std::int32_t copies = 1;
  std::int32_t collate = 1;
  std::int32_t output_destination = 0;
  std::string directory;  // empty: DefaultDirectory()
};

class Report {
 public:
  // Selects the report of the ID; null and *error saying why when no
  // report of that ID is declared. The menu name and program ID name the
  // caller (kept for the page's heading).
  static std::unique_ptr<Report> Select(std::string_view report_id, std::string_view menu_name,
                                        std::string_view program_id, std::string* error);

  const ReportDefinition& definition() const { return definition_; }
  const std::string& name() const { return definition_.name; }
  bool PromptDestination() const { return definition_.prompt_destination; }

  // False when the report has no parameter of that name (nothing set).
  bool SetParameter(std::string_view name, std::string value);
  // The value set, or nothing.
  bool Parameter(std::string_view name, std::string* value) const;
  // False when the report takes no selection formula.
  bool SetSelection(std::string formula);
  const std::string& selection() const { return selection_; }

  PrintSettings settings;

  // Writes the page; false and *error when it could not be written whole.
  bool Print(std::string* error);
  // Whether the output is to be shown in the viewer.
  bool OutputToView() const { return settings.destination == kToPreview; }
  // The path of the page printed last (empty before a print).
  const std::string& output() const { return output_; }

 private:
  Report() = default;
  ReportDefinition definition_;
  std::string menu_name_, program_id_;
  std::vector<std::pair<std::string, std::string>> values_;  // declared order
  std::string selection_;
  std::string output_;
};

// The destination dialog: the modal form "frmPrintDestination" over `owner`
// with the option buttons "optDestination" (0 printer, 1 file, 2 preview),
// the text box "txtDirectory" and the buttons "cmdOK" and "cmdCancel". OK
// keeps the choice in the report's settings and answers true; Cancel and
// the close box answer false and change nothing.
bool AskDestination(ui::Desktop& desktop, Report& report, ui::Form* owner = nullptr);

// The viewer: the form "frmReportViewer" (not modal) showing the page's
// path in "lblFile" and its text in "txtPage", closed by "cmdClose"; it
// destroys itself when it unloads. Answers the form.
ui::Form& ShowViewer(ui::Desktop& desktop, const std::string& output);

}  // namespace host::report
