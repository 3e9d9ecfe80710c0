// clsPrint (`ReportPrinter`), one per screen, and QMPRINT (`PrintModule`):
// how screens print a report through host/report. A screen prints in this
// order: OpenReport; SetStdReportParams, SetCompanyParams, SetRangeParam for
// each range, SetReportParam for its own parameters and
// SetSelectionCriteria; then PrintReport.
//
// Opening and printing failures go into the session's error list (the
// caller shows them); a parameter the report lacks is shown at once in a
// box per parameter and the others are still set; settings the report
// refuses are ignored.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/report/report.h"
#include "host/ui/value.h"
#include "defaults.h"
#include "screen_services.h"
#include "startup.h"

namespace screens::framework {

class ReportPrinter {
 public:
  enum Status : std::int16_t { kIdle = 1, kPrinting = 2, kPrinted = 3, kFailed = 4 };

  explicit ReportPrinter(const ScreenServices& services) : services_(services) {}

  // The status while a report is ready, else kIdle.
  std::int16_t PrintStatus() const { return ready_ ? status_ : std::int16_t{kIdle}; }
  // Keeps the formula and gives it to the report; a refusal puts "Error
  // setting report selection criteria. " into the session's error list.
  void SetSelectionCriteria(std::string_view formula);
  // Prints the open report; the two middle arguments are not read. Between
  // pages the desktop's input is dispatched (the status is kPrinting
  // meanwhile); a print asked for then does nothing and answers False.
  bool PrintReport(std::string_view report_id, const host::ui::Value& unused1 = {},
                   const host::ui::Value& unused2 = {}, host::ui::Form* form = nullptr);
  // Sets a parameter; nothing is said when the report lacks it.
  void SetReportParamRaw(std::string_view name, std::string_view value);
  // Sets a parameter; a report without it shows "Couldn't find parameter: "
  // + name + " in report " + the report's name.
  void SetReportParam(std::string_view name, std::string_view value);
  // Selects the report and, when it asks for one, runs the destination
  // dialog over `form`: True when the report is ready to print.
  bool OpenReport(std::string_view report_id, std::string_view menu_name,
                  std::string_view program_id, host::ui::Form* form = nullptr);

  // Print settings: a set gives the value to the open report and keeps it;
  // a get answers the kept value (PrintDestination asks the open report
  // first and keeps its answer).
  std::int32_t CollateReport() const { return collate_; }
  void SetCollateReport(std::int32_t v);
  std::int32_t PrintDestination();
  void SetPrintDestination(std::int32_t v);
  std::int32_t PrintFormat() const { return format_; }
  void SetPrintFormat(std::int32_t v);
  std::int32_t NumberOfCopies() const { return copies_; }
  void SetNumberOfCopies(std::int32_t v);
  std::int32_t PrintOutputDestination() const { return output_destination_; }
  void SetPrintOutputDestination(std::int32_t v);
  const std::string& PrintDirectory() const { return directory_; }
  void SetPrintDirectory(std::string_view v);

  // The banks the user may see, for a report that limits its rows by bank
  // (BankSecurityFilter's banks). Whenever the company's application
  // security is on and the user is not ADMIN, such a report prints only
  // these; a screen that gives none prints the banks the bank view QM0003
  // shows the user (BankSecurityFilter over every bank), none when it fails.
  void SetBankAccess(std::vector<std::string> banks);

  // The text PrintReport hands to the viewer: the file printed last.
  const std::string& ReportOutputText() const { return output_; }
  const std::string& selection_criteria() const { return selection_; }
  // The report open now (null between prints).
  host::report::Report* report() const { return report_.get(); }
  // The viewer PrintReport opened last, or null.
  host::ui::Form* viewer() const { return viewer_; }

 private:
  void Release();
  void Apply();  // the kept settings onto the open report
  void PutError(const std::string& text);

  ScreenServices services_;
  std::unique_ptr<host::report::Report> report_;
  bool ready_ = false;
  std::int16_t status_ = kIdle;
  std::string selection_;
  bool destination_set_ = false;
  std::int32_t destination_ = host::report::kToPreview;
  std::int32_t collate_ = 1, copies_ = 1, format_ = host::report::kFormatPdf,
               output_destination_ = 0;
  std::string directory_;
  std::string output_;
  host::ui::Form* viewer_ = nullptr;
  bool banks_given_ = false;
  std::vector<std::string> banks_;
};

// QMPRINT: the parameters every report of the system takes.
namespace PrintModule {

// "USERNAME" ("User: " + user ID), "SYSTEMDATE" (the session date in the
// short date form), "SYSTEMTIME" (now, "hh:mm AM/PM"), "MCON" ("1" or "0");
// title and report ID are not read. A failure shows the session's errors.
void SetStdReportParams(ReportPrinter& printer, const ScreenServices& services,
                        std::string_view title, bool multicurrency, std::string_view report_id,
                        std::string_view user_id);
// True unless a print is running.
bool PrintOk(const ReportPrinter& printer);
inline bool ReportHookTrue(std::string_view) { return true; }
inline bool ReportHookTrue2(std::string_view) { return true; }
inline bool ReportHookTrue3(std::string_view) { return true; }
inline void ReportHookEmpty(const host::ui::Value&) {}
// "RangeFromTo" + name in capitals := prefix (with one blank appended when
// not empty, in the caller's variable too) + message 12500 filled with the
// bounds; an empty from value becomes `length` blanks.
void SetRangeParam(ReportPrinter& printer, const ScreenServices& services,
                   const host::ui::Value& from, const host::ui::Value& to, std::int16_t length,
                   std::string* prefix, std::string_view name);
// True unless a print is running.
bool PrintDone(const ReportPrinter& printer);
// The report file's base name in capitals without ".RPT".
std::string ReportBaseName(std::string_view path);
// The company profile's address lines, postal code, state, city, country,
// telephone, fax and contact (eleven parameters, in this order) from the
// shared start-up's record; a parameter the report lacks is shown and
// passed over.
void SetCompanyParams(ReportPrinter& printer, const CompanyProfileRecord& company);
// The banks part of a report's selection on `field` ("{TABLE.BANKCODE}")
// from what BankSecurityFilter answered: empty when the banks are not
// limited (its default); else the banks the user may use, each code a
// formula literal, joined by OR in parentheses; no bank at all: a formula
// that selects nothing.
std::string BankSelection(std::string_view field, const BankFilter& banks);

}  // namespace PrintModule

}  // namespace screens::framework
