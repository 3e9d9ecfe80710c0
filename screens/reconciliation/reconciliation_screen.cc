#include "reconciliation_screen.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "QMBANK/layout.h"
#include "QMBANKZQ/layout.h"
#include "QMTRHD/layout.h"
#include "defaults.h"
#include "field_names.h"
#include "host/ui/field_edit.h"
#include "host/ui/layout.h"
#include "host/ui/names.h"
#include "modules/cs_layout.h"
#include "resource_locks.h"
#include "small_forms.h"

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
constexpr double kToolbarTop = 1320, kToolbarHeight = 1140;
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

// The balances: label, its caption, amount box, hidden field control.
struct Balance {
  const char* label;
  const char* box;
  const char* control;
  const char* field;
};
constexpr Balance kBalances[] = {
    {"lblBF", "lblBFAmt", "fecQMBANK_BALRUNOPEN", QM_FIELD(QMBANKZQ, BALRUNOPEN)},
    {"lblCF", "lblCFAmt", "fecQMBANK_BALRUNCURR", QM_FIELD(QMBANKZQ, BALRUNCURR)},
    {"lblBK", "lblBKAmt", "fecQMBANK_BALRUNBANK", QM_FIELD(QMBANKZQ, BALRUNBANK)},
};

// The toolbar's buttons by key: tooltip (screen library string; 0 for
// the fallback), caption fallback, width for the caption and the row of
// the toolbar.
struct ToolButton {
  const char* key;
  std::int32_t tip;
  const char* fallback;
  double width;
  int row;
};
constexpr ToolButton kToolbarButtons[] = {
    {"QM1_PRNT", 2218, "Print", 960, 0},           {"QM2_RECON", 2219, "Reconcile", 1440, 0},
    {"QM2_LOCK", 0, "Lock/Unlock", 1680, 0},       {"QM2_RANGEREV", 0, "Reverse Range", 1920, 0},
    {"QM3_SRCH", 2220, "Search", 1080, 1},         {"QM4_SORT", 2221, "Sort", 840, 1},
    {"QM_FLTR", 2222, "Filter", 1080, 1},          {"QM5_DATE", 2223, "Display Range", 1920, 1},
    {"QM8_CALC", 2227, "Calculate", 1440, 2},      {"QM6_QUILLMARK", 2224, "Quillmark", 1440, 2},
    {"QM7_BANKSTAT", 2225, "Bank Statement", 2040, 2}, {"QM0_HISTORY", 2226, "History", 1200, 2}};

core::Date DateOf(const Value& value) {
  core::Date d;
  if (core::DateParse(value.Text(), &d) != 0) return {};
  return d;
}

core::Date SessionDate(const framework::CompanyProfileRecord& company) {
  return company.session_date;
}

}  // namespace

ReconciliationScreen::ReconciliationScreen(const framework::ScreenRow& row, ui::Desktop& desktop,
                                           const host::services::LanguageLibraries& libraries)
    : ScreenShell(row, desktop, libraries) {
  Build();
  Initialize();
}

ui::DataSource& ReconciliationScreen::ds(const char* name) const {
  return static_cast<ui::DataSource&>(control().Item(name));
}

