// The Bank Reconciliation screen's actions on one entry and their ways in:
// the reconcile toggle, the lock toggle, the pop-up menu of the grid, the
// toolbar below it and the launchers of the dialogs, with the guards that
// refuse what the entry's state or the user's rights forbid.
#include <string>

#include "QMTRHD/layout.h"
#include "screens/framework/field_names.h"
#include "host/ui/names.h"
#include "reconciliation_screen.h"

namespace screens::reconciliation {

namespace ui = host::ui;
namespace QMTRHD = qm::transactions::QMTRHD;
using ui::Value;

namespace {

// The pop-up menu's items in their order ("-": a separator), with the
// screen library's caption or the fixed one.
struct MenuItem {
  const char* name;
  std::int32_t caption;
  const char* fallback;
};
constexpr MenuItem kPopupItems[] = {
    {"GE_Reconcile", 2206, "Reconcile"},
    {"GE_Unreconcile", 2207, "Unreconcile"},
    {"GE_Error", 2208, "Reconcile in Error"},
    {"popmnuFile_s1b", 0, "-"},
    {"GE_Lock", 0, "Lock"},
    {"GE_Unlock", 0, "Unlock"},
    {"popmnuFile_s1a", 0, "-"},
    {"GE_Adjust", 2209, "Adjust..."},
    {"GE_Reverse", 2210, "Reverse..."},
    {"popmnuFile_s3a", 0, "-"},
    {"popmnuDetails", 2212, "Details..."},
    {"popmnuS1b", 0, "-"},
    {"popmnuReconRange", 2213, "Reconcile Range..."},
    {"popmnuLockRange", 2513, "Lock/Unlock Range..."},
    {"popmnuReverseRange", 0, "Reverse Range..."},
    {"popmnuS1c", 0, "-"},
    {"popmnuSearch", 2214, "Search..."},
    {"popmnuSort", 2215, "Sort"},
    {"popmnuDateRange", 2216, "Date Range..."},
    {"popmnuCalculate", 2217, "Calculate..."},
    {"popmnuSLast", 0, "-"},
    {"popmnuShowMarked", 0, "Show Marked"},
    {"popmnuClearMarked", 0, "Clear Marked"},
    {"popmnuShowAll", 0, "Show All"},
    {"popmnuSCustomize", 0, "-"},
    {"popmnuCustomize", 0, "C&ustomize..."},
};
constexpr char kPopupMenu[] = "popmnuTopLevel1";
constexpr char kShellCustomize[] = "popmnuFile_Customize";
// The tick of a menu item.
constexpr char kChecked[] = "Checked";
constexpr char kHistoryRefusal[] = "Function not available when displaying History.";
constexpr char kClearedInBankServices[] =
    "This entry has already been cleared in Bank Services and cannot be reversed or "
    "unreconciled in Bank Services. Are you sure you want to continue?";
// Added to the question so that its second button, No, is the default and a stray Enter does not
// go ahead.
constexpr std::int32_t kSecondButtonDefault = 256;
// The help context of the pop-up's Customize, which runs the shell's File >
// Customize (its item "popmnuFile_Customize" sits in the shell's own
// pop-up).
constexpr std::int32_t kCustomizeHelpId = 150;

}  // namespace

// ---- Building and wiring

void ReconciliationScreen::BuildPopupMenu() {
  ui::Form& f = control();
  ui::Control& menu = f.Add(ui::ControlKind::kMenu, kPopupMenu);
  menu.Set(ui::props::kVisible, false);  // a pop-up is a hidden top-level menu
  for (const MenuItem& m : kPopupItems) {
    // The items become children of the hidden menu under the names by which WireCommands and
    // DoPopup find them again. They start with the fixed captions; the caption numbers in the
    // table are not read here.
    f.Add(ui::ControlKind::kMenu, m.name, ui::kNoIndex, &menu)
        .Set(ui::props::kCaption, std::string(m.fallback));
  }
  f.Item("popmnuCustomize").Set(ui::props::kHelpContextID, kCustomizeHelpId);
}

void ReconciliationScreen::WireCommands() {
  ui::Form& f = control();
  // The handlers outlive this method, so each takes its command by value. The helpers below hold
  // references to locals and may be used only while the wiring runs.
  auto on = [&](const char* name, std::function<void()> command) {
    f.Item(name).On(ui::events::kClick, [command = std::move(command)](ui::Event&) { command(); });
  };
  auto editing = [this] { return grid().edit_row() != 0; };
  // The toolbar: nothing while the bank code field is empty.
  auto tool = [&](const char* key, std::function<void()> command) {
    // The bank field is tested at the click, not at the wiring, so a button goes quiet as soon as
    // the field is emptied and works again once it is filled.
    on(key, [this, command = std::move(command)] {
      if (ToolbarLive()) command();
    });
  };
  tool("QM1_PRNT", [this, editing] {
    if (!editing()) PrintCommand();
  });
  tool("QM2_RECON", [this, editing] {
    if (!editing() && rights_.reconcile && !view_only_ && !bank_inactive_) ShowReconcileRangeDialog();
  });
  tool("QM2_LOCK", [this] {
    if (!view_only_ && !bank_inactive_) ShowLockRangeDialog();
  });
  // Shared by the toolbar button and the pop-up item. range_reversal_ is set just around
  // OpenReversals, which runs the dialog before it returns, so a later reversal of a single entry
  // finds it false again.
  auto reverse_range = [this] {
    if (!EntryCommandsAllowed() || !rights_.reverse) return;
    range_reversal_ = true;
    OpenReversals();
    range_reversal_ = false;
  };
  tool("QM2_RANGEREV", reverse_range);
  tool("QM3_SRCH", [this, editing] {
    if (!editing()) ShowSearchDialog();
  });
  tool("QM4_SORT", [this] { SortByColumn(); });
  tool("QM_FLTR", [this] { ShowFilterDialog(); });
  tool("QM5_DATE", [this] { DateRange(); });
  tool("QM6_QUILLMARK", [this] {
    SetViewMode(kCashBook);
    SetModeHelpIds();
  });
  tool("QM7_BANKSTAT", [this] { SetViewMode(kBankStatement); });
  tool("QM0_HISTORY", [this] {
    SetViewMode(kHistory);
    SetModeHelpIds();
  });
  tool("QM8_CALC", [this] { Calculate(); });

  // The pop-up menu's items; "guarded" ones need EntryCommandsAllowed.
  auto guarded = [&](const char* name, std::function<void()> command) {
    // The guard is tested again at the click because the enabled state of an item dates from the
    // moment the pop-up was opened, and a command can also be fired without it.
    on(name, [this, command = std::move(command)] {
      if (EntryCommandsAllowed()) command();
    });
  };
  guarded("GE_Reconcile", [this] { ToggleReconciled(); });
  guarded("GE_Unreconcile", [this] { ToggleReconciled(); });
  guarded("GE_Error", [this] {
    // The reconciled amount is then typed into the cell.
    grid().Set(ui::props::kCol, ColumnNumber(QM_FIELD(QMTRHD, RECONAMNT)));
  });
  guarded("GE_Lock", [this] { ToggleEntryLock(); });
  guarded("GE_Unlock", [this] { ToggleEntryLock(); });
  guarded("GE_Adjust", [this] { OpenAdjustments(); });
  guarded("GE_Reverse", [this] {
    if (rights_.reverse) OpenReversals();
  });
  // The shell's File > Customize, as its own pop-up item runs it.
  on("popmnuCustomize", [this] { control().Item(kShellCustomize).Fire(ui::events::kClick); });
  on("popmnuDetails", [this, editing] {
    if (!editing() && ShowEntryDetails) ShowEntryDetails();
  });
  on("popmnuReconRange", [this] {
    if (rights_.reconcile && !view_only_ && !bank_inactive_) ShowReconcileRangeDialog();
  });
  on("popmnuLockRange", [this] {
    if (!view_only_ && !bank_inactive_) ShowLockRangeDialog();
  });
  on("popmnuReverseRange", reverse_range);
  on("popmnuSearch", [this] {
    ShowSearchDialog();
    grid().Set(ui::props::kRedraw, true);
  });
  on("popmnuSort", [this] { SortByColumn(); });
  on("popmnuDateRange", [this] { DateRange(); });
  // marked_total_ is kept as text and must start with a number, since std::stod throws when it
  // finds none.
  on("popmnuCalculate", [this] {
    // The running total as it stands, not recomputed.
    messages().ShowCalculator(std::stod(marked_total_));
  });
  on("popmnuShowMarked", [this] { ShowMarked(); });
  on("popmnuClearMarked", [this] { ClearMarked(); });
  on("popmnuShowAll", [this] { ShowAll(); });

  // The grid: a right press on a row, or the context-menu key, opens the
  // pop-up menu.
  grid().On(ui::events::kMouseDown, [this](ui::Event& e) {
    // The argument count is tested first because both the button (2 is the right one) and the row,
    // the fourth argument, are read by position.
    if (e.args.size() >= 4 && e.args[0].Int() == 2) GridMouseDown(e.args[3].Int());
  });
  grid().On(ui::events::kKeyDown, [this](ui::Event& e) {
    if (!e.args.empty() && e.args[0].Int() == framework::kContextMenuKey) {
      GridMouseDown(grid().current_row());
    }
  });
  // The launchers run the dialogs through these members, so replacing one changes what opens
  // without touching the guards around it. The flag picks the variant of a shared dialog: true is
  // history for the dates and locking for the range.
  dialogs.filter = [this] { return RunFilterDialog(); };
  dialogs.search = [this] { return RunSearchDialog(); };
  dialogs.date_range = [this] { return RunDateDialog(false); };
  dialogs.history_dates = [this] { return RunDateDialog(true); };
  dialogs.reconcile_range = [this] { return RunRangeDialog(false); };
  dialogs.lock_range = [this] { return RunRangeDialog(true); };
  dialogs.adjustments = [this] { return RunAdjustmentsDialog(); };
  dialogs.reversals = [this] { return RunReversalDialog(); };
  ToggleEntryStatus = [this] { ToggleReconciled(); };
  ShowEntryDetails = [this] { OpenEntryDetails(); };
}

bool ReconciliationScreen::ToolbarLive() const {
  // Reads what stands in the field now, not the bank last loaded. A field holding just blanks
  // counts as empty.
  return !host::core::TrimmedBlanksBothEnds(control().Item("fecQMBANK_BANKCODE").Get(ui::props::kText).Text())
              .empty();
}

// The commands that change the entry: not in history, not while a cell is
// edited, not on a read-only or inactive bank.
bool ReconciliationScreen::EntryCommandsAllowed() const {
  // Covers the state of the screen and the bank, not the user's rights; the commands behind it
  // test those themselves.
  return bank_.view_mode != kHistory && grid().edit_row() == 0 && !view_only_ && !bank_inactive_;
}

// The grid's current row read into dsQMTRHD, so that its fields are the
// row's as stored now. False without a row.
bool ReconciliationScreen::CurrentEntry() {
  ui::ViewGrid& g = grid();
  const int row = g.current_row();
  // Grid rows count from 1, so 0 means no current row. The upper test catches a row number left
  // over from a longer list.
  if (row < 1 || row > g.RowCount()) return false;
  try {
    return g.SelectRow(row);
  } catch (const ui::UiException&) {
    // A row that cannot be read is treated like no row: the error is dropped and the callers give
    // up without a message.
    errors().Clear();
    return false;
  }
}

// ---- The reconcile toggle

void ReconciliationScreen::ToggleReconciled() {
  // The row is read first because every test below looks at stored fields. The refusals come in a
  // fixed order: statement matching, an empty reference, the bank and the rights, then the entry's
  // own status.
  if (!CurrentEntry()) return;
  ui::DataSource& rows = ds("dsQMTRHD");
  auto number = [&](const char* field) { return rows.FieldValue(field).Int(); };
  const std::string reference =
      host::core::TrimmedBlanksBothEnds(rows.FieldValue(QM_FIELD(QMTRHD, UNFMTREF)).Text());
  const int status = number(QM_FIELD(QMTRHD, RECONCILED));
  const int matching = number(QM_FIELD(QMTRHD, ZQIMPSTAT));
  // A non-zero SWPLIN marks an entry that statement matching holds. With ZQIMPSTAT 6 or 8 it is
  // refused outright; with another value SWZQSTATUS must be 4, and the user must still confirm.
  // For example, SWPLIN 1, ZQIMPSTAT 2 and SWZQSTATUS 3 ends with message 22434.
  if (number(QM_FIELD(QMTRHD, SWPLIN)) != 0) {
    if (matching == 6 || matching == 8) {
      messages().PutErrorMsg("Entry " + reference + " has been matched in Pairline as a " +
                             (matching == 6 ? "Many QM to One Bank match" : "Multiple Match") +
                             ". The status cannot be changed.");
      messages().ShowErrors();
      return;
    }
    if (number(QM_FIELD(QMTRHD, SWZQSTATUS)) != 4) {
      messages().ShowErrorMsg("", 22434, Value(reference));
      return;
    }
    if (messages().AskYesNo(messages().GetMsg(22435, reference)) != ui::kAnswerYes) return;
  } else if (status == 1 && matching == 6) {
    if (messages().AskYesNo(messages().GetMsg(22436, reference)) != ui::kAnswerYes) return;
  }
  if (host::core::TrimmedBlanksBothEnds(rows.FieldValue(QM_FIELD(QMTRHD, REFERENCE)).Text()).empty()) return;
  // Tested here as well as in EntryCommandsAllowed, because ToggleEntryStatus calls this method
  // directly and passes no guard on its way.
  if (view_only_ || bank_inactive_ || !rights_.reconcile) return;
  if (status == 3 || toggling_) return;
  // Set before the messages below open, so that a second toggle arriving meanwhile returns at the
  // test above. Every return from here on has to clear it, or the toggle would stay dead for the
  // life of the screen.
  toggling_ = true;
  if (status == 4) {
    messages().ShowInfoMsg("", 22407);
    toggling_ = false;
    return;
  }
  // Asked just when the toggle would unreconcile, that is from status 1, and the entry has
  // CLEARDINBS 1. An answer other than yes leaves the entry untouched.
  if (status == 1 && number(QM_FIELD(QMTRHD, CLEARDINBS)) == 1 &&
      messages().AskYesNo(kClearedInBankServices, {}, kSecondButtonDefault) != ui::kAnswerYes) {
    toggling_ = false;
    return;
  }
  // On the view itself: no field events fire. The view applies the change
  // (status, audit row, balances) and writes the row.
  host::client::View& view = rows.view();
  // RECONCILED is put only if the view accepted PROCESSCMD 1. Status 1 becomes "0"; 0 and 2 both
  // become "1", so an entry reconciled in error turns into a plainly reconciled one.
  if (view.Put(QM_FIELD(QMTRHD, PROCESSCMD), "1").ok()) {
    view.Put(QM_FIELD(QMTRHD, RECONCILED), status == 1 ? "0" : "1");
  }
  // Put back whether or not the change went through, so that the command does not stay set for
  // later puts on the same view.
  view.Put(QM_FIELD(QMTRHD, PROCESSCMD), "0");
  if (messages().ErrorCount() > 0) messages().ShowErrors();
  // Runs after a refusal too, so the grid does not go on showing a change that the view did not
  // take.
  RefreshCurrentEntry();
  toggling_ = false;
}

// ---- The lock toggle

void ReconciliationScreen::ToggleEntryLock() {
  // CurrentEntry stands last so that no row is read while another action is running. busy_ is
  // shared with OpenReversals: an entry cannot be locked or unlocked from here during a reversal.
  if (busy_ || view_only_ || bank_inactive_ || !CurrentEntry()) return;
  ui::DataSource& rows = ds("dsQMTRHD");
  if (host::core::TrimmedBlanksBothEnds(rows.FieldValue(QM_FIELD(QMTRHD, REFERENCE)).Text()).empty()) return;
  const bool locked = rows.FieldValue(QM_FIELD(QMTRHD, SWTRLOCKED)).Int() != 0;
  // Each direction needs its own right (the view refuses it too).
  if (!(locked ? rights_.unlock : rights_.lock)) return;
  busy_ = true;
  try {
    // The new value is the opposite of the one just read, and the record is written only if the
    // field accepted it.
    if (rows.Put(QM_FIELD(QMTRHD, SWTRLOCKED), Value(locked ? 0 : 1), true)) rows.Update();
  } catch (const ui::UiException&) {
    // Drops the exception's own errors and lets the method run on, so that waiting messages are
    // shown, the row is refreshed and busy_ is cleared.
    errors().Clear();
  }
  if (messages().ErrorCount() > 0) messages().ShowErrors();
  RefreshCurrentEntry();
  busy_ = false;
}

// ---- The pop-up menu

void ReconciliationScreen::GridMouseDown(int row) {
  // Not on the heading row, nor while a dialog, a launch, printing or the
  // pop-up itself runs.
  if (row < 1 || popup_open_ || dialog_open_ || launching_ || printing_) return;
  popup_open_ = true;
  try {
    DoPopup();
  } catch (const ui::UiException&) {
    errors().Clear();
  }
  // Reached after a failure as well, since the exception is caught above; otherwise the pop-up
  // could not be opened again.
  popup_open_ = false;
}

void ReconciliationScreen::Item(const char* name, bool shown, std::optional<bool> enabled) {
  ui::Control& item = control().Item(name);
  item.Set(ui::props::kVisible, shown);
  // Without a value the item keeps its enabled state, so showing or hiding it does not undo a
  // choice made elsewhere.
  if (enabled) item.Set(ui::props::kEnabled, *enabled);
}

void ReconciliationScreen::DoPopup() {
  // The menu's controls live on between two openings, so the state left by the previous entry is
  // reset before the current one is applied. On an empty grid, or when the row cannot be read, no
  // menu opens.
  if (grid().RowCount() == 0 || !CurrentEntry()) return;
  auto enable = [&](const char* name, bool on) {
    control().Item(name).Set(ui::props::kEnabled, on);
  };
  for (const MenuItem& m : kPopupItems) control().Item(m.name).Set(kChecked, false);
  // Hidden until a branch below shows them, so history, which shows none of these, offers no
  // locking.
  for (const char* hidden : {"GE_Lock", "GE_Unlock", "popmnuFile_s1a", "popmnuLockRange"}) {
    Item(hidden, false);
  }
  // Switched off for every entry first; the branches below only have to switch on what the status
  // allows.
  for (const char* off : {"GE_Reconcile", "GE_Unreconcile", "GE_Error"}) enable(off, false);
  // History hides the commands that change entries, along with their separators. The other branch
  // shows the same items again, which it must do because hiding lasts beyond this opening.
  if (bank_.view_mode == kHistory) {
    for (const char* hidden : {"popmnuS1b", "popmnuFile_s3a", "popmnuFile_s1a", "popmnuFile_s1b",
                               "GE_Reconcile", "GE_Unreconcile", "GE_Error", "GE_Reverse",
                               "GE_Adjust", "popmnuReconRange", "popmnuDateRange"}) {
      Item(hidden, false);
    }
  } else {
    for (const char* shown : {"popmnuS1b", "popmnuFile_s3a", "popmnuFile_s1b", "popmnuDetails",
                              "popmnuReconRange", "popmnuDateRange", "GE_Reconcile",
                              "GE_Unreconcile", "GE_Error", "GE_Reverse", "GE_Adjust"}) {
      Item(shown, true);
    }
    const bool locking = rights_.lock || rights_.unlock;
    Item("popmnuLockRange", locking);
    enable("popmnuDateRange", rights_.dates);
    ui::DataSource& rows = ds("dsQMTRHD");
    // The commands that change the entry are offered (E) only for entries
    // statement matching left alone, or matched and posted.
    const bool e = rows.FieldValue(QM_FIELD(QMTRHD, SWPLIN)).Int() == 0 ||
                   rows.FieldValue(QM_FIELD(QMTRHD, SWZQSTATUS)).Int() == 4;
    const bool reconcile = rights_.reconcile;
    const bool locked = rows.FieldValue(QM_FIELD(QMTRHD, SWTRLOCKED)).Int() != 0;
    const bool writable = !view_only_ && !bank_inactive_;
    // The tick tells the present status, the enabled items tell where it can go. Status 0 ticks
    // GE_Unreconcile, 1 GE_Reconcile, 2 GE_Error and 3 GE_Reverse; 4 ticks nothing.
    switch (rows.FieldValue(QM_FIELD(QMTRHD, RECONCILED)).Int()) {
      case 1:
        // GE_Reconcile is ticked but stays disabled from the reset above, as the entry already is
        // reconciled. A lock blocks both ways out of this status.
        enable("GE_Unreconcile", e && reconcile && !locked);
        enable("GE_Error", e && reconcile && !locked);
        if (!locked) enable("popmnuReconRange", reconcile);
        enable("GE_Reverse", false);
        enable("GE_Adjust", false);
        control().Item("GE_Reconcile").Set(kChecked, true);
        // Lock and unlock are offered in this status alone; in the others both stay hidden. Just
        // one of the two is shown, with its separator: a locked entry, the unlock right and a
        // writable bank give GE_Unlock.
        if (locking) {
          if (!locked) {
            const bool offer = rights_.lock && writable;
            Item("GE_Lock", offer, true);
            Item("popmnuFile_s1a", offer);
          } else {
            const bool offer = rights_.unlock && writable;
            Item("GE_Unlock", offer, true);
            Item("popmnuFile_s1a", offer);
            if (rights_.lock) Item("GE_Lock", false);
          }
        }
        break;
      case 0:
        // The two ways of reconciling are open here, and GE_Reverse needs its own right too.
        // GE_Unreconcile stays disabled and carries the tick.
        enable("GE_Reconcile", e && reconcile);
        enable("GE_Error", e && reconcile);
        enable("popmnuReconRange", reconcile);
        enable("GE_Reverse", e && rights_.reverse);
        enable("GE_Adjust", e);
        control().Item("GE_Unreconcile").Set(kChecked, true);
        Item("popmnuFile_s1a", false);
        break;
      case 2:
        enable("GE_Reconcile", e && reconcile);
        enable("GE_Error", e && reconcile);
        enable("popmnuReconRange", reconcile);
        enable("GE_Reverse", false);
        enable("GE_Adjust", e && rights_.adjust);
        control().Item("GE_Error").Set(kChecked, true);
        break;
      case 3:
        enable("GE_Reverse", false);
        enable("GE_Adjust", false);
        control().Item("GE_Reverse").Set(kChecked, true);
        break;
      // The reconcile items stay off from the reset, in line with ToggleReconciled, which answers
      // status 4 with a message and changes nothing.
      case 4:
        enable("GE_Reverse", false);
        enable("GE_Adjust", e);
        break;
      default:
        break;
    }
  }
  // Reconciling would move the row in a list sorted by status or by the
  // reconciled amount; an adjustment would move it in one sorted by amount.
  if (sort_key_ == kSortAmount) enable("GE_Adjust", false);
  if (SortedByStatus()) {
    for (const char* off : {"GE_Reconcile", "GE_Unreconcile", "GE_Error"}) enable(off, false);
  }
  // Customize as the shell offers it (hidden where the user may not).
  const ui::Control& customize = control().Item(kShellCustomize);
  Item("popmnuCustomize", customize.Get(ui::props::kVisible).Bool(),
       customize.Get(ui::props::kEnabled).Bool());
  Item("popmnuSCustomize", customize.Get(ui::props::kVisible).Bool());
  control().Item("popmnuCustomize").Set(ui::props::kCaption, customize.Get(ui::props::kCaption));
  desktop().PopupMenu(control().Item(kPopupMenu));
}

// ---- The dialogs' launchers

bool ReconciliationScreen::RunDialog(const std::function<bool()>& dialog) {
  // One dialog at a time. False stands for a refusal, a dialog that failed and one that changed
  // nothing, so callers may reload on true without asking why. dialog_open_ also keeps the pop-up
  // menu shut.
  if (!dialog || dialog_open_) return false;
  dialog_open_ = true;
  bool changed = false;
  try {
    changed = dialog();
  } catch (const ui::UiException&) {
    errors().Clear();
  }
  dialog_open_ = false;
  return changed;
}

bool ReconciliationScreen::ShowDateRangeDialog() {
  // A query filter and a date range would both decide which rows are listed, so the range is
  // refused while a query is set, and the false result spares the caller a reload.
  if (!query_filter_.empty()) {
    messages().ShowErrorMsg("", 25201);
    return false;
  }
  return RunDialog(bank_.view_mode == kHistory ? dialogs.history_dates : dialogs.date_range);
}

void ReconciliationScreen::ShowReconcileRangeDialog() {
  // Tested ahead of the messages, so a click while a dialog is open stays silent. The reconcile
  // right and the bank's state are tested by the callers.
  if (dialog_open_) return;
  if (bank_.view_mode == kHistory) {
    messages().ShowErrorMsg(kHistoryRefusal);
  } else if (!query_filter_.empty()) {
    messages().ShowErrorMsg("", 25202);
  } else if (RunDialog(dialogs.reconcile_range)) {
    ReloadGrid();
  }
}

void ReconciliationScreen::ShowLockRangeDialog() {
  // Either right is enough to open the dialog, since it serves both directions.
  if (!(rights_.lock || rights_.unlock) || dialog_open_) return;
  if (bank_.view_mode == kHistory) {
    messages().ShowErrorMsg(kHistoryRefusal);
  } else if (!query_filter_.empty()) {
    messages().ShowErrorMsg("", 25202);
  } else if (RunDialog(dialogs.lock_range)) {
    ReloadGrid();
  }
}



// The bank and its rows read again after a dialog changed them.
void ReconciliationScreen::ReloadGrid() {
  // The bank comes first because BuildGridFilter below builds the rows' filter from bank_.
  RefreshBank();
  RefreshBankBalances();
  // Drawing stays off while the rows are exchanged. The exception is caught below so that it is
  // switched on again after a failed filter too.
  grid().Set(ui::props::kRedraw, false);
  try {
    // A query set by the user wins over the filter built from the bank, so a reload keeps the rows
    // the query had chosen.
    grid_filter_ = query_filter_.empty() ? BuildGridFilter(bank_, false) : query_filter_;
    ApplyGridFilter(grid_filter_);
  } catch (const ui::UiException&) {
    errors().Clear();
    messages().ShowErrors();
  }
  grid().Set(ui::props::kRedraw, true);
}

void ReconciliationScreen::DateRange() {
  if (!rights_.reconcile || !rights_.dates || view_only_ || bank_inactive_) return;
  if (ShowDateRangeDialog()) ReloadGrid();
}

void ReconciliationScreen::OpenAdjustments() {
  if (!CurrentEntry()) return;
  ui::DataSource& rows = ds("dsQMTRHD");
  // Filled before the dialog runs, from the row just read: the bank, the reference aligned to 12
  // characters and the trimmed UNIQUIFIER, which together name the entry.
  hand_off_ = {bank_.bank_code,
               RightAligned(rows.FieldValue(QM_FIELD(QMTRHD, REFERENCE)).Text(), 12),
               host::core::TrimmedBlanksBothEnds(rows.FieldValue(QM_FIELD(QMTRHD, UNIQUIFIER)).Text())};
  RunDialog(dialogs.adjustments);
}

void ReconciliationScreen::OpenReversals() {
  if (busy_) return;
  busy_ = true;
  Value bookmark;
  // Having no current row does not stop the dialog, as a range reversal is opened through here
  // too. The bookmark then stays empty.
  try {
    if (CurrentEntry()) {
      ui::DataSource& rows = ds("dsQMTRHD");
      hand_off_ = {bank_.bank_code,
                   RightAligned(rows.FieldValue(QM_FIELD(QMTRHD, REFERENCE)).Text(), 12),
                   host::core::TrimmedBlanksBothEnds(rows.FieldValue(QM_FIELD(QMTRHD, UNIQUIFIER)).Text())};
      // Taken before the dialog because the reload replaces the rows and loses the place in the
      // list.
      bookmark = rows.RecordBookMark();
    }
  } catch (const ui::UiException&) {
    errors().Clear();
  }
  if (RunDialog(dialogs.reversals)) {
    ReloadGrid();
    try {
      // Returns to the entry the user came from. If its row cannot be found again, the error is
      // dropped and the list stays where the reload left it.
      if (!bookmark.Text().empty()) grid().GoToBookMark(bookmark);
    } catch (const ui::UiException&) {
      errors().Clear();
    }
  }
  busy_ = false;
}

void ReconciliationScreen::SetQueryFilter(std::string filter) {
  // Kept even when no bank is loaded. While it is not empty, ReloadGrid uses it in place of the
  // built filter and the date, reconcile and lock range dialogs are refused.
  query_filter_ = std::move(filter);
  if (last_bank_.empty()) return;
  LoadGrid();
}

}  // namespace screens::reconciliation
