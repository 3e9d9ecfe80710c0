/*
 * Gives the setup screens one way to open, reload, print, import and export the statement format
 * catalogue. A screen's constructor makes the three data sources inactive on its form;
 * OpenDataSources opens them and then composes formats with record types, and a failure in either
 * step is cleaned up before it is passed on. The free functions take the screen as an argument and
 * work through its services, messages and rights. Filters on a format are built from parsed or
 * listed numbers, so typed text does not enter a filter string.
 */
#include "catalogue.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>

#include "QMZQBK/layout.h"
#include "QMZQBKDT/layout.h"
#include "QMZQTC/layout.h"
#include "screens/framework/field_names.h"
#include "screens/framework/filter_texts.h"
#include "screens/framework/format_reload.h"
#include "host/db/filter.h"
#include "host/impexp/impexp.h"
#include "host/report/formula.h"
#include "host/ui/names.h"
#include "screens/framework/print.h"

namespace screens::matching {

namespace QMZQBK = qm::matching::QMZQBK;
namespace QMZQBKDT = qm::matching::QMZQBKDT;
namespace QMZQTC = qm::matching::QMZQTC;

namespace ui = host::ui;

// The result is filled by position, so the three calls must stay in the member order formats,
// details, codes. It holds bare addresses of objects made on the form and is usable only as long
// as the form keeps them.
CatalogueSources CatalogueSources::Make(ui::Form& form) {
  auto make = [&](const char* name, const char* view) {
    auto& ds = form.Make<ui::DataSource>(name, ui::kNoIndex, nullptr);
    ds.Set(ui::props::kViewID, std::string(view));
    return &ds;
  };
  return {make("dsQMZQBK", QMZQBK::kRotoId), make("dsQMZQBKDT", QMZQBKDT::kRotoId),
          make("dsQMZQTC", QMZQTC::kRotoId)};
}

// Dereferences both sources and hands over their views, so it runs after the shell has opened
// them. The codes stand alone and take no part.
void CatalogueSources::Compose() const {
  formats->Compose({details});
  details->Compose({formats});
}

CatalogueScreen::CatalogueScreen(const framework::ScreenRow& row, ui::Desktop& desktop,
                                 const host::services::LanguageLibraries& libraries,
                                 const char* window_name)
    : ScreenShell(row, desktop, libraries),
      sources_(CatalogueSources::Make(control())),
      window_name_(window_name) {}

void CatalogueScreen::OpenDataSources() {
  try {
    if (UISession() != nullptr) UISession()->RegisterSessionWindow(control().window(), window_name_);
    ScreenShell::OpenDataSources();
    sources_.Compose();
  } catch (...) {
    // The bare throw after the clean-up passes the same exception on, so the caller still learns
    // why the open failed.
    CleanUpFailedOpen();
    throw;
  }
}

void CatalogueScreen::CloseDataSources() {
  // Record types are closed before the formats they are composed with. Null and inactive sources
  // are skipped, so this also works after a partly completed open or when called twice.
  for (ui::DataSource* ds : {sources_.codes, sources_.details, sources_.formats}) {
    if (ds != nullptr && ds->active()) ds->Set(ui::props::kActive, false);
  }
}

void CatalogueScreen::ReleaseUIGlobals() {
  // An exception from MainUnload ends here, so the caller's own closing steps still run.
  try {
    main().MainUnload();
  } catch (...) {
  }
}

bool CatalogueScreen::StartShared() {
  // When the start fails the rights are not read and both stay false.
  if (!SharedStart()) return false;
  rights_ = ReadTransferRights(*this);
  return true;
}

std::string CatalogueScreen::Text(std::int32_t number) const {
  const auto s = screen_resources();
  return s ? s->GetResString(number) : std::string();
}

// The Save button's state is itself the record of unsaved work, so a SetSaveEnabled call changes
// this answer too.
bool CatalogueScreen::SavePending() {
  if (!user_mode() || !UIAppIsOpen()) return false;
  const ui::Control* save = control().Find(framework::kSaveButton);
  return save != nullptr && save->EffectiveEnabled() && save->EffectiveVisible();
}

void CatalogueScreen::InitLayoutTable() {
  for (const Anchor& a : Anchors()) AnchorControl(control().Item(a.control), a.flags);
  set_layout_ready(true);
}

void CatalogueScreen::SetSaveEnabled(bool enabled) {
  if (ui::Control* save = control().Find(framework::kSaveButton); save != nullptr)
    save->Set(ui::props::kEnabled, enabled);
}

std::optional<std::int16_t> ParseFormatNumber(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (text.empty()) return std::nullopt;
  // Parsed in 32 bits so that the range test can see a value too large for the result: "40000"
  // parses but exceeds 32767 and gives nothing. " 12 " gives 12, while "12a" stops before the end
  // of the text and gives nothing.
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 0 ||
      value > std::numeric_limits<std::int16_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int16_t>(value);
}

std::string FormatFilter(std::int16_t number) {
  return std::string(kBankNo) + " = " + std::to_string(number);
}

// With formats 1 "Alpha" and 12 "Beta1", typing "1" matches the first by number and the second by
// name, giving "BANKNO > 0 AND (BANKNO = 1 OR BANKNO = 12)".
std::string FormatFinderFilter(const std::vector<ListedFormat>& formats, std::string_view typed) {
  const auto folded = [](std::string_view text) {
    std::size_t from = 0, to = text.size();
    while (from < to && text[from] == ' ') ++from;
    while (to > from && text[to - 1] == ' ') --to;
    std::string out(text.substr(from, to - from));
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF, which accented letters can be.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
  };
  const std::string wanted = folded(typed);
  const std::string listed = std::string(kBankNo) + " > 0";
  if (wanted.empty()) return listed;
  const std::optional<std::int16_t> number = ParseFormatNumber(wanted);
  std::string any;
  for (const ListedFormat& f : formats) {
    if ((number.has_value() && f.number == *number) || folded(f.name).find(wanted) != std::string::npos)
      any += (any.empty() ? "" : " OR ") + FormatFilter(f.number);
  }
  // The brackets keep the OR parts under the leading condition. With no match, "= 0" contradicts
  // "> 0", so the finder lists nothing.
  return listed + " AND (" + (any.empty() ? std::string(kBankNo) + " = 0" : any) + ")";
}

bool ReloadCatalogue(framework::ScreenShell& screen, const CatalogueSources& sources, bool codes,
                     bool first_run) {
  if (first_run) screen.messages().ShowInfoMsg("", kFirstRunNotice);
  return framework::LoadBankFormats(screen.services(), *sources.formats, *sources.details,
                                    *sources.codes, codes);
}

TransferRights ReadTransferRights(framework::ScreenShell& screen) {
  const bool admin = screen.HasSecurity("**ADMIN**");
  return {admin || screen.HasSecurity("QMIMPORT"), admin || screen.HasSecurity("QMEXPORT")};
}

void TransferRecords(framework::ScreenShell& screen, bool import,
                     const std::vector<TransferView>& views) {
  const char* item = import ? "mnuFile_Import" : "mnuFile_Export";
  std::int32_t status = 0;
  screen.FireBeforeCtlClick("", item, &status);
  if (status == 1) return;
  const framework::ScreenServices services = screen.services();
  if (services.session != nullptr && services.company_link != nullptr) {
    host::impexp::ImportExport io;
    if (io.Open(services.session->session(), services.company_link->handle())) {
      bool added = true;
      // After the first view that fails, the rest are not added and no dialog opens, but Close and
      // ShowErrors still run.
      for (const TransferView& v : views) added = added && io.AddView(v.roto_id, v.parent, v.flags);
      if (added) {
        io.SetRight(import ? "QMIMPORT" : "QMEXPORT");
        if (import)
          io.ImportWithDialog(*services.desktop, screen.control().window());
        else
          io.ExportWithDialog(*services.desktop, screen.control().window());
      }
      io.Close();
    }
    screen.messages().ShowErrors();
  }
  // Also fired when there was no session or the open failed; only a cancelled BeforeCtlClick skips
  // it.
  screen.FireAfterCtlClick("", item);
}

CataloguePrint PrintCatalogueReport(framework::ScreenShell& screen, const std::string& report,
                                    const std::string& setup_id, const std::string& range,
                                    const std::string& field, std::optional<std::int32_t> number) {
  CataloguePrint seen{report, setup_id, {}, {}, false};
  ui::Desktop& desktop = *screen.services().desktop;
  const int pointer = desktop.mouse_pointer;
  desktop.mouse_pointer = ui::kPointerHourglass;
  framework::ReportPrinter printer(screen.services());
  if (printer.OpenReport(report, setup_id, screen.row().program_id, &screen.control())) {
    framework::PrintModule::SetStdReportParams(printer, screen.services(), screen.UIName(),
                                               screen.main().company().multicurrency, report,
                                               screen.main().user().user_id);
    printer.SetReportParam("RANGEFROMTO", range);
    // The number goes into the formula as a number, never as typed text.
    if (number.has_value())
      printer.SetSelectionCriteria(framework::Condition(field, "=", *number));
    // Range and selection are read back before printing, so they are returned even when the print
    // fails.
    if (printer.report() != nullptr) {
      printer.report()->Parameter("RANGEFROMTO", &seen.range);
      seen.selection = printer.report()->selection();
    }
    seen.printed = printer.PrintReport(report, {}, {}, &screen.control());
  }
  desktop.mouse_pointer = pointer;
  if (!seen.printed) screen.messages().ShowErrors();
  return seen;
}

}  // namespace screens::matching
