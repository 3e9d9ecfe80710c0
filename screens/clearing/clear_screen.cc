// The Clear screen's controls, its hooks and Import/Export; the start-up
// with the bank selection (clear_bank_selection.cc), the audit lists' tab
// (clear_audit_lists.cc) and the run (clear_run.cc) apart.
#include "clear_screen.h"

#include <utility>
#include <vector>

#include "QMBANK/layout.h"
#include "QMBCTL/layout.h"
#include "QMCLRE/layout.h"
#include "QMGLCO/layout.h"
#include "QMPERR/layout.h"
#include "QMPJHD/layout.h"
#include "bank_range.h"
#include "screens/framework/field_names.h"
#include "host/desktop/lock_manager.h"
#include "host/impexp/impexp.h"
#include "host/ui/field_edit.h"
#include "screens/framework/resource_locks.h"
#include "screens/framework/small_forms.h"
#include "clear_screen_parts.h"

namespace screens::clearing {

namespace ui = host::ui;
namespace core = host::core;
namespace QMCLRE = qm::transactions::QMCLRE;
namespace QMBANK = qm::setup::QMBANK;
namespace QMGLCO = qm::glentries::QMGLCO;
namespace QMPJHD = qm::transactions::QMPJHD;
namespace QMPERR = qm::setup::QMPERR;
namespace QMBCTL = qm::batch::QMBCTL;
using framework::kSaveButton;
using ui::Value;
using namespace clear_parts;

namespace {

// Geometry in twips: the warning panel, the tab control with the range and
// the list (tab 0) or the audit lists (tab 1), the buttons below.
constexpr double kFormWidth = 11000, kFormHeight = 6200;
// 120 twips stay free on both sides: 11000 - 240 gives a width of 10760.
constexpr double kLeft = 120, kWidth = kFormWidth - 240;
constexpr double kPanelTop = 120, kPanelHeight = 960;
constexpr double kTabTop = 1200, kTabHeight = 4200;
// Another 120 inside the tab control on each side: left 240, width 10520.
constexpr double kInnerLeft = kLeft + 120, kInnerWidth = kWidth - 240;
constexpr double kRangeTop = kTabTop + 420, kRangeHeight = 720;
constexpr double kListTop = kRangeTop + kRangeHeight + 120;
// The list fills what the range frame leaves: it starts at 1620 + 720 + 120 = 2460 and is 2820
// high, so it ends at 5280, 120 above the tab control's lower edge.
constexpr double kListHeight = kTabTop + kTabHeight - 120 - kListTop;
constexpr double kButtonTop = kTabTop + kTabHeight + 180, kButtonWidth = 1200,
                 kButtonHeight = 360;
// Controls are 300 high and the audit rows 390 apart, which leaves a gap of 90.
constexpr double kRowHeight = 300, kRow = 390;

// Program ID of the screen's data sources and rights, and the name the
// session knows its window by.
constexpr char kWindowName[] = "QMCLRE";

}  // namespace

// Build comes first because the hooks look controls up by name. Both calls stand here and not in
// the base constructor, where virtual calls would not yet reach this class's overrides.
ClearScreen::ClearScreen(const framework::ScreenRow& row, ui::Desktop& desktop,
                         const host::services::LanguageLibraries& libraries)
    : ClearingScreen(row, desktop, libraries) {
  Build();
  Initialize();
}

// Creates the data sources before the controls that bind to them, and each container before its
// children. Children are placed in the form's coordinates, not their container's, so every
// position is built from the same constants.
void ClearScreen::Build() {
  ui::Form& f = control();
  for (const char* p : {ui::props::kWidth, ui::props::kScaleWidth}) f.Set(p, kFormWidth);
  for (const char* p : {ui::props::kHeight, ui::props::kScaleHeight}) f.Set(p, kFormHeight);
  AddDataSources({{"dsQMCLRE", QMCLRE::kRotoId},
                  {"dsQMBANK", QMBANK::kRotoId},
                  {"dsQMGLCO", QMGLCO::kRotoId},
                  {"dsQMPJHD", QMPJHD::kRotoId},
                  {"dsQMPERR", QMPERR::kRotoId},
                  {"dsQMBCTL", QMBCTL::kRotoId}});
  ui::Control& panel = f.Add(ui::ControlKind::kPictureBox, "pnlMessage");
  panel.Move(kLeft, kPanelTop, kWidth, kPanelHeight);
  // The three labels stand at 180, 465 and 750; the last ends at 1020, inside the panel's end at
  // 1080.
  double y = kPanelTop + 60;
  for (const char* label : {"lblWarning2", "lblMsg", "lblWarning1"}) {
    f.Add(ui::ControlKind::kLabel, label, ui::kNoIndex, &panel)
        .Move(kLeft + 120, y, kWidth - 240, 270);
    y += 285;
  }
  ui::Font bold;
  bold.bold = true;
  bold.weight = 700;
  f.Item("lblWarning2").SetFont(bold);
  ui::Control& tabs = f.Add(ui::ControlKind::kTabControl, "SSTab1");
  tabs.Move(kLeft, kTabTop, kWidth, kTabHeight);
  tabs.Set(ui::props::kTabs, 2);
  // Two empty captions keep the places of the tabs until InitClearScreen fills in the texts.
  tabs.items().assign(2, std::string());
  tabs.On(ui::events::kClick, [this](ui::Event&) { TabChanged(); });

  ui::Control& range = f.Add(ui::ControlKind::kFrame, "frameRange", ui::kNoIndex, &tabs);
  range.Move(kInnerLeft, kRangeTop, kInnerWidth, kRangeHeight);
  ui::DataSource& clearing = ds("dsQMCLRE");
  // The From group starts at 390 and the To group at 3990; each takes 3000 (label 600, field
  // 2400), leaving 600 between them.
  double x = kInnerLeft + 150;
  for (const auto& [label, field] : {std::pair{"lblFrom", QM_FIELD(QMCLRE, BANKFROM)},
                                     std::pair{"lblTo", QM_FIELD(QMCLRE, BANKTO)}}) {
    f.Add(ui::ControlKind::kLabel, label, ui::kNoIndex, &range).Move(x, kRangeTop + 300, 600, kRowHeight);
    auto& fe = f.Make<ui::FieldEditControl>(Fec(field), ui::kNoIndex, &range);
    fe.Bind(&clearing, field);
    fe.ShowButtons(true, false);  // a range names banks, it makes none
    fe.set_label_width(0);
    fe.Move(x + 600, kRangeTop + 270, 2400, kRowHeight);
    fe.On(ui::events::kError, [this](ui::Event&) { messages().ShowErrors(); });
    // The control is looked up by name at the click, and only the finder button sets the view;
    // other buttons pass through untouched.
    fe.On(ui::events::kButtonClick, [this, field](ui::Event& e) {
      if (!e.args.empty() && e.args[0].Int() == ui::kButtonFinder)
        static_cast<ui::FieldEditControl&>(control().Item(Fec(field))).finder().ViewID =
            QMBANK::kRotoId;
    });
    x += 3600;
  }
  BuildList();
  BuildAuditLists(tabs);

  ui::Control& save = f.Add(ui::ControlKind::kCommandButton, kSaveButton);
  save.Move(kLeft, kButtonTop, kButtonWidth, kButtonHeight);
  // The Close button already exists at this point, so it is only moved, to the right edge.
  f.Item(framework::kCloseButton)
      .Move(kLeft + kWidth - kButtonWidth, kButtonTop, kButtonWidth, kButtonHeight);

  // Passes changes of a single field on to FieldChanged and ignores other reasons. FieldChanged
  // itself puts fields of this record, so the handler can be entered again from within; that ends
  // because a switch put to 0 takes the branch that looks nothing up.
  clearing.On(ui::events::kOnRecordChanged, [this](ui::Event& e) {
    if (e.args.size() < 2 || e.args[0].Int() != ui::kReasonField) return;
    FieldChanged(e.args[1].Text());
  });
}

// Binds the grid to the bank records, although its name is that of the clearing view. The columns
// come from kColumns, the same table InitClearScreen uses for captions and widths, so a new column
// belongs there.
void ClearScreen::BuildList() {
  ui::Form& f = control();
  list_ = &f.Make<ui::ViewGrid>("avlcQMCLRE", ui::kNoIndex, &f.Item("SSTab1"));
  list_->Move(kInnerLeft, kListTop, kInnerWidth, kListHeight);
  std::vector<std::string> fields;
  for (const ColumnRow& c : kColumns) fields.emplace_back(c.field);
  list_->Bind(&ds("dsQMBANK"), fields);
  list_->On(ui::events::kCellText, [this](ui::Event& e) {
    ShowSwitch(e);
    // The period start shows as a date whatever the view's text of it.
    if (e.args.size() < 4 || e.args[3].Text() != QM_FIELD(QMBANK, DATEPDSTRT)) return;
    // Replaces only the text shown in the cell; an empty date keeps the text the grid supplied.
    const core::Date d = DateOf(e.args[2]);
    if (!d.IsEmpty()) e.args[2] = Value(DateText(d));
  });
  list_->On(ui::events::kKeyPress, [this](ui::Event& e) {
    // CellClicked reads this flag and resets it, so one click on a switch is passed over and the
    // next toggles again. Clicks on other columns leave the flag set.
    if (!e.args.empty() && e.args[0].Int() != ui::kKeySpace) no_toggle_ = true;
  });
  list_->On(ui::events::kCellClick, [this](ui::Event& e) {
    if (e.args.size() >= 3) CellClicked(e.args[0].Int(), e.args[2].Text());
  });
  list_->On(ui::events::kCellEdited, [this](ui::Event&) {
    // A date typed is kept in the bank record at once.
    try {
      // ReadBanks takes its dates from this data source and not from the grid.
      ds("dsQMBANK").Post();
    } catch (const ui::UiException&) {
      messages().ShowErrors();
    }
  });
  list_->On(ui::events::kValueChanging, [this](ui::Event& e) {
    // A date cell left empty keeps the date it had.
    if (e.args.size() < 5) return;
    const std::string field = e.args[2].Text();
    if (field != QM_FIELD(QMBANK, DATEUNTIL) && field != QM_FIELD(QMBANK, DATEHUNTIL)) return;
    // Blanks and NULs alone count as empty too.
    if (host::core::TrimmedTrailingBlanksAndNuls(e.args[3].Text()).empty()) {
      const int row = e.args[0].Int();
      // The data source must stand on the edited row first, or the date of another bank would be
      // put back. If the row cannot be selected, the value stays as typed.
      if (list_->SelectRow(row)) e.args[3] = ds("dsQMBANK").FieldValue(field);
    }
  });
}

// Lays out one line for each row of kAuditRows: the switch at 390, the number at 4840 and the
// reset box at 7240, the last two only where the row names them. The register switches follow in a
// frame of their own.
void ClearScreen::BuildAuditLists(ui::Control& tabs) {
  ui::Form& f = control();
  ui::Control& frame = f.Add(ui::ControlKind::kFrame, "frameAuditLists", ui::kNoIndex, &tabs);
  frame.Move(kInnerLeft, kRangeTop, kInnerWidth, kTabTop + kTabHeight - 120 - kRangeTop);
  ui::DataSource& clearing = ds("dsQMCLRE");
  double y = kRangeTop + 300;
  const double left = kInnerLeft + 150;
  // Takes y by reference, so each box lands on the line current at the call. The click handler
  // copies name and field instead, since it outlives this method.
  auto check = [&](const std::string& name, const std::string& field, double at, double width,
                   ui::Control* container) {
    ui::Control& c = f.Add(ui::ControlKind::kCheckBox, name, ui::kNoIndex, container);
    c.Move(at, y, width, kRowHeight);
    c.On(ui::events::kClick, [this, name, field](ui::Event&) {
      // PutControl sets loading_ while code changes a box, so only the user's clicks are written
      // to the record.
      if (loading_) return;
      try {
        // The boxes are not bound to their fields. This Put raises the record change that leads to
        // FieldChanged: ticking CLEARPJNL puts 1, and LastNumber then offers the last number.
        ds("dsQMCLRE").Put(field, Value(control().Item(name).Get(ui::props::kValue).Int() != 0 ? 1 : 0),
                           true);
      } catch (const ui::UiException&) {
        messages().ShowErrors();
      }
    });
  };
  for (const AuditRow& row : kAuditRows) {
    check(Fec(row.clear), row.clear, left, 4350, &frame);
    if (row.number != nullptr) {
      // A copy, because the handlers below keep it after the loop has moved on.
      const std::string field = row.number;
      auto& fe = f.Make<ui::FieldEditControl>(Fec(field), ui::kNoIndex, &frame);
      fe.Bind(&clearing, field);
      fe.ShowButtons(true, false);  // a number to clear through, picked or typed
      fe.set_label_width(0);
      fe.Move(left + 4450, y, 2100, kRowHeight);
      fe.On(ui::events::kError, [this](ui::Event&) { messages().ShowErrors(); });
      fe.On(ui::events::kButtonClick, [this, field](ui::Event& e) {
        if (e.args.empty() || e.args[0].Int() != ui::kButtonFinder) return;
        ui::Finder& finder =
            static_cast<ui::FieldEditControl&>(control().Item(Fec(field))).finder();
        if (field == QM_FIELD(QMCLRE, THRBATCHID)) {
          finder.ViewID = QMBCTL::kRotoId;
          // The same filter as in LastBatch, so the finder lists the batches from which the
          // proposed number is taken.
          finder.Filter = clear_parts::ClearableBatchesFilter();
        } else {
          // Any number field other than THRBATCHID and THRPJNLSEQ ends up at QMPERR; a further
          // audit list with a number needs its own case here.
          finder.ViewID = field == QM_FIELD(QMCLRE, THRPJNLSEQ) ? QMPJHD::kRotoId : QMPERR::kRotoId;
          // One row per sequence; the error list (QMPERR) names POSTENTRY alike.
          finder.Filter = framework::Condition(QM_FIELD(QMPJHD, POSTENTRY), "=", 1);
        }
      });
    }
    if (row.reset != nullptr) check(ResetControl(row.reset), row.reset, left + 6850, 3000, &frame);
    y += kRow;
  }
  ui::Control& reg = f.Add(ui::ControlKind::kFrame, "frameReg", ui::kNoIndex, &frame);
  reg.Move(left + 300, y, kInnerWidth - 600, kRow + 120);
  // The check lambda sees this change of y, which puts the register switches 150 below their
  // frame's top.
  y += 150;
  double x = left + 450;
  for (const char* field : kRegisterSwitches) {
    check(Fec(field), field, x, 2600, &reg);
    x += 2800;
  }
}

// ---- Hooks

void ClearScreen::OpenDataSources() {
  try {
    // Without a session there is no window to register, and opening goes on.
    if (UISession() != nullptr) UISession()->RegisterSessionWindow(control().window(), kWindowName);
    ScreenShell::OpenDataSources();
  } catch (...) {
    // Lets go of what was opened before the failure, then passes the same exception on.
    // CloseDataSources can be called this early because it releases the clearing lock only if this
    // screen holds it.
    CloseDataSources();
    throw;
  }
}

// Takes the company's clearing lock before anything is loaded. If start-up failed, the application
// is not open or the lock is refused, the screen closes and InitClearScreen is not reached, so
// ready_ stays false and no bank dates are proposed.
void ClearScreen::StartUIApp() {
  if (!user_mode()) return;
  main().InitTarnwellBlocks();
  if (!main().startup_failed() && UIAppIsOpen()) {
    // One clearing at a time in a company: the lock stays with this
    // screen's session until the screen closes (or the session goes).
    framework::ResourceLocks locks(services());
    // The local locks object goes at the end of this block; holds_clearing_lock_ remembers that
    // CloseDataSources has a lock to release.
    holds_clearing_lock_ = locks.ClearLockExclViaView(true);
    if (!holds_clearing_lock_) {
      // Drops the messages of the refused lock so that the user sees just the plain one.
      messages().ClearErrors();
      messages().ShowErrorMsg("This function is being used by another user.");
    }
  }
  if (main().startup_failed() || !UIAppIsOpen() || !holds_clearing_lock_) {
    CloseButton();
    return;
  }
  InitClearScreen();
}

void ClearScreen::InitControlStates() {
  ScreenShell::InitControlStates();
  HideFileItems();
  // The numbers and register switches start disabled; LastNumber, LastBatch and RegisterSwitches
  // enable them once the switch they depend on is on. A control that is not found is passed over.
  for (const char* field :
       {QM_FIELD(QMCLRE, THRPJNLSEQ), QM_FIELD(QMCLRE, THRPERRSEQ), QM_FIELD(QMCLRE, THRBATCHID),
        QM_FIELD(QMCLRE, CLEARCHQ), QM_FIELD(QMCLRE, CLEARRCPT), QM_FIELD(QMCLRE, CLEARRTRV)}) {
    if (framework::ACCPACControl* w = UIAppControls().Find(Fec(field)); w != nullptr)
      w->SetUIEnabledFlag(false);
  }
}

void ClearScreen::LocalizeUIControls() {
  // Each control has a text number and the English wording to fall back on.
  const std::pair<const char*, std::pair<std::int32_t, const char*>> own[] = {
      {"lblWarning2", {1209, "Warning:   Backup your data before continuing. "}},
      {"lblMsg", {1200, "This function will allow you to delete reconciled transactions from "
                        "your Quillmark and history as well as"}},
      {"lblWarning1", {1201, "clear your audit lists. Please note that this function is not "
                             "reversable so please make a backup of your data."}},
      {"frameRange", {1208, "Bank Range to Clear"}},
      {"lblFrom", {1202, "From"}},
      {"lblTo", {1203, "To"}},
      {kSaveButton, {1205, "C&lear"}},
  };
  for (const auto& [name, text] : own)
    control().Item(name).Set(ui::props::kCaption, Text(text.first, text.second));
  // Read after the loop, so that both menu items carry the button's caption in the language just
  // set.
  const std::string clear = control().Item(kSaveButton).Get(ui::props::kCaption).Text();
  for (const char* item : {"mnuFile_Print", "popmnuFile_Print"})
    control().Item(item).Set(ui::props::kCaption, clear);
  LocalizeFileItems();
}

void ClearScreen::InitLayoutTable() {
  // The anchors are set once. The flag is raised only at the end, so an exception on the way
  // leaves the table to be set up at the next call.
  if (layout_ready()) return;
  std::vector<std::pair<std::string, std::int32_t>> anchors = {
      {framework::kCloseButton, 15}, {kSaveButton, 12}, {"SSTab1", 10}, {"pnlMessage", 2},
      {"frameRange", 2},             {"avlcQMCLRE", 10}, {"frameAuditLists", 3}};
  for (const char* field :
       {QM_FIELD(QMCLRE, CLEARPJNL), QM_FIELD(QMCLRE, CLEARPERR), QM_FIELD(QMCLRE, THRPJNLSEQ),
        QM_FIELD(QMCLRE, THRPERRSEQ), QM_FIELD(QMCLRE, THRBATCHID), QM_FIELD(QMCLRE, CLEARCHQ),
        QM_FIELD(QMCLRE, CLEARRCPT), QM_FIELD(QMCLRE, CLEARRTRV)})
    anchors.emplace_back(Fec(field), 3);
  for (const auto& [name, flags] : anchors) AnchorControl(control().Item(name), flags);
  set_layout_ready(true);
}

// Deactivates the data sources first and gives the lock back after them, so another user's
// clearing cannot start while this screen still uses its views. Clearing the flag last makes a
// second call stop at the check.
void ClearScreen::CloseDataSources() {
  Deactivate({"dsQMBANK", "dsQMCLRE", "dsQMGLCO", "dsQMPJHD", "dsQMPERR", "dsQMBCTL"});
  if (!holds_clearing_lock_) return;
  framework::ResourceLocks locks(services());
  locks.ReleaseLock(host::desktop::kLockScopeResource, framework::kClearingResource);
  locks.ClearLockExclViaView(false);
  holds_clearing_lock_ = false;
}

// Runs only for an interactive, open screen whose pending changes allow it. The click events frame
// the work: the one before can cancel it, the one after fires even if Open failed.
void ClearScreen::ImportExport(bool is_export) {
  if (!user_mode() || !UIAppIsOpen() || !MayCloseCheck()) return;
  const char* name = is_export ? "mnuFile_Export" : "mnuFile_Import";
  std::int32_t status = 0;
  FireBeforeCtlClick("", name, &status);
  // A status of 1 cancels the command, and then no after event is fired.
  if (status == 1) return;
  host::impexp::ImportExport io;
  if (io.Open(UISession()->session(), company_link()->handle())) {
    io.AddView(QMBANK::kRotoId, "", is_export ? 0 : 5, 1);
    // Named before either dialog opens, so the two fields stay out of imports as well as exports.
    io.LeaveOut(QMBANK::kRotoId, {QM_FIELD(QMBANK, BANKPW), QM_FIELD(QMBANK, SWBNKPW)});
    if (is_export) {
      io.SetRight("QM3100");
      io.ExportWithDialog(desktop(), control().window());
    } else {
      io.ImportWithDialog(desktop(), control().window());
    }
    if (io.result() != host::impexp::kResultSuccess) messages().ShowErrors();
    io.Close();
  }
  FireAfterCtlClick("", name);
}

// Sets a box without its click handler writing to the record; callers put the field themselves.
// The former loading_ is restored rather than set to false, so a call made during a load does not
// end the load's own guard.
void ClearScreen::PutControl(const char* name, const Value& value) {
  const bool was = loading_;
  loading_ = true;
  control().Item(name).Set(ui::props::kValue, value);
  loading_ = was;
}

// The factory of the Clear screen's row in the screen table.
std::unique_ptr<host::desktop::HostedScreen> MakeClearScreen(
    const framework::ScreenRow& row, ui::Desktop& desktop,
    const host::services::LanguageLibraries& libraries) {
  return std::make_unique<ClearScreen>(row, desktop, libraries);
}

}  // namespace screens::clearing