std::string ReconciliationScreen::Text(std::int32_t number, const char* fallback) const {
  return framework::ScreenLibraryText(*this, number, fallback);
}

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
  double x[3] = {kMargin + 60, kMargin + 60, kMargin + 60};
  for (const ToolButton& t : kToolbarButtons) {
    ui::Control& b = f.Add(ui::ControlKind::kCommandButton, t.key, ui::kNoIndex, &toolbar);
    b.Move(x[t.row], kToolbarTop + 45 + t.row * (kRowHeight + 60), t.width, kRowHeight + 30);
    x[t.row] += t.width + 60;
  }
  ui::Control& mode_frame = f.Add(ui::ControlKind::kFrame, "frameViewMode");
  const double mode_left = kMargin + kToolbarWidth + kMargin;
  const double mode_width = kDesignWidth - kMargin - mode_left;
  mode_frame.Move(mode_left, kToolbarTop, mode_width, kToolbarHeight);
  f.Add(ui::ControlKind::kLabel, "lblViewMode", ui::kNoIndex, &mode_frame)
      .Move(mode_left + 60, kToolbarTop + 60, mode_width - 120, kToolbarHeight - 120);
  BuildSearchRow();
  BuildGrid();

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
  f.Add(ui::ControlKind::kLabel, "lblMarked")
      .Move(marked_right - 1560 - 1500, kButtonTop + 30, 1440, kRowHeight);
  ui::Control& marked = f.Add(ui::ControlKind::kLabel, "lblMarkedAmt");
  marked.Move(marked_right - 1560, kButtonTop + 30, 1560, kRowHeight);
  marked.Set("Alignment", 1);
  marked.Set(ui::props::kCaption, std::string("0.00"));

  BuildPopupMenu();
  WireCommands();
}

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
    auto& field = static_cast<ui::FieldEditControl&>(control().Item("fecQMBANK_BANKCODE"));
    field.RecordShown();
  });
  code.On(ui::events::kButtonClick, [this](ui::Event& e) {
    const std::int32_t kind = e.args.empty() ? -1 : e.args[0].Int();
    if (kind >= 0 && kind <= 3) {
      NavigateBank(kind);
      if (e.args.size() > 1) e.args[1] = 1;
    } else if (kind == ui::kButtonFinder) {
      auto& field = static_cast<ui::FieldEditControl&>(control().Item("fecQMBANK_BANKCODE"));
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
    b.On(ui::events::kClick, [this, op](ui::Event&) { NavigateBank(op); });
    x += 510;
  }
  auto& name = f.Make<ui::FieldEditControl>("fecQMBANK_BANKNAME", ui::kNoIndex, nullptr);
  name.Move(kMargin + 1260, kMargin + 420, 4020, kRowHeight);
  name.Bind(bank, QM_FIELD(QMBANKZQ, BANKNAME));
  name.ShowButtons(false, false);
  name.Set(ui::props::kEnabled, false);
  // The drill-down to the transaction enquiry.
  ui::Control& enquiry = f.Add(ui::ControlKind::kCommandButton, "fecQMBANK_EnquiryDD");
  enquiry.Move(kMargin + 5400, kMargin + 420, 1200, kRowHeight + 30);
  enquiry.On(ui::events::kClick, [this](ui::Event&) { LaunchEnquiry(); });
}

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
    auto& hidden = f.Make<ui::FieldEditControl>(b.control, ui::kNoIndex, &frame);
    hidden.Move(kBalancesLeft + 1920, y, 1560, kRowHeight);
    hidden.Bind(&ds("dsQMBANKZQ"), b.field);
    y += kRowHeight + 30;
  }
  f.Add(ui::ControlKind::kLabel, "lblFrom", ui::kNoIndex, &frame)
      .Move(kBalancesLeft + 90, kMargin + 180, kBalancesWidth - 180, kRowHeight);
  f.Add(ui::ControlKind::kLabel, "lblTo", ui::kNoIndex, &frame)
      .Move(kBalancesLeft + 90, kMargin + 180 + kRowHeight + 30, kBalancesWidth - 180, kRowHeight);
}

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
    f.Item(c).On(ui::events::kChange, [this](ui::Event&) { search_continues_ = false; });
  }
  f.Item("lSearchField").On(ui::events::kClick, [this](ui::Event&) { SearchFieldChosen(); });
  // The finder of the value, and the drill-down: the Search dialog with the
  // bar's choices.
  f.Item("cmdSearchFinder").On(ui::events::kClick, [this](ui::Event&) {
    PickSearchValue(control().Item("lSearchField").Get(ui::props::kListIndex).Int(),
                    control().Item("fecQMTRHD_SEARCH"));
  });
  f.Item("cmdSearchDD").On(ui::events::kClick, [this](ui::Event&) { OpenSearchFromBar(); });
  f.Item("lOperator").On(ui::events::kClick, [this](ui::Event&) { search_continues_ = false; });
  f.Item("cmdGo").On(ui::events::kClick, [this](ui::Event&) { RunQuickSearch(); });
}

