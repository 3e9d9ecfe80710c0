// The Pairline history screen's framework hooks: its data sources opened
// and closed, its right, the controls' first states, the captions, print,
// Export of the history headers with their lines, and Import (none).
#include "history_screen.h"


#include "QMACCT/layout.h"
#include "QMRIMPHD/layout.h"
#include "QMRIMPHH/layout.h"
#include "QMZQDF/layout.h"
#include "editor_filters.h"
#include "screens/framework/field_names.h"
#include "hand_matching.h"
#include "host/core/text.h"
#include "host/db/filter.h"
#include "host/impexp/impexp.h"
#include "host/ui/field_edit.h"
#include "host/ui/names.h"
#include "matching_rules.h"
#include "modules/gl_layout.h"
#include "history_parts.h"

namespace screens::matching {

namespace GL0001 = host::modules::GL0001;
namespace QMACCT = qm::setup::QMACCT;
namespace QMRIMPHD = qm::matching::QMRIMPHD;
namespace QMRIMPHH = qm::matching::QMRIMPHH;
namespace QMZQDF = qm::matching::QMZQDF;

namespace ui = host::ui;
using host::db::FilterQuote;
using ui::Value;
using namespace history_parts;

namespace {

// Given to the data sources as their program name before they get a session and are opened.
constexpr char kProgram[] = "QM6207";

}  // namespace

// ---- Hooks

void HistoryScreen::OpenDataSources() {
  try {
    if (UISession() != nullptr) UISession()->RegisterSessionWindow(control().window(), "QMPLIN");
    // These sources are required: an error in this loop reaches the outer handler and the screen
    // does not open. Name and session are set before the source is activated, and one that is
    // already active is not activated again.
    for (ui::DataSource* ds : {bank_, header_, lines_source_, zqdf_, trhd_, search_, hshd_, zqbk_,
                               groups_source_}) {
      ds->Set(ui::props::kProgramName, std::string(kProgram));
      ds->SetSession(&UISession()->session(), company_link()->handle());
      if (!ds->active()) ds->Set(ui::props::kActive, true);
    }
    // Turns on change notices for the fields of these six sources only; the cash book headers,
    // open and history, are left out. Fields are counted from 1.
    for (ui::DataSource* ds : {bank_, header_, lines_source_, zqdf_, search_, groups_source_})
      for (std::int32_t i = 1, n = ds->Fields().Count(); i <= n; ++i)
        ds->Fields().Item(Value(i)).notify = true;
    // A description that cannot be read leaves its cells empty.
    accounts_->Set(ui::props::kViewID,
                   std::string(main().applications().gl ? GL0001::kRotoId : QMACCT::kRotoId));
    // These two only supply descriptions, so each has its own handler: if one fails to open, the
    // other is still tried and the screen goes on. Description tests active() before it reads.
    for (ui::DataSource* ds : {codes_, accounts_}) {
      try {
        ds->Set(ui::props::kProgramName, std::string(kProgram));
        ds->SetSession(&UISession()->session(), company_link()->handle());
        if (!ds->active()) ds->Set(ui::props::kActive, true);
      } catch (const ui::UiException&) {
        messages().ClearErrors();
      }
    }
    zqdf_->Put(QM_FIELD(QMZQDF, CATEGORY), Value(std::string()), false);
  } catch (...) {
    // Sources opened before the error are closed again, and the same exception is then passed on
    // to the caller.
    CleanUpFailedOpen();
    CloseDataSources();
    throw;
  }
}

// Can run after a partial opening, since null and inactive sources are passed over. The handler is
// inside the loop so that one source that fails to close does not keep the others open.
void HistoryScreen::CloseDataSources() {
  for (ui::DataSource* ds : {bank_, header_, lines_source_, zqdf_, trhd_, search_, hshd_, zqbk_,
                             groups_source_, codes_, accounts_}) {
    try {
      if (ds != nullptr && ds->active()) ds->Set(ui::props::kActive, false);
    } catch (const ui::UiException&) {
    }
  }
  // Descriptions belong to the company and account view that were open; after a new opening they
  // must be read again.
  descriptions_.clear();
}

void HistoryScreen::ReleaseUIGlobals() {
  try {
    main().MainUnload();
  } catch (...) {
  }
}

// The shell's own check comes first, and if it refuses, the two rights are not set. The right to
// customize includes both exporting and locking.
bool HistoryScreen::CheckUISecurity() {
  if (!ScreenShell::CheckUISecurity()) return false;
  const bool admin = customize_allowed();
  export_right_ = admin || HasSecurity("QMEXPORT");
  lock_right_ = admin || HasSecurity("QMLOCKR");
  return true;
}

// Runs after the shell's version so that its states are overridden here. Export starts disabled,
// and StartUIApp enables it once the rights are known to allow it.
void HistoryScreen::InitControlStates() {
  ScreenShell::InitControlStates();
  for (const char* item : {"mnuFile_Import", "popmnuFile_Import", "mnuFile_PrintSetup",
                           "popmnuFile_PrintSetup"})
    SetShown(item, false);
  for (const char* item : {"mnuFile_Print", "popmnuFile_Print", kPrintButton, "mnuFile_Export",
                           "popmnuFile_Export", "mnuFile_Import", "popmnuFile_Import"})
    Enable(item, false);
  ShowGroups(false);
}

// Export is enabled last, after the screen is set up, and only with the export right. If
// SharedStart refuses, the controls keep the states of InitControlStates.
void HistoryScreen::StartUIApp() {
  if (!SharedStart()) return;
  SetupHistoryScreen();
  for (const char* item : {"mnuFile_Export", "popmnuFile_Export"}) Enable(item, export_right_);
}

void HistoryScreen::LocalizeUIControls() {
  LocalizeFileMenuItems();
  if (const auto t = template_resources(); t != nullptr)
    control().Item(kPrintButton).Set(ui::props::kCaption, t->GetResString(1029));
}

void HistoryScreen::InitLayoutTable() {
  AnchorControl(control().Item(framework::kCloseButton), 15);
  AnchorControl(control().Item(kPrintButton), 12);
  set_layout_ready(true);
}

void HistoryScreen::ClearScreenCaptions() {
  ClearFileMenuItemCaptions();
  control().Item(kPrintButton).Set(ui::props::kCaption, std::string());
}

void HistoryScreen::qmDoSave() { messages().ShowErrors(); }

// The print program gets the bank from the current header record, not from bank_code_, together
// with the rules template and the sequence.
void HistoryScreen::DoPrint() {
  Launch("QM6400",
         HistoryPrintKey(TrimBlanks(header_->FieldValue(QM_FIELD(QMRIMPHH, BANKCODE)).Text()),
                         rules_template_, sequence()));
}

// The right is tested again here because the command can be called without going through the
// disabled menu item.
void HistoryScreen::mnuFile_Export() {
  if (!MayCloseCheck() || !export_right_) return;
  Export();
}

// The hook fired first can cancel the export by setting its result to 1; the closing hook is then
// not fired. It is fired when the export could not be opened.
void HistoryScreen::Export() {
  std::int32_t before = 0;
  FireBeforeCtlClick("", "mnuFile_Export", &before);
  if (before == 1) return;
  const framework::ScreenServices services = this->services();
  host::impexp::ImportExport io;
  if (services.session != nullptr && services.company_link != nullptr &&
      io.Open(services.session->session(), services.company_link->handle())) {
    // The headers must be added first, as the lines name them as their parent.
    io.AddView(QMRIMPHH::kRotoId, "", host::impexp::kRoot);
    io.AddView(QMRIMPHD::kRotoId, QMRIMPHH::kRotoId, host::impexp::kRows);
    // Limits the export to the current bank.
    io.SetKey(bank_code_);
    io.SetRight("QMEXPORT");
    io.ExportWithDialog(desktop(), control().window());
  }
  // Stands outside the condition, so it also runs when opening failed or there was no session.
  io.Close();
  messages().ShowErrors();
  FireAfterCtlClick("", "mnuFile_Export");
}

void HistoryScreen::mnuFile_Import() {
  // Hidden; a host that calls it needs the import right, which the import
  // and export object checks again.
  if (!MayCloseCheck() || !(customize_allowed() || HasSecurity("QMIMPORT"))) return;
  const framework::ScreenServices services = this->services();
  host::impexp::ImportExport io;
  if (services.session != nullptr && services.company_link != nullptr &&
      io.Open(services.session->session(), services.company_link->handle())) {
    // The same two views as in Export, but the lines also carry the update flag and no bank key is
    // set.
    io.AddView(QMRIMPHH::kRotoId, "", host::impexp::kRoot);
    io.AddView(QMRIMPHD::kRotoId, QMRIMPHH::kRotoId, host::impexp::kRows | host::impexp::kUpdate);
    io.SetRight("QMIMPORT");
    io.ImportWithDialog(desktop(), control().window());
  }
  io.Close();
  messages().ShowErrors();
}

void HistoryScreen::AfterResize() {
  LayoutFrames();
}

}  // namespace screens::matching
