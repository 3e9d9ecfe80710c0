#include "matching_editor.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "QMACCT/layout.h"
#include "QMBANK/layout.h"
#include "QMDISTH/layout.h"
#include "QMMISC/layout.h"
#include "QMRIMP/layout.h"
#include "QMRIMPMM/layout.h"
#include "QMSRCE/layout.h"
#include "QMTRHD/layout.h"
#include "QMZQBK/layout.h"
#include "QMZQDF/layout.h"
#include "QMZQOPTI/layout.h"
#include "QMZQTC/layout.h"
#include "category_rule_change.h"
#include "editor_cells.h"
#include "editor_commands.h"
#include "editor_layout.h"
#include "field_names.h"
#include "line_form_opener.h"
#include "host/db/filter.h"
#include "host/ui/desktop.h"
#include "host/ui/names.h"
#include "matching_rules.h"
#include "matching_texts.h"
#include "modules/gl_layout.h"
#include "modules/tx_layout.h"
#include "small_forms.h"
#include "statement_line_search.h"

namespace screens::matching {

namespace GL0001 = host::modules::GL0001;
namespace QMACCT = qm::setup::QMACCT;
namespace QMBANK = qm::setup::QMBANK;
namespace QMDISTH = qm::setup::QMDISTH;
namespace QMMISC = qm::setup::QMMISC;
namespace QMRIMP = qm::matching::QMRIMP;
namespace QMRIMPMM = qm::matching::QMRIMPMM;
namespace QMSRCE = qm::setup::QMSRCE;
namespace QMTRHD = qm::transactions::QMTRHD;
namespace QMZQBK = qm::matching::QMZQBK;
namespace QMZQDF = qm::matching::QMZQDF;
namespace QMZQOPTI = qm::matching::QMZQOPTI;
namespace QMZQTC = qm::matching::QMZQTC;
namespace TX0001 = host::modules::TX0001;
namespace TX0003 = host::modules::TX0003;

namespace ui = host::ui;
using ui::Value;

namespace {

constexpr char kProgram[] = "QM6200";
constexpr std::int32_t kSingleHelp = 2789, kMultipleHelp = 2903;
constexpr double kButtonW = 1275, kButtonH = 360, kGap = kEditorButtonGap;

// Editor messages of the module library.
constexpr std::int32_t kNoBank = 24013, kSetupError = 24023;
constexpr char kNoGroupText[] = "First create a Multiple Match ID before displaying the Bank Statement";

// A column of a grid: its field, heading (screen library text, 0: the
// design heading), width, shown at start-up, typed, computed, cell button.
struct EditorColumn {
  const char* field;
  std::int32_t heading;
  const char* fallback;
  double width;
  bool shown;
  bool typed;
  bool computed;
  bool button;
};
// Widths are the design's pixels in twips (15 a pixel).
constexpr EditorColumn kLineColumns[] = {
    {QM_FIELD(QMRIMP, SWFORBATCH), 1279, "Select For Batch", 1425, false, true, false, false},
    {QM_FIELD(QMRIMP, SWUSED), 0, "Used", 750, false, true, false, false},
    {QM_FIELD(QMRIMP, STMTNO), 1288, "Stmt", 600, true, false, false, false},
    {QM_FIELD(QMRIMP, IMPSTATUS), 0, "Import Status", 1500, true, false, false, false},
    {QM_FIELD(QMRIMP, SWPOSTTOQM), 1318, "Plin Posted", 1125, true, false, false, false},
    {QM_FIELD(QMRIMP, COUNTER), 0, "Counter", 1500, false, false, false, false},
    {QM_FIELD(QMRIMP, UNIQUIFIER), 0, "Uniquifier", 1500, false, false, false, false},
    {"fldBatchidEntryno", 1320, "Batch", 1500, false, false, true, true},
    {QM_FIELD(QMRIMP, MTMUNIQ), 0, "ID", 450, true, false, false, false},
    {QM_FIELD(QMRIMP, SWMTMERROR), 0, "Err. Line", 825, false, true, false, false},
    {QM_FIELD(QMRIMP, REFERENCE), 1280, "Reference", 1350, true, false, false, false},
    {QM_FIELD(QMRIMP, DATE), 1281, "Stmt. Date", 1275, true, false, false, false},
    {QM_FIELD(QMRIMP, ENTRYDATE), 1321, "Entry Date", 1275, true, true, false, false},
    {QM_FIELD(QMRIMP, FISCYR), 1319, "Year Period", 1500, true, false, false, true},
    {QM_FIELD(QMRIMP, AMOUNT), 1282, "Import Amt.", 1500, true, false, false, false},
    {QM_FIELD(QMRIMP, QMREF), 1283, "QM Ref.", 1500, true, true, false, false},
    {QM_FIELD(QMRIMP, QMAMOUNT), 1284, "QM Amount", 1500, true, true, false, false},
    {QM_FIELD(QMRIMP, SHOWSTATUS), 1308, "Status", 315, true, false, false, false},
    {"fldVariance", 1286, "Variance", 1500, false, false, true, false},
    {QM_FIELD(QMRIMP, COMMENTS), 1307, "Comments", 1500, true, true, false, false},
    {QM_FIELD(QMRIMP, BT2GLRATE), 1353, "Exchange Rate", 1500, false, true, false, false},
    {QM_FIELD(QMRIMP, CATEGORY), 1298, "Category", 1500, true, true, false, true},
    {QM_FIELD(QMRIMP, AUTONUMBER), 1299, "Auto Number", 1200, true, true, false, false},
    {QM_FIELD(QMRIMP, PREFIX), 1310, "Prefix", 750, true, true, false, false},
    {QM_FIELD(QMRIMP, NEXTNUMBER), 1300, "Generated No.", 1350, true, true, false, false},
    {QM_FIELD(QMRIMP, TRANSCODE), 1301, "Trans.Code", 1200, true, false, false, false},
    {"TRANSDESC", 1309, "Transaction Description", 1500, true, false, true, false},
    {QM_FIELD(QMRIMP, ENTRYDESC), 1302, "Entry Description", 1500, true, true, false, false},
    {QM_FIELD(QMRIMP, STMTAMOUNT), 1303, "Statement Amount", 1500, false, false, false, false},
    {QM_FIELD(QMRIMP, SRCECODE), 1289, "Source", 1350, true, true, false, true},
    {QM_FIELD(QMRIMP, ACCTID), 1290, "Account", 1500, true, true, false, false},
    {"ACCTDESC", 1304, "Account Description", 1500, true, false, true, false},
    {QM_FIELD(QMRIMP, TAXGROUP), 1312, "Tax Group", 1500, false, true, false, true},
    {QM_FIELD(QMRIMP, CLASSTYPE), 1313, "Tax Type", 1500, false, true, false, false},
    {QM_FIELD(QMRIMP, TAXCLASS1), 1343, "Tax Class", 1500, false, true, false, false},
    {QM_FIELD(QMRIMP, SWTAXINCL1), 1344, "Tax Inclusive", 1500, false, true, false, false},
    {QM_FIELD(QMRIMP, DISTCODE), 1305, "Distribution Code", 1500, true, true, false, true},
    {QM_FIELD(QMRIMP, IENTRYTYPE), 1287, "Type", 1500, true, true, false, false},
    {QM_FIELD(QMRIMP, MISCCODE), 1317, "Misc.Code", 1500, true, true, false, false},
    {QM_FIELD(QMRIMP, AUTOALLOC), 1306, "Allocation Mode", 1500, true, true, false, false},
    {QM_FIELD(QMRIMP, PROCESSCMD), 1314, "Optional Fields", 1500, true, false, false, true},
    // What the cells' rules read, never shown.
    {QM_FIELD(QMRIMP, BATCHID), 0, "", 0, false, false, false, false},
    {QM_FIELD(QMRIMP, ENTRYNO), 0, "", 0, false, false, false, false},
    {QM_FIELD(QMRIMP, PERIOD), 0, "", 0, false, false, false, false},
    {QM_FIELD(QMRIMP, VALUES), 0, "", 0, false, false, false, false},
    {QM_FIELD(QMRIMP, SWBTCHPOST), 0, "", 0, false, false, false, false},
    {QM_FIELD(QMRIMP, ALLOCCOUNT), 0, "", 0, false, false, false, false},
    {QM_FIELD(QMRIMP, STATUS), 0, "", 0, false, false, false, false},
    {QM_FIELD(QMRIMP, BANKNO), 0, "", 0, false, false, false, false},
};
// The group grid (multiple mode).
constexpr EditorColumn kGroupColumns[] = {
    {QM_FIELD(QMRIMPMM, UNIQUIFIER), 0, "Multiple Match ID", 1800, true, false, false, false},
    {QM_FIELD(QMRIMPMM, DESC), 0, "Description", 2805, true, true, false, false},
    {QM_FIELD(QMRIMPMM, BKAMOUNT), 0, "Bank Total", 1500, true, false, false, false},
    {QM_FIELD(QMRIMPMM, QMAMOUNT), 0, "QM Total", 1500, true, false, false, false},
    {"fldStatus", 0, "S", 300, true, false, true, false},
    {"fldVariance", 0, "Variance", 1500, true, false, true, false},
    {QM_FIELD(QMRIMPMM, CNTBANK), 0, "Bank Entries", 1200, true, false, false, false},
    {QM_FIELD(QMRIMPMM, CNTQM), 0, "QM Entries", 1200, true, false, false, false},
    {QM_FIELD(QMRIMPMM, STATUS), 0, "Status", 1365, true, false, false, false},
};
constexpr EditorColumn kTransactionColumns[] = {
    {QM_FIELD(QMTRHD, SWUSED), 1293, "Used", 750, true, false, false, false},
    {QM_FIELD(QMTRHD, PLINREF), 1354, "Bank Reference", 1500, true, false, false, false},
    {QM_FIELD(QMTRHD, REFERENCE), 1280, "Reference", 1500, true, false, false, true},
    {QM_FIELD(QMTRHD, ZQMTMUNIQ), 0, "ID", 450, true, false, false, false},
    {QM_FIELD(QMTRHD, DATE), 1281, "Stmt. Date", 1275, true, false, false, false},
    {QM_FIELD(QMTRHD, TEXTDESC), 1294, "Description", 2700, true, false, false, false},
    {QM_FIELD(QMTRHD, PLINUNIQ), 0, QM_FIELD(QMTRHD, PLINUNIQ), 0, false, false, false, false},
    {QM_FIELD(QMTRHD, UNIQUIFIER), 1295, "Uniquifier", 0, false, false, false, false},
    {QM_FIELD(QMTRHD, BANKAMOUNT), 1296, "Bank Amount", 1500, true, false, false, false},
    {QM_FIELD(QMTRHD, STATUS), 1285, "S", 315, true, false, false, false},
    {QM_FIELD(QMTRHD, COMMENTS), 1360, "Comments", 2400, true, false, false, false},
    {QM_FIELD(QMTRHD, RECONCILED), 0, "", 0, false, false, false, false},
};

template <std::size_t N>
std::vector<std::string> FieldsOf(const EditorColumn (&columns)[N]) {
  std::vector<std::string> out;
  for (const EditorColumn& c : columns) out.emplace_back(c.field);
  return out;
}

std::string Trim(std::string text) { return TrimBlanks(text); }

}  // namespace

MatchingEditor::MatchingEditor(StatementMatchingScreen& screen)
    : screen_(screen),
      commands_(std::make_unique<EditorCommands>(*this)),
      layout_(std::make_unique<EditorLayout>(*this)),
      cells_(std::make_unique<EditorCells>(*this)),
      line_forms_(std::make_unique<LineFormOpener>(*this)),
      line_search_(std::make_unique<StatementLineSearch>(*this)),
      category_change_(std::make_unique<CategoryRuleChange>(*this, *line_forms_)) {
  Build();
}

MatchingEditor::~MatchingEditor() {
  Unload();
  if (form_ != nullptr) screen_.desktop().DestroyForm(*form_);
}

std::string MatchingEditor::Msg(std::int32_t number) const { return messages().GetMsg(number); }

std::string MatchingEditor::ScreenText(std::int32_t number, const char* fallback) const {
  const auto s = screen_.screen_resources();
  const std::string text = s != nullptr && number != 0 ? s->GetResString(number) : std::string();
  return text.empty() ? std::string(fallback) : text;
}

// ---- Controls

void MatchingEditor::Build() {
  form_ = &screen_.desktop().NewForm("frmImpRecAdd");
  ui::Form& f = *form_;
  f.Move(0, 0, kEditorDesignWidth, kEditorDesignHeight);
  auto source = [&](const char* name, const char* view) {
    auto& ds = f.Make<ui::DataSource>(name, ui::kNoIndex, nullptr);
    ds.Set(ui::props::kViewID, std::string(view));
    return &ds;
  };
  zqdf_ = source("dsQMZQDF", QMZQDF::kRotoId);
  trhd_ = source("dsQMTRHD", QMTRHD::kRotoId);
  trhd_search_ = source("dsQMTRHD_Search", QMTRHD::kRotoId);
  pick_ = source("dsQMTRHD_Pick", QMTRHD::kRotoId);
  rimp_search_ = source("dsQMRIMP_SEARCH", QMRIMP::kRotoId);
  rimp_ = source("dsQMRIMP", QMRIMP::kRotoId);
  rimp_mtm_ = source("dsQMRIMP_MTM", QMRIMP::kRotoId);
  rimp_do_ = source("dsQMRIMPDO", "QM0407");
  rimp_ho_ = source("dsQMRIMPHO", "QM0408");
  zqbk_ = source("dsQMZQBK", QMZQBK::kRotoId);
  zqopt_ = source("dsQMZQOPT", QMZQOPTI::kRotoId);
  groups_source_ = source("dsQMRIMPMM", QMRIMPMM::kRotoId);

  // The statement frame: lists, category, mode, toggle, balances.
  ui::Control& import = f.Add(ui::ControlKind::kFrame, "frameImport");
  import.Move(90, 90, kEditorDesignWidth - 180, 3600);
  auto list = [&](const char* name, double left, double top, double width) {
    ui::Control& c = f.Add(ui::ControlKind::kComboBox, name, ui::kNoIndex, &import);
    c.Move(left, top, width, 315);
    return &c;
  };
  list("lOptions", 225, 300, 2700);
  f.Add(ui::ControlKind::kLabel, "lblBy", ui::kNoIndex, &import).Move(3000, 330, 700, 285);
  list("lSort", 3700, 300, 1700);
  list("lOrder_QMRIMP", 5450, 300, 1500);
  auto& category = f.Make<ui::FieldEditControl>("fecQMZQDF_CATEGORY", ui::kNoIndex, &import);
  category.Bind(zqdf_, QM_FIELD(QMZQDF, CATEGORY));
  category.set_label_width(900);
  category.ShowButtons(true, true);
  category.Move(225, 720, 3000, 300);
  ui::Control& go = f.Add(ui::ControlKind::kCommandButton, "cmdGo", ui::kNoIndex, &import);
  go.Move(3300, 705, 600, 330);
  go.Set(ui::props::kCaption, std::string("Go"));
  auto& search = f.Make<ui::FieldEditControl>("fecQMRIMP_SEARCH", ui::kNoIndex, &import);
  search.Bind(rimp_search_, QM_FIELD(QMRIMP, REFERENCE));
  search.set_label_width(0);
  search.ShowButtons(true, false);
  search.Move(4000, 720, 2000, 300);
  ui::Control& mode = f.Add(ui::ControlKind::kFrame, "frameMode", ui::kNoIndex, &import);
  mode.Move(225, 1080, 2700, 480);
  for (int i = 0; i < 2; ++i) {
    ui::Control& o = f.Add(ui::ControlKind::kOptionButton, "OptMode", i, &mode);
    o.Move(300 + i * 1300, 1230, 1200, 285);
    o.Set(ui::props::kCaption, std::string(i == 0 ? "Single" : "Multiple"));
    o.Set(ui::props::kValue, i == 0);
  }
  ui::Control& toggle = f.Add(ui::ControlKind::kFrame, "frameToggleBtch", ui::kNoIndex, &import);
  toggle.Move(3000, 1080, 2400, 480);
  for (int i = 0; i < 2; ++i) {
    ui::Control& o = f.Add(ui::ControlKind::kOptionButton, "optToggleBtch", i, &toggle);
    o.Move(3075 + i * 1150, 1230, 1100, 285);
  }
  ui::Control& fill = f.Add(ui::ControlKind::kCheckBox, "chkFillQM", ui::kNoIndex, &import);
  fill.Move(5500, 1230, 1800, 285);
  fill.Set(ui::props::kValue, 1);
  BuildBalances();
  BuildGrids();
  BuildButtons();
  WireEvents();
}

void MatchingEditor::BuildBalances() {
  ui::Form& f = *form_;
  ui::Control& import = f.Item("frameImport");
  ui::Control& panel = f.Add(ui::ControlKind::kPictureBox, "pnlBalances", ui::kNoIndex, &import);
  const double left = kEditorDesignWidth - 180 - 127 - 3600;
  panel.Move(left, 240, 3600, 1320);
  f.Add(ui::ControlKind::kLabel, "lblMatched", ui::kNoIndex, &panel).Move(left + 1900, 250, 1600, 240);
  for (int i = 0; i < 4; ++i) {
    f.Add(ui::ControlKind::kLabel, "lblBalances", i, &import)
        .Move(left - 1400 - 10, 490 + i * 260, 1400, 240);
    f.Add(ui::ControlKind::kLabel, "Amt", i, &panel).Move(left + 100, 490 + i * 260, 1700, 240);
  }
  for (int i = 4; i < 7; ++i)
    f.Add(ui::ControlKind::kLabel, "Amt", i, &panel).Move(left + 1900, 490 + (i - 3) * 260, 1600, 240);
}

void MatchingEditor::BuildGrids() {
  ui::Form& f = *form_;
  ui::Control& import = f.Item("frameImport");
  groups_ = &f.Make<ui::ViewGrid>("avlcQMRIMPMM", ui::kNoIndex, &import);
  groups_->Move(135, 1650, kEditorDesignWidth - 180 - 240, 660);
  groups_->Set(ui::props::kVisible, false);
  groups_->Bind(groups_source_, FieldsOf(kGroupColumns));
  lines_ = &f.Make<ui::ViewGrid>("avlcQMRIMP", ui::kNoIndex, &import);
  lines_->Move(135, 1650, kEditorDesignWidth - 180 - 240, 1900);
  lines_->Bind(rimp_, FieldsOf(kLineColumns));
  f.Add(ui::ControlKind::kPictureBox, "pnlSplitter").Move(90, 3720, kEditorDesignWidth - 180, 60);
  // Positions are the form's, as every control's: the cash book frame's
  // controls are placed from its top.
  constexpr double kCashTop = 3780, kCashHeight = 3100;
  ui::Control& cash = f.Add(ui::ControlKind::kFrame, "frameQuillmark");
  cash.Move(90, kCashTop, kEditorDesignWidth - 180, kCashHeight);
  const double row = kCashTop + 285;
  f.Add(ui::ControlKind::kLabel, "lblSortBy_QMTRHD", ui::kNoIndex, &cash).Move(225, row + 30, 700, 285);
  auto list = [&](const char* name, double left, double width) {
    f.Add(ui::ControlKind::kComboBox, name, ui::kNoIndex, &cash).Move(left, row, width, 315);
  };
  list("lSort_QMTRHD", 950, 1700);
  list("lOrder_QMTRHD", 2700, 1500);
  f.Add(ui::ControlKind::kCheckBox, "chkOnlyReconciled", ui::kNoIndex, &cash)
      .Move(4300, row + 15, 2200, 285);
  f.Add(ui::ControlKind::kCommandButton, "APP_Enquiry_Button", ui::kNoIndex, &cash)
      .Move(6600, row, 1100, 330);
  f.Add(ui::ControlKind::kCommandButton, "APP_Filter_Button", ui::kNoIndex, &cash)
      .Move(7750, row, 1100, 330);
  f.Add(ui::ControlKind::kCommandButton, "cmdGo_QMTRHD", ui::kNoIndex, &cash)
      .Move(7750, row, 600, 330);
  f.Item("cmdGo_QMTRHD").Set(ui::props::kCaption, std::string("Go"));
  transactions_ = &f.Make<ui::ViewGrid>("avlcQMTRHD", ui::kNoIndex, &cash);
  transactions_->Move(225, kCashTop + 692, kEditorDesignWidth - 180 - 280, kCashHeight - 715 - 120);
  transactions_->Bind(trhd_, FieldsOf(kTransactionColumns));
  transactions_->Set(ui::props::kReadOnly, true);

  auto setup = [&](ui::ViewGrid& grid, const auto& columns) {
    int col = 1;
    for (const EditorColumn& c : columns) {
      ui::GridColumn& column = grid.Column(c.field);
      column.caption = ScreenText(c.heading, c.fallback);
      column.visible = c.shown;
      column.editable = c.typed;
      column.computed = c.computed;
      column.width = c.width;
      if (c.button) grid.SetCellButton(col, "", 0);
      ++col;
    }
  };
  setup(*lines_, kLineColumns);
  setup(*transactions_, kTransactionColumns);
  setup(*groups_, kGroupColumns);
  // The finders' views (their filters are set as each opens).
  const std::pair<const char*, const char*> finders[] = {
      {QM_FIELD(QMRIMP, QMREF), QMTRHD::kRotoId},     {QM_FIELD(QMRIMP, CATEGORY), QMZQDF::kRotoId},
      {QM_FIELD(QMRIMP, TRANSCODE), QMZQTC::kRotoId}, {QM_FIELD(QMRIMP, SRCECODE), QMSRCE::kRotoId},
      {QM_FIELD(QMRIMP, DISTCODE), QMDISTH::kRotoId}, {QM_FIELD(QMRIMP, TAXGROUP), TX0003::kRotoId},
      {QM_FIELD(QMRIMP, TAXCLASS1), TX0001::kRotoId}, {QM_FIELD(QMRIMP, MISCCODE), QMMISC::kRotoId},
      {QM_FIELD(QMRIMP, ACCTID), GL0001::kRotoId}};
  for (const auto& [field, view] : finders) lines_->Column(field).finder.ViewID = view;
}

void MatchingEditor::BuildButtons() {
  ui::Form& f = *form_;
  const double top = kEditorDesignHeight - kButtonH - kGap;
  double x = kGap;
  for (const char* name : {"APP_Print_Button", "App_Batch_Button", "APP_Renumber_Button",
                           "APP_BatchList_Button", "APP_Post_Button", "APP_History_Button"}) {
    f.Add(ui::ControlKind::kCommandButton, name).Move(x, top, kButtonW, kButtonH);
    x += kButtonW + kGap;
  }
  const double close = kEditorDesignWidth - kGap - kButtonW;
  f.Add(ui::ControlKind::kCommandButton, "APP_Close_Button").Move(close, top, kButtonW, kButtonH);
  f.Add(ui::ControlKind::kCommandButton, "APP_Refresh_Button")
      .Move(close - kGap - kButtonW, top, kButtonW, kButtonH);
  f.Item("APP_History_Button").Set(ui::props::kVisible, false);
}

void MatchingEditor::Localize() {
  ui::Form& f = *form_;
  auto caption = [&](const char* name, const std::string& text, int index = ui::kNoIndex) {
    (index == ui::kNoIndex ? f.Item(name) : f.Item(name, index)).Set(ui::props::kCaption, text);
  };
  frame_caption_ = Msg(24049);
  caption("frameQuillmark", frame_caption_);
  caption("lblBy", Msg(24050));
  caption("lblSortBy_QMTRHD", Msg(24050));
  caption("chkFillQM", Msg(24055));
  for (int i = 0; i < 4; ++i) caption("lblBalances", Msg(24073 + i), i);
  caption("chkOnlyReconciled", Msg(24053));
  caption("fecQMZQDF_CATEGORY", Msg(24060));
  caption("APP_Refresh_Button", Msg(24061));
  caption("APP_Print_Button", Msg(24077));
  caption("App_Batch_Button", Msg(24062));
  caption("APP_Renumber_Button", Msg(24072));
  caption("APP_BatchList_Button", Msg(24059));
  caption("APP_Close_Button", Msg(24078));
  caption("APP_History_Button", std::string("History"));
  caption("optToggleBtch", ScreenText(1366, "All On"), 0);
  caption("optToggleBtch", ScreenText(1367, "All Off"), 1);
  cells_->SetCaptions(ScreenText(kYesCaption, "Yes"), ScreenText(kNoCaption, "No"),
                      ScreenText(1358, "Used"));
  caption("APP_Post_Button", ScreenText(1222, "P&ost Plin"));
  caption("APP_Enquiry_Button", ScreenText(1489, "Enquiry"));
  caption("APP_Filter_Button", ScreenText(1729, "Filter "));
  f.Item("APP_Filter_Button").Set(ui::props::kVisible, false);
  caption("lblMatched", ScreenText(1278, "Matched"));
  f.Item("cmdGo_QMTRHD").Set(ui::props::kLeft, 7750.0);
  for (const char* name : {"lOrder_QMRIMP", "lOrder_QMTRHD"}) {
    f.Item(name).items() = {"Ascending", "Descending"};
  }
}

void MatchingEditor::WireEvents() {
  ui::Form& f = *form_;
  auto click = [&](const char* name, std::function<void()> run, bool inert_while_busy = true) {
    f.Item(name).On(ui::events::kClick, [this, run, inert_while_busy](ui::Event&) {
      if (inert_while_busy && Busy()) return;
      run();
    });
  };
  click("APP_Post_Button", [this] { commands_->Post(); });
  click("App_Batch_Button", [this] { commands_->Batch(); });
  click("APP_Renumber_Button", [this] { commands_->Renumber(); });
  click("APP_Refresh_Button", [this] { commands_->Refresh(); });
  click("APP_BatchList_Button", [this] { commands_->BatchList(); });
  click("APP_History_Button", [this] { commands_->History(); });
  click("APP_Print_Button", [this] { commands_->Print(); });
  click("APP_Close_Button", [this] { Close(); });
  click("APP_Enquiry_Button", [this] { commands_->Enquiry(); }, false);
  click("APP_Filter_Button", [this] { commands_->Filter(); }, false);
  click("cmdGo", [this] { GoClicked(); });
  click("cmdGo_QMTRHD", [this] { ReapplyTransactionFilter(true); });
  f.Item("fecQMRIMP_SEARCH").On(ui::events::kButtonClick, [this](ui::Event& e) {
    if (e.args.size() < 2 || e.args[0].Int() != ui::kButtonFinder) return;
    e.args[1] = 1;  // the search's own finder instead of the control's
    line_search_->Search();
  });
  layout_->Wire();
  click("chkFillQM", [this] { ShowQuillmarkClicked(); });
  for (int i = 0; i < 2; ++i) {
    f.Item("optToggleBtch", i).On(ui::events::kClick, [this, i](ui::Event&) { commands_->Toggle(i == 0); });
    f.Item("OptMode", i).On(ui::events::kClick, [this, i](ui::Event&) { ModeClicked(i == 1); });
  }
  f.Item("lOptions").On(ui::events::kClick, [this](ui::Event&) { OptionChanged(); });
  f.Item("lSort").On(ui::events::kClick, [this](ui::Event&) { SortChanged(); });
  // An item chosen by its text (a front end's drop-down sends the text)
  // is the pick of that item.
  for (const char* name : {"lOptions", "lSort", "lOrder_QMRIMP", "lSort_QMTRHD", "lOrder_QMTRHD"}) {
    f.Item(name).On(ui::events::kChange, [this, name](ui::Event&) {
      if (suppress_list_events_) return;
      ui::Control& list = form_->Item(name);
      const auto& items = list.items();
      const auto it = std::find(items.begin(), items.end(), list.Get(ui::props::kText).Text());
      const int index = static_cast<int>(it - items.begin());
      if (it == items.end() || index == ListIndex(name)) return;
      SetListIndex(name, index);
      if (std::string_view(name) == "lOptions") OptionChanged();
      else if (std::string_view(name) == "lSort") SortChanged();
    });
  }
  f.On(ui::events::kQueryUnload, [this](ui::Event& e) {
    // A batch or posting run under way keeps the editor open.
    if (Busy() && !e.args.empty()) e.args[0] = true;
  });
  f.On(ui::events::kUnload, [this](ui::Event&) { Unload(); });

  lines_->On(ui::events::kCellText, [this](ui::Event& e) { cells_->LineText(e); });
  lines_->On(ui::events::kCellFormat, [this](ui::Event& e) { cells_->LineFormat(e); });
  lines_->On(ui::events::kRowChanged, [this](ui::Event&) {
    if (suppress_list_events_) return;
    transactions_->ClearRows();
    FillTransactionGrid(true);
  });
  transactions_->On(ui::events::kCellText, [this](ui::Event& e) { cells_->TransactionText(e); });
  transactions_->On(ui::events::kCellFormat, [this](ui::Event& e) { cells_->TransactionFormat(e); });
  transactions_->On(ui::events::kCanEdit, [](ui::Event& e) {
    if (e.args.size() > 2) e.args[2] = true;
  });
  transactions_->On(ui::events::kZoom, [this](ui::Event&) { TransactionZoom(); });
  WireHandEvents();
  zqdf_->On(ui::events::kOnRecordChanged, [this](ui::Event& e) {
    if (events_suppressed_ || multiple_ || e.args.empty()) return;
    if (e.args[0].Int() == ui::kReasonField) ApplyCategoryFilter();
  });
}

// ---- Start-up

bool MatchingEditor::Load() {
  ui::Form& f = *form_;
  suppress_list_events_ = true;
  RestoreSize();
  events_suppressed_ = true;
  try {
    Localize();
    if (!OpenDataSources()) {
      messages().PutErrorMsg("Error Loading form. ");
      messages().ShowErrors();
      suppress_list_events_ = false;
      return false;
    }
    f.Item("chkOnlyReconciled")
        .Set(ui::props::kValue,
             screen_.control().Item("fecQMPLIN_SWRECON").Get(ui::props::kValue).Int() != 0 ? 1 : 0);
    match_amounts_ = screen_.control().Item("fecQMPLIN_SWAMOUNTS").Get(ui::props::kValue).Int() != 0;
    if (!LoadBankTotals()) {
      messages().ShowErrors();
      Unload();
      return false;
    }
    FillEditorLists();
    ApplyFormatColumns();
    ApplyTaxColumns();
    ApplyApplicationColumns();
    for (const char* name : {"lSort", "lOptions", "lOrder_QMTRHD", "lOrder_QMRIMP", "lSort_QMTRHD"})
      SetListIndex(name, 0);
    RefreshStatementLines(false);
    ShowBalances();
    SetEditorHelpIds();
    const std::string bank_name =
        Trim(screen_.bank().FieldValue(QM_FIELD(QMBANK, BANKNAME)).Text());
    f.Set(ui::props::kCaption, screen_.CompanyID() + " - " + bank_name);
    f.Item("frameImport").Set(ui::props::kCaption, state().BankCode + " - " + bank_name);
    events_suppressed_ = false;
    zqdf_->FilterSelect(CategoryRowsFilter(), true, 0, 2);
    ApplyCustomizedVisibility();
    Enable("APP_Renumber_Button", false);
    if (read_only()) {
      lines_->Set(ui::props::kReadOnly, true);
      groups_->Set(ui::props::kReadOnly, true);
      Enable("frameToggleBtch", false);
      for (const char* name : {"APP_Renumber_Button", "App_Batch_Button", "APP_BatchList_Button",
                               "APP_Post_Button", "APP_Refresh_Button"})
        Enable(name, false);
    }
    ApplyOption();
    ResetTransactionFilter();
  } catch (const ui::UiException& e) {
    messages().PutErrorMsg(std::string("Error Loading form. ") + e.what());
    messages().ShowErrors();
  }
  suppress_list_events_ = false;
  layout_->RememberSize();
  loaded_ = true;
  return true;
}

bool MatchingEditor::OpenDataSources() {
  try {
    host::desktop::UiSession* session = screen_.UISession();
    auto open = [&](ui::DataSource* ds) {
      ds->Set(ui::props::kProgramName, std::string(kProgram));
      ds->SetSession(&session->session(), screen_.company_link()->handle());
      if (!ds->active()) ds->Set(ui::props::kActive, true);
    };
    // Field events are raised only for fields that ask for them.
    auto notify = [](ui::DataSource* ds) {
      for (std::int32_t i = 1, n = ds->Fields().Count(); i <= n; ++i)
        ds->Fields().Item(Value(i)).notify = true;
    };
    open(zqdf_);
    zqdf_->Put(QM_FIELD(QMZQDF, CATEGORY), Value(""), false);
    notify(zqdf_);
    for (ui::DataSource* ds : {trhd_, trhd_search_, pick_, rimp_search_, rimp_, rimp_mtm_, rimp_do_,
                               rimp_ho_})
      open(ds);
    // The descriptions of the line's transaction code, tax group and
    // account.
    const bool gl = screen_.main().applications().gl;
    cells_->RegisterLookups(*rimp_, gl);
    rimp_->Compose({rimp_do_, rimp_ho_});
    rimp_do_->Compose({rimp_});
    rimp_ho_->Compose({rimp_});
    notify(rimp_);
    open(zqbk_);
    open(zqopt_);
    zqopt_->GoTop();
    open(groups_source_);
    notify(groups_source_);
    groups_source_->Browse("BANKCODE = " + host::db::FilterQuote(state().BankCode), true);
    return true;
  } catch (const ui::UiException&) {
    return false;
  }
}

bool MatchingEditor::LoadBankTotals() {
  ui::DataSource& bank = screen_.bank();
  bool found = false;
  try {
    bank.Put(QM_FIELD(QMBANK, BANKCODE), Value(state().BankCode), false);
    found = bank.Read() && bank.LastReturnCode() == 0;
    if (found) {
      currency_ = Trim(bank.FieldValue(QM_FIELD(QMBANK, CODECURN)).Text());
      totals_.book = AmountUnits(bank.FieldValue(QM_FIELD(QMBANK, BALRUNCURR)).Text());
      totals_.bank = AmountUnits(bank.FieldValue(QM_FIELD(QMBANK, BALRUNBANK)).Text());
      totals_.imported = AmountUnits(bank.FieldValue(QM_FIELD(QMBANK, PLINIMP)).Text());
      totals_.matched = AmountUnits(bank.FieldValue(QM_FIELD(QMBANK, PLINMATCH)).Text());
      totals_.previous = AmountUnits(bank.FieldValue(QM_FIELD(QMBANK, PLINPREV)).Text());
      const std::string functional = screen_.main().company().functional_currency;
      ShowColumn(QM_FIELD(QMRIMP, BT2GLRATE), !functional.empty() && currency_ != Trim(functional));
      Show("APP_History_Button", bank.FieldValue(QM_FIELD(QMBANK, ZQNHISTSEQ)).Int() > 1);
    }
  } catch (const ui::UiException&) {
    found = false;
  }
  if (!found) {
    messages().ClearErrors();
    messages().PutErrorMsg(messages().GetMsg(kNoBank, state().BankCode));
  }
  return found;
}

void MatchingEditor::FillEditorLists() {
  const std::pair<const char*, std::pair<std::int32_t, std::size_t>> lists[] = {
      {"lOptions", {24019, 11}}, {"lSort", {24020, 8}}, {"lSort_QMTRHD", {24021, 4}}};
  for (const auto& [name, message] : lists)
    form_->Item(name).items() = ListCells(Msg(message.first), message.second);
}

void MatchingEditor::ApplyFormatColumns() {
  try {
    zqbk_->Put(QM_FIELD(QMZQBK, BANKNO),
               Value(static_cast<std::int32_t>(state().StatementFormatNo)), false);
    if (zqbk_->Read())
      ShowColumn(QM_FIELD(QMRIMP, STMTNO),
                 zqbk_->FieldValue(QM_FIELD(QMZQBK, LENSTMTNO)).Int() > 0);
  } catch (const ui::UiException&) {
    messages().ClearErrors();
  }
}

void MatchingEditor::ApplyTaxColumns() {
  for (const char* field : {QM_FIELD(QMRIMP, TAXGROUP), QM_FIELD(QMRIMP, CLASSTYPE),
                            QM_FIELD(QMRIMP, TAXCLASS1), QM_FIELD(QMRIMP, SWTAXINCL1)})
    ShowColumn(field, state().TaxTracking);
  ShowColumn(QM_FIELD(QMRIMP, STMTAMOUNT), false);
  if (!screen_.main().applications().gl) {
    ui::Finder& finder = lines_->Column(QM_FIELD(QMRIMP, ACCTID)).finder;
    finder.ViewID = QMACCT::kRotoId;
    finder.ReturnFieldIDs = {1};
  }
}

void MatchingEditor::ApplyApplicationColumns() {
  const auto& apps = screen_.main().applications();
  const std::pair<std::int32_t, const char*> heading =
      apps.ar && apps.ap ? std::pair{1311, "Misc/Vend/Cust"}
      : apps.ap          ? std::pair{1315, "Misc/Vendor"}
      : apps.ar          ? std::pair{1316, "Misc/Customer"}
                         : std::pair{1317, "Misc.Code"};
  lines_->Column(QM_FIELD(QMRIMP, MISCCODE)).caption = ScreenText(heading.first, heading.second);
  if (!apps.ar && !apps.ap) ShowColumn(QM_FIELD(QMRIMP, AUTOALLOC), false);
}

void MatchingEditor::ApplyCustomizedVisibility() {
  const std::pair<const char*, const char*> proxies[] = {
      {"App_Batch_Button", "App_Batch_Button2"}, {"APP_BatchList_Button", "APP_BatchList_Button2"},
      {"APP_Post_Button", "APP_Post_Button2"},   {"APP_Renumber_Button", "APP_Renumber_Button2"},
      {"APP_Print_Button", "APP_Print_Button2"}, {"pnlBalances", "pnlBalances"},
      {"chkFillQM", "chkFillQM"}};
  for (const auto& [mine, proxy] : proxies) {
    if (ui::Control* c = screen_.control().Find(proxy); c != nullptr)
      form_->Item(mine).Set(ui::props::kVisible, c->Get(ui::props::kVisible).Bool());
  }
  for (int i = 0; i < 4; ++i) {
    if (ui::Control* c = screen_.control().Find("lblBalances", i); c != nullptr)
      form_->Item("lblBalances", i).Set(ui::props::kVisible, c->Get(ui::props::kVisible).Bool());
  }
}

int MatchingEditor::help_context() const { return multiple_ ? kMultipleHelp : kSingleHelp; }

void MatchingEditor::SetEditorHelpIds() {
  for (ui::Control* c : form_->Controls()) {
    if (c->Has(ui::props::kHelpContextID)) c->Set(ui::props::kHelpContextID, help_context());
  }
}

void MatchingEditor::RestoreSize() {
  std::string height, width;
  host::desktop::UiSession* session = screen_.UISession();
  if (session != nullptr) {
    session->ReadUserPreference(kProgram, "FM_HEIGHT", &height);
    session->ReadUserPreference(kProgram, "FM_WIDTH", &width);
  }
  const EditorSize size = RestoreEditorSize(height, width);
  form_->Set(ui::props::kHeight, size.height);
  form_->Set(ui::props::kWidth, size.width);
}

void MatchingEditor::SaveSize() {
  host::desktop::UiSession* session = screen_.UISession();
  if (session == nullptr) return;
  auto text = [&](const char* prop) {
    return std::to_string(static_cast<long>(form_->Get(prop).Number()));
  };
  session->WriteUserPreference(kProgram, "FM_HEIGHT", text(ui::props::kHeight));
  session->WriteUserPreference(kProgram, "FM_WIDTH", text(ui::props::kWidth));
}

void MatchingEditor::Show() {
  if (!loaded_ || unloaded_) return;
  try {
    form_->Show(true, &screen_.control());
  } catch (const ui::UiException&) {
  }
  Unload();
}

bool MatchingEditor::Close() {
  if (Busy()) return false;
  if (form_->shown()) {
    form_->Unload();
    if (form_->loaded() && form_->shown()) return false;
  }
  Unload();
  return true;
}

void MatchingEditor::Unload() {
  if (unloaded_) return;
  unloaded_ = true;
  try {
    if (loaded_) SaveSize();
  } catch (...) {
  }
  cells_->UnregisterLookups(rimp_);
  for (ui::DataSource* ds : {trhd_, trhd_search_, pick_, rimp_search_, rimp_, rimp_mtm_, zqdf_, zqbk_,
                             zqopt_, groups_source_, rimp_do_, rimp_ho_}) {
    try {
      if (ds != nullptr && ds->active()) ds->Set(ui::props::kActive, false);
    } catch (...) {
    }
  }
  loaded_ = false;
}

// ---- Statement lines

std::string MatchingEditor::CategoryRowsFilter() const {
  return "DFAULTCODE  = " + host::db::FilterQuote(state().RulesTemplate) +
         " AND BANKNO  = " + std::to_string(state().StatementFormatNo) +
         " AND TRANSCODE = " + host::db::FilterQuote("DEFAULTCODE");
}

int MatchingEditor::option() const { return std::max(0, ListIndex("lOptions")); }

void MatchingEditor::RefreshStatementLines(bool group_only) {
  const bool suppressed = suppress_list_events_;
  cells_->ForgetDescriptions();
  form_->Item("frameQuillmark").Set(ui::props::kCaption, frame_caption_);
  lines_->Set(ui::props::kRedraw, false);
  transactions_->Set(ui::props::kRedraw, false);
  try {
    const int opt = option();
    if (opt == kOptionNoMatch || opt == kOptionMatchedError || opt == kOptionPostedBatches)
      transactions_->ClearRows();
    // Batch finds its lines in every view (Batch below says when none is
    // selected).
    if (!multiple_) Enable("App_Batch_Button", !read_only());
    LineSelection selection;
    selection.bank = state().BankCode;
    selection.option = opt;
    selection.multiple = multiple_;
    selection.group_only = group_only;
    if (multiple_) {
      selection.group.uniquifier = current_group();
      if (selection.group.uniquifier != 0) {
        selection.group.entries = groups_source_->FieldValue(QM_FIELD(QMRIMPMM, NOENTRIES)).Int();
        selection.group.balanced =
            AmountUnits(groups_source_->FieldValue(QM_FIELD(QMRIMPMM, BKAMOUNT)).Text()) ==
            AmountUnits(groups_source_->FieldValue(QM_FIELD(QMRIMPMM, QMAMOUNT)).Text());
        selection.group.status =
            static_cast<std::int16_t>(groups_source_->FieldValue(QM_FIELD(QMRIMPMM, STATUS)).Int());
      }
    }
    selection.category = category_;
    line_filter_ = StatementLineFilter(selection);
    line_key_ = StatementSortKey(ListIndex("lSort"));
    suppress_list_events_ = true;
    rimp_->Set(ui::props::kOrder, line_key_);
    rimp_->Browse(line_filter_, ListIndex("lOrder_QMRIMP") <= 0);
    RefreshStatementGrid();
    lines_->Set(ui::props::kRedraw, true);
    if (!lines_->Empty()) lines_->SelectRow(1);
    suppress_list_events_ = suppressed;
    if (!lines_->Empty() && transactions_->Empty() && !suppress_list_events_)
      FillTransactionGrid(false);
  } catch (const ui::UiException& e) {
    suppress_list_events_ = suppressed;
    messages().ClearErrors();
    messages().ShowInfoMsg(messages().GetMsg(kSetupError, std::string(e.what())));
  }
  transactions_->Set(ui::props::kRedraw, true);
  lines_->Set(ui::props::kRedraw, true);
}

void MatchingEditor::RefreshStatementGrid() {
  try {
    rimp_->Set(ui::props::kSystemAccess, 10);
  } catch (const ui::UiException&) {
  }
  lines_->Refresh();
  try {
    rimp_->Set(ui::props::kSystemAccess, 0);
  } catch (const ui::UiException&) {
  }
}

void MatchingEditor::FilterMatchGroups() {
  if (!multiple_) return;
  try {
    groups_->Set(ui::props::kRedraw, false);
    groups_source_->Set(ui::props::kOrder, 0);
    groups_source_->Browse(MatchGroupFilter(state().BankCode, option()), true);
    groups_->Refresh();
    if (!groups_->Empty()) {
      // The grid stays on the current group when it is listed.
      const std::int32_t current = current_group_id_;
      const bool suppressed = events_suppressed_;
      events_suppressed_ = true;
      groups_->SelectRow(1);
      if (current != 0) PositionGroupGrid(current);
      events_suppressed_ = suppressed;
    }
    groups_->Set(ui::props::kRedraw, true);
  } catch (const ui::UiException&) {
    messages().ClearErrors();
  }
}

void MatchingEditor::ApplyOption() {
  const int opt = option();
  if (opt == kOptionNoMatch || opt == kOptionMatchedError) {
    if (!read_only()) Enable("APP_Renumber_Button", opt == kOptionNoMatch);
    ShowColumn(QM_FIELD(QMRIMP, SWFORBATCH), opt == kOptionMatchedError || !multiple_);
    Show("frameToggleBtch", !multiple_);
  } else {
    Enable("APP_Renumber_Button", false);
    ShowColumn(QM_FIELD(QMRIMP, SWFORBATCH), false);
    Show("frameToggleBtch", false);
  }
  if (opt == kOptionMatchedError) {
    for (const char* field :
         {QM_FIELD(QMRIMP, AUTONUMBER), QM_FIELD(QMRIMP, PREFIX), QM_FIELD(QMRIMP, NEXTNUMBER)})
      ShowColumn(field, false);
    ShowColumn("fldVariance", true);
  } else {
    for (const char* field :
         {QM_FIELD(QMRIMP, AUTONUMBER), QM_FIELD(QMRIMP, PREFIX), QM_FIELD(QMRIMP, NEXTNUMBER)})
      ShowColumn(field, true);
  }
  if (opt == kOptionBatches) ShowColumn("fldVariance", true);
  ShowColumn("fldBatchidEntryno", opt == kOptionBatches || opt == kOptionPostedBatches);
}

void MatchingEditor::OptionChanged() {
  if (suppress_list_events_) return;
  const int opt = option();
  if (multiple_ && opt != kOptionAll && opt != kOptionNoMatch) {
    form_->Item("OptMode", 0).Set(ui::props::kValue, true);
    ModeClicked(false);
  }
  transactions_->ClearRows();
  FilterMatchGroups();
  ApplyOption();
  RefreshStatementLines(false);
  if (!multiple_) {
    const bool filter = opt == kOptionNoMatch && !transactions_->Empty();
    Show("APP_Filter_Button", filter);
    const ui::Control& beside = form_->Item(filter ? "APP_Filter_Button" : "APP_Enquiry_Button");
    form_->Item("cmdGo_QMTRHD")
        .Set(ui::props::kLeft, beside.Get(ui::props::kLeft).Number() +
                                   beside.Get(ui::props::kWidth).Number() + 50);
  }
  EnableTransactionSorting(opt != kOptionMatchedError);
}

void MatchingEditor::SortChanged() {
  if (suppress_list_events_) return;
  transactions_->ClearRows();
  RefreshStatementLines(false);
}

void MatchingEditor::GoClicked() {
  if (multiple_ && groups_->Empty() && option() != kOptionBatches &&
      option() != kOptionPostedBatches) {
    messages().ShowInfoMsg(kNoGroupText);
    return;
  }
  ApplyCategoryFilter();
}

void MatchingEditor::ApplyCategoryFilter() {
  events_suppressed_ = true;
  transactions_->ClearRows();
  const std::string typed = Trim(zqdf_->FieldValue(QM_FIELD(QMZQDF, CATEGORY)).Text());
  bool known = typed.empty();
  try {
    if (!known) {
      // The template's row of the category, whatever its uniquifier.
      zqdf_->FilterSelect(CategoryRowsFilter() + " AND CATEGORY = " + host::db::FilterQuote(typed),
                          true, 0, 1);
      known = zqdf_->FilterFetch(false);
    }
  } catch (const ui::UiException&) {
    known = false;
  }
  if (known) {
    category_ = typed;
    RefreshStatementLines(false);
  } else {
    // A category the template does not have: its message, the lines as
    // they were.
    if (messages().ErrorCount() == 0) messages().PutErrorMsg("Category " + typed + " does not exist.");
    messages().ShowErrors();
  }
  events_suppressed_ = false;
  if (!read_only()) Enable("APP_Renumber_Button", option() == kOptionNoMatch);
}

bool MatchingEditor::GoToLine(std::int32_t counter) {
  try {
    rimp_search_->Set(ui::props::kOrder, 5);
    rimp_search_->Put(QM_FIELD(QMRIMP, BANKCODE), Value(state().BankCode), false);
    rimp_search_->Put(QM_FIELD(QMRIMP, COUNTER), Value(counter), false);
    if (!rimp_search_->Read()) return false;
    const Value mark = rimp_search_->RecordBookMark();
    rimp_->Set(ui::props::kOrder, line_key_);
    // The statement grid's bookmarks are of its own key order.
    for (int row = 1; row <= lines_->RowCount(); ++row) {
      const int col = lines_->ColumnOf(QM_FIELD(QMRIMP, COUNTER));
      if (std::atoi(lines_->FieldText(row, col).c_str()) == counter) return lines_->SelectRow(row);
    }
    (void)mark;
  } catch (const ui::UiException&) {
    messages().ClearErrors();
  }
  return false;
}

// ---- Cash book candidates

CandidateLine MatchingEditor::CurrentLine() const {
  CandidateLine line;
  line.bank = state().BankCode;
  line.import_status =
      static_cast<std::int16_t>(rimp_->FieldValue(QM_FIELD(QMRIMP, IMPSTATUS)).Int());
  line.posted = rimp_->FieldValue(QM_FIELD(QMRIMP, SWPOSTTOQM)).Int() == 1;
  line.counter = rimp_->FieldValue(QM_FIELD(QMRIMP, COUNTER)).Int();
  line.uniquifier = rimp_->FieldValue(QM_FIELD(QMRIMP, UNIQUIFIER)).Int();
  line.amount = rimp_->FieldValue(QM_FIELD(QMRIMP, AMOUNT)).Text();
  line.qm_reference = Trim(rimp_->FieldValue(QM_FIELD(QMRIMP, QMREF)).Text());
  line.group = rimp_->FieldValue(QM_FIELD(QMRIMP, MTMUNIQ)).Int();
  return line;
}

std::int32_t MatchingEditor::SelectCandidates(bool by_amount) {
  const bool only = Ticked("chkOnlyReconciled");
  const CandidateLine line = CurrentLine();
  const bool ascending = ListIndex("lOrder_QMTRHD") <= 0;
  candidate_count_ = 0;
  try {
    CandidateFilter filter = BuildCandidateFilter(line, by_amount, only, option());
    auto select = [&](const CandidateFilter& f) {
      if (f.key >= 0) transaction_key_ = f.key;
      if (f.sort >= 0) SetListIndex("lSort_QMTRHD", f.sort);
      const std::string& text = f.text;
      trhd_->Init();
      candidate_count_ = trhd_->FilterCount(text, transaction_key_);
      if (candidate_count_ > 0) {
        // The grid reads the data source's browse: its key first, then
        // the filter (a change of key starts a browse of its own).
        trhd_->Set(ui::props::kOrder, transaction_key_);
        trhd_->Browse(text, ascending);
      }
    };
    select(filter);
    if (candidate_count_ == 0 && line.import_status != 3 && by_amount) {
      select(BuildCandidateFilter(line, false, only, option()));
    }
  } catch (const ui::UiException& e) {
    candidate_count_ = 0;
    messages().ClearErrors();
    messages().ShowInfoMsg(e.what());
  }
  if (candidate_count_ == 0) transactions_->ClearRows();
  return candidate_count_;
}

void MatchingEditor::FillTransactionGrid(bool redraw) {
  if (suppress_list_events_ || !Ticked("chkFillQM") || lines_->Empty()) return;
  ClearExtraFilter();
  const int opt = option();
  const std::int32_t group = rimp_->FieldValue(QM_FIELD(QMRIMP, MTMUNIQ)).Int();
  if ((group != 0 && opt == kOptionMatchedError) || multiple_) {
    if (opt == kOptionMatchedError) EnableTransactionSorting(false);
    // Multiple mode: the current group's transactions and the free ones.
    if (multiple_ && current_group() != 0 && SelectGroupCandidates(true) > 0) {
      transactions_->Refresh();
      transactions_->SelectRow(1);
    }
    return;
  }
  const std::int16_t status =
      static_cast<std::int16_t>(rimp_->FieldValue(QM_FIELD(QMRIMP, IMPSTATUS)).Int());
  const std::int32_t counter = rimp_->FieldValue(QM_FIELD(QMRIMP, COUNTER)).Int();
  const std::int32_t found = SelectCandidates(status == 5 && match_amounts_);
  if (status != 5 || !match_amounts_) EnableTransactionSorting(true);
  if (found <= 0) {
    form_->Item("frameQuillmark").Set(ui::props::kCaption, frame_caption_);
    return;
  }
  transactions_->Set(ui::props::kRedraw, false);
  transactions_->Refresh();
  form_->Item("frameQuillmark")
      .Set(ui::props::kCaption, Trim(frame_caption_) + " (" + std::to_string(found) + ")");
  transactions_->Set(ui::props::kRedraw, redraw);
  transactions_->Set(ui::props::kRedraw, true);
  if (status == 3 || status == 1) {
    // Open on the transaction matched to the line.
    const int col = transactions_->ColumnOf(QM_FIELD(QMTRHD, PLINUNIQ));
    for (int row = 1; row <= std::min(transactions_->RowCount(), found); ++row) {
      if (std::atoi(transactions_->FieldText(row, col).c_str()) == counter) {
        transactions_->SelectRow(row);
        break;
      }
    }
  } else {
    transactions_->SelectRow(1);
  }
}

void MatchingEditor::EnableTransactionSorting(bool enabled) {
  for (const char* name : {"lSort_QMTRHD", "lOrder_QMTRHD", "chkOnlyReconciled",
                           "APP_Enquiry_Button", "APP_Filter_Button", "cmdGo_QMTRHD"})
    Enable(name, enabled);
  if (!enabled) {
    transactions_->ClearRows();
    form_->Item("frameQuillmark").Set(ui::props::kCaption, frame_caption_);
  }
}

void MatchingEditor::ClearExtraFilter() {
  state().cash_filter.ExtraFilter.clear();
  state().cash_filter.ExtraFilterActive = false;
  ui::Control& button = form_->Item("APP_Filter_Button");
  button.Set(ui::props::kCaption, ScreenText(1729, "Filter "));
  button.Set(ui::props::kToolTipText, std::string("Filter Off"));
}

void MatchingEditor::ResetTransactionFilter() {
  ResetCashBookFilter(state().cash_filter, state().BankCode, screen_.main().company().session_date);
}

void MatchingEditor::ReapplyTransactionFilter(bool clear) {
  if (lines_->Empty()) return;
  if (clear || multiple_) ClearExtraFilter();
  try {
    if (multiple_) {
      if (SelectGroupCandidates(clear) == 0) return;
    } else {
      // The line's own candidates under the cash book's sort (not the one
      // the candidate filter would choose), with the cash book filter
      // appended while it is on.
      const CashBookFilterState& extra = state().cash_filter;
      std::string filter =
          BuildCandidateFilter(CurrentLine(), false, Ticked("chkOnlyReconciled"), option()).text;
      const int sort = ListIndex("lSort_QMTRHD");
      transaction_key_ = sort == 1 ? 2 : sort == 2 ? 4 : sort == 3 ? 3 : 0;
      ui::Control& button = form_->Item("APP_Filter_Button");
      if (extra.ExtraFilterActive) {
        filter += extra.ExtraFilter;
        button.Set(ui::props::kCaption, ScreenText(1728, "Filter Active"));
        button.Set(ui::props::kToolTipText, std::string("Filter Active"));
      }
      trhd_->Init();
      candidate_count_ = trhd_->FilterCount(filter, transaction_key_);
      trhd_->Set(ui::props::kOrder, transaction_key_);
      trhd_->Browse(filter, ListIndex("lOrder_QMTRHD") <= 0);
      form_->Item("frameQuillmark")
          .Set(ui::props::kCaption,
               Trim(frame_caption_) + " (" + std::to_string(candidate_count_) + ")");
    }
    transactions_->Set(ui::props::kRedraw, false);
    transactions_->Refresh();
    transactions_->Set(ui::props::kRedraw, true);
    if (!transactions_->Empty()) transactions_->SelectRow(1);
  } catch (const ui::UiException& e) {
    transactions_->Set(ui::props::kRedraw, true);
    messages().ClearErrors();
    messages().ShowInfoMsg(messages().GetMsg(kSetupError, std::string(e.what())));
  }
}

void MatchingEditor::NarrowLines(const std::string& filter, std::int16_t key, bool refill) {
  form_->Item("frameQuillmark").Set(ui::props::kCaption, frame_caption_);
  const bool suppressed = suppress_list_events_;
  const std::int16_t order = line_key_;
  try {
    suppress_list_events_ = true;
    lines_->Set(ui::props::kRedraw, false);
    line_filter_ = filter;
    rimp_->Set(ui::props::kOrder, key);
    rimp_->Browse(filter, true);
    RefreshStatementGrid();
    if (!lines_->Empty()) lines_->SelectRow(1);
    suppress_list_events_ = suppressed;
    if (refill && !lines_->Empty()) {
      transactions_->ClearRows();
      FillTransactionGrid(true);
    }
  } catch (const ui::UiException& e) {
    suppress_list_events_ = suppressed;
    messages().ClearErrors();
    messages().ShowInfoMsg(messages().GetMsg(kSetupError, std::string(e.what())));
  }
  line_key_ = order;
  lines_->Set(ui::props::kRedraw, true);
}

void MatchingEditor::ShowLinesWithAmount() {
  const std::string amount = PlainAmount(PickedField(QM_FIELD(QMTRHD, BANKAMOUNT)));
  NarrowLines("BANKCODE = " + host::db::FilterQuote(state().BankCode) +
                  " AND COUNTER < 2000000  AND AMOUNT = " + amount,
              7, false);
}

void MatchingEditor::ShowQuillmarkClicked() {
  const bool shown = Ticked("chkFillQM");
  Show("pnlSplitter", shown);
  Show("frameQuillmark", shown);
  if (!shown) {
    transactions_->ClearRows();
    return;
  }
  transactions_->Set(ui::props::kReadOnly, true);
  FillTransactionGrid(true);
}

// ---- Balances

void MatchingEditor::ShowBalances() {
  // The bank currency's decimals directly: a put of the amount into the
  // current line's STMTAMOUNT would raise that line's field events.
  const auto amounts = BalanceAmounts(totals_);
  for (int i = 0; i < 7; ++i)
    form_->Item("Amt", i).Set(ui::props::kCaption, UnitsText(amounts[static_cast<std::size_t>(i)],
                                                             state().AmountDecimals));
  form_->Item("lblMatched")
      .Set(ui::props::kForeColor, totals_.matched == totals_.imported ? kCellBlue : kCellBlack);
}

// ---- Cells

void MatchingEditor::TransactionZoom() {
  if (transactions_->Empty()) return;
  const int col = transactions_->current_col();
  if (col < 1 || transactions_->column_list()[static_cast<std::size_t>(col - 1)].field !=
                     QM_FIELD(QMTRHD, REFERENCE))
    return;
  Launch("QM6600", TransactionDetailKey(TransactionField(QM_FIELD(QMTRHD, BANKCODE)),
                                        TransactionField(QM_FIELD(QMTRHD, REFERENCE)),
                                        TransactionField(QM_FIELD(QMTRHD, UNIQUIFIER))));
}

// ---- Commands

EditorChoices MatchingEditor::Choices() const {
  return {category_, option(), std::max(0, ListIndex("lSort")),
          std::max(0, ListIndex("lOrder_QMRIMP"))};
}

void MatchingEditor::ReturnTo(const Value& bookmark) {
  if (bookmark.empty()) return;
  try {
    lines_->GoToBookMark(bookmark);
  } catch (const ui::UiException&) {
    messages().ClearErrors();
  }
}

void MatchingEditor::Launch(const char* program, const std::string& key) {
  try {
    std::string handle, code_base, target;
    screen_.main().LaunchUI(program, key, form_->window(), &handle, &code_base, &target);
  } catch (const ui::UiException&) {
    messages().ClearErrors();
  }
}

void MatchingEditor::GotoQMEntry() {
  const std::string batch = Trim(LineField(QM_FIELD(QMRIMP, BATCHID)));
  const std::string entry = Trim(LineField(QM_FIELD(QMRIMP, ENTRYNO)));
  const std::string digits = batch + entry;
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos ||
      digits.find_first_not_of('0') == std::string::npos)
    return;
  Launch("QM1200", PlinEntryKey(batch, entry));
}