// ---- Hooks

void ReconciliationScreen::OpenDataSources() {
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

void ReconciliationScreen::CloseDataSources() {
  for (const char* name : kCloseOrder) {
    ui::DataSource& d = ds(name);
    if (d.active()) d.Set(ui::props::kActive, false);
  }
}

void ReconciliationScreen::ResetScreenState() { lookups_.clear(); }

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

void ReconciliationScreen::InitLayoutTable() {
  const std::pair<const char*, std::int32_t> anchors[] = {
      {framework::kCloseButton, 15}, {"APP_CloseBank_Button", 15}, {"APP_RefreshBank_Button", 15},
      {"lblMarked", 15},             {"lblMarkedAmt", 15},
      {"frameBalances", 3},          {"avlcQMTRHD", 10},           {"pbox", 10},
      {"frameViewMode", 12},         {"tbBankMs", 12}};
  for (const auto& [name, flags] : anchors) AnchorControl(control().Item(name), flags);
  set_layout_ready(true);
}

void ReconciliationScreen::StartUIApp() {
  if (user_mode()) ScreenShell::StartUIApp();
}

void ReconciliationScreen::ScreenStartUp() {
  is_admin_ = HasSecurity("**ADMIN**");
  StartReconciliationScreen();
}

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
  ui::Form& f = control();
  // Balance labels; their captions are kept, since the labels carry dates.
  caption_bf_ = Text(1203, "BF");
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
    const std::string text = t.tip != 0 ? Text(t.tip, t.fallback) : std::string(t.fallback);
    f.Item(t.key).Set(ui::props::kCaption, text);
    // Reverse Range has no tooltip.
    if (std::string(t.key) != "QM2_RANGEREV") f.Item(t.key).Set(ui::props::kToolTipText, text);
  }
  f.Item("QM4_SORT").Set(ui::props::kToolTipText, Text(22432, "Sort Desc."));
  f.Item("fecQMBANK_EnquiryDD").Set(ui::props::kToolTipText, std::string("Enquiry"));
  Enable("fecQMBANK_EnquiryDD", false);
  for (const Balance& b : kBalances) SetShown(b.control, false);
  SetColumnHeadings();
  // Quick search lists.
  ui::Control& fields = f.Item("lSearchField");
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
  Enable("QM2_LOCK", rights_.lock || rights_.unlock);
  // Launch key: "QMBSUM" and a bank code, in any letter case.
  last_bank_.clear();
  const std::string key = ObjectKey;
  if (key.size() < 6 || UpperCased(key.substr(0, 6)) != "QMBSUM") return;
  std::string code;
  for (std::size_t i = 0; i < key.size();) {
    if (i + 6 <= key.size() && UpperCased(key.substr(i, 6)) == "QMBSUM") {
      i += 6;
    } else {
      code += key[i++];
    }
  }
  auto& field = static_cast<ui::FieldEditControl&>(f.Item("fecQMBANK_BANKCODE"));
  field.Type(code);
}

bool ReconciliationScreen::RightOf(const char* field) {
  std::string text;
  try {
    if (!ds("dsQMBANKZQ").view().Get(field, &text).ok()) return false;
  } catch (...) {
    return false;
  }
  return Trimmed(text) == "1";
}

// ---- Choosing a bank

void ReconciliationScreen::BankFieldChanged() {
  const std::string typed =
      Trimmed(control().Item("fecQMBANK_BANKCODE").Get(ui::props::kText).Text());
  if (typed.empty()) {
    BankEmptied();
    return;
  }
  SelectBank();
}

void ReconciliationScreen::BankEmptied() {
  grid().ClearRows();
  Enable("mnuFile_Print", false);
  Enable("popmnuFile_Print", false);
  Enable("fecQMBANK_EnquiryDD", false);
  Enable("APP_CloseBank_Button", false);
  Enable("APP_RefreshBank_Button", false);
  last_bank_.clear();
}

