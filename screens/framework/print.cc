/*
 * Opens a report, sets it up and prints it for a screen. OpenReport selects the definition,
 * connects it to the company's database and may ask for the destination; PrintReport accepts only
 * a report that was opened this way and lets go of it afterwards, so each print needs its own
 * open. Selection and parameters reach the report only between these two calls, while the print
 * settings are kept in the printer and applied to whichever report is open. PrintModule holds
 * helpers that fill common parameters and build texts for the selection. Errors go to the
 * session's list.
 */
#include "print.h"

#include <algorithm>
#include <cstdio>

#include "host/core/date_time.h"
#include "host/core/text.h"
#include "host/desktop/desktop_meter.h"
#include "host/report/formula.h"
#include "host/runtime/links.h"
#include "host/services/session.h"
#include "host/ui/dialogs.h"
#include "defaults.h"
#include "screen_messages.h"

namespace screens::framework {

namespace ui = host::ui;

namespace {
constexpr std::int16_t kRangeMessage = 12500;  // "From [%s] To [%s]"
}  // namespace

void ReportPrinter::PutError(const std::string& text) {
  if (services_.messages != nullptr) services_.messages->PutErrorMsg(text);
}

// Drops the report with its parameters and selection. The settings kept in the printer stay and
// are applied again at the next open.
void ReportPrinter::Release() {
  report_.reset();
  ready_ = false;
}

// Copies the kept settings into the open report and does nothing without one. The destination is
// passed on only after a caller or the user has chosen it, and the directory only when it is not
// empty; otherwise the report's own values stand.
void ReportPrinter::Apply() {
  if (!report_) return;
  host::report::PrintSettings& s = report_->settings;
  if (destination_set_) s.destination = destination_;
  s.collate = collate_;
  s.copies = copies_;
  s.format = format_;
  s.output_destination = output_destination_;
  if (!directory_.empty()) s.directory = directory_;
}

bool ReportPrinter::OpenReport(std::string_view report_id, std::string_view menu_name,
                               std::string_view program_id, ui::Form* form) {
  // Input is handled between pages, so a screen can get here during a print; replacing report_
  // then would pull the report away from under Print.
  if (status_ == kPrinting) return false;  // the report printing now stays
  ready_ = false;
  try {
    std::string error;
    // Definitions of the session's language, else English.
    const std::string language = services_.session != nullptr && services_.session->IsOpened()
                                     ? services_.session->Language()
                                     : std::string("ENG");
    report_ = host::report::Report::Select(report_id, menu_name, program_id, &error, language);
    if (!report_) {
      PutError("Error opening " + std::string(report_id) + ". " + error);
      return false;
    }
    // Done before the destination question, so that the dialog starts from the settings chosen
    // earlier.
    Apply();
    // The report reads the screen's company.
    host::runtime::Link link;
    // Without a company link, or when the link is not found, Attach is skipped and opening goes
    // on. Only a failed Attach ends it.
    if (services_.company_link != nullptr &&
        host::runtime::LinkFind(services_.company_link->handle(), &link) == 0 &&
        !report_->Attach(link.database, &error)) {
      PutError("Error opening " + std::string(report_id) + ". " + error);
      Release();
      return false;
    }
    // A report that wants to ask but has no desktop counts as ready with the settings it has.
    if (report_->PromptDestination() && services_.desktop != nullptr) {
      // The user's answer: True to print, False when cancelled.
      ready_ = host::report::AskDestination(*services_.desktop, *report_, form);
      if (ready_) {
        // The answer is kept in the printer, so it also holds for reports opened later.
        destination_ = report_->settings.destination;
        destination_set_ = true;
        if (!report_->settings.directory.empty()) directory_ = report_->settings.directory;
      }
    } else {
      ready_ = true;
    }
    // After a cancel the report is still held but not ready, and PrintReport refuses it.
    return ready_;
  } catch (const std::exception& e) {
    PutError("Error opening " + std::string(report_id) + ". " + e.what());
    ready_ = false;
    return false;
  }
}

// The two values and the form are accepted but not used. The result is false when a print is
// already running, when no report is ready or when printing fails; the last two also set kFailed
// and release the report.
bool ReportPrinter::PrintReport(std::string_view report_id, const ui::Value&, const ui::Value&,
                                ui::Form* form) {
  (void)form;
  if (status_ == kPrinting) return false;  // one print at a time
  status_ = kIdle;
  if (!ready_ || !report_) {
    PutError("Report not open. [" + std::string(report_id) + "]");
    status_ = kFailed;
    Release();
    return false;
  }
  // Set before anything that lets input run, so that a second OpenReport or PrintReport started
  // from there is turned away.
  status_ = kPrinting;
  // Bank security where the rows are read: fails closed.
  const host::services::Session* session =
      services_.session != nullptr && services_.session->IsOpened() ? &services_.session->session()
                                                                    : nullptr;
  // Without an open session the print counts as restricted. With one, it is restricted when
  // application security is on and the user is not ADMIN.
  const bool restricted =
      session == nullptr ||
      (session->application_security() && host::core::Trimmed(session->user_id()) != "ADMIN");
  // A screen that has not named the banks prints those the bank view shows
  // the user (none when the view fails).
  std::vector<std::string> banks = banks_;
  // Banks named by the screen are taken as they are, even an empty list. Without a session there
  // is nobody to look banks up for, so the list stays as it is while the restriction holds.
  if (restricted && !banks_given_ && session != nullptr) {
    std::string field;
    banks = BankSecurityFilter(services_, "", "", &field, "", true).banks;
  }
  report_->SetBankAccess(restricted, std::move(banks));
  // Between pages the desktop's progress meter shows the page and lets the
  // queued input run.
  std::unique_ptr<host::meter::DesktopMeter> meter;
  if (services_.desktop != nullptr) {
    meter = std::make_unique<host::meter::DesktopMeter>(*services_.desktop);
    // The meter is optional: if it does not open, the report prints without a page display.
    if (!meter->Open(report_->name(), 0, 0)) meter.reset();
  }
  if (meter) {
    // The callback holds a bare pointer to the meter. That works because both ways out below
    // release the report, and the callback with it, before the meter is destroyed at the end of
    // this method.
    host::meter::DesktopMeter* m = meter.get();
    report_->on_page = [m](int pages) {
      m->SetText("Page " + std::to_string(pages));
      m->Refresh();
      return true;
    };
  }
  std::string error;
  const bool printed = report_->Print(&error);
  if (meter) meter->Close();
  if (!printed) {
    PutError("Error printing " + std::string(report_id) + ". " + error);
    status_ = kFailed;
    Release();
    return false;
  }
  // The output, the page count and the view flag are read now, because Release below drops the
  // report they come from.
  output_ = report_->output();
  const int pages = report_->pages();
  const bool view = report_->OutputToView();
  // The session's pending errors are shown, and nothing else.
  if (services_.messages != nullptr) services_.messages->ShowErrors();
  if (view && services_.desktop != nullptr)
    viewer_ = &host::report::ShowViewer(*services_.desktop, output_, pages);
  // Set only after the errors and the viewer were shown. Showing errors can let handlers run, and
  // until this line a print started from one of them is refused.
  status_ = kPrinted;
  Release();
  return true;
}

// Remembers that banks were named at all, so that an empty list means no banks and is not replaced
// by those of the bank view.
void ReportPrinter::SetBankAccess(std::vector<std::string> banks) {
  banks_ = std::move(banks);
  banks_given_ = true;
}

// Needs an open report. Without one, or when the report rejects the formula, an error is posted to
// the list, but the caller gets no result.
void ReportPrinter::SetSelectionCriteria(std::string_view formula) {
  selection_ = formula;
  if (!report_ || !report_->SetSelection(std::string(formula)))
    PutError("Error setting report selection criteria. ");
}

// The quiet variant: a missing report or an unknown parameter goes unnoticed, where SetReportParam
// opens a box.
void ReportPrinter::SetReportParamRaw(std::string_view name, std::string_view value) {
  if (report_) report_->SetParameter(name, std::string(value));
}

// With a desktop, an unknown parameter or a missing report opens a box for each call, so a series
// of calls before OpenReport would show one after another.
void ReportPrinter::SetReportParam(std::string_view name, std::string_view value) {
  if (report_ && report_->SetParameter(name, std::string(value))) return;
  if (services_.desktop == nullptr) return;
  // A plain box, OK only, under the product's title.
  services_.desktop->MsgBox("Couldn't find parameter: " + std::string(name) + " in report " +
                                (report_ ? report_->name() : std::string()),
                            ui::kBoxOk, kProductTitle);
}

void ReportPrinter::SetCollateReport(std::int32_t v) {
  collate_ = v;
  Apply();
}
// Reads the open report first, since the user may have changed the destination there, and keeps
// the value for when the report is gone. It does not mark the destination as chosen.
std::int32_t ReportPrinter::PrintDestination() {
  if (report_) destination_ = report_->settings.destination;
  return destination_;
}
void ReportPrinter::SetPrintDestination(std::int32_t v) {
  destination_ = v;
  destination_set_ = true;
  Apply();
}
void ReportPrinter::SetPrintFormat(std::int32_t v) {
  format_ = v;
  Apply();
}
void ReportPrinter::SetNumberOfCopies(std::int32_t v) {
  copies_ = v;
  Apply();
}
void ReportPrinter::SetPrintOutputDestination(std::int32_t v) {
  output_destination_ = v;
  Apply();
}
void ReportPrinter::SetPrintDirectory(std::string_view v) {
  directory_ = v;
  Apply();
}

namespace PrintModule {

namespace {
// A failed step shows the session's errors.
void ShowSessionErrors(const ScreenServices& services) {
  if (services.messages != nullptr) services.messages->ShowErrors();
}

// "hh:mm AM/PM": 12-hour clock, both with two digits.
std::string TimeAmPm(host::core::Time t) {
  int hour = t.hour() % 12;
  // Hours 0 and 12 both leave remainder 0 and must read 12: 00:05 gives "12:05 AM", 12:00 gives
  // "12:00 PM" and 13:07 gives "01:07 PM".
  if (hour == 0) hour = 12;
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d %s", hour, t.minute(), t.hour() < 12 ? "AM" : "PM");
  return text;
}
}  // namespace

// Call it after OpenReport. The date is the session's, which may differ from today, while the time
// comes from the desktop's clock or, without a desktop, the system's. The two unnamed arguments
// are not used. An exception skips the parameters still to come and shows the session's errors.
void SetStdReportParams(ReportPrinter& printer, const ScreenServices& services,
                        std::string_view, bool multicurrency, std::string_view,
                        std::string_view user_id) {
  try {
    printer.SetReportParam("USERNAME", "User: " + std::string(user_id));
    const host::core::Date date =
        services.session != nullptr ? services.session->session().date() : host::core::Date{};
    printer.SetReportParam("SYSTEMDATE", host::core::DateDisplay(date));
    const host::core::Time now = services.desktop != nullptr ? services.desktop->clock().Now()
                                                             : host::core::SystemClock().Now();
    printer.SetReportParam("SYSTEMTIME", TimeAmPm(now));
    printer.SetReportParam("MCON", multicurrency ? "1" : "0");
  } catch (...) {
    ShowSessionErrors(services);
  }
}

// True whenever no print is running, so also before the first print and after a failed one. A
// caller that needs to know about success has to compare PrintStatus with kPrinted.
bool PrintOk(const ReportPrinter& printer) {
  return printer.PrintStatus() != ReportPrinter::kPrinting;
}

bool PrintDone(const ReportPrinter& printer) {
  return printer.PrintStatus() != ReportPrinter::kPrinting;
}

// Fills the range line of a report. With length 6, an empty from value and "ZZZ" as the end, the
// text reads "From [      ] To [ZZZ]". If the message cannot be loaded, the parameter is still
// set, with the prefix alone.
void SetRangeParam(ReportPrinter& printer, const ScreenServices& services, const ui::Value& from,
                   const ui::Value& to, std::int16_t length, std::string* prefix,
                   std::string_view name) {
  std::string from_text = from.Text();
  // An empty from value (empty text or nothing) is as wide as the field.
  if ((from.is_text() || from.empty()) && from_text.empty())
    from_text.assign(static_cast<std::size_t>(std::max<std::int16_t>(length, 0)), ' ');
  std::string message;
  try {
    if (services.messages != nullptr)
      services.messages->LoadMsgText(&message, kRangeMessage, from_text, to.Text());
  } catch (...) {
    ShowSessionErrors(services);
  }
  std::string lead = prefix != nullptr ? *prefix : std::string();
  if (!lead.empty()) {
    lead += ' ';
    // The blank is written back to the caller's string, so a prefix reused for a second range
    // gains another one.
    if (prefix != nullptr) *prefix = lead;
  }
  try {
    // Parameter names are in upper case: "Bank" becomes "RANGEFROMTOBANK".
    printer.SetReportParam(ui::Upper("RangeFromTo" + std::string(name)), lead + message);
  } catch (...) {
    ShowSessionErrors(services);
  }
}

// Gives the report's name in upper case without drive, folders and extension. "c:\reports\abc.rpt"
// loses its first three characters for the colon, then everything up to the last separator, then
// ".RPT", and gives "ABC".
std::string ReportBaseName(std::string_view path) {
  std::string text = ui::Upper(path);
  if (text.find(':') != std::string::npos) text = text.size() > 3 ? text.substr(3) : std::string();
  const std::size_t last = text.find_last_of("\\/");
  if (last != std::string::npos) {
    // The characters after the last separator; a ".RPT" that ends them goes
    // (collected backwards, the characters so far are dropped whenever they
    // read ".RPT").
    std::string collected;
    for (std::size_t i = text.size(); i > last + 1; --i) {
      collected.insert(collected.begin(), text[i - 1]);
      // Clearing can happen more than once: "A.RPT.RPT" gives "A". A ".RPT" with other characters
      // after it stays, so "A.RPTX" is kept whole.
      if (collected == ".RPT") collected.clear();
    }
    return collected;
  }
  // Without a separator ".RPT" goes wherever it stands, so here "A.RPTX" gives "AX".
  for (std::size_t at; (at = text.find(".RPT")) != std::string::npos;) text.erase(at, 4);
  return text;
}

void SetCompanyParams(ReportPrinter& printer, const CompanyProfileRecord& c) {
  const std::pair<const char*, const std::string*> params[] = {
      {"ADDR1", &c.address[0]},  {"ADDR2", &c.address[1]}, {"ADDR3", &c.address[2]},
      {"ADDR4", &c.address[3]},  {"POSTAL", &c.postal_code}, {"STATE", &c.state},
      {"CITY", &c.city},         {"COUNTRY", &c.country},  {"PHONE", &c.phone1},
      {"FAX", &c.fax},           {"CONTACT", &c.contact}};
  for (const auto& [name, value] : params) {
    // Each parameter has its own try, so one that throws does not keep the rest of the address
    // from being set.
    try {
      printer.SetReportParam(name, *value);
    } catch (...) {
    }
  }
}

// Builds the bank condition for a report's selection. With used_default the result is empty,
// meaning no condition. Two codes give "(F = first OR F = second)"; the brackets keep the OR
// together when the caller joins it to other conditions with AND.
std::string BankSelection(std::string_view field, const BankFilter& banks) {
  if (banks.used_default) return {};
  const std::string f(field);
  std::string any;
  for (const std::string& code : banks.banks)
    any += (any.empty() ? "" : " OR ") + f + " = " + host::report::FormulaText(code);
  // An empty list must select no rows, not all of them, so the condition asks for a field that is
  // both empty and not empty, which no row meets.
  return any.empty() ? "(" + f + " = \"\" AND " + f + " <> \"\")" : "(" + any + ")";
}

}  // namespace PrintModule

}  // namespace screens::framework
