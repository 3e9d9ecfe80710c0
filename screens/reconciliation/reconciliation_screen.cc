/*
 * Builds the reconciliation screen's controls in code, wires their events and brings the screen to
 * its starting state. The constructor lays out the data sources and controls first and then runs
 * the shell's Initialize, since the hooks find them by name. The hooks open and close the data
 * sources, set captions, flags and anchors, and read the user's rights from the bank view.
 * Start-up ends with the launch key, which may put a bank code in the bank field; from there, as
 * with typing or the navigation buttons, control passes to the bank methods. The factory at the
 * end makes the screen for its row.
 */
#include "reconciliation_screen.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "QMBANK/layout.h"
#include "QMBANKZQ/layout.h"
#include "QMTRHD/layout.h"
#include "screens/framework/defaults.h"
#include "screens/framework/field_names.h"
#include "reconciliation_balances.h"
#include "host/ui/field_edit.h"
#include "host/ui/layout.h"
#include "host/ui/names.h"
#include "modules/cs_layout.h"
#include "screens/framework/resource_locks.h"
#include "screens/framework/small_forms.h"

namespace screens::reconciliation {

namespace ui = host::ui;
namespace QMBANK = qm::setup::QMBANK;
namespace QMBANKZQ = qm::transactions::QMBANKZQ;
namespace QMTRHD = qm::transactions::QMTRHD;
namespace core = host::core;
namespace mod = host::modules;
using ui::Value;

namespace {

// Geometry in twips.
constexpr double kDesignWidth = 11400, kDesignHeight = 7560;
constexpr double kMargin = 120, kRowHeight = 300;
constexpr double kBalancesLeft = 7680, kBalancesWidth = 3600, kBalancesHeight = 1080;
// The tops are fixed by hand and must follow the heights above them. The balances frame ends at
// 120 + 1080 + 60 = 1260, the toolbar runs from 1320 to 2460, and the search frame starts at 2550.
constexpr double kToolbarTop = 1320, kToolbarHeight = 1140;
// Has to hold the widest row of buttons: the third has widths of 6120 and three gaps of 60, so it
// runs from 180 to 6480, inside the toolbar's right edge at 7200.
constexpr double kToolbarWidth = 7080;
constexpr double kSearchTop = 2550, kSearchHeight = 660;
constexpr double kButtonTop = 7020, kButtonWidth = 1440, kButtonHeight = 360;

// The data sources and their views.
constexpr std::pair<const char*, const char*> kDataSources[] = {
    {"dsQMBANKZQ", QMBANKZQ::kRotoId},    {"dsQMBANK", QMBANK::kRotoId},
    {"dsQMTRHD", QMTRHD::kRotoId},        {"dsQMTRHD_Mark", QMTRHD::kRotoId},
    {"dsQMTRHD_Search", QMTRHD::kRotoId}, {"dsQMBANKZQ_SEARCH", QMTRHD::kRotoId},
};
// Deactivated in this order.
constexpr const char* kCloseOrder[] = {"dsQMBANK", "dsQMTRHD", "dsQMTRHD_Search", "dsQMTRHD_Mark",
                                       "dsQMBANKZQ_SEARCH", "dsQMBANKZQ"};

// The toolbar's buttons by key: tooltip (screen library string; 0 for
// the fallback), caption fallback, width for the caption and the row of
// the toolbar.
struct ToolButton {
  // Also the name of the button's control, by which Enable and Item find it.
  const char* key;
  std::int32_t tip;
  // Used where the library has no number for the button; the resulting text is caption and tooltip
  // alike.
  const char* fallback;
  double width;
  // Indexes the array of three left edges in Build, so it must be 0, 1 or 2.
  int row;
};
constexpr ToolButton kToolbarButtons[] = {
    {"QM1_PRNT", 2218, "Print", 960, 0},           {"QM2_RECON", 2219, "Reconcile", 1440, 0},
    {"QM2_LOCK", 0, "Lock/Unlock", 1680, 0},       {"QM2_RANGEREV", 0, "Reverse Range", 1920, 0},
    {"QM3_SRCH", 2220, "Search", 1080, 1},         {"QM4_SORT", 2221, "Sort", 840, 1},
    {"QM_FLTR", 2222, "Filter", 1080, 1},          {"QM5_DATE", 2223, "Display Range", 1920, 1},
    {"QM8_CALC", 2227, "Calculate", 1440, 2},      {"QM6_QUILLMARK", 2224, "Quillmark", 1440, 2},
    {"QM7_BANKSTAT", 2225, "Bank Statement", 2040, 2}, {"QM0_HISTORY", 2226, "History", 1200, 2}};

}  // namespace

ReconciliationScreen::ReconciliationScreen(const framework::ScreenRow& row, ui::Desktop& desktop,
                                           const host::services::LanguageLibraries& libraries)
    : ScreenShell(row, desktop, libraries) {
  Build();
  Initialize();
}

std::string ReconciliationScreen::Text(std::int32_t number, const char* fallback) const {
  return framework::ScreenLibraryText(*this, number, fallback);
}

// Data sources come first because the bank row and the balances bind to dsQMBANKZQ while they are
// built, and each frame comes before the controls placed in it.
void ReconciliationScreen::Build() {
  ui::Form& f = control();
  f.Move(0, 0, kDesignWidth, kDesignHeight);
  for (const auto& [name, view] : kDataSources) {
    f.Make<ui::DataSource>(name, ui::kNoIndex, nullptr).Set(ui::props::kViewID, std::string(view));
  }
  BuildBankRow();
  BuildBalances();
  ui::Control& toolbar = f.Add(ui::ControlKind::kPictureBox, "tbBankMs");
  toolbar.Move(kMargin, kToolbarTop, kToolbarWidth, kToolbarHeight);
  // The next free left edge of each toolbar row; a button moves only its own row's edge on.
  double x[3] = {kMargin + 60, kMargin + 60, kMargin + 60};
  for (const ToolButton& t : kToolbarButtons) {
    ui::Control& b = f.Add(ui::ControlKind::kCommandButton, t.key, ui::kNoIndex, &toolbar);
    // For Reconcile, second in row 0, the left edge is 180 + 960 + 60 = 1200 and the top 1365. Row
    // 1 starts 360 lower, at 1725.
    b.Move(x[t.row], kToolbarTop + 45 + t.row * (kRowHeight + 60), t.width, kRowHeight + 30);
    x[t.row] += t.width + 60;
  }
  ui::Control& mode_frame = f.Add(ui::ControlKind::kFrame, "frameViewMode");
  // The mode frame takes what the toolbar leaves: it starts at 120 + 7080 + 120 = 7320 and is
  // 11400 - 120 - 7320 = 3960 wide.
  const double mode_left = kMargin + kToolbarWidth + kMargin;
  const double mode_width = kDesignWidth - kMargin - mode_left;
  mode_frame.Move(mode_left, kToolbarTop, mode_width, kToolbarHeight);
  f.Add(ui::ControlKind::kLabel, "lblViewMode", ui::kNoIndex, &mode_frame)
      .Move(mode_left + 60, kToolbarTop + 60, mode_width - 120, kToolbarHeight - 120);
  BuildSearchRow();
  BuildGrid();

  // The Close button is looked up because the form already has it; the other buttons are added
  // here. Making a std::string of the constant compares the text, where two plain char pointers
  // would compare addresses.
  auto button = [&](const char* name, double left) -> ui::Control& {
    ui::Control& b = name == std::string(framework::kCloseButton)
                         ? f.Item(name)
                         : f.Add(ui::ControlKind::kCommandButton, name);
    b.Move(left, kButtonTop, kButtonWidth, kButtonHeight);
    return b;
  };
  button("APP_CloseBank_Button", kMargin).On(ui::events::kClick, [this](ui::Event&) { CloseBank(); });
  button("APP_RefreshBank_Button", kMargin + kButtonWidth + 90)
      .On(ui::events::kClick, [this](ui::Event&) { RefreshBankButton(); });
  button(framework::kCloseButton, kDesignWidth - kMargin - kButtonWidth);
  f.Add(ui::ControlKind::kLabel, "lblInactive")
      .Move(kMargin + 2 * (kButtonWidth + 90), kButtonTop + 30, 1500, kRowHeight);
  // The running marked total, left of Close: what the marked rows add up
  // to, to be compared with the statement.
  const double marked_right = kDesignWidth - kMargin - kButtonWidth - 180;
  // Worked from the right: marked_right is 11400 - 120 - 1440 - 180 = 9660, so the amount spans
  // 8100 to 9660 and this label 6600 to 8040, clear of the Close button at 9840.
  f.Add(ui::ControlKind::kLabel, "lblMarked")
      .Move(marked_right - 1560 - 1500, kButtonTop + 30, 1440, kRowHeight);
  ui::Control& marked = f.Add(ui::ControlKind::kLabel, "lblMarkedAmt");
  marked.Move(marked_right - 1560, kButtonTop + 30, 1560, kRowHeight);
  marked.Set("Alignment", 1);
  // Stands until ShowMarkedTotal writes the first total.
  marked.Set(ui::props::kCaption, std::string("0.00"));

  BuildPopupMenu();
  WireCommands();
}

// The code and name fields are both bound to dsQMBANKZQ, so moving that one view changes both.
// Typing, the field's own buttons and the four step buttons all end in SelectBank.
void ReconciliationScreen::BuildBankRow() {
  ui::Form& f = control();
  ui::DataSource* bank = &ds("dsQMBANKZQ");
  f.Add(ui::ControlKind::kLabel, "lblBankCode").Move(kMargin, kMargin + 30, 1200, kRowHeight);
  f.Add(ui::ControlKind::kLabel, "lblBankName").Move(kMargin, kMargin + 450, 1200, kRowHeight);
  auto& code = f.Make<ui::FieldEditControl>("fecQMBANK_BANKCODE", ui::kNoIndex, nullptr);
  code.Move(kMargin + 1260, kMargin, 2400, kRowHeight);
  code.Bind(bank, QM_FIELD(QMBANKZQ, BANKCODE));
  code.ShowButtons(true, false);
  code.On(ui::events::kChange, [this](ui::Event&) { BankFieldChanged(); });
  code.On(ui::events::kError, [this](ui::Event&) {
    // A bank the view refused: its message; the open bank stays.
    messages().ShowErrors();
    // The box still holds the refused text; RecordShown makes it show the code of the view's
    // record again.
    auto& field = static_cast<ui::FieldEditControl&>(control().Item("fecQMBANK_BANKCODE"));
    field.RecordShown();
  });
  code.On(ui::events::kButtonClick, [this](ui::Event& e) {
    // An event without arguments becomes -1, which matches neither branch. Kinds 0 to 3 are the
    // same numbers NavigateBank takes, so they pass through unchanged.
    const std::int32_t kind = e.args.empty() ? -1 : e.args[0].Int();
    if (kind >= 0 && kind <= 3) {
      NavigateBank(kind);
      if (e.args.size() > 1) e.args[1] = 1;
    } else if (kind == ui::kButtonFinder) {
      auto& field = static_cast<ui::FieldEditControl&>(control().Item("fecQMBANK_BANKCODE"));
      // The finder lists from the QMBANK view, though the field itself is bound to QMBANKZQ, so
      // the view is named at each finder click before the list opens.
      field.finder().ViewID = QMBANK::kRotoId;
    }
  });
  // First, previous, next and last bank, as the field's own navigation.
  const std::pair<const char*, const char*> moves[] = {
      {"cmdFirstBank", "|<"}, {"cmdPreviousBank", "<"}, {"cmdNextBank", ">"}, {"cmdLastBank", ">|"}};
  double x = kMargin + 3720;
  for (std::int32_t op = 0; op < 4; ++op) {
    ui::Control& b = f.Add(ui::ControlKind::kCommandButton, moves[op].first);
    b.Move(x, kMargin, 480, kRowHeight);
    b.Set(ui::props::kCaption, std::string(moves[op].second));
    // The op is captured by value, because the loop variable is gone by the time a click arrives.
    // The order of moves therefore decides what each button does: entry 0 is first, entry 3 last.
    b.On(ui::events::kClick, [this, op](ui::Event&) { NavigateBank(op); });
    x += 510;
  }
  auto& name = f.Make<ui::FieldEditControl>("fecQMBANK_BANKNAME", ui::kNoIndex, nullptr);
  name.Move(kMargin + 1260, kMargin + 420, 4020, kRowHeight);
  name.Bind(bank, QM_FIELD(QMBANKZQ, BANKNAME));
  name.ShowButtons(false, false);
  // The name only follows the bank record; the code field is the one place to choose a bank.
  name.Set(ui::props::kEnabled, false);
  // The drill-down to the transaction enquiry.
  ui::Control& enquiry = f.Add(ui::ControlKind::kCommandButton, "fecQMBANK_EnquiryDD");
  enquiry.Move(kMargin + 5400, kMargin + 420, 1200, kRowHeight + 30);
  enquiry.On(ui::events::kClick, [this](ui::Event&) { LaunchEnquiry(); });
}

// Gives each balance a label, a visible box and a hidden field control bound to the bank view. The
// rows start at 300, 630 and 960, and the last ends at 1260, exactly the frame's bottom, so a
// fourth entry in kBalances needs a taller frame.
void ReconciliationScreen::BuildBalances() {
  ui::Form& f = control();
  ui::Control& frame = f.Add(ui::ControlKind::kFrame, "frameBalances");
  frame.Move(kBalancesLeft, kMargin, kBalancesWidth, kBalancesHeight + 60);
  double y = kMargin + 180;
  for (const Balance& b : kBalances) {
    f.Add(ui::ControlKind::kLabel, b.label, ui::kNoIndex, &frame)
        .Move(kBalancesLeft + 90, y, 1800, kRowHeight);
    // The amount shows right-aligned; it takes no typing.
    ui::Control& box = f.Add(ui::ControlKind::kLabel, b.box, ui::kNoIndex, &frame);
    box.Move(kBalancesLeft + 1920, y, 1560, kRowHeight);
    box.Set("Alignment", 1);
    box.Set(ui::props::kCaption, std::string("0.00"));
    // Holds the raw field text from which SetBankBalanceColours fills the box. It lies on the same
    // spot as the box and is hidden in StartReconciliationScreen.
    auto& hidden = f.Make<ui::FieldEditControl>(b.control, ui::kNoIndex, &frame);
    hidden.Move(kBalancesLeft + 1920, y, 1560, kRowHeight);
    hidden.Bind(&ds("dsQMBANKZQ"), b.field);
    y += kRowHeight + 30;
  }
  // From and To take the places of the first two balances, at 300 and 630, and rely on
  // ShowBalanceLabels to show one set at a time.
  f.Add(ui::ControlKind::kLabel, "lblFrom", ui::kNoIndex, &frame)
      .Move(kBalancesLeft + 90, kMargin + 180, kBalancesWidth - 180, kRowHeight);
  f.Add(ui::ControlKind::kLabel, "lblTo", ui::kNoIndex, &frame)
      .Move(kBalancesLeft + 90, kMargin + 180 + kRowHeight + 30, kBalancesWidth - 180, kRowHeight);
}

// The row gathers the quick search's field, operator and value. The controls start 240 below the
// frame's top, which leaves room for the frame's caption.
void ReconciliationScreen::BuildSearchRow() {
  ui::Form& f = control();
  ui::Control& frame = f.Add(ui::ControlKind::kFrame, "frameSearch");
  frame.Move(kMargin, kSearchTop, kDesignWidth - 2 * kMargin, kSearchHeight);
  const double y = kSearchTop + 240;
  f.Add(ui::ControlKind::kComboBox, "lSearchField", ui::kNoIndex, &frame)
      .Move(kMargin + 120, y, 1800, kRowHeight);
  f.Add(ui::ControlKind::kComboBox, "lOperator", ui::kNoIndex, &frame)
      .Move(kMargin + 2040, y, 1200, kRowHeight);
  f.Add(ui::ControlKind::kTextBox, "fecQMTRHD_SEARCH", ui::kNoIndex, &frame)
      .Move(kMargin + 3360, y, 3600, kRowHeight);
  f.Add(ui::ControlKind::kCommandButton, "cmdSearchFinder", ui::kNoIndex, &frame)
      .Move(kMargin + 7020, y - 15, 360, kRowHeight + 30);
  f.Add(ui::ControlKind::kCommandButton, "cmdSearchDD", ui::kNoIndex, &frame)
      .Move(kMargin + 7410, y - 15, 360, kRowHeight + 30);
  f.Add(ui::ControlKind::kCommandButton, "cmdGo", ui::kNoIndex, &frame)
      .Move(kMargin + 7890, y - 15, 720, kRowHeight + 30);
  // A change of the field, operator or value starts a new search.
  for (const char* c : {"lSearchField", "lOperator", "fecQMTRHD_SEARCH"}) {
    // Without this, Go could carry on from the previous search although its terms have changed.
    f.Item(c).On(ui::events::kChange, [this](ui::Event&) { search_continues_ = false; });
  }
  f.Item("lSearchField").On(ui::events::kClick, [this](ui::Event&) { SearchFieldChosen(); });
  // The finder of the value, and the drill-down: the Search dialog with the
  // bar's choices.
  f.Item("cmdSearchFinder").On(ui::events::kClick, [this](ui::Event&) {
    // The finder is chosen by the position in the list, so the order of the entries in
    // lSearchField matters, not their wording.
    PickSearchValue(control().Item("lSearchField").Get(ui::props::kListIndex).Int(),
                    control().Item("fecQMTRHD_SEARCH"));
  });
  f.Item("cmdSearchDD").On(ui::events::kClick, [this](ui::Event&) { OpenSearchFromBar(); });
  f.Item("lOperator").On(ui::events::kClick, [this](ui::Event&) { search_continues_ = false; });
  f.Item("cmdGo").On(ui::events::kClick, [this](ui::Event&) { RunQuickSearch(); });
}

// ---- Hooks

void ReconciliationScreen::OpenDataSources() {
  // The shell opens the sources before the lookups and the grid are attached to dsQMTRHD. Whatever
  // fails on the way, the half-open state is cleaned up and the same exception goes on to the
  // caller.
  try {
    ScreenShell::OpenDataSources();
    // The rate type and currency descriptions of the tax reporting
    // currency, for the tax display (kRateTypeLookup, kCurrencyLookup).
    ui::DataSource& rows = ds("dsQMTRHD");
    lookups_.push_back(
        rows.RegisterLookup({QM_FIELD(QMTRHD, RATETYPERC)}, mod::CS0004::kRotoId, 0, {"1"}, "2"));
    lookups_.push_back(
        rows.RegisterLookup({QM_FIELD(QMTRHD, CODECURNRC)}, mod::CS0003::kRotoId, 0, {"1"}, "2"));
    BindGrid(&rows, false);
  } catch (...) {
    CleanUpFailedOpen();
    throw;
  }
}

// Inactive sources are skipped, so this also works when only some were opened. A source added to
// kDataSources needs an entry in kCloseOrder too, or it is not deactivated here.
void ReconciliationScreen::CloseDataSources() {
  for (const char* name : kCloseOrder) {
    ui::DataSource& d = ds(name);
    if (d.active()) d.Set(ui::props::kActive, false);
  }
}

// OpenDataSources appends to this list, so it is emptied lest a later opening add its lookups
// behind the old ones.
void ReconciliationScreen::ResetScreenState() { lookups_.clear(); }

// Exceptions from MainUnload are swallowed so that the bank, sort, lock and filter state below is
// reset in any case.
void ReconciliationScreen::ReleaseUIGlobals() {
  try {
    main().MainUnload();
  } catch (...) {
  }
  bank_ = BankState{};
  last_bank_.clear();
  sort_key_ = 0;
  view_only_ = bank_inactive_ = false;
  grid_filter_.clear();
  query_filter_.clear();
}

// Sets the state before a bank is open, through the flags of the shell's control list; a name not
// in that list is passed over. OpenBank later enables the second group, the two export items only
// with the export right.
void ReconciliationScreen::InitControlStates() {
  for (const char* c : {"lblFrom", "lblTo", "lblInactive", "mnuFile_PrintSetup",
                        "popmnuFile_PrintSetup"}) {
    if (framework::ACCPACControl* w = UIAppControls().Find(c); w != nullptr) {
      w->SetUIVisibleFlag(false);
    }
  }
  for (const char* c : {"mnuFile_Export", "popmnuFile_Export", "avlcQMTRHD",
                        "APP_RefreshBank_Button", "APP_CloseBank_Button"}) {
    if (framework::ACCPACControl* w = UIAppControls().Find(c); w != nullptr) {
      w->SetUIEnabledFlag(false);
    }
  }
}

// Covers controls made in several builders, the grid among them, so it must run after Build. The
// layout is declared ready only once the last anchor is in.
void ReconciliationScreen::InitLayoutTable() {
  const std::pair<const char*, std::int32_t> anchors[] = {
      {framework::kCloseButton, 15}, {"APP_CloseBank_Button", 15}, {"APP_RefreshBank_Button", 15},
      {"lblMarked", 15},             {"lblMarkedAmt", 15},
      {"frameBalances", 3},          {"avlcQMTRHD", 10},           {"pbox", 10},
      {"frameViewMode", 12},         {"tbBankMs", 12}};
  for (const auto& [name, flags] : anchors) AnchorControl(control().Item(name), flags);
  set_layout_ready(true);
}

// Outside user mode the shell's start-up is left out.
void ReconciliationScreen::StartUIApp() {
  if (user_mode()) ScreenShell::StartUIApp();
}

void ReconciliationScreen::ScreenStartUp() {
  // Read before the start-up proper, because that may end by opening a bank from the launch key.
  is_admin_ = HasSecurity("**ADMIN**");
  StartReconciliationScreen();
}

// Sets the captions that stay the same while the screen is open. Those of the balances and the
// toolbar are left to StartReconciliationScreen, which also keeps the balance texts for later use.
void ReconciliationScreen::LocalizeUIControls() {
  const std::pair<const char*, std::pair<std::int32_t, const char*>> own[] = {
      {"frameSearch", {2228, "Search Using"}},
      {"APP_CloseBank_Button", {2236, "Close &Bank"}},
      {"APP_RefreshBank_Button", {2569, "Refresh"}},
      {"lblInactive", {1410, "Inactive"}},
      {"lblMarked", {1411, "Marked Total"}},
  };
  for (const auto& [name, text] : own) {
    control().Item(name).Set(ui::props::kCaption, Text(text.first, text.second));
  }
  control().Item("cmdGo").Set(ui::props::kCaption, std::string("Go"));
  control().Item("cmdSearchFinder").Set(ui::props::kCaption, std::string(kFinderCaption));
  control().Item("cmdSearchFinder").Set(ui::props::kToolTipText, std::string("Finder"));
  control().Item("cmdSearchDD").Set(ui::props::kCaption, std::string(kDrillDownCaption));
  control().Item("cmdSearchDD").Set(ui::props::kToolTipText, Text(2220, "Search"));
  control().Item("lblBankCode").Set(ui::props::kCaption, std::string("Bank Code"));
  control().Item("lblBankName").Set(ui::props::kCaption, std::string("Bank Name"));
  control().Item("fecQMBANK_EnquiryDD").Set(ui::props::kCaption, std::string("Enquiry..."));
  LocalizeFileMenuItems();
}

void ReconciliationScreen::ClearScreenCaptions() { ClearFileMenuItemCaptions(); }

// ---- Start-up

void ReconciliationScreen::StartReconciliationScreen() {
  // Runs from captions through lists and rights to the launch key. The key comes last because a
  // bank opened by it already needs the kept captions and the rights.
  ui::Form& f = control();
  // Balance labels; their captions are kept, since the labels carry dates.
  caption_bf_ = Text(1203, "BF");
  // RefreshBank appends the period's dates to this text and CloseBank puts it back bare, so it
  // must stay without a date.
  caption_cf_ = Text(1204, "CF");
  caption_bk_ = Text(1205, "BK");
  caption_from_ = Text(1400, "From");
  caption_to_ = Text(1401, "To");
  f.Item("lblBF").Set(ui::props::kCaption, caption_bf_);
  f.Item("lblCF").Set(ui::props::kCaption, caption_cf_);
  f.Item("lblBK").Set(ui::props::kCaption, caption_bk_);
  f.Item("lblFrom").Set(ui::props::kCaption, caption_from_);
  f.Item("lblTo").Set(ui::props::kCaption, caption_to_);
  // The abbreviations carry their words as the labels' tips.
  f.Item("lblBF").Set(ui::props::kToolTipText, std::string("Balance brought forward"));
  f.Item("lblCF").Set(ui::props::kToolTipText, std::string("Balance carried forward"));
  f.Item("lblBK").Set(ui::props::kToolTipText, std::string("Bank statement balance"));
  for (const ToolButton& t : kToolbarButtons) {
    // A tip of 0, as for QM2_LOCK and QM2_RANGEREV, takes the fixed text and asks the library for
    // nothing.
    const std::string text = t.tip != 0 ? Text(t.tip, t.fallback) : std::string(t.fallback);
    f.Item(t.key).Set(ui::props::kCaption, text);
    // Reverse Range has no tooltip.
    if (std::string(t.key) != "QM2_RANGEREV") f.Item(t.key).Set(ui::props::kToolTipText, text);
  }
  // Replaces the tooltip the loop has just given this button, so it has to come after the loop;
  // the caption stays.
  f.Item("QM4_SORT").Set(ui::props::kToolTipText, Text(22432, "Sort Desc."));
  f.Item("fecQMBANK_EnquiryDD").Set(ui::props::kToolTipText, std::string("Enquiry"));
  Enable("fecQMBANK_EnquiryDD", false);
  // Hidden, not removed: their texts remain the source of the visible amounts.
  for (const Balance& b : kBalances) SetShown(b.control, false);
  SetColumnHeadings();
  // Quick search lists.
  ui::Control& fields = f.Item("lSearchField");
  // One library string holds the whole list, split into entries; with the fallback, Reference is
  // entry 0 and Amount entry 3. It must yield at least one entry, as front() is taken below.
  fields.items() = SplitList(Text(22701, "Reference,Date,Description,Amount"));
  fields.Set(ui::props::kListIndex, 0);
  fields.Set(ui::props::kText, fields.items().front());
  ui::Control& ops = f.Item("lOperator");
  ops.items() = {"=", ">=", "<=", Text(1926, "Contains")};
  ops.Set(ui::props::kListIndex, 0);
  ops.Set(ui::props::kText, ops.items().front());
  Enable("mnuFile_Print", false);
  Enable("popmnuFile_Print", false);
  Enable("frameSearch", false);
  bank_ = BankState{};
  // The rights, read from the view itself: no field events fire.
  rights_.do_export = RightOf(QM_FIELD(QMBANKZQ, SWALLEXPRT));
  rights_.reconcile = RightOf(QM_FIELD(QMBANKZQ, SWALLOWREC));
  rights_.reverse = RightOf(QM_FIELD(QMBANKZQ, SWALLOWREV));
  rights_.dates = RightOf(QM_FIELD(QMBANKZQ, SWALLOWDTE));
  rights_.adjust = RightOf(QM_FIELD(QMBANKZQ, SWALLOWADJ));
  rights_.lock = RightOf(QM_FIELD(QMBANKZQ, SWALLOWLCK));
  rights_.unlock = RightOf(QM_FIELD(QMBANKZQ, SWALLUNLCK));
  rights_.reverse_sources = RightOf(QM_FIELD(QMBANKZQ, SWALLQMREV));
  // One button serves both actions, so either right is enough to enable it.
  Enable("QM2_LOCK", rights_.lock || rights_.unlock);
  // Launch key: "QMBSUM" and a bank code, in any letter case.
  last_bank_.clear();
  const std::string key = ObjectKey;
  // A key that is shorter than six characters or begins otherwise ends the start-up here, with no
  // bank chosen.
  if (key.size() < 6 || UpperCased(key.substr(0, 6)) != "QMBSUM") return;
  std::string code;
  // Copies the key without the marker, wherever it occurs and in any letter case: "QMBSUMAB" gives
  // "AB", and so does "qmbsumAQMBSUMB". The index moves by six over a marker and by one over any
  // other character.
  for (std::size_t i = 0; i < key.size();) {
    if (i + 6 <= key.size() && UpperCased(key.substr(i, 6)) == "QMBSUM") {
      i += 6;
    } else {
      code += key[i++];
    }
  }
  auto& field = static_cast<ui::FieldEditControl&>(f.Item("fecQMBANK_BANKCODE"));
  // The code goes in through the field, like a user's entry, so it meets the same handlers and
  // checks as a typed bank.
  field.Type(code);
}

// Only a value of "1", blanks aside, grants the right. A failed status, an exception or any other
// text counts as not granted, so an unreadable field disables the command and doesn't stop the
// start-up.
bool ReconciliationScreen::RightOf(const char* field) {
  std::string text;
  try {
    if (!ds("dsQMBANKZQ").view().Get(field, &text).ok()) return false;
  } catch (...) {
    return false;
  }
  return host::core::TrimmedBlanksBothEnds(text) == "1";
}

// The screen is fully built and initialized when this returns, as the constructor does both; the
// caller owns it.
std::unique_ptr<host::desktop::HostedScreen> MakeReconciliationScreen(
    const framework::ScreenRow& row, ui::Desktop& desktop,
    const host::services::LanguageLibraries& libraries) {
  return std::make_unique<ReconciliationScreen>(row, desktop, libraries);
}

}  // namespace screens::reconciliation