void ReconciliationScreen::SelectBank() {
  try {
    const std::string typed =
        Trimmed(control().Item("fecQMBANK_BANKCODE").Get(ui::props::kText).Text());
    // The same bank again (in any letter case): nothing reloads or asks.
    if (!last_bank_.empty() && UpperCased(typed) == UpperCased(last_bank_)) return;
    ui::DataSource& bank = ds("dsQMBANKZQ");
    if (UpperCased(Trimmed(bank.FieldValue(QM_FIELD(QMBANKZQ, BANKCODE)).Text())) !=
        UpperCased(typed)) {
      if (!bank.Put(QM_FIELD(QMBANKZQ, BANKCODE), Value(typed), true)) {
        messages().ShowErrors();
        return;
      }
    }
    bank.Read();
    OpenBank();
  } catch (const ui::UiException&) {
    errors().Clear();
    messages().ShowErrors();
  }
}

void ReconciliationScreen::NavigateBank(std::int32_t op) {
  try {
    ui::DataSource& bank = ds("dsQMBANKZQ");
    bank.view().Put(QM_FIELD(QMBANKZQ, DIROP), std::to_string(op), true);
    auto& field = static_cast<ui::FieldEditControl&>(control().Item("fecQMBANK_BANKCODE"));
    field.RecordShown();
    control()
        .Item("fecQMBANK_BANKCODE")
        .Set(ui::props::kText, Trimmed(bank.FieldValue(QM_FIELD(QMBANKZQ, BANKCODE)).Text()));
    SelectBank();
    SetBankBalanceColours();
  } catch (const ui::UiException&) {
    errors().Clear();
  }
  messages().ShowErrors();
}

void ReconciliationScreen::OpenBank() {
  ++banks_opened_;
  loading_ = true;
  query_filter_.clear();
  filter_choices_ = QueryChoices{};
  filter_dates_active_ = false;
  control().Item("QM_FLTR").Set(ui::props::kValue, false);
  const std::string typed =
      Trimmed(control().Item("fecQMBANK_BANKCODE").Get(ui::props::kText).Text());
  last_bank_ = Trimmed(BankValue(QM_FIELD(QMBANKZQ, BANKCODE)).Text());
  if (last_bank_.empty()) last_bank_ = typed;
  for (const char* b : {"QM6_QUILLMARK", "QM7_BANKSTAT", "QM0_HISTORY", "QM5_DATE"}) Enable(b, true);
  bank_ = BankState{};
  bank_.sort_ascending = 1;
  bank_.view_mode = kCashBook;
  bank_.history_from = core::Date{19800101};
  bank_.history_to = SessionDate(main().company());
  bank_.bank_code = last_bank_;
  bank_.bank_code.resize(12, ' ');
  LoadSortKey();
  RefreshBank();
  Enable("mnuFile_Export", rights_.do_export);
  Enable("popmnuFile_Export", rights_.do_export);
  if (!AskPasswordIfNeeded()) {
    CloseBank();
    loading_ = false;
    return;
  }
  RefreshBankBalances();
  SetShown("frameBalances", true);
  if (!WaitForPosting()) {
    CloseBank();
    loading_ = false;
    return;
  }
  // The bank opens on the range that holds what is left to reconcile.
  if (bank_.view_mode != kHistory && OpenOnUnreconciled()) {
    RefreshBank();
    RefreshBankBalances();
  }
  if (!LoadGrid()) {
    grid().ClearRows();
    loading_ = false;
    return;
  }
  SetColumnHeadings();
  Enable("avlcQMTRHD", true);
  messages().ShowErrors();
  const bool named = !last_bank_.empty();
  Enable("mnuFile_Print", named);
  Enable("popmnuFile_Print", named);
  Enable("fecQMBANK_EnquiryDD", named);
  bank_.sort_ascending = 1;
  view_only_ = BankValue(QM_FIELD(QMBANKZQ, SWBNKLOCK)).Int() == 0;
  bank_inactive_ = BankValue(QM_FIELD(QMBANKZQ, SWINACTIVE)).Int() != 0;
  grid().Set(ui::props::kReadOnly, !rights_.reconcile || view_only_ || bank_inactive_);
  SetShown("lblInactive", bank_inactive_);
  Enable("frameSearch", true);
  Enable("APP_CloseBank_Button", true);
  Enable("APP_RefreshBank_Button", true);
  loading_ = false;
}

