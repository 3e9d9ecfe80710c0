/*
 * Builds the matching editor's form in code and routes its events. Construction makes the helper
 * parts first, then the data sources, frames, grids and buttons, and the event handlers last,
 * because wiring looks controls up by name. One table per grid decides both the fields it binds
 * and how its columns look. Statement lines come through rimp_ and candidates through trhd_, and
 * moving to another line refills the candidates. suppress_list_events_ and events_suppressed_ keep
 * changes made by code from acting as the user's, and Busy() holds back commands during a batch or
 * posting run.
 */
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
#include "screens/framework/field_names.h"
#include "line_form_opener.h"
#include "host/ui/names.h"
#include "matching_rules.h"
#include "matching_texts.h"
#include "modules/gl_layout.h"
#include "modules/tx_layout.h"
#include "statement_line_search.h"
#include "screens/matching/list_columns.h"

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

// Sizes and positions are in twips, so 1275 by 360 is 85 by 24 pixels.
constexpr double kButtonW = 1275, kButtonH = 360, kGap = kEditorButtonGap;

// A column of a grid: its field, heading (screen library text, 0: the
// design heading), width, shown at start-up, typed, computed, cell button.
struct EditorColumn {
  // The key for binding and for later lookups by Column(field). Names such as "fldVariance" belong
  // to computed columns, which have no view field behind them.
  const char* field;
  // With 0, ScreenText skips the library and the fallback becomes the caption.
  std::int32_t heading;
  const char* fallback;
  double width;
  bool shown;
  bool typed;
  // Marks a column whose text is not a field of the view. It has to be set for each name that is
  // not a QM_FIELD.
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
    {kTransactionDescriptionColumn, 1309, "Transaction Description", 1500, true, false, true,
     false},
    {QM_FIELD(QMRIMP, ENTRYDESC), 1302, "Entry Description", 1500, true, true, false, false},
    {QM_FIELD(QMRIMP, STMTAMOUNT), 1303, "Statement Amount", 1500, false, false, false, false},
    {QM_FIELD(QMRIMP, SRCECODE), 1289, "Source", 1350, true, true, false, true},
    {QM_FIELD(QMRIMP, ACCTID), 1290, "Account", 1500, true, true, false, false},
    {kAccountDescriptionColumn, 1304, "Account Description", 1500, true, false, true, false},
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
// No column here is typed. Hidden columns such as RECONCILED are still bound, so their values come
// with the row although the user does not see them.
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
  // Keeps the table's order. BuildGrids numbers the cell buttons by position in the same table, so
  // the bound order and the table order must stay equal.
  std::vector<std::string> out;
  for (const EditorColumn& c : columns) out.emplace_back(c.field);
  return out;
}

}  // namespace

// Members are initialised in the order the header declares them, so line_forms_ must stay declared
// before category_change_, which takes a reference to it. The parts receive the editor while form_
// is still null, so their constructors must not reach for controls.
MatchingEditor::MatchingEditor(StatementMatchingScreen& screen)
    : screen_(screen),
      commands_(std::make_unique<EditorCommands>(*this)),
      layout_(std::make_unique<EditorLayout>(*this)),
      cells_(std::make_unique<EditorCells>(*this)),
      line_forms_(std::make_unique<LineFormOpener>(*this)),
      line_search_(std::make_unique<StatementLineSearch>(*this)),
      category_change_(std::make_unique<CategoryRuleChange>(*this, *line_forms_)) {
  // Runs after the parts exist, since wiring already calls layout_->Wire().
  Build();
}

// Unload comes first, while the form and its controls still exist. The parts are members and are
// destroyed after this body, so they outlive the form.
MatchingEditor::~MatchingEditor() {
  Unload();
  if (form_ != nullptr) screen_.desktop().DestroyForm(*form_);
}

std::string MatchingEditor::Msg(std::int32_t number) const { return messages().GetMsg(number); }

// Falls back in three cases: number 0, no resource library, or an empty text in it. Heading 1279
// without a library therefore gives "Select For Batch".
std::string MatchingEditor::ScreenText(std::int32_t number, const char* fallback) const {
  const auto s = screen_.screen_resources();
  const std::string text = s != nullptr && number != 0 ? s->GetResString(number) : std::string();
  return text.empty() ? std::string(fallback) : text;
}

