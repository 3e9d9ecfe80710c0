// The report interface the screens print through: a report selected by its
// ID, parameters set by name (answering whether the report has one of that
// name), a selection formula, the destination prompt and the print, and the
// viewer of what was printed.
//
// A report is a definition file of the report folder (docs/reports.md):
// tables, sort, groups, totals and bands laid out on PDF pages, its rows
// read through the query service from the company the screen hands over,
// the selection formula compiled to bound SQL (formula.h) and the banks
// limited to those the user may see. A report only declared (`Declare`)
// prints its parameters and selection on one page, so a screen prints
// before its layout exists. A print is a new PDF file in the print
// directory, there only once complete.
//
// The destination dialog and the viewer are forms of the UI model, so
// tests and the desktop drive them as any other form.
//
// Declarations and the report folder are process-wide; everything else is
// used on the desktop's UI thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/ui/desktop.h"
#include "host/ui/form.h"

namespace host::db {
class Database;
}

namespace host::report {

struct Layout;
class PdfDocument;

// Print destinations.
enum Destination : std::int32_t {
  kToPrinter = 0,  // the desktop's printer: the page goes to the print directory
  kToFile = 1,     // a file in the print directory
  kToPreview = 2,  // the page is written and shown in the viewer
};
// Print formats: only PDF is written.
inline constexpr std::int32_t kFormatPdf = 0;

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

// The folder of report definitions: a folder per language ("ENG") holding
// "<name>.rpt" files. Empty (the default): reports are only what was
// declared.
void SetReportFolder(std::string dir);
std::string ReportFolder();

// For tests: the next print's file write fails as a full disk would.
void FailNextWriteForTesting();

struct PrintSettings {
  std::int32_t destination = kToPreview;
  std::int32_t format = kFormatPdf;
  std::int32_t copies = 1;
  std::int32_t collate = 1;
  std::int32_t output_destination = 0;
  std::string directory;  // empty: DefaultDirectory()
};

class Report {
 public:
  // Selects the report of the ID: a definition of the report folder named
  // so (without regard to case, in `language`'s folder, else English;
  // "QMSPECS[" + base + ".rpt]" names the base), else a declaration. Null
  // and *error saying why when there is none or its file does not read
  // (naming file and line). The menu name and program ID name the caller.
  static std::unique_ptr<Report> Select(std::string_view report_id, std::string_view menu_name,
                                        std::string_view program_id, std::string* error,
                                        std::string_view language = "ENG");
  ~Report();

  const ReportDefinition& definition() const { return definition_; }
  const std::string& name() const { return definition_.name; }
  bool PromptDestination() const { return definition_.prompt_destination; }
  // Whether the report has a layout (else it prints its parameters).
  bool HasLayout() const { return layout_ != nullptr; }

  // The company the report reads: false and *error naming the table or
  // field the layout needs and the company lacks.
  bool Attach(db::Database* db, std::string* error);
  // Bank security: when restricted, the print covers only `banks` (none:
  // no rows), whatever the formula.
  void SetBankAccess(bool restricted, std::vector<std::string> banks);

  // False when the report has no parameter of that name (nothing set).
  bool SetParameter(std::string_view name, std::string value);
  // The value set, or nothing.
  bool Parameter(std::string_view name, std::string* value) const;
  // False when the report takes no selection formula, or (with a layout
  // and a company) when the formula does not compile; *error says why. A
  // report whose formula was refused prints nothing until one compiles.
  bool SetSelection(std::string formula, std::string* error = nullptr);
  const std::string& selection() const { return selection_; }

  PrintSettings settings;
  // Called after each page is drawn with the pages so far; false stops the
  // print (nothing is written).
  std::function<bool(int pages)> on_page;

  // Writes the PDF; false and *error when it could not be written whole.
  bool Print(std::string* error);
  // Whether the output is to be shown in the viewer.
  bool OutputToView() const { return settings.destination == kToPreview; }
  // The path of the file printed last (empty before a print) and its pages.
  const std::string& output() const { return output_; }
  int pages() const { return pages_; }

 private:
  Report() = default;
  void DrawDeclaration(PdfDocument& pdf) const;
  ReportDefinition definition_;
  std::unique_ptr<Layout> layout_;
  db::Database* db_ = nullptr;
  bool bank_restricted_ = false;
  std::vector<std::string> banks_;
  std::string menu_name_, program_id_;
  std::vector<std::pair<std::string, std::string>> values_;  // declared order
  std::string selection_;
  bool selection_refused_ = false;  // a print then prints nothing
  std::string output_;
  int pages_ = 0;
};

// The destination dialog: the modal form "frmPrintDestination" over `owner`
// with the option buttons "optDestination" (0 printer, 1 file, 2 preview),
// the text box "txtDirectory" and the buttons "cmdOK" and "cmdCancel". OK
// keeps the choice in the report's settings and answers true; Cancel and
// the close box answer false and change nothing.
bool AskDestination(ui::Desktop& desktop, Report& report, ui::Form* owner = nullptr);

// The viewer: the form "frmReportViewer" (not modal) showing the file's
// path in "lblFile" and "Pages: " + its page count in "lblPages", closed by
// "cmdClose"; it destroys itself when it unloads. The form offers the file
// to open (Desktop::OfferDocument). Answers the form.
ui::Form& ShowViewer(ui::Desktop& desktop, const std::string& output, int pages);

}  // namespace host::report