bool ReconciliationScreen::AskPasswordIfNeeded() {
  if (!main().applications().security_on || !bank_.password_required) return true;
  return framework::BankPasswordGiven(services(), ds("dsQMBANKZQ"), Trimmed(bank_.bank_name));
}

bool ReconciliationScreen::WaitForPosting() {
  return framework::PassBankPosting(services(), PostingLockName(bank_.bank_code), &control(),
                                    wait_pause);
}

void ReconciliationScreen::RefreshBank() {
  ui::DataSource& bank = ds("dsQMBANKZQ");
  try {
    if (!bank.Exists()) {
      messages().PutErrorMsg("", 22400, Value(""));
      return;
    }
    bank_.bank_code = bank.FieldValue(QM_FIELD(QMBANKZQ, BANKCODE)).Text();
    bank_.bank_code.resize(12, ' ');
    bank_.bank_name = bank.FieldValue(QM_FIELD(QMBANKZQ, BANKNAME)).Text();
    bank_.password_required = bank.FieldValue(QM_FIELD(QMBANKZQ, SWPWACTIVE)).Int() != 0;
    bank_decimals_ = bank.FieldValue(QM_FIELD(QMBANKZQ, BANKNODEC)).Int();
    if (bank_.view_mode != kHistory) {
      std::string start, end;
      bank.view().Get(QM_FIELD(QMBANKZQ, DATEPDSTRT), &start);
      bank.view().Get(QM_FIELD(QMBANKZQ, DATEPDEND), &end);
      bank_.period_start = DateOf(Value(start));
      bank_.period_end = DateOf(Value(end));
      control().Item("lblBF").Set(ui::props::kCaption,
                                  caption_bf_ + " (" + core::DateDisplay(bank_.period_start) + ")");
      control().Item("lblCF").Set(ui::props::kCaption,
                                  caption_cf_ + " (" + core::DateDisplay(bank_.period_end) + ")");
    } else {
      control().Item("lblFrom").Set(ui::props::kCaption,
                                    caption_from_ + ":" + core::DateDisplay(bank_.history_from));
      control().Item("lblTo").Set(ui::props::kCaption,
                                  caption_to_ + " :" + core::DateDisplay(bank_.history_to));
    }
    bank_.duplicate_check = bank.FieldValue(QM_FIELD(QMBANKZQ, SWDUPCHECK)).Int() != 0;
    bank_.currency_code = Trimmed(bank.FieldValue(QM_FIELD(QMBANKZQ, CODECURN)).Text());
    bank_.rate_type = Trimmed(bank.FieldValue(QM_FIELD(QMBANKZQ, RATETYPE)).Text());
    bank_.bank_charges = bank.FieldValue(QM_FIELD(QMBANKZQ, SWBANKCHRG)).Int() != 0;
    bank_.tax_tracking = bank.FieldValue(QM_FIELD(QMBANKZQ, SWTAXTRACK)).Int() != 0;
    bank_.gl_source = Trimmed(bank.FieldValue(QM_FIELD(QMBANKZQ, GLSOURCE)).Text());
    ShowViewModeCaption();
    // The labels of the mode in force: history keeps its From and To.
    ShowBalanceLabels(bank_.view_mode);
  } catch (const ui::UiException& e) {
    errors().Clear();
    messages().PutErrorMsg("", 22400, Value(e.error().description));
  }
}

