// The Batch Entry screen: its making from the screen table's row, the
// shell's hooks (security, start-up checks, the data sources closed, the
// globals released), the header's buttons and the helpers the screen's
// files share. Its controls are built in screen_controls.cc.
#include "batch_entry_screen.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "batch_layouts.h"
#include "host/services/fiscal_calendar.h"
#include "host/services/session.h"
#include "host/ui/field_edit.h"
#include "host/ui/grid.h"
#include "host/ui/layout.h"
#include "host/ui/names.h"

namespace screens::batch_entry {

namespace ui = host::ui;
using framework::kSaveButton;
using ui::Value;

// Both calls stand in this constructor's body, once the shell base and members such as gb_ and
// key_ exist, so virtual hooks reached from them resolve to this class's overrides. Build goes
// first, so the controls are there when Initialize runs.
BatchEntryScreen::BatchEntryScreen(const framework::ScreenRow& row, ui::Desktop& desktop,
                                   const host::services::LanguageLibraries& libraries)
    : ScreenShell(row, desktop, libraries) {
  Build();
  Initialize();
}

BatchEntryScreen::~BatchEntryScreen() = default;

// ---- Shell hooks

void BatchEntryScreen::SetMenuHelpContexts() {
  // Controls with a help topic of their own; a name missing from the screen is skipped below.
  const std::pair<const char*, std::int32_t> contexts[] = {
      {"mnuFile_Print", 120},      {"popmnuFile_Print", 120},     {"mnuFile_PrintSetup", 130},
      {"popmnuFile_PrintSetup", 130}, {"mnuFile_Import", 110},    {"popmnuFile_Import", 110},
      {"mnuFile_Export", 111},     {"popmnuFile_Export", 111},    {"mnuHelp_UsingHelp", 2763},
      {"popmnuHelp_UsingHelp", 2763}, {"APP_Delete_Button", 10070}, {kSaveButton, 10080},
      {"APP_Print_Button", 120}};
  // The general context goes to every control first and the table's values after it. In the
  // reverse order this loop would overwrite them with 2808.
  for (ui::Control* c : control().Controls()) {
    // Guarded per control, so one that refuses the property doesn't keep the rest from getting
    // theirs.
    try {
      if (c->Has(ui::props::kHelpContextID)) c->Set(ui::props::kHelpContextID, 2808);
    } catch (...) {
    }
  }
  for (const auto& [name, context] : contexts) {
    ui::Control* c = control().Find(name);
    try {
      if (c != nullptr && c->Has(ui::props::kHelpContextID)) {
        c->Set(ui::props::kHelpContextID, context);
      }
    } catch (...) {
    }
  }
}

// False stops the start-up after telling the user why. Without a session there is no date to
// check, and the check passes.
bool BatchEntryScreen::CheckBeforeDataSources() {
  host::desktop::UiSession* session = UISession();
  if (session == nullptr) return true;
  host::services::FiscalPeriodRef period;
  // A result of 0 means the period was found; the period itself isn't used, only whether the login
  // date has one.
  if (host::services::PeriodOfDate(session->session(), session->session().date(), &period) == 0) {
    return true;
  }
  desktop().MsgBox("The login date is not in the fiscal calendar.", ui::kBoxOk, UIName());
  return false;
}

bool BatchEntryScreen::CheckUISecurity() {
  if (company_link() == nullptr) {
    desktop().MsgBox("mDBLinkCmpRW is nothing", ui::kBoxOk, UIName());
    ui::Raise(91, "CheckUISecurity", "mDBLinkCmpRW is nothing");
  }
  // An administrator passes without the shell's own check and gets customizing, import and export
  // together.
  if (HasSecurity("**ADMIN**")) {
    set_customize_allowed(true);
    gb_.ImportAllowed = gb_.ExportAllowed = true;
    return true;
  }
  // A refusal here returns before the customize, import and export flags are touched. Past it,
  // import and export each depend on their own right.
  if (!ScreenShell::CheckUISecurity()) return false;
  set_customize_allowed(false);
  gb_.ImportAllowed = HasSecurity("QMIMPORT");
  gb_.ExportAllowed = HasSecurity("QMEXPORT");
  return true;
}

void BatchEntryScreen::AfterOlderShellOpen() {
  // In place of a second start-up: the totals in the batch's bank currency.
  gb_.TotalsCurrency = BatchValue(QM_FIELD(QMBCTL, BKCURR)).Text();
}

void BatchEntryScreen::ResetScreenState() {
  gb_.EntryMode = kNoEntryInEdit;
  gb_.EntryChequePrinted = false;
}

// The shell's part runs first, then the batch lock is given back; an error while unlocking is
// handled quietly here and doesn't leave this function.
void BatchEntryScreen::ResetCustomizeState() {
  ScreenShell::ResetCustomizeState();
  try {
    // Only a lock this screen holds is released: never that of a batch it
    // could not lock, nor of "000000".
    if (!locked_batch_.empty()) UnlockBatch(locked_batch_);
  } catch (...) {
    ShellOnError(Epilogue::kQuiet);
  }
}

void BatchEntryScreen::CloseDataSources() {
  // Every source that is active is closed, in this order, whatever an open
  // that failed half-way left active.
  const char* const order[] = {"dsQMOPTIO", "dsQMBTDT",   "dsQMBTDT_Search", "dsQMBCTL",
                               "dsQMBTHD",  "dsQMBTMS",   "dsQMBTSD",        "dsQMBTAD",
                               "dsQMBTHDO", "dsQMBTDTO",  "dsQMDISTH",       "dsQMBCTL_MU",
                               "dsAROBS",   "dsAPOBS",    "dsQMBTPJSD",      "dsQMBTPJDT",
                               "dsQMPOST"};
  for (const char* name : order) {
    // One try per source: a source that is missing or fails to close is reported, and the loop
    // still reaches the ones after it.
    try {
      ui::DataSource& d = ds(name);
      if (d.active()) d.Set(ui::props::kActive, false);
    } catch (...) {
      ShellOnError(Epilogue::kAdaptive);
    }
  }
  // Cleared only after the loop, which finds the sources by name and not through these pointers.
  // The sub-forms share this state, so no pointer to a closed source may stay in it.
  gb_.DetailDS = gb_.OpenDocDS = gb_.DetailSearchDS = gb_.PayeeDS = gb_.HeaderDS = nullptr;
  gb_.HeaderOptDS = gb_.DetailOptDS = gb_.AdjustmentDS = gb_.SubDetailDS = nullptr;
  gb_.PostedSubDetailDS = gb_.BatchDS = gb_.JobDetailDS = gb_.JobSubDetailDS = nullptr;
}

void BatchEntryScreen::ReleaseUIGlobals() {
  try {
    // Detaches the grid from its source before the main unload and the release of the globals.
    static_cast<ui::ViewGrid&>(control().Item("avlcQMBTDT")).Bind(nullptr, {});
  } catch (...) {
  }
  try {
    main().MainUnload();
  } catch (...) {
  }
  // Reached even when either step above threw, since each has its own catch.
  gb_.Release();
}
// ---- The header's buttons

void BatchEntryScreen::HeaderButton(const std::string& name, ui::Event& e) {
  // The event's first argument is the button kind; an event without arguments counts as kind 0,
  // which matches none of the kinds below unless one is 0.
  const std::int32_t kind = e.args.empty() ? 0 : e.args[0].Int();
  // Cancelling means writing 1 into the second argument; an event that carries only one argument
  // is left as it is.
  auto cancel = [&e] {
    if (e.args.size() > 1) e.args[1] = 1;
  };
  // A button switched off does nothing.
  if (ButtonOff(name, kind)) {
    cancel();
    return;
  }
  // The batch number has its own handler, which receives the event and so decides itself about
  // cancelling.
  if (name == "fecQMBCTL_BATCHID") {
    BatchNumberButton(kind, e);
    return;
  }
  if (kind == ui::kButtonFinder) {
    SetUpFinder(name);
  } else if (kind == ui::kButtonNew) {
    // NewButton answers True when the control's own action must not follow.
    if (NewButton(name)) cancel();
  } else if (kind == ui::kButtonZoom) {
    ZoomFrom(name);
  }
}

void BatchEntryScreen::PeriodPicked() {
  // ShowPeriod sets this flag while it fills the picker; without the test, showing an entry would
  // write its period back into the header as if the user had picked it.
  if (showing_period_) return;
  try {
    ui::Control& picker = control().Item("fecQMBTHD_YEARPERIOD");
    ui::DataSource& header = ds("dsQMBTHD");
    // The year is stored before the period, both as text and each through a Put that may be
    // refused. Picking period 3 of 2024 stores "2024" and then "03".
    header.Put(QM_FIELD(QMBTHD, FISCYR), Value(std::to_string(picker.Get("Year").Int())), true);
    char period[8];
    std::snprintf(period, sizeof period, "%02d", static_cast<int>(picker.Get("Period").Int()));
    header.Put(QM_FIELD(QMBTHD, PERIOD), Value(period), true);
  } catch (...) {
    // A refused period: the picker shows the entry's again.
    errors().Clear();
    messages().ShowErrors();
    ShowPeriod();
  }
}

void BatchEntryScreen::ShowPeriod() {
  try {
    auto& picker = static_cast<ui::PeriodPicker&>(control().Item("fecQMBTHD_YEARPERIOD"));
    const std::int32_t year = HeaderValue(QM_FIELD(QMBTHD, FISCYR)).Int(),
                       period = HeaderValue(QM_FIELD(QMBTHD, PERIOD)).Int();
    showing_period_ = true;
    // With no year or period in the header, as when it can't be read, the picker keeps what it
    // shows.
    if (year > 0 && period > 0) picker.SetPeriod(year, period);
  } catch (...) {
    errors().Clear();
  }
  // Stands after the catch so the flag also falls when SetPeriod throws; left set, it would make
  // PeriodPicked ignore every later choice.
  showing_period_ = false;
}

// ---- Helpers

ui::ViewGrid& BatchEntryScreen::lines_grid() const {
  // The cast is unchecked: the control of this name must be built as a ViewGrid.
  return static_cast<ui::ViewGrid&>(control().Item("avlcQMBTDT"));
}

// A wrapped control answers with its wrapper's flag, any other with its own enabled property. A
// missing control or an error counts as disabled.
bool BatchEntryScreen::UIEnabled(const char* name) const {
  try {
    if (framework::ACCPACControl* w =
            const_cast<BatchEntryScreen*>(this)->UIAppControls().Find(name);
        w != nullptr) {
      return w->UIEnabledFlag();
    }
    const ui::Control* c = control().Find(name);
    return c != nullptr && c->Get(ui::props::kEnabled).Bool();
  } catch (...) {
    return false;
  }
}

// Writes to the same place UIEnabled reads from: the wrapper's flag if there is one, else the
// control. Errors are swallowed, so callers get no sign that nothing changed.
void BatchEntryScreen::Enable(const char* name, bool enabled) {
  try {
    if (framework::ACCPACControl* w = UIAppControls().Find(name); w != nullptr) {
      w->SetUIEnabledFlag(enabled);
    } else {
      control().Item(name).Set(ui::props::kEnabled, enabled);
    }
  } catch (...) {
  }
}

// Unlike UIEnabled, this asks for the control's effective state and doesn't consult the wrapper's
// flag.
bool BatchEntryScreen::Enabled(const char* name) const {
  const ui::Control* c = control().Find(name);
  return c != nullptr && c->EffectiveEnabled();
}

bool BatchEntryScreen::Shown(const char* name) const {
  const ui::Control* c = control().Find(name);
  return c != nullptr && c->EffectiveVisible();
}

// The set holds only what is switched off, so a button never mentioned is on, and repeating a call
// changes nothing. SetNewEntryButton(false) inserts {"fecQMBTHD_ENTRYNO", 5}, and HeaderButton
// then cancels that button until the pair is erased.
void BatchEntryScreen::SetButton(const std::string& name, std::int32_t kind, bool on) {
  if (on) {
    buttons_off_.erase({name, kind});
  } else {
    buttons_off_.insert({name, kind});
  }
}

// Never throws a read error to the caller: an inactive source or a failed read gives an empty
// Value, which can't be told apart from a field that is really empty.
Value BatchEntryScreen::HeaderValue(const char* field) {
  try {
    ui::DataSource& h = ds("dsQMBTHD");
    return h.active() ? h.FieldValue(field) : Value();
  } catch (...) {
    return Value();
  }
}

// Same rule as HeaderValue, for the batch control record; AfterOlderShellOpen relies on it when
// that source isn't active.
Value BatchEntryScreen::BatchValue(const char* field) {
  try {
    ui::DataSource& b = ds("dsQMBCTL");
    return b.active() ? b.FieldValue(field) : Value();
  } catch (...) {
    return Value();
  }
}

// The factory of the Batch Entry screen's row in the screen table.
std::unique_ptr<host::desktop::HostedScreen> MakeBatchEntryScreen(
    const framework::ScreenRow& row, ui::Desktop& desktop,
    const host::services::LanguageLibraries& libraries) {
  // The constructor also builds and initializes, so the screen handed back has already been
  // through both.
  return std::make_unique<BatchEntryScreen>(row, desktop, libraries);
}

}  // namespace screens::batch_entry
