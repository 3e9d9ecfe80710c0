#include "history_screen.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "QMACCT/layout.h"
#include "QMBANK/layout.h"
#include "QMHSHD/layout.h"
#include "QMRIMPHD/layout.h"
#include "QMRIMPHH/layout.h"
#include "QMRIMPHM/layout.h"
#include "QMTRHD/layout.h"
#include "QMZQBK/layout.h"
#include "QMZQDF/layout.h"
#include "QMZQTC/layout.h"
#include "editor_filters.h"
#include "field_names.h"
#include "hand_matching.h"
#include "host/core/text.h"
#include "host/db/filter.h"
#include "host/impexp/impexp.h"
#include "host/ui/field_edit.h"
#include "host/ui/names.h"
#include "line_details_form.h"
#include "matching_rules.h"
#include "modules/gl_layout.h"
#include "multiple_matches_form.h"
#include "small_forms.h"

namespace screens::matching {

namespace GL0001 = host::modules::GL0001;
namespace QMACCT = qm::setup::QMACCT;
namespace QMBANK = qm::setup::QMBANK;
namespace QMHSHD = qm::transactions::QMHSHD;
namespace QMRIMPHD = qm::matching::QMRIMPHD;
namespace QMRIMPHH = qm::matching::QMRIMPHH;
namespace QMRIMPHM = qm::matching::QMRIMPHM;
namespace QMTRHD = qm::transactions::QMTRHD;
namespace QMZQBK = qm::matching::QMZQBK;
namespace QMZQDF = qm::matching::QMZQDF;
namespace QMZQTC = qm::matching::QMZQTC;

namespace ui = host::ui;
using host::db::FilterQuote;
using ui::Value;

namespace {

constexpr char kProgram[] = "QM6207";
constexpr char kPrintButton[] = "APP_Print_Button";
constexpr std::int32_t kSetupError = 24023;
constexpr std::int32_t kKeyF9 = 120;
constexpr std::size_t kBankCodeSize = 12;  // BANKCODE as the views store it

// Geometry in twips. Controls inside a frame are placed in the form's
// coordinates, as every control is.
constexpr double kDesignWidth = 13890, kDesignHeight = 9300;
constexpr double kImportTop = 900;
constexpr double kGridTop = kImportTop + 1450;  // both grids of the import frame
constexpr double kGroupHeight = 1100;
constexpr double kButtonW = 1275, kButtonH = 360, kGap = 90;
constexpr double kSplitterH = 60;
constexpr double kButtonTop = kDesignHeight - kButtonH - 240;
constexpr double kBarTop = 5340;  // the splitter's place at the design size

// The sequence's navigation buttons beside it: first, previous, next, last.
constexpr std::pair<const char*, const char*> kSteps[] = {{"cmdFirstSequence", "|<"},
                                                          {"cmdPreviousSequence", "<"},
                                                          {"cmdNextSequence", ">"},
                                                          {"cmdLastSequence", ">|"}};

// A grid column: field, heading (screen library, 0: the fallback), width,
// shown, filled by the screen, drill-down button.
struct Column {
  const char* field;
  std::int32_t heading;
  const char* fallback;
  double width;
  bool shown;
  bool computed;
  bool button;
};
constexpr Column kLineColumns[] = {
    {"PLINRFORIG", 1491, "Bank Reference", 1500, true, true, false},
    {QM_FIELD(QMRIMPHD, REFERENCE), 1280, "Reference", 1350, true, false, false},
    {QM_FIELD(QMRIMPHD, DATE), 1281, "Date", 1200, true, false, false},
    {QM_FIELD(QMRIMPHD, AMOUNT), 1282, "Import Amt.", 1400, true, false, false},
    {QM_FIELD(QMRIMPHD, QMREF), 1283, "QM Ref.", 1400, true, false, false},
    {QM_FIELD(QMRIMPHD, QMAMOUNT), 1284, "QM Amount", 1400, true, false, false},
    {QM_FIELD(QMRIMPHD, SHOWSTATUS), 1308, "Status", 600, true, false, false},
    {"fldVariance", 1286, "Variance", 1300, true, true, false},
    {QM_FIELD(QMRIMPHD, IENTRYTYPE), 1287, "Type", 900, true, false, false},
    {QM_FIELD(QMRIMPHD, STMTNO), 1288, "Stmt", 600, true, false, false},
    {QM_FIELD(QMRIMPHD, SRCECODE), 1289, "Source", 900, true, false, false},
    {QM_FIELD(QMRIMPHD, ACCTID), 1290, "Account", 1300, true, false, false},
    {QM_FIELD(QMRIMPHD, TAXCODE), 1291, "Tax Code", 1000, true, false, false},
    {QM_FIELD(QMRIMPHD, TAXTYPE), 1292, "Tax Type", 1000, true, false, false},
    {QM_FIELD(QMRIMPHD, CATEGORY), 1298, "Category", 1300, true, false, true},
    {QM_FIELD(QMRIMPHD, AUTONUMBER), 1299, "Auto Number", 1200, true, false, false},
    {QM_FIELD(QMRIMPHD, NEXTNUMBER), 1300, "Generated No.", 1350, true, false, false},
    {QM_FIELD(QMRIMPHD, TRANSCODE), 1301, "Trans.Code", 1200, true, false, false},
    {QM_FIELD(QMRIMPHD, ENTRYDESC), 1302, "Entry Description", 1800, true, false, false},
    {QM_FIELD(QMRIMPHD, STMTAMOUNT), 1303, "Statement Amount", 1400, false, false, false},
    {"ACCTDESC", 1304, "Account Description", 1800, true, true, false},
    {QM_FIELD(QMRIMPHD, DISTCODE), 1305, "Distribution Code", 1500, true, false, false},
    {QM_FIELD(QMRIMPHD, AUTOALLOC), 1306, "Auto Allocate", 1200, true, false, false},
    {QM_FIELD(QMRIMPHD, COMMENTS), 1307, "Comments", 1800, true, false, false},
    {"TRANSDESC", 1309, "Transaction Description", 1800, true, true, false},
    {QM_FIELD(QMRIMPHD, PREFIX), 1310, "Prefix", 750, true, false, false},
    {QM_FIELD(QMRIMPHD, MISCCODE), 1317, "Misc.Code", 1300, true, false, false},
    {QM_FIELD(QMRIMPHD, TAXGROUP), 1312, "Tax Group", 1200, false, false, false},
    {QM_FIELD(QMRIMPHD, CLASSTYPE), 1313, "Tax Type", 1000, false, false, false},
    {QM_FIELD(QMRIMPHD, TAXCLASS1), 1343, "Tax Class", 1000, false, false, false},
    {QM_FIELD(QMRIMPHD, SWTAXINCL1), 1344, "Tax Inclusive", 1200, false, false, false},
    {QM_FIELD(QMRIMPHD, BT2GLRATE), 1353, "Exchange Rate", 1300, false, false, false},
    {QM_FIELD(QMRIMPHD, SWPOSTTOQM), 1318, "Plin Posted", 1100, true, false, false},
    {QM_FIELD(QMRIMPHD, FISCYR), 1319, "Year Period", 1200, true, false, false},
    {"fldBatchidEntryno", 1320, "Batch", 1500, true, true, true},
    {QM_FIELD(QMRIMPHD, IMPSTATUS), 1628, "Import Status", 1300, true, false, false},
    {QM_FIELD(QMRIMPHD, ENTRYTYPE), 0, "Entry Type", 1100, true, false, false},
    {QM_FIELD(QMRIMPHD, SWUSED), 0, "Used", 700, false, false, false},
    {QM_FIELD(QMRIMPHD, SWMTMERROR), 0, "Err. Line", 825, false, false, false},
    {QM_FIELD(QMRIMPHD, MTMUNIQ), 0, "ID", 600, true, false, false},
    // What the cells read, never shown.
    {QM_FIELD(QMRIMPHD, COUNTER), 0, "", 0, false, false, false},
    {QM_FIELD(QMRIMPHD, ORIGCOUNT), 0, "", 0, false, false, false},
    {QM_FIELD(QMRIMPHD, UNIQUIFIER), 0, "", 0, false, false, false},
    {QM_FIELD(QMRIMPHD, BATCHID), 0, "", 0, false, false, false},
    {QM_FIELD(QMRIMPHD, ENTRYNO), 0, "", 0, false, false, false},
    {QM_FIELD(QMRIMPHD, PERIOD), 0, "", 0, false, false, false},
    {QM_FIELD(QMRIMPHD, STATUS), 0, "", 0, false, false, false},
    {QM_FIELD(QMRIMPHD, SWFORBATCH), 0, "", 0, false, false, false},
    {QM_FIELD(QMRIMPHD, BANKNO), 0, "", 0, false, false, false},
};
constexpr Column kGroupColumns[] = {
    {QM_FIELD(QMRIMPHM, UNIQUIFIER), 0, "Multiple Match ID", 1800, true, false, true},
    {QM_FIELD(QMRIMPHM, DESC), 0, "Description", 2800, true, false, false},
    {QM_FIELD(QMRIMPHM, BKAMOUNT), 0, "Bank Total", 1500, true, false, false},
    {QM_FIELD(QMRIMPHM, QMAMOUNT), 0, "QM Total", 1500, true, false, false},
    {"fldVariance", 0, "Variance", 1500, true, true, false},
    {"fldStatus", 0, "S", 300, true, true, false},
    {QM_FIELD(QMRIMPHM, NOENTRIES), 0, "Entries", 1000, true, false, false},
    {QM_FIELD(QMRIMPHM, CNTBANK), 0, "Bank Entries", 1200, true, false, false},
    {QM_FIELD(QMRIMPHM, CNTQM), 0, "QM Entries", 1200, true, false, false},
};
// The cash book grid; SWUSED is the view's own in QM0018 and the screen's
// in QM0023, which has no such field.
constexpr Column kTransactionColumns[] = {
    {QM_FIELD(QMTRHD, SWUSED), 1293, "Used", 700, true, false, false},
    {QM_FIELD(QMTRHD, REFERENCE), 1280, "Reference", 1500, true, false, true},
    {QM_FIELD(QMTRHD, DATE), 1281, "Date", 1200, true, false, false},
    {QM_FIELD(QMTRHD, TEXTDESC), 1294, "Description", 2700, true, false, false},
    {QM_FIELD(QMTRHD, BANKAMOUNT), 1296, "Bank Amount", 1500, true, false, false},
    {QM_FIELD(QMTRHD, STATUS), 1285, "S", 315, true, true, false},
    {"fldReconAmt", 1297, "Recon Amt.", 1500, true, true, false},
    {QM_FIELD(QMTRHD, PLINREF), 1354, "Bank Reference", 1500, true, false, false},
    {QM_FIELD(QMTRHD, COMMENTS), 1360, "Comments", 2400, true, false, false},
    {QM_FIELD(QMTRHD, ZQMTMUNIQ), 0, "ID", 600, true, false, false},
    {QM_FIELD(QMTRHD, UNIQUIFIER), 1295, "Uniquifier", 0, false, false, false},
    {QM_FIELD(QMTRHD, ZQUNIQORIG), 0, "", 0, false, false, false},
    {QM_FIELD(QMTRHD, RECONCILED), 0, "", 0, false, false, false},
    {QM_FIELD(QMTRHD, RECONAMNT), 0, "", 0, false, false, false},
    {QM_FIELD(QMTRHD, BANKCODE), 0, "", 0, false, false, false},
};

template <std::size_t N>
std::vector<std::string> FieldsOf(const Column (&columns)[N]) {
  std::vector<std::string> out;
  for (const Column& c : columns) out.emplace_back(c.field);
  return out;
}

std::string Trim(const std::string& text) { return TrimBlanks(text); }

std::int32_t IntOf(const std::string& text) { return std::atoi(Trim(text).c_str()); }

}  // namespace

HistoryScreen::HistoryScreen(const framework::ScreenRow& row, ui::Desktop& desktop,
                             const host::services::LanguageLibraries& libraries)
    : ScreenShell(row, desktop, libraries) {
  Build();
  Initialize();
}

HistoryScreen::~HistoryScreen() = default;

std::string HistoryScreen::ScreenText(std::int32_t number, const char* fallback) const {
  const auto s = screen_resources();
  const std::string text = s != nullptr && number != 0 ? s->GetResString(number) : std::string();
  return text.empty() ? std::string(fallback) : text;
}

std::string HistoryScreen::Msg(std::int32_t number) const {
  return const_cast<HistoryScreen*>(this)->messages().GetMsg(number);
}

// ---- Controls

void HistoryScreen::Build() {
  ui::Form& f = control();
  f.Move(0, 0, kDesignWidth, kDesignHeight);
  set_design_size(static_cast<float>(kDesignWidth), static_cast<float>(kDesignHeight));
  auto source = [&](const char* name, const char* view) {
    auto& ds = f.Make<ui::DataSource>(name, ui::kNoIndex, nullptr);
    ds.Set(ui::props::kViewID, std::string(view));
    return &ds;
  };
  // In the order they are activated.
  bank_ = source("dsQMBANK", QMBANK::kRotoId);
  header_ = source("dsQMRIMPHH", QMRIMPHH::kRotoId);
  lines_source_ = source("dsQMRIMPHD", QMRIMPHD::kRotoId);
  zqdf_ = source("dsQMZQDF", QMZQDF::kRotoId);
  trhd_ = source("dsQMTRHD", QMTRHD::kRotoId);
  search_ = source("dsQMRIMPHD_SEARCH", QMRIMPHD::kRotoId);
  hshd_ = source("dsQMHSHD", QMHSHD::kRotoId);
  zqbk_ = source("dsQMZQBK", QMZQBK::kRotoId);
  groups_source_ = source("dsQMRIMPHM", QMRIMPHM::kRotoId);
  // The lines grid's descriptions: transaction codes and accounts (the
  // account view is chosen at open, by whether General Ledger is active).
  codes_ = source("dsQMZQTC_DESC", QMZQTC::kRotoId);
  accounts_ = source("dsACCOUNT_DESC", GL0001::kRotoId);

  auto field = [&](const char* name, ui::DataSource* ds, const char* bound, double left, double top,
                   double width, double label, ui::Control* frame = nullptr) {
    auto& fe = f.Make<ui::FieldEditControl>(name, ui::kNoIndex, frame);
    fe.Bind(ds, bound);
    fe.Move(left, top, width, 300);
    fe.set_label_width(label);
    fe.ShowButtons(false, false);
    fe.On(ui::events::kError, [this](ui::Event&) { messages().ShowErrors(); });
    return &fe;
  };
  field("fecQMRIMPHH_BANK", header_, QM_FIELD(QMRIMPHH, BANKCODE), 120, 120, 3000, 1100)
      ->ShowButtons(true, false);
  field("fecQMBANK_BANKNAME", bank_, QM_FIELD(QMBANK, BANKNAME), 3240, 120, 4500, 0)
      ->Set(ui::props::kEnabled, false);
  f.Add(ui::ControlKind::kLabel, "lblSequence").Move(120, 510, 1100, 285);
  f.Item("lblSequence").Set(ui::props::kCaption, std::string("Sequence"));
  field("fecQMRIMPHH_SEQUENCE", header_, QM_FIELD(QMRIMPHH, SEQUENCENO), 1220, 480, 1900, 0)
      ->ShowButtons(true, false);
  for (int i = 0; i < 4; ++i) {
    ui::Control& b = f.Add(ui::ControlKind::kCommandButton, kSteps[i].first);
    b.Move(3240 + i * 570, 480, 540, 300);
    b.Set(ui::props::kCaption, std::string(kSteps[i].second));
    b.On(ui::events::kClick, [this, i](ui::Event&) { StepSequence(i); });
  }
  f.Item("fecQMRIMPHH_BANK").Set(ui::props::kCaption, std::string("Bank"));
  field("fecQMRIMPHH_DATETO", header_, QM_FIELD(QMRIMPHH, PLINDATETO), 5640, 480, 2400, 1000)
      ->Set(ui::props::kEnabled, false);
  f.Item("fecQMRIMPHH_DATETO").Set(ui::props::kCaption, std::string("Date To"));

  // The import frame: lists, category, search, Show Quillmark, balances.
  ui::Control& import = f.Add(ui::ControlKind::kFrame, "frameImport");
  import.Move(kGap, kImportTop, kDesignWidth - 2 * kGap, kBarTop - 100 - kImportTop);
  auto list = [&](const char* name, double left, double top, double width) {
    f.Add(ui::ControlKind::kComboBox, name, ui::kNoIndex, &import).Move(left, top, width, 315);
  };
  const double row1 = kImportTop + 300, row2 = kImportTop + 720, row3 = kImportTop + 1080;
  list("lOptions", 225, row1, 2700);
  f.Add(ui::ControlKind::kLabel, "lblBy", ui::kNoIndex, &import).Move(3000, row1 + 30, 700, 285);
  list("lSort", 3700, row1, 1700);
  list("lOrder_QMRIMP", 5450, row1, 1500);
  f.Item("lOrder_QMRIMP").items() = {"Ascending", "Descending"};
  auto& category = f.Make<ui::FieldEditControl>("fecQMZQDF_CATEGORY", ui::kNoIndex, &import);
  category.Bind(zqdf_, QM_FIELD(QMZQDF, CATEGORY));
  category.set_label_width(900);
  category.ShowButtons(true, false);
  category.Move(225, row2, 3000, 300);
  ui::Control& go = f.Add(ui::ControlKind::kCommandButton, "cmdGo", ui::kNoIndex, &import);
  go.Move(3300, row2 - 15, 600, 330);
  go.Set(ui::props::kCaption, std::string("Go"));
  auto& search = f.Make<ui::FieldEditControl>("fecQMRIMP_SEARCH", ui::kNoIndex, &import);
  search.Bind(search_, QM_FIELD(QMRIMPHD, REFERENCE));
  search.set_label_width(0);
  search.ShowButtons(true, false);
  search.Move(4000, row2, 2000, 300);
  f.Add(ui::ControlKind::kCheckBox, "chkFillQM", ui::kNoIndex, &import).Move(225, row3, 2500, 285);
  ui::Control& panel = f.Add(ui::ControlKind::kPictureBox, "pnlBalances", ui::kNoIndex, &import);
  const double left = kDesignWidth - 2 * kGap - 120 - 3400;
  panel.Move(left, row1 - 60, 3400, 700);
  for (int i : {1, 3}) {
    const double top = row1 + (i == 1 ? 0 : 300);
    f.Add(ui::ControlKind::kLabel, "lblBalances", i, &panel).Move(left + 100, top, 1300, 240);
    f.Add(ui::ControlKind::kLabel, "Amt", i, &panel).Move(left + 1450, top, 1850, 240);
  }
  BuildGrids();
  f.Add(ui::ControlKind::kCommandButton, kPrintButton).Move(kGap, kButtonTop, kButtonW, kButtonH);
  f.Item(framework::kCloseButton)
      .Move(kDesignWidth - kGap - kButtonW, kButtonTop, kButtonW, kButtonH);
  splitter_ = std::make_unique<ui::Splitter>(desktop().pixels());
  Wire();
}

void HistoryScreen::BuildGrids() {
  ui::Form& f = control();
  ui::Control& import = f.Item("frameImport");
  const double width = kDesignWidth - 2 * kGap - 270;
  groups_ = &f.Make<ui::ViewGrid>("avlcQMRIMPHM", ui::kNoIndex, &import);
  groups_->Move(135 + kGap, kGridTop, width, kGroupHeight);
  groups_->Set(ui::props::kVisible, false);
  groups_->Bind(groups_source_, FieldsOf(kGroupColumns));
  lines_ = &f.Make<ui::ViewGrid>("avlcQMRIMPHD", ui::kNoIndex, &import);
  lines_->Move(135 + kGap, kGridTop, width, kBarTop - 100 - 65 - kGridTop);
  lines_->Bind(lines_source_, FieldsOf(kLineColumns));
  f.Add(ui::ControlKind::kPictureBox, "pnlSplitter").Move(kGap, kBarTop, kDesignWidth - 2 * kGap, kSplitterH);
  ui::Control& cash = f.Add(ui::ControlKind::kFrame, "frameQuillmark");
  const double cash_top = kBarTop + 45;
  cash.Move(kGap, cash_top, kDesignWidth - 2 * kGap, kButtonTop - 90 - cash_top);
  transactions_ = &f.Make<ui::ViewGrid>("avlcQMTRHD", ui::kNoIndex, &cash);
  transactions_->Move(135 + kGap, cash_top + 300, width, kButtonTop - 90 - cash_top - 300 - 120);
  for (ui::ViewGrid* g : {lines_, groups_, transactions_}) g->Set(ui::props::kReadOnly, true);
  // The cash book grid is bound to QM0018 until a line's transactions are
  // read from the history headers (SelectHistoryTransactions).
  transactions_->Bind(trhd_, FieldsOf(kTransactionColumns));
}

namespace {
template <std::size_t N, typename Text>
void SetupColumns(ui::ViewGrid& grid, const Column (&columns)[N], const Text& text) {
  int col = 1;
  for (const Column& c : columns) {
    ui::GridColumn& column = grid.Column(c.field);
    column.caption = c.heading == 0 ? std::string(c.fallback) : text(c.heading, c.fallback);
    column.visible = c.shown;
    column.editable = false;
    column.computed = c.computed;
    column.width = c.width;
    if (c.button) grid.SetCellButton(col, "", 0);
    ++col;
  }
}
}  // namespace

void HistoryScreen::BindTransactions(bool history) {
  history_ = history;
  transactions_->Bind(history ? hshd_ : trhd_, FieldsOf(kTransactionColumns));
  SetupColumns(*transactions_, kTransactionColumns, [this](std::int32_t n, const char* f) { return ScreenText(n, f); });
  transactions_->Column(QM_FIELD(QMTRHD, SWUSED)).computed = history;
}

void HistoryScreen::SetColumns() {
  const auto text = [this](std::int32_t n, const char* f) { return ScreenText(n, f); };
  SetupColumns(*lines_, kLineColumns, text);
  SetupColumns(*groups_, kGroupColumns, text);
  SetupColumns(*transactions_, kTransactionColumns, text);
  const auto& apps = main().applications();
  const std::pair<std::int32_t, const char*> misc =
      apps.ar && apps.ap ? std::pair{1311, "Misc/Vend/Cust"}
      : apps.ap          ? std::pair{1315, "Misc/Vendor"}
      : apps.ar          ? std::pair{1316, "Misc/Customer"}
                         : std::pair{1317, "Misc.Code"};
  lines_->Column(QM_FIELD(QMRIMPHD, MISCCODE)).caption = ScreenText(misc.first, misc.second);
  if (!apps.ar && !apps.ap) {
    ShowColumn(QM_FIELD(QMRIMPHD, AUTOALLOC), false);
    ShowColumn(QM_FIELD(QMRIMPHD, ENTRYTYPE), false);
  }
}

void HistoryScreen::Wire() {
  ui::Form& f = control();
  f.Item(kPrintButton).On(ui::events::kClick, [this](ui::Event&) { PrintCommand(); });
  const auto option_picked = [this] {
    if (loading_) return;
    transactions_->ClearRows();
    for (const char* field : {QM_FIELD(QMRIMPHD, AUTONUMBER), QM_FIELD(QMRIMPHD, PREFIX),
                              QM_FIELD(QMRIMPHD, NEXTNUMBER)})
      ShowColumn(field, true);
    ApplyLinesOption();
  };
  const auto sort_picked = [this] {
    if (loading_) return;
    transactions_->ClearRows();
    LoadHistoryLines(std::max(0, ListIndex("lOptions")) == kHistoryMultiple);
  };
  // A list answers a pick (Click) and a text typed or chosen (Change: the
  // entry of that text becomes the list's position).
  for (const auto& [name, picked] : {std::pair<const char*, std::function<void()>>{"lOptions", option_picked},
                                     {"lSort", sort_picked},
                                     {"lOrder_QMRIMP", std::function<void()>{}}}) {
    ui::Control& list = f.Item(name);
    if (picked) list.On(ui::events::kClick, [picked](ui::Event&) { picked(); });
    list.On(ui::events::kChange, [this, &list, name = std::string(name), picked](ui::Event&) {
      if (loading_) return;
      const auto& items = list.items();
      const auto at = std::find(items.begin(), items.end(), list.Get(ui::props::kText).Text());
      if (at == items.end()) return;
      SetListIndex(name.c_str(), static_cast<int>(at - items.begin()));
      if (picked) picked();
    });
  }
  f.Item("cmdGo").On(ui::events::kClick, [this](ui::Event&) { ApplyCategoryFilter(false); });
  f.Item("chkFillQM").On(ui::events::kClick, [this](ui::Event&) { ShowQuillmarkClicked(); });
  ui::Control& bar = f.Item("pnlSplitter");
  bar.On(ui::events::kMouseDown, [this](ui::Event&) { SplitterDown(); });
  bar.On(ui::events::kMouseMove, [this](ui::Event&) { splitter_->DragMove(); });
  bar.On(ui::events::kMouseUp, [this](ui::Event&) { SplitterUp(); });

  header_->On(ui::events::kOnRecordChanged, [this](ui::Event& e) { HeaderChanged(e); });
  f.Item("fecQMRIMPHH_SEQUENCE").On(ui::events::kButtonClick, [this](ui::Event& e) {
    if (e.args.empty() || e.args[0].Int() != ui::kButtonFinder) return;
    auto& c = static_cast<ui::FieldEditControl&>(control().Item("fecQMRIMPHH_SEQUENCE"));
    c.finder().ViewID = QMRIMPHH::kRotoId;
    c.finder().Filter = "BANKCODE = " + FilterQuote(bank_code_);
    c.finder().InitKeyType = 3;
    c.finder().InitKeyValue = {Value(bank_code_), Value(sequence())};
  });
  f.Item("fecQMRIMPHH_BANK").On(ui::events::kButtonClick, [this](ui::Event& e) {
    if (e.args.empty() || e.args[0].Int() != ui::kButtonFinder) return;
    static_cast<ui::FieldEditControl&>(control().Item("fecQMRIMPHH_BANK")).finder().ViewID =
        QMBANK::kRotoId;
  });
  f.Item("fecQMZQDF_CATEGORY").On(ui::events::kButtonClick, [this](ui::Event& e) {
    if (e.args.empty() || e.args[0].Int() != ui::kButtonFinder) return;
    ui::Finder& finder = static_cast<ui::FieldEditControl&>(control().Item("fecQMZQDF_CATEGORY")).finder();
    finder.ViewID = QMZQDF::kRotoId;
    finder.Filter = "DFAULTCODE  = " + FilterQuote(rules_template_) + " AND BANKNO  = " +
                    std::to_string(bank_number_) + " AND TRANSCODE = " + FilterQuote("DEFAULTCODE");
  });
  zqdf_->On(ui::events::kOnRecordChanged, [this](ui::Event& e) {
    if (setting_up_ || e.args.empty()) return;
    if (e.args[0].Int() == ui::kReasonField && e.args.size() > 1 &&
        e.args[1].Text() == QM_FIELD(QMRIMPHD, CATEGORY))
      ApplyCategoryFilter(false);
  });
  f.Item("fecQMRIMP_SEARCH").On(ui::events::kButtonClick, [this](ui::Event& e) {
    if (e.args.empty() || e.args[0].Int() != ui::kButtonFinder) return;
    ui::Finder& finder = static_cast<ui::FieldEditControl&>(control().Item("fecQMRIMP_SEARCH")).finder();
    finder.ViewID = QMRIMPHD::kRotoId;
    finder.Order = 0;
    finder.DisplayFieldIDs = {4, 93, 5, 91, 6, 11, 13, 14, 26};
    finder.ReturnFieldIDs = {4};
    finder.Filter = "BANKCODE  = " + FilterQuote(bank_code_) + " AND SEQUENCENO = " +
                    std::to_string(sequence());
    finder.InitKeyType = 3;
    finder.InitKeyValue = {Value(bank_code_), Value(sequence()),
                           Value(LineInt(QM_FIELD(QMRIMPHD, COUNTER)))};
  });
  search_->On(ui::events::kOnRecordChanged, [this](ui::Event& e) {
    // A line picked in the search finder: the grid moves to it.
    if (loading_ || e.args.size() < 2 || e.args[0].Int() != ui::kReasonField ||
        e.args[1].Text() != QM_FIELD(QMRIMPHD, REFERENCE))
      return;
    const std::string wanted = Trim(search_->FieldValue(QM_FIELD(QMRIMPHD, REFERENCE)).Text());
    const int col = lines_->ColumnOf(QM_FIELD(QMRIMPHD, REFERENCE));
    for (int row = 1; row <= lines_->RowCount(); ++row) {
      if (Trim(lines_->FieldText(row, col)) == wanted) {
        lines_->SelectRow(row);
        break;
      }
    }
  });

  lines_->On(ui::events::kCellText, [this](ui::Event& e) { LineText(e); });
  lines_->On(ui::events::kCellFormat, [this](ui::Event& e) { LineFormat(e); });
  lines_->On(ui::events::kRowChanged, [this](ui::Event&) {
    if (loading_) return;
    transactions_->ClearRows();
    ShowTransactionsForLine(true);
  });
  lines_->On(ui::events::kKeyPress, [this](ui::Event& e) {
    if (e.args.empty() || e.args[0].Int() != kKeyF9) return;
    e.args[0] = 0;
    ShowLineDetails();
  });
  auto line_drill = [this](ui::Event& e) {
    if (e.args.size() < 3 || lines_->Empty()) return;
    const std::string field = e.args[2].Text();
    if (field == QM_FIELD(QMRIMPHD, CATEGORY))
      OpenRulesForLine();
    else if (field == "fldBatchidEntryno") GotoQMEntry();
    else if (field == QM_FIELD(QMRIMPHD, MTMUNIQ) && LineInt(QM_FIELD(QMRIMPHD, MTMUNIQ)) != 0)
      ShowMultipleMatch(LineInt(QM_FIELD(QMRIMPHD, MTMUNIQ)));
  };
  lines_->On(ui::events::kCellButtonClick, line_drill);
  lines_->On(ui::events::kCellClick, [this, line_drill](ui::Event& e) {
    // A click opens the batch entry and the group; the rules open from the
    // category's button only.
    if (e.args.size() > 2 && e.args[2].Text() == QM_FIELD(QMRIMPHD, CATEGORY)) return;
    line_drill(e);
  });
  groups_->On(ui::events::kCellText, [this](ui::Event& e) { GroupText(e); });
  groups_->On(ui::events::kCellFormat, [this](ui::Event& e) { GroupFormat(e); });
  groups_->On(ui::events::kRowChanged, [this](ui::Event&) {
    if (loading_ || setting_up_) return;
    LoadHistoryLines(true);
    RefreshGroupTransactions();
  });
  auto group_drill = [this](ui::Event& e) {
    if (e.args.size() < 3 || groups_->Empty() || e.args[2].Text() != QM_FIELD(QMRIMPHD, UNIQUIFIER))
      return;
    const std::int32_t group = groups_source_->FieldValue(QM_FIELD(QMRIMPHM, UNIQUIFIER)).Int();
    if (group != 0) ShowMultipleMatch(group);
  };
  groups_->On(ui::events::kCellButtonClick, group_drill);
  groups_->On(ui::events::kCellClick, group_drill);
  transactions_->On(ui::events::kCellText, [this](ui::Event& e) { TransactionText(e); });
  transactions_->On(ui::events::kCellFormat, [this](ui::Event& e) { TransactionFormat(e); });
  auto transaction_drill = [this](ui::Event& e) {
    if (e.args.size() < 3 || transactions_->Empty()) return;
    const std::string field = e.args[2].Text();
    if (field == QM_FIELD(QMRIMPHD, REFERENCE)) {
      OpenTransactionDetails();
    } else if (field == QM_FIELD(QMHSHD, ZQMTMUNIQ)) {
      const std::int32_t group = IntOf(TransactionField(QM_FIELD(QMHSHD, ZQMTMUNIQ)));
      if (group != 0) ShowMultipleMatch(group);
    }
  };
  transactions_->On(ui::events::kCellButtonClick, transaction_drill);
  transactions_->On(ui::events::kCellClick, [transaction_drill](ui::Event& e) {
    if (e.args.size() > 2 && e.args[2].Text() == QM_FIELD(QMHSHD, ZQMTMUNIQ)) transaction_drill(e);
  });
  transactions_->On(ui::events::kZoom, [this](ui::Event&) {
    const int col = transactions_->current_col();
    if (col >= 1 && transactions_->column_list()[static_cast<std::size_t>(col - 1)].field ==
                        QM_FIELD(QMRIMPHD, REFERENCE))
      OpenTransactionDetails();
  });
}

// ---- Hooks

void HistoryScreen::OpenDataSources() {
  try {
    if (UISession() != nullptr) UISession()->RegisterSessionWindow(control().window(), "QMPLIN");
    for (ui::DataSource* ds : {bank_, header_, lines_source_, zqdf_, trhd_, search_, hshd_, zqbk_,
                               groups_source_}) {
      ds->Set(ui::props::kProgramName, std::string(kProgram));
      ds->SetSession(&UISession()->session(), company_link()->handle());
      if (!ds->active()) ds->Set(ui::props::kActive, true);
    }
    for (ui::DataSource* ds : {bank_, header_, lines_source_, zqdf_, search_, groups_source_})
      for (std::int32_t i = 1, n = ds->Fields().Count(); i <= n; ++i)
        ds->Fields().Item(Value(i)).notify = true;
    // A description that cannot be read leaves its cells empty.
    accounts_->Set(ui::props::kViewID,
                   std::string(main().applications().gl ? GL0001::kRotoId : QMACCT::kRotoId));
    for (ui::DataSource* ds : {codes_, accounts_}) {
      try {
        ds->Set(ui::props::kProgramName, std::string(kProgram));
        ds->SetSession(&UISession()->session(), company_link()->handle());
        if (!ds->active()) ds->Set(ui::props::kActive, true);
      } catch (const ui::UiException&) {
        messages().ClearErrors();
      }
    }
    zqdf_->Put(QM_FIELD(QMZQDF, CATEGORY), Value(std::string()), false);
  } catch (...) {
    CleanUpFailedOpen();
    CloseDataSources();
    throw;
  }
}

void HistoryScreen::CloseDataSources() {
  for (ui::DataSource* ds : {bank_, header_, lines_source_, zqdf_, trhd_, search_, hshd_, zqbk_,
                             groups_source_, codes_, accounts_}) {
    try {
      if (ds != nullptr && ds->active()) ds->Set(ui::props::kActive, false);
    } catch (const ui::UiException&) {
    }
  }
  descriptions_.clear();
}

void HistoryScreen::ReleaseUIGlobals() {
  try {
    main().MainUnload();
  } catch (...) {
  }
}

bool HistoryScreen::CheckUISecurity() {
  if (!ScreenShell::CheckUISecurity()) return false;
  const bool admin = customize_allowed();
  export_right_ = admin || HasSecurity("QMEXPORT");
  lock_right_ = admin || HasSecurity("QMLOCKR");
  return true;
}

void HistoryScreen::InitControlStates() {
  ScreenShell::InitControlStates();
  for (const char* item : {"mnuFile_Import", "popmnuFile_Import", "mnuFile_PrintSetup",
                           "popmnuFile_PrintSetup"})
    SetShown(item, false);
  for (const char* item : {"mnuFile_Print", "popmnuFile_Print", kPrintButton, "mnuFile_Export",
                           "popmnuFile_Export", "mnuFile_Import", "popmnuFile_Import"})
    Enable(item, false);
  ShowGroups(false);
}

void HistoryScreen::StartUIApp() {
  if (!SharedStart()) return;
  SetupHistoryScreen();
  for (const char* item : {"mnuFile_Export", "popmnuFile_Export"}) Enable(item, export_right_);
}

void HistoryScreen::LocalizeUIControls() {
  LocalizeFileMenuItems();
  if (const auto t = template_resources(); t != nullptr)
    control().Item(kPrintButton).Set(ui::props::kCaption, t->GetResString(1029));
}

void HistoryScreen::InitLayoutTable() {
  AnchorControl(control().Item(framework::kCloseButton), 15);
  AnchorControl(control().Item(kPrintButton), 12);
  set_layout_ready(true);
}

void HistoryScreen::ClearScreenCaptions() {
  ClearFileMenuItemCaptions();
  control().Item(kPrintButton).Set(ui::props::kCaption, std::string());
}

void HistoryScreen::qmDoSave() { messages().ShowErrors(); }

void HistoryScreen::DoPrint() {
  Launch("QM6400", HistoryPrintKey(Trim(header_->FieldValue(QM_FIELD(QMRIMPHH, BANKCODE)).Text()),
                                   rules_template_, sequence()));
}

void HistoryScreen::mnuFile_Export() {
  if (!MayCloseCheck() || !export_right_) return;
  Export();
}

void HistoryScreen::Export() {
  std::int32_t before = 0;
  FireBeforeCtlClick("", "mnuFile_Export", &before);
  if (before == 1) return;
  const framework::ScreenServices services = this->services();
  host::impexp::ImportExport io;
  if (services.session != nullptr && services.company_link != nullptr &&
      io.Open(services.session->session(), services.company_link->handle())) {
    io.AddView(QMRIMPHH::kRotoId, "", host::impexp::kRoot);
    io.AddView(QMRIMPHD::kRotoId, QMRIMPHH::kRotoId, host::impexp::kRows);
    io.SetKey(bank_code_);
    io.SetRight("QMEXPORT");
    io.ExportWithDialog(desktop(), control().window());
  }
  io.Close();
  messages().ShowErrors();
  FireAfterCtlClick("", "mnuFile_Export");
}

void HistoryScreen::mnuFile_Import() {
  // Hidden; a host that calls it needs the import right, which the import
  // and export object checks again.
  if (!MayCloseCheck() || !(customize_allowed() || HasSecurity("QMIMPORT"))) return;
  const framework::ScreenServices services = this->services();
  host::impexp::ImportExport io;
  if (services.session != nullptr && services.company_link != nullptr &&
      io.Open(services.session->session(), services.company_link->handle())) {
    io.AddView(QMRIMPHH::kRotoId, "", host::impexp::kRoot);
    io.AddView(QMRIMPHD::kRotoId, QMRIMPHH::kRotoId, host::impexp::kRows | host::impexp::kUpdate);
    io.SetRight("QMIMPORT");
    io.ImportWithDialog(desktop(), control().window());
  }
  io.Close();
  messages().ShowErrors();
}

void HistoryScreen::AfterResize() {
  LayoutFrames();
}

// ---- Start-up

void HistoryScreen::SetupHistoryScreen() {
  first_load_ = loading_ = setting_up_ = true;
  ui::Form& f = control();
  SetShown("pnlSplitter", false);
  frame_caption_ = Msg(24049);
  f.Item("frameQuillmark").Set(ui::props::kCaption, frame_caption_);
  f.Item("lblBy").Set(ui::props::kCaption, Msg(24050));
  f.Item("chkFillQM").Set(ui::props::kCaption, Msg(24055));
  f.Item("lblBalances", 1).Set(ui::props::kCaption, Msg(24074));
  f.Item("lblBalances", 3).Set(ui::props::kCaption, Msg(24076));
  f.Item("fecQMZQDF_CATEGORY").Set(ui::props::kCaption, Msg(24060));
  f.Item(framework::kCloseButton).Set(ui::props::kCaption, Msg(24078));
  text_yes_ = ScreenText(1351, "Yes");
  text_used_ = ScreenText(1358, "Used");
  ReadObjectKey();
  SetColumns();
  const bool loaded = LoadBankAndSequence();
  if (!loaded) messages().ShowErrors();
  for (const char* item : {"mnuFile_Print", "popmnuFile_Print", kPrintButton}) Enable(item, loaded);
  FillOptionLists();
  for (const char* name : {"lOptions", "lSort", "lOrder_QMRIMP"}) SetListIndex(name, 0);
  for (const char* field : {QM_FIELD(QMRIMPHD, TAXGROUP), QM_FIELD(QMRIMPHD, CLASSTYPE),
                            QM_FIELD(QMRIMPHD, TAXCLASS1), QM_FIELD(QMRIMPHD, SWTAXINCL1)})
    ShowColumn(field, tax_tracking_);
  try {
    zqbk_->Put(QM_FIELD(QMZQBK, BANKNO), Value(static_cast<std::int32_t>(bank_number_)), false);
    if (zqbk_->Read())
      ShowColumn(QM_FIELD(QMRIMPHD, STMTNO),
                 zqbk_->FieldValue(QM_FIELD(QMZQBK, LENSTMTNO)).Int() > 0);
  } catch (const ui::UiException&) {
    messages().ClearErrors();
  }
  loading_ = false;
  LoadHistoryLines(false);
  ShowBalances();
  loading_ = true;
  setting_up_ = false;
  try {
    zqdf_->FilterSelect("DFAULTCODE  = " + FilterQuote(rules_template_) + " AND BANKNO  = " +
                            std::to_string(bank_number_) + " AND TRANSCODE = " +
                            FilterQuote("DEFAULTCODE"),
                        true, 0, 2);
  } catch (const ui::UiException&) {
    messages().ClearErrors();
  }
  SetShown("frameQuillmark", false);
  LayoutFrames();
  loading_ = false;
}

void HistoryScreen::ReadObjectKey() {
  const HistoryScreenKey key = ParseHistoryScreenKey(ObjectKey);
  for_transaction_ = key.kind == HistoryScreenKey::Kind::kTransaction;
  transaction_uniquifier_ = key.uniquifier;
  key_sequence_ = key.kind == HistoryScreenKey::Kind::kSequence ? key.sequence : -1;
  std::string bank = key.bank;
  if (bank.empty()) {
    // No bank named: the user's default bank (the bank view's command 1).
    try {
      bank_->Put(QM_FIELD(QMBANK, PROCESSCMD), Value(1), false);
      bank_->Process();
      bank_->Put(QM_FIELD(QMBANK, PROCESSCMD), Value(0), false);
      bank = Trim(bank_->FieldValue(QM_FIELD(QMBANK, BANKCODE)).Text());
    } catch (const ui::UiException&) {
      messages().ClearErrors();
    }
  }
  bank_code_ = bank;
  ReadBank(bank_code_);
}

bool HistoryScreen::ReadBank(const std::string& code) {
  try {
    bank_->Put(QM_FIELD(QMBANK, BANKCODE), Value(host::core::Fixed(code, kBankCodeSize)), false);
    const bool found = bank_->Read();
    if (found) decimals_ = bank_->FieldValue(QM_FIELD(QMBANK, BANKNODEC)).Int();
    return found;
  } catch (const ui::UiException&) {
    messages().ClearErrors();
    return false;
  }
}

bool HistoryScreen::LoadBankAndSequence() {
  allowed_ = false;
  std::int32_t wanted = key_sequence_ > 0 ? key_sequence_ : 0;
  try {
    if (for_transaction_) {
      search_->FilterSelect("BANKCODE = " + FilterQuote(bank_code_) +
                                " AND ORIGCOUNT > 0 AND UNIQUIFIER = " +
                                std::to_string(transaction_uniquifier_),
                            true, 6, 1);
      if (search_->FilterFetch(false))
        wanted = search_->FieldValue(QM_FIELD(QMRIMPHD, SEQUENCENO)).Int();
    }
    bool found = false;
    const std::string bank_filter = "BANKCODE = " + FilterQuote(bank_code_);
    if (wanted > 0) {
      header_->FilterSelect(bank_filter + " AND SEQUENCENO = " + std::to_string(wanted), true, 0, 1);
      found = header_->FilterFetch(false);
    } else {
      // No import named: the bank's latest.
      header_->FilterSelect(bank_filter, false, 0, 1);
      found = header_->FilterFetch(false);
    }
    if (!found || header_->LastReturnCode() != 0) {
      header_->Init();
      ShowNothing();
      return false;
    }
    bank_code_ = Trim(header_->FieldValue(QM_FIELD(QMRIMPHH, BANKCODE)).Text());
    if (!ReadBank(bank_code_)) {
      ShowNothing();
      return false;
    }
  } catch (const ui::UiException&) {
    ShowNothing();
    return false;
  }
  // The password of a protected bank, whatever named it.
  allowed_ = CheckBankPassword();
  if (!allowed_) {
    ShowNothing();
    return false;
  }
  LoadBankSettings();
  ShowBalances();
  return true;
}

bool HistoryScreen::CheckBankPassword() {
  if (!main().applications().security_on) return true;
  try {
    if (bank_->FieldValue(QM_FIELD(QMBANK, SWPWACTIVE)).Int() == 0) return true;
  } catch (const ui::UiException&) {
    messages().ClearErrors();
    return true;
  }
  // framework's check: the bank record's SWBNKPW says whether the user is
  // asked; the typed text is verified by the bank view and never kept.
  const std::string name = bank_code_;
  const bool given = framework::BankPasswordGiven(services(), *bank_, name);
  if (!given) {
    try {
      bank_->Init();
    } catch (const ui::UiException&) {
      messages().ClearErrors();
    }
  }
  return given;
}

void HistoryScreen::ShowNothing() {
  allowed_ = false;
  try {
    header_->Init();
    header_->Put(QM_FIELD(QMRIMPHH, SEQUENCENO), Value(0), false);
  } catch (const ui::UiException&) {
    messages().ClearErrors();
  }
  for (ui::ViewGrid* g : {lines_, groups_, transactions_}) g->ClearRows();
  balances_ = {};
  ShowBalances();
}

void HistoryScreen::LoadBankSettings() {
  try {
    bank_number_ = static_cast<std::int16_t>(header_->FieldValue(QM_FIELD(QMRIMPHH, BANKNO)).Int());
    rules_template_ = Trim(header_->FieldValue(QM_FIELD(QMRIMPHH, DFAULTCODE)).Text());
    tax_tracking_ = bank_->FieldValue(QM_FIELD(QMBANK, SWTAXTRACK)).Int() != 0;
  } catch (const ui::UiException&) {
    messages().ClearErrors();
  }
}

void HistoryScreen::ShowBalances() {
  try {
    if (bank_->active()) currency_ = Trim(bank_->FieldValue(QM_FIELD(QMBANK, CODECURN)).Text());
  } catch (const ui::UiException&) {
    messages().ClearErrors();
  }
  if (lines_->Empty() || !allowed_) {
    balances_ = {};
  } else {
    try {
      balances_.book = AmountUnits(header_->FieldValue(QM_FIELD(QMRIMPHH, BALRUNCURR)).Text());
      balances_.bank = AmountUnits(header_->FieldValue(QM_FIELD(QMRIMPHH, BALRUNBANK)).Text());
      balances_.imported = AmountUnits(header_->FieldValue(QM_FIELD(QMRIMPHH, PLINIMP)).Text());
      balances_.matched = AmountUnits(header_->FieldValue(QM_FIELD(QMRIMPHH, PLINMATCH)).Text());
      balances_.previous = AmountUnits(header_->FieldValue(QM_FIELD(QMRIMPHH, PLINPREV)).Text());
      const std::string functional = Trim(main().company().functional_currency);
      ShowColumn(QM_FIELD(QMRIMPHD, BT2GLRATE),
                 !functional.empty() && !currency_.empty() && currency_ != functional);
      LoadBankSettings();
    } catch (const ui::UiException&) {
      messages().ClearErrors();
    }
  }
  // The bank's decimals directly: a put into a line's STMTAMOUNT would
  // raise that line's field events.
  control().Item("Amt", 1).Set(ui::props::kCaption, UnitsText(balances_.imported, decimals_));
  control().Item("Amt", 3).Set(ui::props::kCaption, UnitsText(balances_.bank, decimals_));
}

std::string HistoryScreen::ImportedText() const {
  return control().Item("Amt", 1).Get(ui::props::kCaption).Text();
}
std::string HistoryScreen::BankText() const {
  return control().Item("Amt", 3).Get(ui::props::kCaption).Text();
}

void HistoryScreen::FillOptionLists() {
  control().Item("lOptions").items() = ListCells(Msg(24093), 7);
  control().Item("lSort").items() = ListCells(Msg(24020), 8);
}

std::int32_t HistoryScreen::sequence() const {
  try {
    return header_->active() ? header_->FieldValue(QM_FIELD(QMRIMPHH, SEQUENCENO)).Int() : 0;
  } catch (const ui::UiException&) {
    return 0;
  }
}

// ---- The import shown

void HistoryScreen::HeaderChanged(ui::Event& e) {
  if (loading_ || e.args.empty()) return;
  const std::int32_t reason = e.args[0].Int();
  const std::string field = e.args.size() > 1 ? e.args[1].Text() : std::string();
  if (reason == ui::kReasonField && field == QM_FIELD(QMRIMPHD, BANKCODE)) {
    BankTyped();
  } else if (reason == ui::kReasonField && field == QM_FIELD(QMRIMPHD, SEQUENCENO)) {
    // A typed sequence: that import of the screen's bank.
    loading_ = true;
    const std::int32_t typed = sequence();
    bool found = false;
    try {
      header_->Put(QM_FIELD(QMRIMPHH, BANKCODE),
                   Value(host::core::Fixed(bank_code_, kBankCodeSize)), false);
      header_->Put(QM_FIELD(QMRIMPHH, SEQUENCENO), Value(typed), false);
      found = header_->Read();
    } catch (const ui::UiException&) {
      messages().ShowErrors();
    }
    loading_ = false;
    if (found && allowed_) {
      LoadHistoryLines(false);
    } else {
      for (ui::ViewGrid* g : {lines_, groups_, transactions_}) g->ClearRows();
    }
    ShowBalances();
  }
  if (header_->LastReturnCode() != 0) messages().ShowErrors();
}

void HistoryScreen::BankTyped() {
  const std::string typed = Trim(header_->FieldValue(QM_FIELD(QMRIMPHH, BANKCODE)).Text());
  if (typed.empty() || typed == bank_code_) return;
  loading_ = true;
  bank_code_ = typed;
  key_sequence_ = -1;
  for_transaction_ = false;
  const bool known = ReadBank(typed);
  bool loaded = false;
  if (known) loaded = LoadBankAndSequence();
  if (!known) {
    messages().ShowErrors();
    ShowNothing();
  }
  if (!loaded) bank_code_ = allowed_ ? bank_code_ : std::string();
  SetListIndex("lOptions", 0);
  loading_ = false;
  if (loaded) {
    LoadHistoryLines(false);
    ShowBalances();
  }
}

void HistoryScreen::StepSequence(int how) {
  if (loading_ || bank_code_.empty() || !allowed_) return;
  SetListIndex("lOptions", 0);
  loading_ = true;
  const std::int32_t current = sequence();
  const std::string bank = "BANKCODE = " + FilterQuote(bank_code_);
  bool moved = false;
  try {
    // Every move stays among the screen bank's imports.
    switch (how) {
      case 0: header_->FilterSelect(bank, true, 0, 1); break;
      case 1: header_->FilterSelect(bank + " AND SEQUENCENO < " + std::to_string(current), false, 0, 1); break;
      case 2: header_->FilterSelect(bank + " AND SEQUENCENO > " + std::to_string(current), true, 0, 1); break;
      default: header_->FilterSelect(bank, false, 0, 1); break;
    }
    moved = header_->FilterFetch(false);
    if (!moved) {
      header_->Put(QM_FIELD(QMRIMPHH, BANKCODE),
                   Value(host::core::Fixed(bank_code_, kBankCodeSize)), false);
      header_->Put(QM_FIELD(QMRIMPHH, SEQUENCENO), Value(current), false);
      header_->Read();
    }
  } catch (const ui::UiException&) {
    messages().ShowErrors();
  }
  loading_ = false;
  if (moved) {
    ApplyLinesOption();
    ShowBalances();
  }
}

// ---- Lines

void HistoryScreen::RefreshLinesGrid() {
  try {
    lines_source_->Set(ui::props::kSystemAccess, 10);
  } catch (const ui::UiException&) {
  }
  lines_->Refresh();
  try {
    lines_source_->Set(ui::props::kSystemAccess, 0);
  } catch (const ui::UiException&) {
  }
}

void HistoryScreen::LoadHistoryLines(bool group) {
  ui::Form& f = control();
  f.Item("frameQuillmark").Set(ui::props::kCaption, frame_caption_);
  const bool was = loading_;
  loading_ = true;
  lines_->ClearRows();
  transactions_->ClearRows();
  if (!allowed_) {
    loading_ = was;
    return;
  }
  try {
    const int option = std::max(0, ListIndex("lOptions"));
    std::int32_t the_group = 0;
    if (group && !groups_->Empty())
      the_group = groups_source_->FieldValue(QM_FIELD(QMRIMPHM, UNIQUIFIER)).Int();
    std::string category;
    try {
      category = Trim(zqdf_->FieldValue(QM_FIELD(QMZQDF, CATEGORY)).Text());
    } catch (const ui::UiException&) {
      messages().ClearErrors();
    }
    line_filter_ = HistoryLinesFilter(bank_code_, sequence(), option, the_group, category);
    line_order_ = HistoryLinesOrder(option, std::max(0, ListIndex("lSort")));
    lines_source_->Set(ui::props::kOrder, line_order_);
    lines_source_->Browse(line_filter_, ListIndex("lOrder_QMRIMP") <= 0);
    RefreshLinesGrid();
    if (!lines_->Empty()) lines_->SelectRow(1);
    if (first_load_ && for_transaction_) {
      // The line matched with the launching transaction, once.
      const int col = lines_->ColumnOf(QM_FIELD(QMRIMPHD, UNIQUIFIER));
      for (int row = 1; row <= lines_->RowCount(); ++row) {
        if (IntOf(lines_->FieldText(row, col)) == transaction_uniquifier_ &&
            IntOf(lines_->FieldText(row, lines_->ColumnOf(QM_FIELD(QMRIMPHD, ORIGCOUNT)))) > 0) {
          lines_->SelectRow(row);
          break;
        }
      }
    }
    first_load_ = false;
    loading_ = was;
    if (!lines_->Empty()) ShowTransactionsForLine(true);
  } catch (const ui::UiException& e) {
    loading_ = was;
    messages().ClearErrors();
    messages().ShowInfoMsg(messages().GetMsg(kSetupError, std::string(e.what())));
  }
}

void HistoryScreen::ApplyLinesOption() {
  ui::Form& f = control();
  for (ui::ViewGrid* g : {transactions_, lines_}) g->ClearRows();
  const bool multiple = std::max(0, ListIndex("lOptions")) == kHistoryMultiple;
  ui::Control& import = f.Item("frameImport");
  if (multiple) {
    ShowGroupLayout();
    if (!Ticked("chkFillQM")) {
      f.Item("chkFillQM").Set(ui::props::kValue, 1);
      ShowQuillmarkClicked();
    }
    for (const char* field : {QM_FIELD(QMRIMPHD, SWUSED), QM_FIELD(QMRIMPHD, SWMTMERROR)})
      ShowColumn(field, true);
    for (const char* field : {QM_FIELD(QMRIMPHD, QMREF), QM_FIELD(QMRIMPHD, QMAMOUNT),
                              QM_FIELD(QMRIMPHD, SHOWSTATUS), "fldVariance"})
      ShowColumn(field, false);
    LoadHistoryLines(true);
    if (lines_->Empty()) transactions_->ClearRows();
    else RefreshGroupTransactions();
  } else {
    groups_->ClearRows();
    ShowGroups(false);
    lines_->Move(lines_->Left(), kGridTop, lines_->Width(),
                 import.Top() + import.Height() - 65 - kGridTop);
    ShowColumn(QM_FIELD(QMRIMPHD, SWUSED), false);
    for (const char* field : {QM_FIELD(QMRIMPHD, QMREF), QM_FIELD(QMRIMPHD, QMAMOUNT),
                              QM_FIELD(QMRIMPHD, SHOWSTATUS), "fldVariance"})
      ShowColumn(field, true);
    ShowColumn(QM_FIELD(QMRIMPHD, SWMTMERROR), false);
    LoadHistoryLines(false);
  }
}

void HistoryScreen::ShowGroupLayout() {
  ui::Control& import = control().Item("frameImport");
  ShowGroups(true);
  const double top = kGridTop + kGroupHeight + 100;
  lines_->Move(lines_->Left(), top, lines_->Width(), import.Top() + import.Height() - 65 - top);
  const bool was = setting_up_;
  setting_up_ = true;
  try {
    groups_source_->Set(ui::props::kOrder, 0);
    groups_source_->Browse("BANKCODE = " + FilterQuote(bank_code_) + " AND SEQUENCENO = " +
                               std::to_string(sequence()),
                           true);
    groups_->Refresh();
    if (!groups_->Empty()) {
      groups_->SelectRow(1);
    } else {
      groups_source_->Init();
      lines_->ClearRows();
    }
  } catch (const ui::UiException&) {
    messages().ClearErrors();
  }
  setting_up_ = was;
}

void HistoryScreen::ApplyCategoryFilter(bool fetch) {
  if (setting_up_) return;
  setting_up_ = true;
  transactions_->ClearRows();
  const std::string typed = Trim(zqdf_->FieldValue(QM_FIELD(QMZQDF, CATEGORY)).Text());
  try {
    zqdf_->Put(QM_FIELD(QMZQDF, DFAULTCODE), Value(rules_template_), false);
    zqdf_->Put(QM_FIELD(QMZQDF, BANKNO), Value(static_cast<std::int32_t>(bank_number_)), false);
    zqdf_->Put(QM_FIELD(QMZQDF, TRANSCODE), Value(std::string("DEFAULTCODE")), false);
    zqdf_->Put(QM_FIELD(QMZQDF, CATEGORY), Value(typed), false);
    // A category that does not exist: the lines follow the text as typed.
    if (fetch) zqdf_->Fetch();
    else zqdf_->Read();
    zqdf_->Put(QM_FIELD(QMZQDF, CATEGORY), Value(typed), false);
  } catch (const ui::UiException&) {
  }
  messages().ClearErrors();
  const bool multiple = std::max(0, ListIndex("lOptions")) == kHistoryMultiple;
  LoadHistoryLines(multiple);
  setting_up_ = false;
}

void HistoryScreen::ShowQuillmarkClicked() {
  const bool shown = Ticked("chkFillQM");
  SetShown("pnlSplitter", shown);
  SetShown("frameQuillmark", shown);
  LayoutFrames();
  if (!shown) {
    transactions_->ClearRows();
    return;
  }
  ShowTransactionsForLine(true);
}

// ---- Layout

void HistoryScreen::LayoutFrames() {
  ui::Form& f = control();
  const double width = std::max<double>(kDesignWidth, f.Get(ui::props::kWidth).Number());
  const double height = std::max<double>(kDesignHeight, f.Get(ui::props::kHeight).Number());
  const double close_top = height - kButtonH - 240;
  ui::Control& bar = f.Item("pnlSplitter");
  ui::Control& import = f.Item("frameImport");
  ui::Control& cash = f.Item("frameQuillmark");
  const double lowest = kGridTop + (groups_shown_ ? kGroupHeight + 300 : 200);
  const double highest = close_top - 1350;
  double bar_top = kImportTop + splitter_ratio_ * (close_top - kImportTop);
  bar_top = std::clamp(bar_top, lowest, std::max(lowest, highest));
  const double inner = width - 2 * kGap;
  bar.Move(kGap, bar_top, inner, kSplitterH);
  const bool shown = Ticked("chkFillQM");
  const double import_bottom = shown ? bar_top - 100 : close_top - 90;
  import.Move(kGap, kImportTop, inner, import_bottom - kImportTop);
  const double grid_width = inner - 270;
  groups_->Move(135 + kGap, kGridTop, grid_width, kGroupHeight);
  const double lines_top = groups_shown_ ? kGridTop + kGroupHeight + 100 : kGridTop;
  lines_->Move(135 + kGap, lines_top, grid_width, std::max(0.0, import_bottom - 60 - lines_top));
  const double cash_top = bar_top + 45;
  cash.Move(kGap, cash_top, inner, std::max(600.0, close_top - 90 - cash_top));
  transactions_->Move(135 + kGap, cash_top + 300, grid_width,
                      std::max(300.0, close_top - 90 - cash_top - 300 - 120));
  // The balances stay at the import frame's right.
  ui::Control& panel = f.Item("pnlBalances");
  const double left = kGap + inner - 120 - panel.Width();
  const double shift = left - panel.Left();
  panel.Move(left, panel.Top(), panel.Width(), panel.Height());
  for (int i : {1, 3}) {
    for (const char* name : {"lblBalances", "Amt"}) {
      ui::Control& c = f.Item(name, i);
      c.Move(c.Left() + shift, c.Top(), c.Width(), c.Height());
    }
  }
  f.Item(kPrintButton).Move(kGap, close_top, kButtonW, kButtonH);
  f.Item(framework::kCloseButton).Move(kGap + inner - kButtonW, close_top, kButtonW, kButtonH);
}

void HistoryScreen::SplitterDown() {
  ui::Form& f = control();
  const double close_top = f.Item(framework::kCloseButton).Top();
  splitter_->BeginDrag(f, f.Item("pnlSplitter"), 2115, static_cast<std::int16_t>(close_top - 1350), 0);
}

void HistoryScreen::SplitterUp() {
  if (!splitter_->dragging()) return;
  splitter_->EndDrag();
  ui::Form& f = control();
  const double close_top = f.Item(framework::kCloseButton).Top();
  const double top = f.Item("pnlSplitter").Top();
  splitter_ratio_ = (top - kImportTop) / std::max(1.0, close_top - kImportTop);
  LayoutFrames();
}

// ---- Drill-downs

void HistoryScreen::Launch(const char* program, const std::string& key) {
  launches_.emplace_back(program, key);
  try {
    std::string handle, code_base, target;
    main().LaunchUI(program, key, control().window(), &handle, &code_base, &target);
  } catch (const ui::UiException&) {
    messages().ClearErrors();
  }
}

void HistoryScreen::OpenRulesForLine() {
  if (lines_->Empty()) return;
  Launch("QM6203", HistoryRulesKey(rules_template_, LineField(QM_FIELD(QMRIMPHD, CATEGORY)),
                                   LineField(QM_FIELD(QMRIMPHD, TRANSCODE)),
                                   Trim(LineField(QM_FIELD(QMRIMPHD, DFAULTUNIQ)))));
}

void HistoryScreen::GotoQMEntry() {
  if (lines_->Empty()) return;
  const std::string batch = Trim(LineField(QM_FIELD(QMRIMPHD, BATCHID))),
                    entry = Trim(LineField(QM_FIELD(QMRIMPHD, ENTRYNO)));
  if (HistoryEntryNamed(batch, entry)) Launch("QM1200", PlinEntryKey(batch, entry));
}

void HistoryScreen::OpenTransactionDetails() {
  if (transactions_->Empty() || for_transaction_) return;
  Launch("QM6600",
         HistoryTransactionKey(Trim(LineField(QM_FIELD(QMRIMPHD, BANKCODE))),
                               TransactionField(QM_FIELD(QMRIMPHD, REFERENCE)),
                               TransactionField(QM_FIELD(QMRIMPHD, UNIQUIFIER)), history_));
}

void HistoryScreen::ShowLineDetails() {
  if (loading_ || lines_->Empty()) return;
  loading_ = true;
  const int row = lines_->current_row();
  try {
    lines_source_->Read();
    {
      const auto& apps = main().applications();
      DetailsContext context;
      context.line = lines_source_;
      context.search = search_;
      context.option = std::max(0, ListIndex("lOptions"));
      context.category = Trim(zqdf_->FieldValue(QM_FIELD(QMZQDF, CATEGORY)).Text());
      context.read_only = true;
      context.tax_tracking = tax_tracking_;
      context.decimals = decimals_;
      context.receivables = apps.ar;
      context.payables = apps.ap;
      context.general_ledger = apps.gl;
      context.bank = bank_code_;
      context.rules_template = rules_template_;
      context.history_sequence = sequence();
      const std::string functional = Trim(main().company().functional_currency);
      context.foreign_currency = !functional.empty() && !currency_.empty() && currency_ != functional;
      context.zoom = [this](const std::string& zoom) {
        if (zoom == "batch") GotoQMEntry();
        else if (zoom == "category") OpenRulesForLine();
      };
      context.go_to_line = [this](std::int32_t counter) {
        const int col = lines_->ColumnOf(QM_FIELD(QMRIMPHD, COUNTER));
        for (int r = 1; r <= lines_->RowCount(); ++r)
          if (IntOf(lines_->FieldText(r, col)) == counter) return lines_->SelectRow(r);
        return false;
      };
      LineDetailsForm form(*this, context);
      form.Show(&control());
    }
    lines_source_->Read();
    // The form looked its references up in the search source: the search
    // box shows no search of the user's.
    search_->Put(QM_FIELD(QMRIMPHD, REFERENCE), Value(std::string()), false);
  } catch (const ui::UiException&) {
    messages().ShowErrors();
  }
  // The grid follows the line the form was left on.
  const std::int32_t counter = LineInt(QM_FIELD(QMRIMPHD, COUNTER));
  const int col = lines_->ColumnOf(QM_FIELD(QMRIMPHD, COUNTER));
  for (int r = 1; r <= lines_->RowCount(); ++r) {
    if (IntOf(lines_->FieldText(r, col)) == counter) {
      if (r != row) lines_->SelectRow(r);
      break;
    }
  }
  loading_ = false;
  if (lines_->current_row() != row) {
    transactions_->ClearRows();
    ShowTransactionsForLine(true);
  }
}

void HistoryScreen::ShowMultipleMatch(std::int32_t group) {
  if (group == 0) return;
  std::int32_t left_on = group;
  {
    MultipleMatchesForm form(*this, MatchHistory{bank_code_, sequence()});
    if (!form.Load()) return;
    form.AmountDecimals = decimals_;
    form.CurrentMTMUniquifier = group;
    form.FetchMTM(false);
    form.Show(&control());
    left_on = form.CurrentMTMUniquifier;
  }
  try {
    if (groups_->Empty() ||
        left_on == groups_source_->FieldValue(QM_FIELD(QMRIMPHM, UNIQUIFIER)).Int())
      return;
    const int col = groups_->ColumnOf(QM_FIELD(QMRIMPHM, UNIQUIFIER));
    for (int r = 1; r <= groups_->RowCount(); ++r)
      if (IntOf(groups_->FieldText(r, col)) == left_on) groups_->SelectRow(r);
  } catch (const ui::UiException&) {
    messages().ClearErrors();
  }
}

// ---- Helpers


std::string HistoryScreen::LineField(const char* field) const {
  try {
    return lines_source_->active() ? lines_source_->FieldValue(field).Text() : std::string();
  } catch (const ui::UiException&) {
    return {};
  }
}

std::int32_t HistoryScreen::LineInt(const char* field) const { return IntOf(LineField(field)); }

std::string HistoryScreen::TransactionField(const char* field) const {
  ui::DataSource* ds = history_ ? hshd_ : trhd_;
  try {
    return ds->active() ? Trim(ds->FieldValue(field).Text()) : std::string();
  } catch (const ui::UiException&) {
    return {};
  }
}

int HistoryScreen::ListIndex(const char* name) const {
  return control().Item(name).Get(ui::props::kListIndex).Int();
}

void HistoryScreen::SetListIndex(const char* name, int index) {
  ui::Control& c = control().Item(name);
  const bool was = loading_;
  loading_ = true;
  c.Set(ui::props::kListIndex, index);
  if (index >= 0 && index < static_cast<int>(c.items().size()))
    c.Set(ui::props::kText, c.items()[static_cast<std::size_t>(index)]);
  loading_ = was;
}

bool HistoryScreen::Ticked(const char* name) const {
  return control().Item(name).Get(ui::props::kValue).Int() != 0;
}

void HistoryScreen::Enable(const char* name, bool enabled) {
  if (framework::ACCPACControl* w = UIAppControls().Find(name); w != nullptr) {
    w->SetUIEnabledFlag(enabled);
  } else if (ui::Control* c = control().Find(name); c != nullptr) {
    c->Set(ui::props::kEnabled, enabled);
  }
}

void HistoryScreen::ShowColumn(const char* field, bool shown) { lines_->Column(field).visible = shown; }

void HistoryScreen::ShowGroups(bool shown) {
  groups_shown_ = shown;
  SetShown("avlcQMRIMPHM", shown);
}

std::unique_ptr<host::desktop::HostedScreen> MakeHistoryScreen(
    const framework::ScreenRow& row, ui::Desktop& desktop,
    const host::services::LanguageLibraries& libraries) {
  return std::make_unique<HistoryScreen>(row, desktop, libraries);
}

}  // namespace screens::matching