void ReconciliationScreen::RefreshBankBalances() {
  try {
    ds("dsQMBANKZQ").Read();
    for (const Balance& b : kBalances) {
      static_cast<ui::FieldEditControl&>(control().Item(b.control)).RecordShown();
    }
  } catch (const ui::UiException&) {
    errors().Clear();
  }
  SetBankBalanceColours();
}

void ReconciliationScreen::ShowMarkedTotal() {
  try {
    ui::Control& box = control().Item("lblMarkedAmt");
    const std::string shown = AmountText(marked_total_, bank_decimals_);
    box.Set(ui::props::kCaption, shown.empty() ? marked_total_ : shown);
    box.Set(ui::props::kForeColor, Negative(marked_total_).value_or(false) ? kRed : kBlack);
  } catch (const ui::UiException&) {
    errors().Clear();
  }
}

void ReconciliationScreen::SetBankBalanceColours() {
  for (const Balance& b : kBalances) {
    try {
      ui::Control& box = control().Item(b.box);
      std::string text = control().Item(b.control).Get(ui::props::kText).Text();
      const std::string shown = AmountText(text, bank_decimals_);
      box.Set(ui::props::kCaption, shown.empty() ? text : shown);
      box.Set(ui::props::kForeColor, Negative(text).value_or(false) ? kRed : kBlack);
    } catch (const ui::UiException&) {
      errors().Clear();
    }
  }
}

void ReconciliationScreen::ShowBalanceLabels(std::int16_t mode) {
  const bool history = mode == kHistory;
  SetShown("lblFrom", history);
  SetShown("lblTo", history);
  for (const Balance& b : kBalances) {
    SetShown(b.label, !history);
    SetShown(b.box, !history);
  }
}

void ReconciliationScreen::CloseBank() {
  try {
    ds("dsQMBANKZQ").Init();
  } catch (const ui::UiException&) {
    errors().Clear();
  }
  last_bank_.clear();
  Enable("mnuFile_Print", false);
  Enable("popmnuFile_Print", false);
  Enable("fecQMBANK_EnquiryDD", false);
  for (const Balance& b : kBalances) {
    control().Item(b.control).Set(ui::props::kText, std::string("0"));
  }
  bank_decimals_ = 2;
  SetBankBalanceColours();
  Enable("frameSearch", false);
  grid().ClearRows();
  Enable("avlcQMTRHD", false);
  for (const char* c : {"APP_CloseBank_Button", "APP_RefreshBank_Button", "mnuFile_Export",
                        "popmnuFile_Export"}) {
    Enable(c, false);
  }
  SetShown("lblInactive", false);
  control().Item("lblViewMode").Set(ui::props::kCaption, std::string());
  control().Item("lblBF").Set(ui::props::kCaption, caption_bf_);
  control().Item("lblCF").Set(ui::props::kCaption, caption_cf_);
  control().Item("lblBK").Set(ui::props::kCaption, caption_bk_);
  ShowBalanceLabels(kCashBook);
  bank_ = BankState{};
}

void ReconciliationScreen::RefreshBankButton() {
  RequeryGrid();
  RefreshBankBalances();
}

void ReconciliationScreen::LaunchEnquiry() {
  try {
    LaunchProgram("QM6500",
                  "P_BANKZQ_" + ds("dsQMTRHD").FieldValue(QM_FIELD(QMTRHD, BANKCODE)).Text());
  } catch (const ui::UiException&) {
    errors().Clear();
  }
}

Value ReconciliationScreen::BankValue(const char* field) {
  try {
    return ds("dsQMBANKZQ").FieldValue(field);
  } catch (const ui::UiException&) {
    errors().Clear();
    return Value();
  }
}

// The factory of the screen's row in the screen table.
std::unique_ptr<host::desktop::HostedScreen> MakeReconciliationScreen(
    const framework::ScreenRow& row, ui::Desktop& desktop,
    const host::services::LanguageLibraries& libraries) {
  return std::make_unique<ReconciliationScreen>(row, desktop, libraries);
}

}  // namespace screens::reconciliation
