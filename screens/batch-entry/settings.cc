// The Settings menu and the user's preferences behind it, the order of the
// entry type and reference controls, File > Import and File > Export of the
// batch shown, and the job-cost routines' small helpers.
#include <charconv>

#include "batch_entry_screen.h"
#include "batch_layouts.h"
#include "host/impexp/impexp.h"
#include "host/ui/names.h"

namespace screens::batch_entry {

namespace ui = host::ui;
using ui::Value;

namespace {

constexpr char kSettingsMenu[] = "mnuSettings";

struct Setting {
  const char* item;
  const char* caption;
  const char* key;
};
// A new row gets its menu item and its stored "1" or "0" from the loops below, but it has no
// effect on the screen until SetSetting knows its item name or the callers know its key, as with
// RTYPEFIRST.
constexpr Setting kSettings[] = {
    {"mnuSettings_AutoClear", "&Auto Clear", "AUTOCLEAR"},
    {"mnuSettings_QuickMode", "&Quick Mode", "QUICKMODE"},
    {"mnuSettings_EntryTypeFirst", "&Entry Type First", "RTYPEFIRST"},
    {"mnuSettings_ShowPostForm", "&Show Post Form", "SHOWPOSTFORM"},
};

// The batch and its entry views as the import and export object takes
// them, in order: view, parent, flags for export and for import, and which
// applications they need.
enum class Needs { kAlways, kArOrAp, kJobCosting, kArOrApAndJobCosting };
struct TransferRow {
  const char* view;
  const char* parent;
  std::int32_t export_flags, import_flags;
  Needs needs;
};
// A parent stands above its children, and a row's needs cover those of its parent, so a view that
// is taken finds its parent already in the list. QMBTPJSD needs both conditions because its parent
// QMBTSD itself needs kArOrAp.
constexpr TransferRow kTransferRows[] = {
    {QMBCTL::kRotoId, "", 4, 4, Needs::kAlways},
    {QMBTHD::kRotoId, QMBCTL::kRotoId, 1, 3, Needs::kAlways},
    {QMBTDT::kRotoId, QMBTHD::kRotoId, 9, 9, Needs::kAlways},
    {QMBTMS::kRotoId, QMBTHD::kRotoId, 9, 9, Needs::kAlways},
    {QMBTSD::kRotoId, QMBTDT::kRotoId, 8, 8, Needs::kArOrAp},
    {QMBTAD::kRotoId, QMBTSD::kRotoId, 9, 9, Needs::kArOrAp},
    {QMBTPJDT::kRotoId, QMBTDT::kRotoId, 9, 9, Needs::kJobCosting},
    {QMBTPJSD::kRotoId, QMBTSD::kRotoId, 9, 9, Needs::kArOrApAndJobCosting},
    {"QM0404", QMBTHD::kRotoId, 1, 8, Needs::kAlways},
    {"QM0403", QMBTDT::kRotoId, 1, 8, Needs::kAlways},
};

}  // namespace

// The stored digits and the modes are numbered differently: "0" gives 0, "1" gives 2, and other
// text, "2" and the empty string included, gives 1.
std::int16_t ReconcileModeOf(const std::string& stored) {
  if (stored == "0") return 0;
  if (stored == "1") return 2;
  return 1;
}

// The whole text has to be the number 0 or 1. "1x" stops before the end, "2" is out of range and
// an empty text fails to parse, so these three give 0, the same answer as a stored "0".
std::int16_t JobApplyTypeOf(const std::string& stored) {
  std::int32_t n = 0;
  const char* end = stored.data() + stored.size();
  const auto [at, ec] = std::from_chars(stored.data(), end, n);
  if (ec != std::errc() || at != end) return 0;
  return n == 0 || n == 1 ? static_cast<std::int16_t>(n) : 0;
}

// Keeps the table's order, parents first. With job_costing true and ar_or_ap false, seven of the
// ten rows remain: QMBTSD, QMBTAD and QMBTPJSD drop out.
std::vector<TransferView> BatchTransferViews(bool import, bool ar_or_ap, bool job_costing) {
  std::vector<TransferView> views;
  for (const TransferRow& r : kTransferRows) {
    const bool included = r.needs == Needs::kAlways ||
                          (r.needs == Needs::kArOrAp && ar_or_ap) ||
                          (r.needs == Needs::kJobCosting && job_costing) ||
                          (r.needs == Needs::kArOrApAndJobCosting && ar_or_ap && job_costing);
    if (included) views.push_back({r.view, r.parent, import ? r.import_flags : r.export_flags});
  }
  return views;
}

// Has to run before the other settings methods: they look the items up by name, and
// SetEntryTypeLayout moves the controls to the places noted here.
void BatchEntryScreen::BuildSettingsMenu() {
  ui::Form& f = control();
  ui::Control& menu = f.Add(ui::ControlKind::kMenu, kSettingsMenu);
  menu.Set(ui::props::kCaption, std::string("&Settings"));
  for (const Setting& s : kSettings) {
    f.Add(ui::ControlKind::kMenu, s.item, ui::kNoIndex, &menu)
        .Set(ui::props::kCaption, std::string(s.caption));
    const std::string item = s.item;
    f.Item(s.item).On(ui::events::kClick, [this, item](ui::Event&) { SettingClicked(item); });
  }
  // Where the two controls stand as built: the upper place and its tab
  // index belong to the control that comes first.
  auto place = [](const ui::Control& c) {
    // A control without a tab index gets 0 as a filler; SetEntryTypeLayout doesn't write it,
    // because it first checks that both controls have the property.
    return std::pair(c.Top(), c.Has(ui::props::kTabIndex) ? c.Get(ui::props::kTabIndex).Int() : 0);
  };
  first_place_ = place(f.Item("fecQMBTHD_ENTRYTYPE"));
  second_place_ = place(f.Item("fecQMBTHD_REFERENCE"));
}

// A stored "1" turns a setting on. With another value or a failed read the check mark is cleared
// but SetSetting isn't called, so the flag keeps what it held. An exception ends the loading
// there, and what was set before it stays.
void BatchEntryScreen::LoadSettings() {
  host::desktop::UiSession* session = UISession();
  if (session == nullptr) return;
  try {
    for (const Setting& s : kSettings) {
      ui::Control& item = control().Item(s.item);
      item.Set(ui::props::kChecked, false);
      std::string value;
      const bool read = session->ReadUserPreference(kBatchEntryProgram, s.key, &value) == 0;
      if (read && value == "1") {
        item.Set(ui::props::kChecked, true);
        SetSetting(s.item, true);
      }
      if (std::string(s.key) == "RTYPEFIRST" && read) SetEntryTypeLayout(value == "1");
    }
    std::string value;
    if (session->ReadUserPreference(kBatchEntryProgram, "RECONOPT", &value) == 0) {
      PostReconcileMode = ReconcileModeOf(value);
    }
  } catch (...) {
    errors().Clear();
  }
}

// The entry type item falls through without effect here; the callers recognise it by its key and
// call SetEntryTypeLayout.
void BatchEntryScreen::SetSetting(const std::string& item, bool on) {
  if (item == "mnuSettings_AutoClear") {
    AutoClear = on;
  } else if (item == "mnuSettings_QuickMode") {
    gb_.QuickMode = on;
  } else if (item == "mnuSettings_ShowPostForm") {
    gb_.ShowPostForm = on;
  }
}

// The check mark is the setting's current state: a click inverts it, then passes the new value to
// the flag, the preference and, for RTYPEFIRST, the layout. Without a session the change still
// holds on this screen but isn't stored.
void BatchEntryScreen::SettingClicked(const std::string& item_name) {
  for (const Setting& s : kSettings) {
    if (item_name != s.item) continue;
    ui::Control& item = control().Item(s.item);
    const bool on = !item.Get(ui::props::kChecked).Bool();
    item.Set(ui::props::kChecked, on);
    SetSetting(item_name, on);
    if (host::desktop::UiSession* session = UISession(); session != nullptr) {
      session->WriteUserPreference(kBatchEntryProgram, s.key, on ? "1" : "0");
    }
    if (std::string(s.key) == "RTYPEFIRST") SetEntryTypeLayout(on);
  }
}

// Works from the two places noted at build time, not from where the controls stand now, so a
// repeated call with the same order gives the same layout.
void BatchEntryScreen::SetEntryTypeLayout(bool entry_type_first) {
  ui::Control& type = control().Item("fecQMBTHD_ENTRYTYPE");
  ui::Control& reference = control().Item("fecQMBTHD_REFERENCE");
  const auto& [upper, lower] = entry_type_first ? std::pair(&type, &reference)
                                                : std::pair(&reference, &type);
  try {
    upper->Set(ui::props::kTop, first_place_.first);
    lower->Set(ui::props::kTop, second_place_.first);
    // Tab indexes move as a pair; if one control has none, the other keeps its own.
    if (upper->Has(ui::props::kTabIndex) && lower->Has(ui::props::kTabIndex)) {
      upper->Set(ui::props::kTabIndex, first_place_.second);
      lower->Set(ui::props::kTabIndex, second_place_.second);
    }
  } catch (...) {
    errors().Clear();
  }
  entry_type_first_ = entry_type_first;
}

std::int16_t BatchEntryScreen::GetJobApplyType() {
  std::string value;
  if (UISession() == nullptr ||
      UISession()->ReadUserPreference(kBatchEntryProgram, "FM_JOB_ALLOC", &value) != 0) {
    return 0;
  }
  return JobApplyTypeOf(value);
}

// Only turns the button on, when the job sub-detail is dirty; it doesn't turn it off again.
void BatchEntryScreen::RefreshJobClearButton(ui::Control& clear_button) {
  if (gb_.BatchViewOnly || gb_.BatchReadyToPost || gb_.JobSubDetailDS == nullptr) return;
  try {
    if (gb_.JobSubDetailDS->Dirty() && !clear_button.Get(ui::props::kEnabled).Bool()) {
      clear_button.Set(ui::props::kEnabled, true);
    }
  } catch (...) {
    errors().Clear();
  }
}

// ---- File > Import and File > Export

void BatchEntryScreen::mnuFile_Import() { TransferBatch(true); }
void BatchEntryScreen::mnuFile_Export() { TransferBatch(false); }

// MayCloseCheck, and then the before-click event with a status of 1, can stop the command, and the
// after-click event isn't fired in that case. Past them it is fired even if the transfer object
// could not be opened.
void BatchEntryScreen::TransferBatch(bool import) {
  if (!MayCloseCheck()) return;
  const char* const command = import ? "mnuFile_Import" : "mnuFile_Export";
  std::int32_t status = 0;
  FireBeforeCtlClick("", command, &status);
  if (status == 1) return;
  host::impexp::ImportExport io;
  if (UISession() != nullptr && company_link() != nullptr &&
      io.Open(UISession()->session(), company_link()->handle())) {
    const auto& apps = main().applications();
    for (const TransferView& v : BatchTransferViews(import, apps.ar || apps.ap, apps.pm)) {
      io.AddView(v.view, v.parent, v.flags, 1);
    }
    io.SetKey(BatchValue(QM_FIELD(QMBCTL, BATCHID)).Text());
    // The object checks the command's right itself before it reads or
    // writes anything.
    io.SetRight(import ? "QMIMPORT" : "QMEXPORT");
    if (!transfer_path.empty()) {
      import ? io.Import(transfer_path) : io.Export(transfer_path);
    } else {
      import ? io.ImportWithDialog(desktop(), control().window())
             : io.ExportWithDialog(desktop(), control().window());
    }
    io.Close();
  }
  if (messages().ErrorCount() > 0) messages().ShowErrors();
  if (import) {
    // The batch is shown again as stored, whatever the import did.
    gb_.EntryMode = kSavedEntry;
    control().Item(framework::kSaveButton).Set(ui::props::kCaption, gb_.SaveCaption);
    // Cleared first so that BatchChanged starts with no current batch, although the batch number
    // on the screen may be the same as before.
    gb_.CurrentBatchID.clear();
    BatchChanged();
  }
  FireAfterCtlClick("", command);
}

}  // namespace screens::batch_entry