// ---- Controls

void MatchingEditor::Build() {
  // The desktop owns the form and form_ only points at it, which is why the destructor hands it
  // back with DestroyForm.
  form_ = &screen_.desktop().NewForm("frmImpRecAdd");
  ui::Form& f = *form_;
  f.Move(0, 0, kEditorDesignWidth, kEditorDesignHeight);
  // Only names the view; opening the sources is a separate step (OpenDataSources).
  auto source = [&](const char* name, const char* view) {
    auto& ds = f.Make<ui::DataSource>(name, ui::kNoIndex, nullptr);
    ds.Set(ui::props::kViewID, std::string(view));
    return &ds;
  };
  // Several sources share one view on purpose: the grid, the search and the clicked transaction
  // each have their own, so a lookup through one need not move the record the grid stands on.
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
  // The coordinates given here are the form's, although the list is a child of the frame.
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
  // Bound to the search source and not to rimp_, so a reference typed here does not land in the
  // statement line the grid stands on.
  search.Bind(rimp_search_, QM_FIELD(QMRIMP, REFERENCE));
  search.set_label_width(0);
  search.ShowButtons(true, false);
  search.Move(4000, 720, 2000, 300);
  ui::Control& mode = f.Add(ui::ControlKind::kFrame, "frameMode", ui::kNoIndex, &import);
  mode.Move(225, 1080, 2700, 480);
  for (int i = 0; i < 2; ++i) {
    ui::Control& o = f.Add(ui::ControlKind::kOptionButton, "OptMode", i, &mode);
    // Form coordinates again: the frame starts at 1080, so 1230 puts the buttons 150 below its top
    // edge. The second one is at 300 + 1300 = 1600.
    o.Move(300 + i * 1300, 1230, 1200, 285);
    o.Set(ui::props::kCaption, std::string(i == 0 ? "Single" : "Multiple"));
    // Single starts chosen, in step with multiple_ being false. No handler is wired yet, so
    // setting the value does not start a mode change.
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
  // Starts ticked, also before its click handler exists. Ticked() reads any value other than 0 as
  // ticked.
  fill.Set(ui::props::kValue, 1);
  BuildBalances();
  BuildGrids();
  BuildButtons();
  // Must stay last: Item() is asked for controls from all the build steps above.
  WireEvents();
}

void MatchingEditor::BuildGrids() {
  ui::Form& f = *form_;
  ui::Control& import = f.Item("frameImport");
  groups_ = &f.Make<ui::ViewGrid>("avlcQMRIMPMM", ui::kNoIndex, &import);
  groups_->Move(135, 1650, kEditorDesignWidth - 180 - 240, 660);
  // Both grids start at top 1650 and would overlap if shown as placed here. The group grid stays
  // hidden until multiple mode arranges them.
  groups_->Set(ui::props::kVisible, false);
  groups_->Bind(groups_source_, FieldsOf(kGroupColumns));
  lines_ = &f.Make<ui::ViewGrid>("avlcQMRIMP", ui::kNoIndex, &import);
  // The grid ends at 1650 + 1900 = 3550, inside the import frame, which ends at 90 + 3600 = 3690.
  // The splitter follows from 3720 to 3780, where the cash book frame begins, so these numbers
  // have to change together.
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
  // Shares its place with APP_Filter_Button at 7750. Localize hides the filter button, which
  // leaves this one visible there.
  f.Add(ui::ControlKind::kCommandButton, "cmdGo_QMTRHD", ui::kNoIndex, &cash)
      .Move(7750, row, 600, 330);
  f.Item("cmdGo_QMTRHD").Set(ui::props::kCaption, std::string("Go"));
  transactions_ = &f.Make<ui::ViewGrid>("avlcQMTRHD", ui::kNoIndex, &cash);
  // Top is 3780 + 692 = 4472 and height 3100 - 715 - 120 = 2265, so the grid ends at 6737, which
  // is 143 above the frame's bottom at 6880.
  transactions_->Move(225, kCashTop + 692, kEditorDesignWidth - 180 - 280, kCashHeight - 715 - 120);
  transactions_->Bind(trhd_, FieldsOf(kTransactionColumns));
  // Candidates are matched by clicking their cells, not by typing into them.
  transactions_->Set(ui::props::kReadOnly, true);

  // Takes the table as auto because the three arrays differ in length and so in type. Each grid
  // must be bound before this runs, since its columns are looked up by field name.
  auto setup = [&](ui::ViewGrid& grid, const auto& columns) {
    // Cell buttons go by position, counted from 1 with hidden columns included:
    // "fldBatchidEntryno" is the eighth row of the line table and gets column 8, though it starts
    // hidden.
    int col = 1;
    for (const EditorColumn& c : columns) {
      ui::GridColumn& column = grid.Column(c.field);
      // Headings are read while the form is built and Localize does not set them again, so the
      // screen's resources have to be there when the editor is constructed.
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
  // Only the view is fixed here. TRANSCODE gets one too although its column is not typed.
  for (const auto& [field, view] : finders) lines_->Column(field).finder.ViewID = view;
}

void MatchingEditor::BuildButtons() {
  ui::Form& f = *form_;
  // The row is measured up from the design height, so the buttons keep one gap from the bottom
  // edge.
  const double top = kEditorDesignHeight - kButtonH - kGap;
  double x = kGap;
  for (const char* name : {"APP_Print_Button", "App_Batch_Button", "APP_Renumber_Button",
                           "APP_BatchList_Button", "APP_Post_Button", "APP_History_Button"}) {
    f.Add(ui::ControlKind::kCommandButton, name).Move(x, top, kButtonW, kButtonH);
    // Each button starts one width and one gap after the last. A hidden button still keeps its
    // place in the row, as History does at the end.
    x += kButtonW + kGap;
  }
  // Close and Refresh are placed from the right edge, independent of how many buttons stand on the
  // left.
  const double close = kEditorDesignWidth - kGap - kButtonW;
  f.Add(ui::ControlKind::kCommandButton, "APP_Close_Button").Move(close, top, kButtonW, kButtonH);
  f.Add(ui::ControlKind::kCommandButton, "APP_Refresh_Button")
      .Move(close - kGap - kButtonW, top, kButtonW, kButtonH);
  f.Item("APP_History_Button").Set(ui::props::kVisible, false);
}

// Texts come from two places: Msg reads the message module, ScreenText the screen library with an
// English fallback. The controls must already be built, because each is fetched by name.
void MatchingEditor::Localize() {
  ui::Form& f = *form_;
  // Control arrays such as optToggleBtch need the index to pick one member; kNoIndex means a
  // control that stands alone.
  auto caption = [&](const char* name, const std::string& text, int index = ui::kNoIndex) {
    (index == ui::kNoIndex ? f.Item(name) : f.Item(name, index)).Set(ui::props::kCaption, text);
  };
  frame_caption_ = Msg(24049);
  caption("frameQuillmark", frame_caption_);
  caption("lblBy", Msg(24050));
  caption("lblSortBy_QMTRHD", Msg(24050));
  caption("chkFillQM", Msg(24055));
  // Messages 24073 to 24076 go to labels 0 to 3, so the numbers and the label indexes must run in
  // the same order.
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
  // The cells draw these words themselves, so they get the texts once here instead of asking for
  // each cell.
  cells_->SetCaptions(ScreenText(kYesCaption, "Yes"), ScreenText(kNoCaption, "No"),
                      ScreenText(1358, "Used"));
  caption("APP_Post_Button", ScreenText(1222, "P&ost Plin"));
  caption("APP_Enquiry_Button", ScreenText(1489, "Enquiry"));
  caption("APP_Filter_Button", ScreenText(1729, "Filter "));
  f.Item("APP_Filter_Button").Set(ui::props::kVisible, false);
  caption("lblMatched", ScreenText(1278, "Matched"));
  f.Item("cmdGo_QMTRHD").Set(ui::props::kLeft, 7750.0);
  for (const char* name : {"lOrder_QMRIMP", "lOrder_QMTRHD"}) {
    // The position carries the meaning: Choices() passes on the index, so 0 must stay ascending
    // and 1 descending.
    f.Item(name).items() = {"Ascending", "Descending"};
  }
}

void MatchingEditor::WireEvents() {
  ui::Form& f = *form_;
  // Busy() is asked at each click, not at wiring, so a button works again as soon as the run ends.
  // Enquiry and Filter pass false and stay usable during a run.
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
  // True drops the cash book filter before the candidates are selected again.
  click("cmdGo_QMTRHD", [this] { ReapplyTransactionFilter(true); });
  f.Item("fecQMRIMP_SEARCH").On(ui::events::kButtonClick, [this](ui::Event& e) {
    // Other buttons of the field keep the control's own behaviour. The size test also protects the
    // write to args[1] below.
    if (e.args.size() < 2 || e.args[0].Int() != ui::kButtonFinder) return;
    e.args[1] = 1;  // the search's own finder instead of the control's
    line_search_->Search();
  });
  layout_->Wire();
  click("chkFillQM", [this] { ShowQuillmarkClicked(); });
  for (int i = 0; i < 2; ++i) {
    // Index 0 is "All On" and passes true, index 1 is "All Off" and passes false.
    f.Item("optToggleBtch", i).On(ui::events::kClick, [this, i](ui::Event&) { commands_->Toggle(i == 0); });
    f.Item("OptMode", i).On(ui::events::kClick, [this, i](ui::Event&) { ModeClicked(i == 1); });
  }
  f.Item("lOptions").On(ui::events::kClick, [this](ui::Event&) { OptionChanged(); });
  f.Item("lSort").On(ui::events::kClick, [this](ui::Event&) { SortChanged(); });
  // An item chosen by its text (a front end's drop-down sends the text)
  // is the pick of that item.
  for (const char* name : {"lOptions", "lSort", "lOrder_QMRIMP", "lSort_QMTRHD", "lOrder_QMTRHD"}) {
    f.Item(name).On(ui::events::kChange, [this, name](ui::Event&) {
      // SetListIndex writes the text too, which would otherwise come back here as if the user had
      // chosen it.
      if (suppress_list_events_) return;
      ui::Control& list = form_->Item(name);
      const auto& items = list.items();
      const auto it = std::find(items.begin(), items.end(), list.Get(ui::props::kText).Text());
      const int index = static_cast<int>(it - items.begin());
      // A text that is not in the list, or one that names the item already chosen, changes
      // nothing, so the lines are not selected again needlessly.
      if (it == items.end() || index == ListIndex(name)) return;
      SetListIndex(name, index);
      // Wrapped in a string_view because comparing two char pointers would compare addresses. Only
      // the option and sort lists act at once; picking "Descending" in an order list just moves
      // its index from 0 to 1 for a later read.
      if (std::string_view(name) == "lOptions") OptionChanged();
      else if (std::string_view(name) == "lSort") SortChanged();
    });
  }
  f.On(ui::events::kQueryUnload, [this](ui::Event& e) {
    // A batch or posting run under way keeps the editor open.
    if (Busy() && !e.args.empty()) e.args[0] = true;
  });
  // The destructor calls Unload as well, so it has to bear being run twice.
  f.On(ui::events::kUnload, [this](ui::Event&) { Unload(); });

  lines_->On(ui::events::kCellText, [this](ui::Event& e) { cells_->LineText(e); });
  lines_->On(ui::events::kCellFormat, [this](ui::Event& e) { cells_->LineFormat(e); });
  lines_->On(ui::events::kRowChanged, [this](ui::Event&) {
    // Code that moves the grid through several rows sets the flag, so the candidates are not read
    // for each row passed.
    if (suppress_list_events_) return;
    // Emptied before the refill, so candidates of the line just left do not linger under the new
    // one.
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
    // In multiple mode the category does not narrow the lines from here.
    if (events_suppressed_ || multiple_ || e.args.empty()) return;
    // Only a changed field counts. Other reasons for the event, such as moving to another record,
    // must not start the filter.
    if (e.args[0].Int() == ui::kReasonField) ApplyCategoryFilter();
  });
}

// ---- Commands

EditorChoices MatchingEditor::Choices() const {
  // An index below 0, which means nothing is chosen, becomes 0, so sort and order have a usable
  // value even before the user picks. The category is the one kept in category_, not whatever the
  // field shows.
  return {category_, option(), std::max(0, ListIndex("lSort")),
          std::max(0, ListIndex("lOrder_QMRIMP"))};
}

void MatchingEditor::ReturnTo(const Value& bookmark) {
  // An empty bookmark means there is no line to go back to, and the grid stays where it is.
  if (bookmark.empty()) return;
  try {
    lines_->GoToBookMark(bookmark);
  } catch (const ui::UiException&) {
    // The line may be gone, for instance after a filter or a delete. That is no failure for the
    // caller, so the errors are cleared and do not turn up with a later message.
    messages().ClearErrors();
  }
}

// A program that cannot be started leaves the editor as it was, without a message. The handle,
// code base and target that LaunchUI fills in are not needed afterwards.
void MatchingEditor::Launch(const char* program, const std::string& key) {
  try {
    std::string handle, code_base, target;
    screen_.main().LaunchUI(program, key, form_->window(), &handle, &code_base, &target);
  } catch (const ui::UiException&) {
    messages().ClearErrors();
  }
}

void MatchingEditor::GotoQMEntry() {
  // The blanks have to go, since LineField returns the text untrimmed and a blank would fail the
  // digits test below.
  const std::string batch = TrimBlanks(LineField(QM_FIELD(QMRIMP, BATCHID)));
  const std::string entry = TrimBlanks(LineField(QM_FIELD(QMRIMP, ENTRYNO)));
  const std::string digits = batch + entry;
  // Nothing opens for a line without an entry: empty, not numeric, or all zeros. Batch "12" with
  // entry "3" gives "123" and goes on, while "0" with "0" gives "00" and stops.
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos ||
      digits.find_first_not_of('0') == std::string::npos)
    return;
  Launch("QM1200", PlinEntryKey(batch, entry));
}

// ---- Helpers

void MatchingEditor::Enable(const char* name, bool enabled, int index) {
  // Uses Find and not Item, so a name the form does not have is passed over.
  if (ui::Control* c = form_->Find(name, index); c != nullptr) c->Set(ui::props::kEnabled, enabled);
}

void MatchingEditor::Show(const char* name, bool shown, int index) {
  if (ui::Control* c = form_->Find(name, index); c != nullptr) c->Set(ui::props::kVisible, shown);
}

// Works on the statement grid only and takes a bound field name.
void MatchingEditor::ShowColumn(const char* field, bool shown) {
  lines_->Column(field).visible = shown;
}

void MatchingEditor::SetListIndex(const char* name, int index) {
  ui::Control& c = form_->Item(name);
  // The earlier setting is put back at the end, so a call made while events are already suppressed
  // does not switch them on again.
  const bool suppressed = suppress_list_events_;
  suppress_list_events_ = true;
  c.Set(ui::props::kListIndex, index);
  // The text follows the index so that both agree. For -1 or an index past the end only the index
  // is set and the old text stays.
  if (index >= 0 && index < static_cast<int>(c.items().size()))
    c.Set(ui::props::kText, c.items()[static_cast<std::size_t>(index)]);
  suppress_list_events_ = suppressed;
}

// Callers keep the returned value and pass it back when done, which lets such sections nest.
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

// No current line and a failed read both give an empty text, so callers cannot tell them apart
// from an empty field.
std::string MatchingEditor::LineField(const char* field) const {
  try {
    return rimp_->active() ? rimp_->FieldValue(field).Text() : std::string();
  } catch (const ui::UiException&) {
    return {};
  }
}

std::string MatchingEditor::TransactionField(const char* field) const {
  try {
    // Trimmed here, unlike LineField, so callers can compare the text directly.
    return trhd_->active() ? TrimBlanks(trhd_->FieldValue(field).Text()) : std::string();
  } catch (const ui::UiException&) {
    return {};
  }
}

void ShowMatchingEditor(StatementMatchingScreen& screen) {
  // The editor lives on the stack: when Show returns, or when Load fails, its destructor unloads
  // it and destroys the form.
  MatchingEditor editor(screen);
  if (editor.Load()) editor.Show();
}

}  // namespace screens::matching
