// The rules templates screen's framework hooks: its data sources opened and
// closed, its right, the controls' first states and captions, the layout
// table, Save, print, Import and Export, and the start-up: the first run's
// load of the bank formats and the template an object key names.
#include "rules_screen.h"

#include <map>
#include <utility>

#include "QMZQBK/layout.h"
#include "QMZQDF/layout.h"
#include "catalogue.h"
#include "screens/framework/field_names.h"
#include "screens/framework/format_reload.h"
#include "host/core/text.h"
#include "host/db/filter.h"
#include "host/services/session.h"
#include "host/ui/field_edit.h"
#include "host/ui/names.h"
#include "line_details_form.h"
#include "rules_names.h"
#include "rules_templates.h"

namespace screens::matching {

namespace QMZQBK = qm::matching::QMZQBK;
namespace QMZQDF = qm::matching::QMZQDF;

namespace ui = host::ui;
namespace rule = qm::matching::QMZQDF;
using framework::kCloseButton;
using framework::kSaveButton;
using host::db::FilterQuote;
using ui::Value;
using namespace rules_names;

namespace {

constexpr char kFirstRunText[] =
    "This is the first time you are running Pairline. Please wait while all the bank formats "
    "are loaded.";

}  // namespace

// ---- Hooks

void RulesScreen::OpenDataSources() {
  // If any step fails, the screen state is reset and the sources already open are closed before
  // the exception goes on to the caller.
  try {
    if (UISession() != nullptr) UISession()->RegisterSessionWindow(control().window(), "QMZQDF");
    ScreenShell::OpenDataSources();
    // Only the options' record is read; the format sources serve the
    // first-run check and the codes' descriptions.
    options_->GoTop();
    messages().ClearErrors();
  } catch (...) {
    ResetScreenState();
    CloseDataSources();
    throw;
  }
}

bool RulesScreen::CheckUISecurity() {
  if (!ScreenShell::CheckUISecurity()) return false;
  // An administrator holds both rights; others need each one separately. A user with QMIMPORT
  // alone can import but not export. Lacking both does not keep the screen from opening, as the
  // result is still true.
  const bool admin = HasSecurity("**ADMIN**");
  import_right_ = admin || HasSecurity("QMIMPORT");
  export_right_ = admin || HasSecurity("QMEXPORT");
  return true;
}

void RulesScreen::InitControlStates() {
  // The shared states come first, so that the settings below have the last word.
  ScreenShell::InitControlStates();
  SetShown(kFormatNumber, false);
  SetShown(kClassType, false);
  for (const char* item : {"mnuFile_Print", "popmnuFile_Print"}) Enable(item, false);
}

void RulesScreen::ClearScreenCaptions() {
  for (const char* item : {"mnuFile_Print", "popmnuFile_Print", "mnuFile_Import", "mnuFile_Export",
                           "popmnuFile_Import", "popmnuFile_Export", kDeleteButton,
                           kOptionalButton, kSaveButton}) {
    control().Item(item).Set(ui::props::kCaption, "");
  }
}


void RulesScreen::InitLayoutTable() {
  AnchorControl(control().Item(kCloseButton), 15);
  for (const char* b : {kSaveButton, kDeleteButton, kNewButton, kOptionalButton})
    AnchorControl(control().Item(b), 12);
  for (const char* c : {kTabs, kGrid, kRulesFrame, kCategoryFrame, kFromList})
    AnchorControl(control().Item(c), 10);
  AnchorControl(control().Item(kToList), 11);
  AnchorControl(control().Item(kMoveButtons, 0), 3);
  AnchorControl(control().Item(kMoveButtons, 1), 3);
  AnchorControl(control().Item(kToBox), 3);
  // Set last, once every control has its anchor.
  set_layout_ready(true);
}

void RulesScreen::CloseDataSources() {
  // Also runs after an opening that failed halfway, so null and inactive sources are skipped. Each
  // close has its own handler, and one failure does not leave the rest open.
  for (ui::DataSource* ds : {header_values_, detail_values_, header_, codes_, from_, to_,
                             transactions_, options_, formats_, format_details_, format_codes_, numbers_}) {
    try {
      if (ds != nullptr && ds->active()) ds->Set(ui::props::kActive, false);
    } catch (const ui::UiException&) {
    }
  }
}

void RulesScreen::ReleaseUIGlobals() {
  try {
    main().MainUnload();
  } catch (...) {
  }
}

// SavePending: what the active control holds is already in its field (the
// model's controls put typing at once); pending work is the Save button.
bool RulesScreen::SavePending() {
  if (!user_mode() || !UIAppIsOpen()) return false;
  // The effective states are asked for, not just the button's own settings.
  const ui::Control& save = control().Item(kSaveButton);
  return save.EffectiveEnabled() && save.EffectiveVisible();
}

// True means the user chose Cancel, the same answer 2 that SelectCategory and TabChanged test for.
bool RulesScreen::SaveChangesPrompt() { return ConfirmPendingChanges() == 2; }

void RulesScreen::qmDoSave() {
  if (viewer_) return;
  // The one button serves both cases: it adds while it shows Add and saves otherwise.
  if (SaveShowsAdd())
    AddTemplate();
  else
    SaveTemplate();
}

void RulesScreen::DoPrint() {
  // The report screen reads the template after the comma.
  SetObjectKey(Typed(kCodeBox) + "," + template_code_);
  // Launched after the key is set, since the report takes its template from it.
  HostLaunch("QM6410");
}

void RulesScreen::mnuFile_Import() {
  // The right is checked here as well as on the menu items, so another route to this method is
  // also refused.
  if (!import_right_) return;
  TransferRecords(*this, true, {{rule::kRotoId, "", 5}});
  // Imported rows may belong to the open template, so its grid is read again; without a template
  // there is nothing to show.
  if (!template_code_.empty()) FillRulesGrid();
}

void RulesScreen::mnuFile_Export() {
  if (!export_right_) return;
  TransferRecords(*this, false, {{rule::kRotoId, "", 5}});
}

void RulesScreen::StartUIApp() {
  // Nothing below runs unless the shared start succeeds.
  if (!SharedStart()) return;
  const framework::ActiveApplications& apps = main().applications();
  // The header is linked with both value sources and each of them back to it, before either is
  // initialised.
  header_->Compose({detail_values_, header_values_});
  detail_values_->Compose({header_});
  header_values_->Compose({header_});
  try {
    detail_values_->Init();
    header_values_->Init();
  } catch (const ui::UiException&) {
    messages().ClearErrors();
  }
  // The miscellaneous code's heading by the active ledgers; without either
  // ledger neither the entry type nor the allocation shows.
  const std::int32_t misc = apps.ar && apps.ap ? 1292 : apps.ap ? 1301 : apps.ar ? 1302 : 1303;
  // The heading is text 1292 with both ledgers active, 1301 with ap alone, 1302 with ar alone and
  // 1303 with neither. The rules grid and both transfer lists get the same treatment, so their
  // columns agree.
  for (ui::ViewGrid* grid : {grid_, from_list_, to_list_}) {
    grid->Column(QM_FIELD(QMZQDF, MISCCODE)).caption = Text(misc);
    if (!apps.ar && !apps.ap) {
      grid->Column(QM_FIELD(QMZQDF, ENTRYTYPE)).visible = false;
      grid->Column(QM_FIELD(QMZQDF, AUTOALLOC)).visible = false;
    }
    grid->SetCellButton(grid->ColumnOf(QM_FIELD(QMZQDF, TAXGROUP)), "", 0);
  }
  // Everything starts switched off; a template opened from the key further down can then enable
  // what it needs.
  DisableTemplateControls();
  FirstRunCheck();
  // Passing 1 while the first tab is showing counts as a change, so the From and To side is
  // emptied and disabled.
  TabChanged(1);
  for (const char* item : {"mnuFile_Export", "popmnuFile_Export"}) Enable(item, export_right_);
  for (const char* item : {"mnuFile_Import", "popmnuFile_Import"}) Enable(item, import_right_);
  // The session's key comes first; the screen's own ObjectKey is used only when that one is empty.
  std::string key = UISession() != nullptr ? UISession()->ObjectKey() : std::string();
  if (key.empty()) key = ObjectKey;
  if (!key.empty()) OpenFromKey(key);
}

void RulesScreen::FirstRunCheck() {
  bool found = false;
  try {
    // Format number 1 serves as the probe: if it can be read, the formats count as loaded. A read
    // that throws counts as not found and starts the load as well.
    formats_->Put(QM_FIELD(QMZQBK, BANKNO), Value(1), false);
    found = formats_->Read();
  } catch (const ui::UiException&) {
  }
  // Cleared before the notice, so a failed probe leaves no message behind.
  messages().ClearErrors();
  if (found) return;
  messages().ShowInfoMsg(kFirstRunText);
  framework::LoadBankFormats(services(), *formats_, *format_details_, *format_codes_, true);
}

void RulesScreen::OpenFromKey(const std::string& key) {
  const RulesKey k = ParseRulesKey(key);
  try {
    // Redrawing is held back while the grid fills. It is switched on again below, and in the
    // handler if something throws.
    grid_->Set(ui::props::kRedraw, false);
    if (!k.template_code.empty()) {
      header_->Put(QM_FIELD(QMZQDF, DFAULTCODE), Value(k.template_code), true);
      // Tested after the template is put: while Save still shows Add, the key's category is passed
      // over.
      if (!k.category.empty() && !SaveShowsAdd()) {
        header_->Put(QM_FIELD(QMZQDF, CATEGORY), Value(k.category), true);
        FillRulesGrid();
      }
    }
    grid_->Set(ui::props::kRedraw, true);
    // The rule the key names becomes the grid's current row.
    if (!k.code.empty() && k.uniquifier.has_value() && !category_.empty()) {
      // The whole key of five fields is put before the read. A rule that is not found leaves the
      // grid on its current row.
      bool found = false;
      Guarded([&] {
        codes_->Put(QM_FIELD(QMZQDF, DFAULTCODE), Value(template_code_), false);
        codes_->Put(QM_FIELD(QMZQDF, BANKNO), Value(Format()), false);
        codes_->Put(QM_FIELD(QMZQDF, CATEGORY), Value(category_), false);
        codes_->Put(QM_FIELD(QMZQDF, TRANSCODE), Value(k.code), false);
        codes_->Put(QM_FIELD(QMZQDF, UNIQUIFIER), Value(*k.uniquifier), false);
        found = codes_->Read();
      });
      if (found) grid_->GoToBookMark(codes_->RecordBookMark());
    }
  } catch (const ui::UiException& e) {
    grid_->Set(ui::props::kRedraw, true);
    desktop().MsgBox(e.what(), ui::kBoxOk, UIName());
  }
  messages().ClearErrors();
  // Applies even when opening the key failed, as it stands after the handler. Once viewer_ is set,
  // saving, deleting and EnableTemplateEditing return at once, so later actions cannot turn
  // editing back on through them.
  if (k.history) {
    grid_->Set(ui::props::kReadOnly, true);
    grid_->Set(ui::props::kAllowAdd, false);
    Enable(kCodeBox, false);
    Enable(kDescBox, false);
    for (const char* b : {kNewButton, kSaveButton, kDeleteButton}) Enable(b, false);
    viewer_ = true;
  }
}

}  // namespace screens::matching
