#include "statement_matching_screen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "QMBANK/layout.h"
#include "QMPLIN/layout.h"
#include "QMPOST/layout.h"
#include "QMZQDF/layout.h"
#include "QMZQMUL/layout.h"
#include "QMZQOPTI/layout.h"
#include "defaults.h"
#include "field_names.h"
#include "host/core/date_time.h"
#include "host/ui/field_edit.h"
#include "host/ui/layout.h"
#include "host/ui/names.h"
#include "matching_editor.h"
#include "matching_rules.h"
#include "matching_texts.h"
#include "small_forms.h"

namespace screens::matching {

namespace QMBANK = qm::setup::QMBANK;
namespace QMPLIN = qm::matching::QMPLIN;
namespace QMPOST = qm::posting::QMPOST;
namespace QMZQDF = qm::matching::QMZQDF;
namespace QMZQMUL = qm::matching::QMZQMUL;
namespace QMZQOPTI = qm::matching::QMZQOPTI;

namespace ui = host::ui;
namespace P = qm::matching::QMPLIN;
namespace B = qm::setup::QMBANK;
using framework::kCloseButton;
using framework::kSaveButton;
using ui::Value;

namespace {

// Geometry in twips.
constexpr double kDesignWidth = 10200, kDesignHeight = 7080;
constexpr double kFieldRow = 360, kLabelWidth = 1800;
constexpr double kOptionsTop = 1320, kOptionsHeight = 1920;
constexpr double kFileTop = 3360, kFileHeight = 720;
constexpr double kTotalsTop = 4200, kTotalsHeight = 2160;
constexpr double kButtonsTop = 6540;
constexpr double kAway = -10000;  // left edge of the controls kept out of sight

// Buttons of the screen.
constexpr char kClearButton[] = "App_Clear_Button";
constexpr char kPairlineButton[] = "APP_Plin_Button";
constexpr char kBrowseButton[] = "App_ImpBrowse_Button";
constexpr char kShowMessageItem[] = "mnuSettings_ShowMMMessage";
constexpr char kOptionsFrame[] = "frameZQ";
constexpr char kTotalsFrame[] = "framePairline";
constexpr char kUnmatched[] = "lblUnMatched";
constexpr char kBankBalance[] = "lblStatementBankBalance";
constexpr char kInactive[] = "lblInactive";
constexpr char kPreference[] = "SHOWMMMSG";
constexpr char kProgram[] = "QM6200";

// Controls that only carry a customizable visibility for the editor.
constexpr const char* kProxies[] = {"App_Batch_Button2", "APP_BatchList_Button2",
                                    "APP_Post_Button2",  "APP_Renumber_Button2",
                                    "APP_Print_Button2", "pnlBalances",
                                    "chkFillQM"};

// A field placed in a two-column frame: control, bound field (name and
// number), caption (library text; 0: none of the screen's), column, row.
struct PlacedField {
  const char* control;
  const char* bound;
  std::int32_t field;
  std::int32_t caption;
  int column, row;
};
// The switches of the options frame.
constexpr PlacedField kSwitches[] = {
    {"fecQMPLIN_SWPURGE", QM_FIELD(QMPLIN, SWPURGE), P::SWPURGE, 1207, 0, 0},
    {"fecQMPLIN_SWCLEAR", QM_FIELD(QMPLIN, SWCLEAR), P::SWCLEAR, 1208, 0, 1},
    {"fecQMPLIN_SWAMOUNTS", QM_FIELD(QMPLIN, SWAMOUNTS), P::SWAMOUNTS, 1209, 0, 2},
    {"fecQMPLIN_SWLATRSTDT", QM_FIELD(QMPLIN, SWLATRSTDT), P::SWLATRSTDT, 1391, 0, 3},
    {"fecQMPLIN_SWRECON", QM_FIELD(QMPLIN, SWUNRECON), P::SWUNRECON, 1210, 1, 0},
    {"fecQMPLIN_SWREVERSE", QM_FIELD(QMPLIN, SWREVERSE), P::SWREVERSE, 1211, 1, 1},
    {"fecQMPLIN_MATCHFLD", QM_FIELD(QMPLIN, MATCHFLD), P::MATCHFLD, 1237, 1, 2},
    {"fecQMPLIN_SWMATCHERR", QM_FIELD(QMPLIN, SWMATCHERR), P::SWMATCHERR, 1392, 1, 3},
};
// The bank's dates and totals in the totals frame.
constexpr PlacedField kTotals[] = {
    {"fecQMBANK_CURSTMTDTE", QM_FIELD(QMBANK, CURSTMTDTE), B::CURSTMTDTE, 0, 0, 0},
    {"fecQMBANK_LSTSTMTDTE", QM_FIELD(QMBANK, LSTSTMTDTE), B::LSTSTMTDTE, 0, 0, 1},
    {"fecQMBANK_LSTBANKBAL", QM_FIELD(QMBANK, BALRUNBANK), B::BALRUNBANK, 1382, 0, 2},
    {"fecQMBANK_PLINPREV", QM_FIELD(QMBANK, PLINPREV), B::PLINPREV, 1387, 0, 3},
    {"fecQMBANK_PLINIMP", QM_FIELD(QMBANK, PLINIMP), B::PLINIMP, 1383, 1, 0},
    {"fecQMBANK_PLINMATCH", QM_FIELD(QMBANK, PLINMATCH), B::PLINMATCH, 1384, 1, 1},
    {"fecQMBANK_WRKBANKBAL", QM_FIELD(QMBANK, WRKBANKBAL), B::WRKBANKBAL, 1386, 1, 2},
};

// The field an event names, by number (0 when the data source does not
// know it).
std::int32_t FieldOfEvent(ui::DataSource& ds, const ui::Event& e) {
  if (e.args.size() < 2) return 0;
  try {
    return ds.Field(e.args[1].Text()).id;
  } catch (const ui::UiException&) {
    return 0;
  }
}

// An amount text as a number (0 when it is none).
double AmountOf(const Value& v) {
  try {
    const std::string text = v.Text();
    if (text.empty()) return 0;
    std::size_t used = 0;
    const double d = std::stod(text, &used);
    return std::isfinite(d) ? d : 0;
  } catch (...) {
    return 0;
  }
}

// An amount with thousands separators and `decimals` places.
std::string AmountText(double amount, int decimals) {
  char digits[64];
  std::snprintf(digits, sizeof digits, "%.*f", std::clamp(decimals, 0, 6), std::fabs(amount));
  std::string text = digits;
  const std::size_t point = text.find('.');
  std::size_t whole = point == std::string::npos ? text.size() : point;
  while (whole > 3) {
    whole -= 3;
    text.insert(whole, ",");
  }
  const bool negative = amount < 0 && text.find_first_not_of("0.,") != std::string::npos;
  return negative ? "-" + text : text;
}

host::core::Date DateOf(const Value& v) {
  host::core::Date d{};
  if (host::core::DateParse(v.Text(), &d) != 0) return {};
  return d;
}

}  // namespace

StatementMatchingScreen::StatementMatchingScreen(const framework::ScreenRow& row,
                                                 ui::Desktop& desktop,
                                                 const host::services::LanguageLibraries& libraries)
    : ScreenShell(row, desktop, libraries) {
  Build();
  Initialize();
}

std::string StatementMatchingScreen::Text(std::int32_t number, const char* fallback) const {
  const auto s = screen_resources();
  const std::string text = s != nullptr ? s->GetResString(number) : std::string();
  return text.empty() ? std::string(fallback) : text;
}

// ---- Controls

void StatementMatchingScreen::Build() {
  ui::Form& f = control();
  f.Move(0, 0, kDesignWidth, kDesignHeight);
  set_design_size(static_cast<float>(kDesignWidth), static_cast<float>(kDesignHeight));
  auto source = [&](const char* name, const char* view) {
    auto& ds = f.Make<ui::DataSource>(name, ui::kNoIndex, nullptr);
    ds.Set(ui::props::kViewID, std::string(view));
    return &ds;
  };
  plin_ = source("dsQMPLIN", P::kRotoId);
  bank_ = source("dsQMBANK", B::kRotoId);
  users_ = source("dsQMZQMUL", QMZQMUL::kRotoId);
  post_ = source("dsQMPOST", QMPOST::kRotoId);
  options_ = source("dsQMZQOPT", QMZQOPTI::kRotoId);
  catalogue_ = CatalogueSources::Make(f);

  auto field = [&](const char* name, ui::DataSource* ds, const char* bound, double left,
                   double top, double width, double label, ui::Control* frame = nullptr) {
    auto& fe = f.Make<ui::FieldEditControl>(name, ui::kNoIndex, frame);
    fe.Bind(ds, bound);
    fe.Move(left, top, width, kFieldRow - 60);
    fe.set_label_width(label);
    fe.ShowButtons(false, false);
    fe.On(ui::events::kError, [this](ui::Event&) { messages().ShowErrors(); });
    return &fe;
  };
  // Bank, template, format.
  auto* code = field("fecQMPLIN_BANKCODE", plin_, QM_FIELD(QMPLIN, BANKCODE), kMargin, kMargin,
                     3600, kLabelWidth);
  code->ShowButtons(true, true);
  code->On(ui::events::kButtonClick, [this](ui::Event& e) {
    const std::int32_t kind = EventReason(e);
    if (kind == ui::kButtonFinder) {
      auto& fe = static_cast<ui::FieldEditControl&>(control().Item("fecQMPLIN_BANKCODE"));
      fe.finder().ViewID = B::kRotoId;
    } else if (kind == ui::kButtonNew) {
      if (e.args.size() > 1) e.args[1] = 1;
      NewBank();
    }
  });
  field("fecQMPLIN_BANKNAME", plin_, QM_FIELD(QMPLIN, BANKNAME), 3840, kMargin, 4200, 0)
      ->Set(ui::props::kEnabled, false);
  auto* rules = field("fecQMPLIN_DFAULTCODE", plin_, QM_FIELD(QMPLIN, DFAULTCODE), kMargin,
                      kMargin + kFieldRow, 3600, kLabelWidth);
  rules->ShowButtons(true, true);
  rules->On(ui::events::kButtonClick, [this](ui::Event& e) {
    const std::int32_t kind = EventReason(e);
    auto& fe = static_cast<ui::FieldEditControl&>(control().Item("fecQMPLIN_DFAULTCODE"));
    if (kind == ui::kButtonFinder) {
      // One row per template: its row of category OTHER.
      fe.finder().ViewID = QMZQDF::kRotoId;
      fe.finder().Filter.clear();
      fe.finder().FilterOn(QM_FIELD(QMPLIN, CATEGORY), "OTHER");
      fe.finder().DisplayFieldIDs = {1, 6, 7};
      fe.finder().ReturnFieldIDs = {1};
    } else if (kind == ui::kButtonNew) {
      if (e.args.size() > 1) e.args[1] = 1;
      HostLaunch("QM6203");
    }
  });
  field("fecQMPLIN_DFAULTDESC", plin_, QM_FIELD(QMPLIN, DFAULTDESC), 3840, kMargin + kFieldRow,
        4200, 0)
      ->Set(ui::props::kEnabled, false);
  field("fecQMPLIN_FORMATNAME", plin_, QM_FIELD(QMPLIN, FMTNAME), kMargin, kMargin + 2 * kFieldRow,
        3600, kLabelWidth)
      ->Set(ui::props::kEnabled, false);
  field("fecQMPLIN_REMARKS", plin_, QM_FIELD(QMPLIN, REMARKS), 3840, kMargin + 2 * kFieldRow, 4200,
        0)
      ->Set(ui::props::kEnabled, false);
  f.Add(ui::ControlKind::kLabel, kInactive).Move(8160, kMargin + 30, 1800, kFieldRow - 60);

  BuildOptions(kOptionsTop);
  BuildFileFrame(kFileTop);
  BuildTotals(kTotalsTop);

  // Buttons.
  double x = kMargin;
  for (const char* name : {kSaveButton, kClearButton, kPairlineButton}) {
    ui::Control& b = f.Add(ui::ControlKind::kCommandButton, name);
    b.Move(x, kButtonsTop, kButtonWidth, kButtonHeight);
    x += kButtonWidth + 90;
  }
  f.Item(kPairlineButton).Set(ui::props::kCaption, "Pairline");
  f.Item(kClearButton).On(ui::events::kClick, [this](ui::Event&) { ClearImported(); });
  f.Item(kPairlineButton).On(ui::events::kClick, [this](ui::Event&) { OpenEditor(); });
  f.Item(kCloseButton)
      .Move(kDesignWidth - kMargin - kButtonWidth, kButtonsTop, kButtonWidth, kButtonHeight);

  // Settings menu.
  ui::Control& settings = f.Add(ui::ControlKind::kMenu, "mnuSettings");
  settings.Set(ui::props::kCaption, "&Settings");
  ui::Control& show = f.Add(ui::ControlKind::kMenu, kShowMessageItem, ui::kNoIndex, &settings);
  show.Set("Checked", true);
  show.On(ui::events::kClick, [this](ui::Event&) { ToggleShowMessage(); });

  // The editor's proxies, placed out of sight at start-up.
  for (const char* name : kProxies) {
    const bool label = std::string(name) == "pnlBalances";
    const bool check = std::string(name) == "chkFillQM";
    f.Add(label ? ui::ControlKind::kPictureBox
                : check ? ui::ControlKind::kCheckBox : ui::ControlKind::kCommandButton,
          name)
        .Move(kMargin, kButtonsTop, kButtonWidth, kButtonHeight);
  }
  for (int i = 0; i < 4; ++i) {
    f.Add(ui::ControlKind::kLabel, "lblBalances", i).Move(kMargin, kButtonsTop, 1200, kFieldRow);
  }

  plin_->On(ui::events::kOnRecordChanged, [this](ui::Event& e) {
    if (guard_ || EventReason(e) != ui::kReasonField) return;
    PlinFieldChanged(FieldOfEvent(*plin_, e));
  });
  bank_->On(ui::events::kOnRecordChanged, [this](ui::Event& e) {
    if (guard_ || EventReason(e) != ui::kReasonField) return;
    if (FieldOfEvent(*bank_, e) == B::CURSTMTDTE) StatementDateChanged();
  });
}

void StatementMatchingScreen::BuildOptions(double top) {
  ui::Form& f = control();
  ui::Control& frame = f.Add(ui::ControlKind::kFrame, kOptionsFrame, 0);
  frame.Move(kMargin, top, kDesignWidth - 2 * kMargin, kOptionsHeight);
  const double column = (kDesignWidth - 2 * kMargin) / 2;
  for (const PlacedField& s : kSwitches) {
    ui::Control& c = f.Add(ui::ControlKind::kCheckBox, s.control, ui::kNoIndex, &frame);
    c.Move(kMargin + 180 + s.column * column, top + 300 + s.row * kFieldRow, column - 360, kFieldRow - 60);
    const std::int32_t field = s.field;
    c.On(ui::events::kClick, [this, field, name = std::string(s.control)](ui::Event&) {
      if (guard_) return;
      PutPlin(field, Value(control().Item(name).Get(ui::props::kValue).Int() != 0 ? 1 : 0));
      ShowRecord();
    });
  }
  auto& in_file = f.Make<ui::FieldEditControl>("fecQMPLIN_BANKINFILE", ui::kNoIndex, &frame);
  in_file.Bind(plin_, QM_FIELD(QMPLIN, BANKINFILE));
  in_file.ShowButtons(false, false);
  in_file.set_label_width(kLabelWidth);
  in_file.Move(kMargin + 180, top + 300 + 4 * kFieldRow, column - 360, kFieldRow - 60);
  in_file.On(ui::events::kError, [this](ui::Event&) { messages().ShowErrors(); });
}

void StatementMatchingScreen::BuildFileFrame(double top) {
  ui::Form& f = control();
  ui::Control& frame = f.Add(ui::ControlKind::kFrame, kOptionsFrame, 1);
  frame.Move(kMargin, top, kDesignWidth - 2 * kMargin, kFileHeight);
  auto& file = f.Make<ui::FieldEditControl>("fecQMPLIN_IMPORTFILE", ui::kNoIndex, &frame);
  file.Bind(plin_, QM_FIELD(QMPLIN, IMPORTFILE));
  file.ShowButtons(false, false);
  file.set_label_width(kLabelWidth);
  file.Move(kMargin + 180, top + 300, kDesignWidth - 2 * kMargin - 360 - kButtonWidth - 120,
            kFieldRow - 60);
  file.On(ui::events::kError, [this](ui::Event&) { messages().ShowErrors(); });
  ui::Control& browse = f.Add(ui::ControlKind::kCommandButton, kBrowseButton, ui::kNoIndex, &frame);
  browse.Move(kDesignWidth - 2 * kMargin - kButtonWidth - 60, top + 270, kButtonWidth, kButtonHeight);
  browse.On(ui::events::kClick, [this](ui::Event&) { Browse(); });
}

void StatementMatchingScreen::BuildTotals(double top) {
  ui::Form& f = control();
  ui::Control& frame = f.Add(ui::ControlKind::kFrame, kTotalsFrame);
  frame.Move(kMargin, top, kDesignWidth - 2 * kMargin, kTotalsHeight);
  const double column = (kDesignWidth - 2 * kMargin) / 2;
  for (const PlacedField& t : kTotals) {
    auto& fe = f.Make<ui::FieldEditControl>(t.control, ui::kNoIndex, &frame);
    fe.Bind(bank_, t.bound);
    fe.ShowButtons(false, false);
    fe.set_label_width(2400);
    fe.Move(kMargin + 180 + t.column * column, top + 300 + t.row * kFieldRow, column - 360, kFieldRow - 60);
    fe.On(ui::events::kError, [this](ui::Event&) { messages().ShowErrors(); });
    if (t.field != B::CURSTMTDTE) fe.Set(ui::props::kEnabled, false);
  }
  // The two computed amounts, each after its caption.
  const std::pair<const char*, int> computed[] = {{kUnmatched, 3}, {kBankBalance, 4}};
  for (const auto& [name, row] : computed) {
    const double y = top + 300 + row * kFieldRow;
    f.Add(ui::ControlKind::kLabel, std::string(name) + "Caption", ui::kNoIndex, &frame)
        .Move(kMargin + 180 + column, y + 30, 2400, kFieldRow - 60);
    f.Add(ui::ControlKind::kLabel, name, ui::kNoIndex, &frame)
        .Move(kMargin + 180 + column + 2400, y + 30, column - 360 - 2400, kFieldRow - 60);
  }
  // The import's date range: kept, never shown.
  for (const char* name : {"fecQMBANK_PLINDATEFR", "fecQMBANK_PLINDATETO"}) {
    auto& fe = f.Make<ui::FieldEditControl>(name, ui::kNoIndex, nullptr);
    fe.Bind(bank_, std::string(name).substr(std::string("fecQMBANK_").size()));
    fe.Move(kAway, top, 1200, kFieldRow - 60);
  }
}

// ---- Hooks

void StatementMatchingScreen::OpenDataSources() {
  try {
    if (UISession() != nullptr) UISession()->RegisterSessionWindow(control().window(), "QMPLIN");
    for (ui::DataSource* ds : {plin_, users_, bank_}) {
      ds->Set(ui::props::kProgramName, row().program_id);
      ds->SetSession(&UISession()->session(), company_link()->handle());
      if (!ds->active()) ds->Set(ui::props::kActive, true);
      for (std::int32_t i = 1, n = ds->Fields().Count(); i <= n; ++i)
        ds->Fields().Item(Value(i)).notify = true;
    }
  } catch (...) {
    CleanUpFailedOpen();
    throw;
  }
}

void StatementMatchingScreen::CloseDataSources() {
  for (ui::DataSource* ds : {plin_, bank_, users_, post_, options_, catalogue_.codes,
                             catalogue_.details, catalogue_.formats}) {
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
  const bool admin = customize_allowed();
  state_.ExportRight = admin || HasSecurity("QMEXPORT");
  state_.LockRight = admin || HasSecurity("QMLOCKR");
  return true;
}

void StatementMatchingScreen::InitControlStates() {
  ScreenShell::InitControlStates();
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
  set_layout_ready(true);
}

void StatementMatchingScreen::LocalizeUIControls() {
  ui::Form& f = control();
  LocalizeFileMenuItems();
  f.Item(kSaveButton).Set(ui::props::kCaption, Text(1028, "&Import"));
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
    if (s.caption > 0) f.Item(s.control).Set(ui::props::kCaption, Text(s.caption, ""));
  }
  for (const PlacedField& t : kTotals) {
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
    if (framework::ACCPACControl* w = UIAppControls().Find(item); w != nullptr)
      w->SetUIEnabledFlag(state_.ExportRight && w->UIEnabledFlag());
  }
}

void StatementMatchingScreen::DoPrint() {
  SetObjectKey("P_QMPLIN_" + PlinText(P::BANKCODE) + "_" + PlinText(P::DFAULTCODE));
  HostLaunch("QM6400");
}

// ---- Start-up

void StatementMatchingScreen::CaptionsFromFields() {
  // The controls without a caption of the screen's show their field's
  // description.
  auto describe = [&](const char* name, ui::DataSource& ds, const char* field) {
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
  guard_ = true;
  try {
    if (const auto key = ParseStatementKey(ObjectKey); key.has_value()) {
      // A key only fills the fields: the bank's events run once, below.
      bank_->Put(FieldId(B::BANKCODE), Value(key->bank), false);
      plin_->Put(FieldId(P::BANKCODE), bank_->FieldValue(FieldId(B::BANKCODE)), true);
      if (!key->rules_template.empty()) plin_->Put(FieldId(P::DFAULTCODE), Value(key->rules_template), true);
      if (!key->import_file.empty()) plin_->Put(FieldId(P::IMPORTFILE), Value(key->import_file), true);
      bank_->Read();
    } else if (!typed_bank.empty()) {
      bank_->Put(FieldId(B::BANKCODE), Value(typed_bank), false);
      bank_->Read();
    } else {
      // The bank view finds the user's default bank.
      bank_->Put(FieldId(B::PROCESSCMD), Value(1), false);
      bank_->Process();
      plin_->Put(FieldId(P::BANKCODE), bank_->FieldValue(FieldId(B::BANKCODE)), true);
      bank_->Put(FieldId(B::PROCESSCMD), Value(0), false);
    }
  } catch (const ui::UiException&) {
    // A bank or template the view refused: its message; the fields stay.
  }
  guard_ = false;
  messages().ShowErrors();
  if (!state_.LockRight) PutPlin(P::SWLCKTRNS, Value(0), false);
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
    if (!catalogue_.formats->Read()) ReloadCatalogue(*this, catalogue_, true, true);
  } catch (const ui::UiException&) {
    messages().ShowErrors();
  }
  for (ui::DataSource* ds : {catalogue_.codes, catalogue_.details, catalogue_.formats}) {
    try {
      if (ds->active()) ds->Set(ui::props::kActive, false);
    } catch (const ui::UiException&) {
    }
  }
}

void StatementMatchingScreen::MoveProxiesAway() {
  for (const char* name : kProxies) control().Item(name).Set(ui::props::kLeft, kAway);
  for (int i = 0; i < 4; ++i) control().Item("lblBalances", i).Set(ui::props::kLeft, kAway);
}

void StatementMatchingScreen::ReadShowMessagePreference() {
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
  const bool on = !item.Get("Checked").Bool();
  item.Set("Checked", on);
  state_.ShowMultipleMatchMessage = on;
  SaveShowMessagePreference();
}

// ---- Field changes

void StatementMatchingScreen::PlinFieldChanged(std::int32_t field) {
  guard_ = true;
  try {
    switch (field) {
      case P::BANKCODE:
        BankChosen();
        break;
      case P::DFAULTCODE:
        ApplyBankFormat();
        break;
      case P::SWPURGE:
        SyncClearOption();
        break;
      case P::SWAMOUNTS:
        if (PlinInt(P::SWAMOUNTS) != 0) {
          ShowControl("fecQMPLIN_SWLATRSTDT", true);
        } else {
          ShowControl("fecQMPLIN_SWLATRSTDT", false);
          PutPlin(P::SWLATRSTDT, Value(0));
        }
        break;
      default:
        break;
    }
  } catch (const ui::UiException&) {
    messages().ShowErrors();
  }
  guard_ = false;
  ShowRecord();
}

void StatementMatchingScreen::BankChosen() {
  if (!CheckBankAccess()) return;
  messages().ShowErrors();
  state_.Inactive = PlinInt(P::SWINACTIVE) != 0;
  state_.ReadOnly = PlinInt(P::SWBKLOCKED) != 0 || state_.Inactive;
  RefreshImportState();
  ApplyBankFormat();
  SyncClearOption();
  state_.AmountDecimals = 2;
  const std::string bank = PlinText(P::BANKCODE);
  if (bank.empty()) return;
  bank_->Put(FieldId(B::BANKCODE), Value(bank), false);
  if (bank_->Read()) state_.AmountDecimals = bank_->FieldValue(FieldId(B::BANKNODEC)).Int();
  bank_statement_date_ = DateOf(bank_->FieldValue(FieldId(B::CURSTMTDTE)));
  messages().ShowErrors();
  ShowBankTotals();
  ApplyBankState();
}

bool StatementMatchingScreen::CheckBankAccess() {
  if (!main().applications().security_on || PlinInt(P::SWPWACTIVE) == 0) return true;
  bool asked = false;
  framework::GetBankPassword(services(), plin_, &asked);
  if (!asked) return true;
  if (framework::CheckBankPassword(services(), *plin_, PlinText(P::BANKNAME))) return true;
  // Refused or cancelled: no bank.
  try {
    plin_->Init();
    bank_->Init();
  } catch (const ui::UiException&) {
  }
  bank_statement_date_ = {};
  ZeroTotals();
  Enable(kClearButton, false);
  Enable(kPairlineButton, false);
  return false;
}

void StatementMatchingScreen::ApplyBankFormat() {
  const std::int16_t format = PlinInt(P::BANKNO);
  state_.ScriptFormat = format == kScriptFormat;
  state_.BankServicesFormat = format == kBankServicesFormat;
  ShowControl("frameZQ(1)", true);
  control().Item(kSaveButton).Set(ui::props::kCaption, Text(1028, "&Import"));
  ui::Control& file = control().Item("fecQMPLIN_IMPORTFILE");
  ui::Control& frame = control().Item(kOptionsFrame, 1);
  if (state_.ScriptFormat) {
    frame.Set(ui::props::kCaption, messages().GetMsg(kScriptFramePath));
    file.Set(ui::props::kCaption, messages().GetMsg(kScriptFileName));
  } else if (state_.BankServicesFormat) {
    control().Item(kSaveButton).Set(ui::props::kCaption, Text(1238, "E-Statement"));
    if (!PlinText(P::IMPORTFILE).empty()) PutPlin(P::IMPORTFILE, Value(""));
    ShowControl("frameZQ(1)", false);
  } else {
    frame.Set(ui::props::kCaption, messages().GetMsg(kImportFramePath));
    file.Set(ui::props::kCaption, Text(1233, "Import File Name"));
  }
  state_.StatementFormatNo = format;
  state_.RulesTemplate = PlinText(P::DFAULTCODE);
  state_.TaxTracking = PlinInt(P::SWTAXTRACK) != 0;
  HasBankCode();
  HasCAMSInterface();
}

void StatementMatchingScreen::HasBankCode() {
  const bool shown = FormatNamesBank(state_.StatementFormatNo);
  ShowControl("fecQMPLIN_BANKINFILE", shown);
  if (!shown && !PlinText(P::BANKINFILE).empty()) PutPlin(P::BANKINFILE, Value(""));
}

void StatementMatchingScreen::HasCAMSInterface() {
  ShowControl("fecQMPLIN_SWREVERSE", FormatReversesAmounts(state_.StatementFormatNo));
}

bool StatementMatchingScreen::RefreshImportState() {
  // The view answers a put of SWBANKDATA by recomputing it.
  PutPlin(P::SWBANKDATA, Value(PlinInt(P::SWBANKDATA) == 0 ? 1 : 0), false);
  const bool data = PlinInt(P::SWBANKDATA) == 1;
  for (const char* item : {"mnuFile_Print", "popmnuFile_Print", "fecQMPLIN_SWCLEAR", kClearButton,
                           kPairlineButton}) {
    Enable(item, data);
  }
  for (const char* item : {"mnuFile_Export", "popmnuFile_Export"}) Enable(item, data && state_.ExportRight);
  for (const char* item : {"mnuFile_Import", "popmnuFile_Import"}) Enable(item, true);
  if (data) Enable("fecQMPLIN_SWPURGE", true);
  return data;
}

void StatementMatchingScreen::SyncClearOption() {
  if (PlinInt(P::SWPURGE) == 0) {
    const bool guarded = guard_;
    guard_ = true;
    PutPlin(P::SWCLEAR, Value(0));
    guard_ = guarded;
    Enable("fecQMPLIN_SWCLEAR", false);
  } else {
    const framework::ACCPACControl* purge = UIAppControls().Find("fecQMPLIN_SWPURGE");
    Enable("fecQMPLIN_SWCLEAR", purge == nullptr || purge->UIEnabledFlag());
  }
}

void StatementMatchingScreen::ApplyBankState() {
  ui::Form& f = control();
  ShowControl(kInactive, state_.Inactive);
  const bool writable = !state_.ReadOnly;
  f.Item(kOptionsFrame, 0).Set(ui::props::kEnabled, writable);
  f.Item(kOptionsFrame, 1).Set(ui::props::kEnabled, writable);
  f.Item(kSaveButton).Set(ui::props::kEnabled, writable);
  f.Item(kClearButton).Set(ui::props::kEnabled, PlinInt(P::SWBANKDATA) == 1 && writable);
  f.Item("fecQMBANK_CURSTMTDTE")
      .Set(ui::props::kEnabled, bank_statement_date_ != host::core::Date{});
}

void StatementMatchingScreen::ShowBankTotals() {
  try {
    bank_->Put(FieldId(B::BANKCODE), Value(PlinText(P::BANKCODE)), false);
    if (!bank_->Read() || bank_->LastReturnCode() != 0) return;
  } catch (const ui::UiException&) {
    return;
  }
  auto amount = [&](std::int32_t field) {
    try {
      return AmountOf(bank_->FieldValue(FieldId(field)));
    } catch (const ui::UiException&) {
      return 0.0;
    }
  };
  const int decimals = bank_->FieldValue(FieldId(B::BANKNODEC)).Int();
  const double imported = amount(B::PLINIMP);
  const double unmatched = imported - amount(B::PLINMATCH) - amount(B::WRKBANKBAL);
  const double balance = amount(B::BALRUNBANK) - amount(B::PLINPREV) + imported;
  control().Item(kUnmatched).Set(ui::props::kCaption, AmountText(unmatched, decimals));
  control().Item(kBankBalance).Set(ui::props::kCaption, AmountText(balance, decimals));
  for (const PlacedField& t : kTotals) {
    auto& fe = static_cast<ui::FieldEditControl&>(control().Item(t.control));
    if (t.field != B::CURSTMTDTE && t.field != B::LSTSTMTDTE) fe.SetDecimals(decimals);
    fe.RecordShown();
  }
}

void StatementMatchingScreen::ZeroTotals() {
  control().Item(kUnmatched).Set(ui::props::kCaption, AmountText(0, state_.AmountDecimals));
  control().Item(kBankBalance).Set(ui::props::kCaption, AmountText(0, state_.AmountDecimals));
}

std::string StatementMatchingScreen::UnmatchedText() const {
  return control().Item(kUnmatched).Get(ui::props::kCaption).Text();
}

std::string StatementMatchingScreen::BankBalanceText() const {
  return control().Item(kBankBalance).Get(ui::props::kCaption).Text();
}

void StatementMatchingScreen::StatementDateChanged() {
  if (bank_statement_date_ == host::core::Date{}) return;
  const host::core::Date typed = DateOf(bank_->FieldValue(FieldId(B::CURSTMTDTE)));
  if (!(typed < bank_statement_date_)) return;
  messages().PutErrorMsg("", kStatementDateEarly);
  guard_ = true;
  try {
    bank_->Put(FieldId(B::CURSTMTDTE), Value(host::core::DateDigits(bank_statement_date_)), false);
  } catch (const ui::UiException&) {
  }
  guard_ = false;
  static_cast<ui::FieldEditControl&>(control().Item("fecQMBANK_CURSTMTDTE")).RecordShown();
  messages().ShowErrors();
}

void StatementMatchingScreen::NewBank() {
  for (const char* item : {"mnuFile_Import", "popmnuFile_Import", "mnuFile_Export",
                           "popmnuFile_Export"}) {
    Enable(item, false);
  }
  guard_ = true;
  try {
    plin_->Put(FieldId(P::BANKCODE), Value(""), false);
    bank_->Init();
  } catch (const ui::UiException&) {
    messages().ShowErrors();
  }
  guard_ = false;
  bank_statement_date_ = {};
  ZeroTotals();
  ShowRecord();
}

// ---- The Pairline button

void StatementMatchingScreen::OpenEditor() {
  if (editor_opening_) return;
  editor_opening_ = true;
  state_.MainScreen = this;
  state_.BankCode = PlinText(P::BANKCODE);
  SetObjectKey(state_.BankCode);
  if (show_editor) {
    show_editor(*this);
  } else {
    ShowMatchingEditor(*this);
  }
  state_.MainScreen = nullptr;
  control().Item(kShowMessageItem).Set("Checked", state_.ShowMultipleMatchMessage);
  SaveShowMessagePreference();
  ShowBankTotals();
  editor_opening_ = false;
}

// ---- Helpers

void StatementMatchingScreen::Enable(const char* name, bool enabled) {
  if (framework::ACCPACControl* w = UIAppControls().Find(name); w != nullptr) {
    w->SetUIEnabledFlag(enabled);
  } else if (ui::Control* c = control().Find(name); c != nullptr) {
    c->Set(ui::props::kEnabled, enabled);
  }
}

void StatementMatchingScreen::ShowControl(const char* name, bool shown) { SetShown(name, shown); }

void StatementMatchingScreen::PutPlin(std::int32_t field, const Value& value, bool verify) {
  plin_->Put(FieldId(field), value, verify);
}

Value StatementMatchingScreen::Plin(std::int32_t field) const {
  if (!plin_->active()) return Value();
  return plin_->FieldValue(FieldId(field));
}

std::int16_t StatementMatchingScreen::PlinInt(std::int32_t field) const {
  return static_cast<std::int16_t>(Plin(field).Int());
}

std::string StatementMatchingScreen::PlinText(std::int32_t field) const {
  std::string text = Plin(field).Text();
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::int32_t StatementMatchingScreen::RunCommand(std::int16_t command) {
  PutPlin(P::PROCESSCMD, Value(command), false);
  CommandProgress progress(*this);
  try {
    plin_->Process();
  } catch (const ui::UiException&) {
    // The view's status is its return code; its messages are on the list.
  }
  return plin_->LastReturnCode();
}

void StatementMatchingScreen::ShowRecord() {
  if (!plin_->active()) return;
  const bool guarded = guard_;
  guard_ = true;
  for (const PlacedField& s : kSwitches) {
    control().Item(s.control).Set(ui::props::kValue, PlinInt(s.field) != 0 ? 1 : 0);
  }
  for (ui::Control* c : control().Controls()) {
    if (auto* fe = dynamic_cast<ui::FieldEditControl*>(c); fe != nullptr) fe->RecordShown();
  }
  guard_ = guarded;
}

// The factory of the screen's row in the screen table.
std::unique_ptr<host::desktop::HostedScreen> MakeStatementMatchingScreen(
    const framework::ScreenRow& row, ui::Desktop& desktop,
    const host::services::LanguageLibraries& libraries) {
  return std::make_unique<StatementMatchingScreen>(row, desktop, libraries);
}

}  // namespace screens::matching
