// The statement matching screen's framework hooks and start-up: its data
// sources opened and closed, its right, the controls' first states, layout
// and captions, print; the captions from the fields, the object key, the
// first run's load of the bank formats, the editor's proxies moved out of
// sight and the user's Multiple Match message preference.
#include "statement_matching_screen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "QMPLIN/layout.h"
#include "screens/framework/defaults.h"
#include "screens/framework/field_names.h"
#include "host/core/date_time.h"
#include "host/ui/field_edit.h"
#include "host/ui/layout.h"
#include "host/ui/names.h"
#include "matching_editor.h"
#include "matching_rules.h"
#include "matching_texts.h"
#include "screens/framework/small_forms.h"
#include "statement_matching_controls.h"

namespace screens::matching {

namespace QMPLIN = qm::matching::QMPLIN;

namespace ui = host::ui;
namespace P = qm::matching::QMPLIN;
namespace B = qm::setup::QMBANK;
using framework::kCloseButton;
using framework::kSaveButton;
using ui::Value;
using namespace statement_controls;

namespace {

constexpr char kPreference[] = "SHOWMMMSG";
constexpr char kProgram[] = "QM6200";

}  // namespace

// ---- Hooks

void StatementMatchingScreen::OpenDataSources() {
  try {
    if (UISession() != nullptr) UISession()->RegisterSessionWindow(control().window(), "QMPLIN");
    // Only these three sources are opened at start-up. The bank format sources are opened and
    // closed again inside EnsureBankFormats.
    for (ui::DataSource* ds : {plin_, users_, bank_}) {
      ds->Set(ui::props::kProgramName, row().program_id);
      ds->SetSession(&UISession()->session(), company_link()->handle());
      if (!ds->active()) ds->Set(ui::props::kActive, true);
      // Fields are counted from 1, so the loop runs up to and including n.
      for (std::int32_t i = 1, n = ds->Fields().Count(); i <= n; ++i)
        ds->Fields().Item(Value(i)).notify = true;
    }
  } catch (...) {
    // The clean-up runs for an exception of any type, and the same exception then goes on, so the
    // caller still learns that the open failed.
    CleanUpFailedOpen();
    throw;
  }
}

void StatementMatchingScreen::CloseDataSources() {
  for (ui::DataSource* ds : {plin_, bank_, users_, post_, options_, catalogue_.codes,
                             catalogue_.details, catalogue_.formats}) {
    // Both tests let this run after a partial open: a source that was never set or is not active
    // is passed over, as the catalogue's three are once EnsureBankFormats has closed them.
    if (ds != nullptr && ds->active()) ds->Set(ui::props::kActive, false);
  }
}

void StatementMatchingScreen::ReleaseUIGlobals() {
  try {
    main().MainUnload();
  } catch (...) {
  }
}

bool StatementMatchingScreen::CheckUISecurity() {
  if (!ScreenShell::CheckUISecurity()) return false;
  // The customize right stands in for both rights below, and HasSecurity is then not asked.
  // StartUIApp reads ExportRight and ApplyObjectKey reads LockRight, so both must be set before
  // those run.
  const bool admin = customize_allowed();
  state_.ExportRight = admin || HasSecurity("QMEXPORT");
  state_.LockRight = admin || HasSecurity("QMLOCKR");
  return true;
}

void StatementMatchingScreen::InitControlStates() {
  ScreenShell::InitControlStates();
  // Of these, fecQMPLIN_SWLATRSTDT comes back at the end of ApplyObjectKey if SWAMOUNTS is 1.
  for (const char* item : {"mnuFile_PrintSetup", "popmnuFile_PrintSetup", "fecQMPLIN_SWLATRSTDT",
                           kInactive, "fecQMPLIN_BANKINFILE", "fecQMPLIN_SWREVERSE"}) {
    ShowControl(item, false);
  }
  for (const char* item : {"mnuFile_Print", "popmnuFile_Print", "mnuFile_Import",
                           "popmnuFile_Import", "mnuFile_Export", "popmnuFile_Export",
                           "fecQMPLIN_SWCLEAR", kClearButton, kPairlineButton}) {
    Enable(item, false);
  }
}

void StatementMatchingScreen::InitLayoutTable() {
  ui::Form& f = control();
  AnchorControl(f.Item(kCloseButton), 15);
  AnchorControl(f.Item(kSaveButton), 12);
  AnchorControl(f.Item(kClearButton), 12);
  AnchorControl(f.Item(kPairlineButton), 12);
  AnchorControl(f.Item(kOptionsFrame, 0), 2);
  AnchorControl(f.Item(kOptionsFrame, 1), 10);
  // Marked ready only after the last AnchorControl call, when the table is complete.
  set_layout_ready(true);
}

void StatementMatchingScreen::LocalizeUIControls() {
  ui::Form& f = control();
  LocalizeFileMenuItems();
  f.Item(kSaveButton).Set(ui::props::kCaption, Text(1028, "&Import"));
  // A number above 0 is looked up in the screen's library, with the English text as fallback.
  // Number 0 means there is no library text: the Multiple Match item takes its literal as it
  // stands.
  const std::pair<const char*, std::pair<std::int32_t, const char*>> captions[] = {
      {"fecQMPLIN_BANKCODE", {1390, "Bank Code"}},
      {"fecQMPLIN_DFAULTCODE", {1232, "Rules Template"}},
      {"fecQMPLIN_FORMATNAME", {1235, "Format Name"}},
      {"fecQMPLIN_IMPORTFILE", {1233, "Import File Name"}},
      {kBrowseButton, {1201, "&Browse..."}},
      {kClearButton, {1223, "Clear"}},
      {kInactive, {1236, "Inactive"}},
      {"lblUnMatchedCaption", {1385, "Unmatched"}},
      {"lblStatementBankBalanceCaption", {1389, "Bank Balance"}},
      {kTotalsFrame, {1388, "Pairline"}},
      {kShowMessageItem, {0, "&Show Multiple Match Message"}},
  };
  for (const auto& [name, text] : captions) {
    f.Item(name).Set(ui::props::kCaption, text.first > 0 ? Text(text.first, text.second)
                                                         : std::string(text.second));
  }
  f.Item(kOptionsFrame, 0).Set(ui::props::kCaption, Text(1271, "Options"));
  f.Item(kOptionsFrame, 1).Set(ui::props::kCaption, Text(1233, "Import File Name"));
  for (const PlacedField& s : kSwitches) {
    // The fallback is empty on purpose of the later step: if the library has no text, the caption
    // stays empty and CaptionsFromFields fills it with the field's description.
    if (s.caption > 0) f.Item(s.control).Set(ui::props::kCaption, Text(s.caption, ""));
  }
  for (const PlacedField& t : kTotals) {
    // The two statement dates have caption 0 and are passed over here, so their captions are left
    // to CaptionsFromFields as well.
    if (t.caption > 0) f.Item(t.control).Set(ui::props::kCaption, Text(t.caption, ""));
  }
}

void StatementMatchingScreen::ClearScreenCaptions() {
  ClearFileMenuItemCaptions();
  control().Item(kSaveButton).Set(ui::props::kCaption, "");
}

void StatementMatchingScreen::StartUIApp() {
  if (!SharedStart()) return;
  ApplyObjectKey();
  for (const char* item : {"mnuFile_Export", "popmnuFile_Export"}) {
    // The right can only take away: without it the item is switched off, and with it the item
    // keeps the state it already had.
    if (framework::ACCPACControl* w = UIAppControls().Find(item); w != nullptr)
      w->SetUIEnabledFlag(state_.ExportRight && w->UIEnabledFlag());
  }
}

void StatementMatchingScreen::DoPrint() {
  // The key is set before the launch. Bank B1 with template STD gives P_QMPLIN_B1_STD; PlinText
  // has already cut trailing blanks from both parts.
  SetObjectKey("P_QMPLIN_" + PlinText(P::BANKCODE) + "_" + PlinText(P::DFAULTCODE));
  HostLaunch("QM6400");
}

// ---- Start-up

void StatementMatchingScreen::CaptionsFromFields() {
  // The controls without a caption of the screen's show their field's
  // description.
  auto describe = [&](const char* name, ui::DataSource& ds, const char* field) {
    // Each control has its own try, so a field that cannot be described leaves only its own
    // caption unset and the remaining controls still get theirs.
    try {
      ui::Control& c = control().Item(name);
      if (c.Get(ui::props::kCaption).Text().empty())
        c.Set(ui::props::kCaption, ds.Field(field).description);
    } catch (const ui::UiException&) {
    }
  };
  describe("fecQMPLIN_BANKCODE", *plin_, QM_FIELD(QMPLIN, BANKCODE));
  describe("fecQMPLIN_BANKINFILE", *plin_, QM_FIELD(QMPLIN, BANKINFILE));
  for (const PlacedField& s : kSwitches) describe(s.control, *plin_, s.bound);
  for (const PlacedField& t : kTotals) describe(t.control, *bank_, t.bound);
}

void StatementMatchingScreen::ApplyObjectKey() {
  CaptionsFromFields();
  // The proxies go first: the first run's notice is shown over the screen
  // while the catalogue loads, and they would stand over the Import button.
  MoveProxiesAway();
  EnsureBankFormats();
  // A bank typed while the first run's notices were up is the user's
  // choice: it stands in place of the default bank.
  const std::string typed_bank = PlinText(P::BANKCODE);
  // While guard_ is set, the record-changed handlers wired in Build return at once, so the Puts
  // below fill fields without starting PlinFieldChanged or StatementDateChanged.
  guard_ = true;
  try {
    if (const auto key = ParseStatementKey(ObjectKey); key.has_value()) {
      // A key only fills the fields: the bank's events run once, below.
      bank_->Put(FieldId(B::BANKCODE), Value(key->bank), false);
      // The code is taken from bank_ after its own Put, not from the key, so both sources carry
      // the same value.
      plin_->Put(FieldId(P::BANKCODE), bank_->FieldValue(FieldId(B::BANKCODE)), true);
      if (!key->rules_template.empty()) plin_->Put(FieldId(P::DFAULTCODE), Value(key->rules_template), true);
      if (!key->import_file.empty()) plin_->Put(FieldId(P::IMPORTFILE), Value(key->import_file), true);
      bank_->Read();
    } else if (!typed_bank.empty()) {
      // A typed bank is already in plin_; only bank_ still has to be given it and read.
      bank_->Put(FieldId(B::BANKCODE), Value(typed_bank), false);
      bank_->Read();
    } else {
      // The bank view finds the user's default bank.
      bank_->Put(FieldId(B::PROCESSCMD), Value(1), false);
      // Process acts on the command put just before it, and the bank code is copied out before the
      // command goes back to 0.
      bank_->Process();
      plin_->Put(FieldId(P::BANKCODE), bank_->FieldValue(FieldId(B::BANKCODE)), true);
      bank_->Put(FieldId(B::PROCESSCMD), Value(0), false);
    }
  } catch (const ui::UiException&) {
    // A bank or template the view refused: its message; the fields stay.
  }
  // The guard must be off before the explicit PlinFieldChanged below, so that changes that call
  // makes are handled as usual.
  guard_ = false;
  messages().ShowErrors();
  // Without the lock right the lock switch is forced to 0, whatever the record or template brought
  // in.
  if (!state_.LockRight) PutPlin(P::SWLCKTRNS, Value(0), false);
  // No bank may have been found by any of the three ways; the bank's change handling is then left
  // out.
  if (!PlinText(P::BANKCODE).empty()) PlinFieldChanged(P::BANKCODE);
  ApplyBankFormat();
  ShowControl("fecQMPLIN_SWLATRSTDT", PlinInt(P::SWAMOUNTS) == 1);
  ReadShowMessagePreference();
  ShowRecord();
}

void StatementMatchingScreen::EnsureBankFormats() {
  try {
    for (ui::DataSource* ds : {catalogue_.formats, catalogue_.details, catalogue_.codes}) {
      ds->Set(ui::props::kProgramName, row().program_id);
      ds->SetSession(&UISession()->session(), company_link()->handle());
      if (!ds->active()) ds->Set(ui::props::kActive, true);
    }
    catalogue_.Compose();
    catalogue_.formats->Put(kBankNo, Value(kScriptFormat), false);
    // The script format serves as the probe: if its record cannot be read, the catalogue is
    // loaded; otherwise it is left alone, so later starts skip the load.
    if (!catalogue_.formats->Read()) ReloadCatalogue(*this, catalogue_, true, true);
  } catch (const ui::UiException&) {
    messages().ShowErrors();
  }
  // The sources are closed whether the load worked or not, in the reverse of the order they were
  // opened. Each has its own try so that one failure does not keep the others open.
  for (ui::DataSource* ds : {catalogue_.codes, catalogue_.details, catalogue_.formats}) {
    try {
      if (ds->active()) ds->Set(ui::props::kActive, false);
    } catch (const ui::UiException&) {
    }
  }
}

void StatementMatchingScreen::MoveProxiesAway() {
  // Only the left edge changes. Hiding the proxies instead would overwrite the visibility they
  // carry for the editor.
  for (const char* name : kProxies) control().Item(name).Set(ui::props::kLeft, kAway);
  for (int i = 0; i < 4; ++i) control().Item("lblBalances", i).Set(ui::props::kLeft, kAway);
}

void StatementMatchingScreen::ReadShowMessagePreference() {
  // The message is on unless a stored preference says otherwise: with no session, or a read that
  // returns non-zero, the default stands. A stored "1" keeps it on and a stored "0" turns it off.
  bool on = true;
  if (UISession() != nullptr) {
    std::string value;
    if (UISession()->ReadUserPreference(kProgram, kPreference, &value) == 0) on = value == "1";
  }
  state_.ShowMultipleMatchMessage = on;
  control().Item(kShowMessageItem).Set("Checked", on);
}

void StatementMatchingScreen::SaveShowMessagePreference() {
  if (UISession() == nullptr) return;
  UISession()->WriteUserPreference(kProgram, kPreference,
                                   state_.ShowMultipleMatchMessage ? "1" : "0");
}

void StatementMatchingScreen::ToggleShowMessage() {
  ui::Control& item = control().Item(kShowMessageItem);
  // The new state is the opposite of the menu's present mark. It must reach state_ before the
  // save, because SaveShowMessagePreference writes state_ and does not look at the menu.
  const bool on = !item.Get("Checked").Bool();
  item.Set("Checked", on);
  state_.ShowMultipleMatchMessage = on;
  SaveShowMessagePreference();
}

}  // namespace screens::matching