// ---- Helpers

void MatchingEditor::Enable(const char* name, bool enabled, int index) {
  if (ui::Control* c = form_->Find(name, index); c != nullptr) c->Set(ui::props::kEnabled, enabled);
}

void MatchingEditor::Show(const char* name, bool shown, int index) {
  if (ui::Control* c = form_->Find(name, index); c != nullptr) c->Set(ui::props::kVisible, shown);
}

void MatchingEditor::ShowColumn(const char* field, bool shown) {
  lines_->Column(field).visible = shown;
}

void MatchingEditor::SetListIndex(const char* name, int index) {
  ui::Control& c = form_->Item(name);
  const bool suppressed = suppress_list_events_;
  suppress_list_events_ = true;
  c.Set(ui::props::kListIndex, index);
  if (index >= 0 && index < static_cast<int>(c.items().size()))
    c.Set(ui::props::kText, c.items()[static_cast<std::size_t>(index)]);
  suppress_list_events_ = suppressed;
}

bool MatchingEditor::SuppressListEvents(bool on) {
  const bool before = suppress_list_events_;
  suppress_list_events_ = on;
  return before;
}

int MatchingEditor::ListIndex(const char* name) const {
  return form_->Item(name).Get(ui::props::kListIndex).Int();
}

bool MatchingEditor::Ticked(const char* name) const {
  return form_->Item(name).Get(ui::props::kValue).Int() != 0;
}

std::string MatchingEditor::LineField(const char* field) const {
  try {
    return rimp_->active() ? rimp_->FieldValue(field).Text() : std::string();
  } catch (const ui::UiException&) {
    return {};
  }
}

std::string MatchingEditor::TransactionField(const char* field) const {
  try {
    return trhd_->active() ? Trim(trhd_->FieldValue(field).Text()) : std::string();
  } catch (const ui::UiException&) {
    return {};
  }
}

void ShowMatchingEditor(StatementMatchingScreen& screen) {
  MatchingEditor editor(screen);
  if (editor.Load()) editor.Show();
}

}  // namespace screens::matching
