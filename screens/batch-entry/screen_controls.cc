// The Batch Entry screen's controls: its data sources, the header's field
// edits in two columns beside the balances, the grid, the totals and the
// bottom buttons, their captions from the libraries and the parts the
// screen moves on a resize.
#include <algorithm>
#include <cstdio>
#include <utility>

#include "QMDISTH/layout.h"
#include "QMOPTIO/layout.h"
#include "QMPOST/layout.h"
#include "batch_entry_screen.h"
#include "batch_layouts.h"
#include "host/ui/field_edit.h"
#include "host/ui/grid.h"
#include "host/ui/layout.h"
#include "host/ui/names.h"

namespace screens::batch_entry {

namespace QMDISTH = qm::setup::QMDISTH;
namespace QMOPTIO = qm::setup::QMOPTIO;
namespace QMPOST = qm::posting::QMPOST;

namespace ui = host::ui;
using framework::kCloseButton;
using framework::kSaveButton;

namespace {

// Geometry in twips.
constexpr double kDesignWidth = 12000, kDesignHeight = 7800;
// Rows step by 345 and controls are 300 high, which leaves 45 between them.
constexpr double kScreenMargin = 120, kRow = 345, kRowHeight = 300;
// The left column runs from 120 to 5280 and the right one from 5640 to 10800.
constexpr double kFieldWidth = 5160, kColumnGap = 360;
// The payee code gives up the rest of its column to the name label: 5160 - 3000 - 60 = 2100.
constexpr double kPayeeWidth = 3000;
constexpr double kPeriodCaptionWidth = 1100;
// The frame ends at 8400 + 3480 = 11880, one margin short of the design width.
constexpr double kBalancesLeft = 8400, kBalancesWidth = 3480, kBalancesHeight = 1020;
constexpr double kHeaderTop = 1380;
// The grid ends at 6600, just above the totals at 6660; a change to one of the tops or heights
// here has to keep the bands below clear.
constexpr double kGridTop = 4320, kGridHeight = 2280;
constexpr double kTotalsTop = 6660, kTotalsHeight = 420;
// Eight buttons step by 1230 from 120, so the last ends at 9870 and stays clear of Close at 10740.
constexpr double kButtonTop = 7260, kButtonWidth = 1140, kButtonHeight = 360, kButtonGap = 90;
// lblRequired ends this far left of the balances frame.
constexpr double kRequiredGap = 50;

// The header's field edit controls: the batch block's on dsQMBCTL, the
// entry's on dsQMBTHD, in two columns.
struct FieldRow {
  // Handlers and other methods look the control up by this name, so renaming one here means
  // following it through the code.
  const char* control;
  // Also decides the place: "dsQMBCTL" puts the field in the batch block, another source on the
  // entry panel, unless the column is -1.
  const char* data_source;
  const char* field;
  int column;  // 0 left, 1 right; -1 in the balances frame
  std::int32_t caption;  // in the screen library
  bool finder;           // the field has a finder
  bool add;              // New starts a record
};
// The order matters: within a column the fields are stacked in the order of this table, both when
// built and when the right column is rearranged.
constexpr FieldRow kFieldRows[] = {
    {"fecQMBCTL_BATCHID", "dsQMBCTL", QM_FIELD(QMBCTL, BATCHID), 0, 1301, true, true},
    {"fecQMBCTL_BANKCODE", "dsQMBCTL", QM_FIELD(QMBCTL, BANKCODE), 0, 1302, true, false},
    {"fecQMBCTL_CNTENTRY", "dsQMBCTL", QM_FIELD(QMBCTL, CNTENTRY), -1, 1327, false, false},
    {"fecQMBCTL_TOTDEBIT", "dsQMBCTL", QM_FIELD(QMBCTL, TOTDEBIT), -1, 1303, false, false},
    {"fecQMBCTL_TOTCREDIT", "dsQMBCTL", QM_FIELD(QMBCTL, TOTCREDIT), -1, 1304, false, false},
    {"fecQMBTHD_ENTRYNO", "dsQMBTHD", QM_FIELD(QMBTHD, ENTRYNO), 0, 1305, true, true},
    {"fecQMBTHD_ENTRYTYPE", "dsQMBTHD", QM_FIELD(QMBTHD, ENTRYTYPE), 0, 1306, false, false},
    {"fecQMBTHD_DATE", "dsQMBTHD", QM_FIELD(QMBTHD, DATE), 0, 1307, false, false},
    {"fecQMBTHD_REFERENCE", "dsQMBTHD", QM_FIELD(QMBTHD, REFERENCE), 0, 1308, true, false},
    {"fecQMBTHD_MISCCODE", "dsQMBTHD", QM_FIELD(QMBTHD, MISCCODE), 0, 1309, true, false},
    {"fecQMBTHD_TEXTDESC", "dsQMBTHD", QM_FIELD(QMBTHD, TEXTDESC), 0, 1310, false, false},
    {"fecQMBTHD_DISTCODE", "dsQMBTHD", QM_FIELD(QMBTHD, DISTCODE), 0, 1311, true, false},
    {"fecQMBTHD_BT2GLCURSR", "dsQMBTHD", QM_FIELD(QMBTHD, BT2GLCURSR), 1, 1312, true, false},
    {"fecQMBTHD_BT2GLRTTYP", "dsQMBTHD", QM_FIELD(QMBTHD, BT2GLRTTYP), 1, 1313, true, false},
    {"fecQMBTHD_BT2GLRATE", "dsQMBTHD", QM_FIELD(QMBTHD, BT2GLRATE), 1, 1314, true, false},
    {"fecQMBTHD_BK2GLRATE", "dsQMBTHD", QM_FIELD(QMBTHD, BK2GLRATE), 1, 1315, true, false},
    {"fecQMBTHD_SWCASH", "dsQMBTHD", QM_FIELD(QMBTHD, SWCASH), 1, 1316, false, false},
    {"fecQMBTHD_SWCHEQUE", "dsQMBTHD", QM_FIELD(QMBTHD, SWCHEQUE), 1, 1317, false, false},
    {"fecQMBTHD_SWEFT", "dsQMBTHD", QM_FIELD(QMBTHD, SWEFT), 1, 1318, false, false},
    {"fecQMBTHD_CUSTCHQNO", "dsQMBTHD", QM_FIELD(QMBTHD, CUSTCHQNO), 1, 1319, false, false},
    {"fecQMBTHD_TAXGROUP", "dsQMBTHD", QM_FIELD(QMBTHD, TAXGROUP), 1, 1320, true, false},
    {"fecQMBTHD_CLASSTYPE", "dsQMBTHD", QM_FIELD(QMBTHD, CLASSTYPE), 1, 1321, false, false},
    {"fecQMBTHD_ZQMTCHSEQ", "dsQMBTHD", QM_FIELD(QMBTHD, ZQMTCHSEQ), 1, 1322, false, false},
    {"fecQMBTHD_ZQCATEGORY", "dsQMBTHD", QM_FIELD(QMBTHD, ZQCATEGORY), 1, 1323, true, false},
    {"fecQMBTHD_ZQTRNSCODE", "dsQMBTHD", QM_FIELD(QMBTHD, ZQTRNSCODE), 1, 1324, true, false},
};

// The bottom buttons after Save, left to right, with their captions in the
// screen library (0: the template library's, set with the shell's).
constexpr std::pair<const char*, std::int32_t> kButtons[] = {
    {"APP_Delete_Button", 0},      {"APP_Print_Button", 0},   {"APP_Allocate_Button", 1229},
    {"APP_Tax_Button", 1591},      {"APP_Jobs_Button", 1230}, {"APP_Optional_Button", 1601},
    {"APP_Post_Button", 1621},
};

// The entry totals' captions in the screen library.
constexpr std::pair<const char*, std::int32_t> kTotalCaptions[] = {
    {"fecQMBTHD_TOTTAX", 1325}, {"fecQMBTHD_TOTAMOUNT", 1326}};

}  // namespace

// Makes the data sources first, because the header and the totals bind to them by name while they
// are built.
void BatchEntryScreen::Build() {
  ui::Form& f = control();
  f.Move(0, 0, kDesignWidth, kDesignHeight);
  for (const auto& [name, view] : std::initializer_list<std::pair<const char*, const char*>>{
           {"dsQMOPTIO", QMOPTIO::kRotoId},
           {"dsQMBCTL", QMBCTL::kRotoId},
           {"dsQMBCTL_MU", QMBCTL::kRotoId},
           {"dsQMBTHD", QMBTHD::kRotoId},
           {"dsQMBTDT", QMBTDT::kRotoId},
           {"dsQMBTDT_Search", QMBTDT::kRotoId},
           {"dsQMBTSD", QMBTSD::kRotoId},
           {"dsQMBTAD", QMBTAD::kRotoId},
           {"dsQMBTMS", QMBTMS::kRotoId},
           {"dsQMBTPJDT", QMBTPJDT::kRotoId},
           {"dsQMBTPJSD", QMBTPJSD::kRotoId},
           {"dsQMBTHDO", "QM0404"},
           {"dsQMBTDTO", "QM0403"},
           {"dsQMDISTH", QMDISTH::kRotoId},
           {"dsQMPOST", QMPOST::kRotoId},
           {"dsAROBS", "QM0047"},
           {"dsAPOBS", "QM0048"}}) {
    // Sets just the view's ID; nothing is opened here. Names that share an ID, such as dsQMBTDT
    // and dsQMBTDT_Search, are separate data sources on the same view.
    f.Make<ui::DataSource>(name, ui::kNoIndex, nullptr).Set(ui::props::kViewID, view);
  }
  BuildHeader();
  BuildGridAndButtons();
  BuildSettingsMenu();
}

// Builds the frames first, then the fields from kFieldRows, then the controls that take their
// place from fields already laid out, such as the payee's name and the rates' zoom buttons.
void BatchEntryScreen::BuildHeader() {
  ui::Form& f = control();
  ui::Control& balances = f.Add(ui::ControlKind::kFrame, "frameBalances");
  balances.Move(kBalancesLeft, kScreenMargin, kBalancesWidth, kBalancesHeight);
  ui::Control& bank_currency = f.Add(ui::ControlKind::kFrame, "frameBankCurrency");
  bank_currency.Move(kScreenMargin + kFieldWidth + kColumnGap, kScreenMargin, 2400, kRowHeight + 60);
  f.Add(ui::ControlKind::kLabel, "lblBankCurrency", ui::kNoIndex, &bank_currency)
      .Move(kScreenMargin + kFieldWidth + kColumnGap + 60, kScreenMargin + 30, 2280, kRowHeight);
  ui::Control& line = f.Add(ui::ControlKind::kLine, "Line1");
  // Runs at 1260, between the batch block and the entry panel, up to the balances frame;
  // AfterResize() moves its right end.
  line.Set("X1", kScreenMargin);
  line.Set("Y1", kHeaderTop - 120);
  line.Set("X2", kBalancesLeft);
  line.Set("Y2", kHeaderTop - 120);
  ui::Control& required = f.Add(ui::ControlKind::kLabel, "lblRequired");
  required.Move(kBalancesLeft - kRequiredGap - 2400, kHeaderTop - 420, 2400, kRowHeight);
  ui::Control& panel = f.Add(ui::ControlKind::kPictureBox, "panelBtchS");
  // The panel spans 1380 to 4200 and leaves 120 free above the grid.
  panel.Move(kScreenMargin, kHeaderTop, kDesignWidth - 2 * kScreenMargin, kGridTop - kHeaderTop - 120);

  // Next free top of each column, indexed by FieldRow::column. Balance fields have column -1 and
  // must be dealt with before this is indexed.
  double y[2] = {kHeaderTop + 60, kHeaderTop + 60};
  double batch_y = kScreenMargin;
  double balance_y = kScreenMargin + 60;
  for (const FieldRow& r : kFieldRows) {
    // Compared as std::string, since == on the two char pointers would compare addresses.
    const bool batch_block = std::string(r.data_source) == "dsQMBCTL";
    // Batch fields sit on the form itself. Fields inside a frame or the panel are still placed in
    // the form's coordinates, as the Move() calls below show.
    ui::Control* container = r.column < 0 ? &balances : (batch_block ? nullptr : &panel);
    auto& fe = f.Make<ui::FieldEditControl>(r.control, ui::kNoIndex, container);
    fe.Bind(&ds(r.data_source), r.field);
    fe.ShowButtons(r.finder, r.add);
    const std::string name = r.control;
    // The payee code's zoom opens the payee details (expand_form.cc).
    // The batch number's zoom opens the batch control form.
    fe.ShowZoomButton(name == "fecQMBTHD_MISCCODE" || name == "fecQMBCTL_BATCHID");
    // The payee's details can be looked at on a batch that may not change.
    fe.ZoomWhileDisabled(name == "fecQMBTHD_MISCCODE");
    // The name is captured by value, because the loop's own string is gone by the time the button
    // is clicked.
    fe.On(ui::events::kButtonClick, [this, name](ui::Event& e) { HeaderButton(name, e); });
    fe.On(ui::events::kError, [this](ui::Event&) { messages().ShowErrors(); });
    if (r.column < 0) {
      fe.Move(kBalancesLeft + 120, balance_y, kBalancesWidth - 240, kRowHeight);
      balance_y += kRow;
    } else if (batch_block) {
      fe.Move(kScreenMargin, batch_y, kFieldWidth, kRowHeight);
      batch_y += kRow;
    } else {
      // Column 1 starts at 120 + 1 * (5160 + 360) = 5640.
      const double left = kScreenMargin + r.column * (kFieldWidth + kColumnGap);
      fe.Move(left, y[r.column], kFieldWidth, kRowHeight);
      y[r.column] += kRow;
    }
  }
  // Lists and switches drawn as such; the reference takes its mask.
  for (const char* name : {"fecQMBTHD_ENTRYTYPE", "fecQMBTHD_CLASSTYPE"}) {
    // The cast is unchecked, so each name listed here must have been made as a FieldEditControl in
    // the loop above.
    static_cast<ui::FieldEditControl&>(f.Item(name)).ShowAs(ui::FieldEditControl::Style::kList);
  }
  for (const char* name : {"fecQMBTHD_SWCASH", "fecQMBTHD_SWCHEQUE", "fecQMBTHD_SWEFT"}) {
    static_cast<ui::FieldEditControl&>(f.Item(name)).ShowAs(ui::FieldEditControl::Style::kCheck);
  }
  static_cast<ui::FieldEditControl&>(f.Item("fecQMBTHD_REFERENCE")).SetMask(reference_mask_);
  // The payee's name beside its code.
  ui::Control& code = f.Item("fecQMBTHD_MISCCODE");
  // Narrowed after the loop gave it the full column width, to make room for the name label made
  // next.
  code.Set(ui::props::kWidth, kPayeeWidth);
  f.Add(ui::ControlKind::kLabel, "lblMISCCODE_DESC", ui::kNoIndex, &panel)
      .Move(code.Left() + kPayeeWidth + 60, code.Top(), kFieldWidth - kPayeeWidth - 60, kRowHeight);
  // The fiscal year and period under the left column, and the line that
  // tells when the entry's cheque was printed.
  ui::Control& period_caption =
      f.Add(ui::ControlKind::kLabel, "lblYearPeriod", ui::kNoIndex, &panel);
  // y[0] now stands below the seven entry fields of the left column: 1440 + 7 * 345 = 3855. The
  // row ends at 4155, still inside the panel; one more left field would push it out.
  period_caption.Move(kScreenMargin, y[0], kPeriodCaptionWidth, kRowHeight);
  period_caption.Set(ui::props::kCaption, "Year/Period");
  auto& period = f.Make<ui::PeriodPicker>("fecQMBTHD_YEARPERIOD", ui::kNoIndex, &panel);
  period.Move(kScreenMargin + kPeriodCaptionWidth, y[0], kFieldWidth - kPeriodCaptionWidth, kRowHeight);
  period.Set("Ledger", "QM");
  period.On(ui::events::kChange, [this](ui::Event&) { PeriodPicked(); });
  f.Add(ui::ControlKind::kLabel, "lblCheckPrinted", ui::kNoIndex, &panel)
      .Move(kScreenMargin + kFieldWidth + kColumnGap, kHeaderTop - 420, 2400, kRowHeight);
  // The rates' zoom buttons beside their rates.
  for (const char* rate : {"fecQMBTHD_BT2GLRATE", "fecQMBTHD_BK2GLRATE"}) {
    ui::Control& beside = f.Item(rate);
    // The rate gives up 540: a gap of 60 and the zoom button's 480, so the pair still fills one
    // column width.
    beside.Set(ui::props::kWidth, kFieldWidth - 540);
    // Only its zoom button: the rate itself stands beside it.
    auto& zoom = f.Make<ui::FieldEditControl>(std::string(rate) + "_EX", ui::kNoIndex, &panel);
    // The "_EX" suffix ties the button to its rate: ArrangeRightColumn() finds it by that name and
    // moves both together.
    zoom.Move(beside.Left() + beside.Width() + 60, beside.Top(), 480, kRowHeight);
    zoom.ShowButtons(false, false);
    zoom.ShowZoomButton(true);
    zoom.ShowAs(ui::FieldEditControl::Style::kButtons);
    const std::string name = zoom.name();
    zoom.On(ui::events::kButtonClick, [this, name](ui::Event& e) { HeaderButton(name, e); });
  }
  // Missing arguments are passed on as -1 and an empty text, so the handler can be called for an
  // event that carries none.
  ds("dsQMBTHD").On(ui::events::kOnRecordChanged, [this](ui::Event& e) {
    HeaderRecordChanged(e.args.empty() ? -1 : e.args[0].Int(),
                        e.args.size() > 1 ? e.args[1].Text() : std::string());
  });
  ds("dsQMBCTL").On(ui::events::kOnRecordChanged, [this](ui::Event& e) {
    BatchRecordChanged(e.args.empty() ? -1 : e.args[0].Int(),
                       e.args.size() > 1 ? e.args[1].Text() : std::string());
  });
  // The batch's status under its bank, whatever changed the record.
  f.Add(ui::ControlKind::kLabel, "lblBatchStatus").Move(kScreenMargin, batch_y, kFieldWidth, kRowHeight);
  // BatchRecordChanged() is already set for this event through On(); the status label is hooked up
  // separately through Listen() and needs no arguments.
  ds("dsQMBCTL").Listen(ui::events::kOnRecordChanged, [this](ui::Event&) { ShowBatchStatus(); });
  // The drill-down beside the bank: the header's right column has no room
  // left below its rows.
  auto& drill = f.Make<ui::FieldEditControl>("fecTransDrillDown", ui::kNoIndex, nullptr);
  // Second row of the block, at 120 + 345 = 465, level with the bank code.
  drill.Move(kScreenMargin + kFieldWidth + kColumnGap, kScreenMargin + kRow, 2400, kRowHeight);
  // Captioned here, since the control is not in kFieldRows and LabelControls() does not reach it.
  drill.Set(ui::props::kCaption, std::string("Drill Down"));
  drill.ShowButtons(false, false);
  drill.ShowZoomButton(true);
  drill.On(ui::events::kButtonClick, [this](ui::Event&) { TransDrillDown(); });
  // Comes last, when the balance fields are all in their frame.
  FitBalancesFrame();
}

// Lays out the lower part from top to bottom: the grid, the totals with the post status, and the
// button row, then ties the buttons to their handlers.
void BatchEntryScreen::BuildGridAndButtons() {
  ui::Form& f = control();
  // The grid gets no data source here, which is why LabelControls() has to allow for a grid
  // without one.
  auto& grid = f.Make<ui::ViewGrid>("avlcQMBTDT", ui::kNoIndex, nullptr, ui::ControlKind::kViewList);
  grid.Move(kScreenMargin, kGridTop, kDesignWidth - 2 * kScreenMargin, kGridHeight);
  ui::Control& totals = f.Add(ui::ControlKind::kFrame, "frameEntryTotals");
  // Takes the right half, from 6000 to 11880; the post status label has the left half.
  totals.Move(kDesignWidth / 2, kTotalsTop, kDesignWidth / 2 - kScreenMargin, kTotalsHeight + 60);
  f.Add(ui::ControlKind::kLabel, "lblTaxTotal", ui::kNoIndex, &totals)
      .Move(kDesignWidth / 2 + 120, kTotalsTop + 90, 1200, kRowHeight);
  auto& tax = f.Make<ui::FieldEditControl>("fecQMBTHD_TOTTAX", ui::kNoIndex, &totals);
  // The two totals are bound by hand because they sit in this frame and not in kFieldRows; their
  // captions come from kTotalCaptions.
  tax.Bind(&ds("dsQMBTHD"), QM_FIELD(QMBTHD, TOTTAX));
  tax.ShowButtons(false, false);
  tax.Move(kDesignWidth / 2 + 1380, kTotalsTop + 90, 1800, kRowHeight);
  auto& amount = f.Make<ui::FieldEditControl>("fecQMBTHD_TOTAMOUNT", ui::kNoIndex, &totals);
  amount.Bind(&ds("dsQMBTHD"), QM_FIELD(QMBTHD, TOTAMOUNT));
  amount.ShowButtons(false, false);
  amount.Move(kDesignWidth / 2 + 3300, kTotalsTop + 90, 2400, kRowHeight);
  f.Add(ui::ControlKind::kLabel, "lblPostStatus").Move(kScreenMargin, kTotalsTop + 90, 5400, kRowHeight);

  double x = kScreenMargin;
  f.Add(ui::ControlKind::kCommandButton, kSaveButton).Move(x, kButtonTop, kButtonWidth, kButtonHeight);
  for (const auto& [name, caption] : kButtons) {
    // Stepped before each button, as Save already stands at the first place.
    x += kButtonWidth + kButtonGap;
    f.Add(ui::ControlKind::kCommandButton, name).Move(x, kButtonTop, kButtonWidth, kButtonHeight);
  }
  // Close is fetched and not added, so it must be on the form before Build() runs.
  f.Item(kCloseButton)
      .Move(kDesignWidth - kScreenMargin - kButtonWidth, kButtonTop, kButtonWidth, kButtonHeight);
  // Save and Close get no click handler in this method.
  f.Item("APP_Delete_Button").On(ui::events::kClick, [this](ui::Event&) { DeleteButton(); });
  f.Item("APP_Optional_Button").On(ui::events::kClick, [this](ui::Event&) { OptionalButton(); });
  f.Item("APP_Tax_Button").On(ui::events::kClick, [this](ui::Event&) { TaxButton(); });
  f.Item("APP_Post_Button").On(ui::events::kClick, [this](ui::Event&) { PostButton(); });
  f.Item("APP_Print_Button").On(ui::events::kClick, [this](ui::Event&) { PrintEntryCheque(); });
  f.Item("APP_Allocate_Button").On(ui::events::kClick, [this](ui::Event&) { AllocateDetail(); });
  f.Item("APP_Jobs_Button").On(ui::events::kClick, [this](ui::Event&) { JobsButton(); });
}

// Works from what is visible at the time of the call, so it has to run again after right-column
// fields are shown or hidden.
void BatchEntryScreen::ArrangeRightColumn() {
  // The header's right column holds more fields than its rows: the shown
  // ones stand one under the other from the top, so that none falls into
  // the grid (the rates, the payment switches, tax and matching are shown
  // by the bank, the entry type and the applications).
  double y = control().Item("panelBtchS").Top() + 60;
  for (const FieldRow& r : kFieldRows) {
    // Fields in the bank currency band keep the place they have and take up no row here.
    if (r.column != 1 || InBankCurrencyBand(r.control)) continue;
    ui::Control* c = control().Find(r.control);
    // A hidden field is skipped without moving y, so it leaves no gap. Eight rows fit: the eighth
    // starts at 1440 + 7 * 345 = 3855, and a ninth would run past the panel.
    if (c == nullptr || !c->Get(ui::props::kVisible).Bool()) continue;
    c->Set(ui::props::kTop, y);
    const std::string zoom = std::string(r.control) + "_EX";
    // Only the rates have such a twin; it gets the same top so that it stays beside its rate.
    if (ui::Control* z = control().Find(zoom); z != nullptr) z->Set(ui::props::kTop, y);
    y += kRow;
  }
}

// Captions the header fields and totals first, then the grid's columns if its data source is open.
void BatchEntryScreen::LabelControls() {
  // The captions are the screen's own short ones; without the screen
  // library a control shows its field's description.
  const auto texts = screen_resources();
  // Each control has its own try, so one that is missing or fails leaves the other captions to be
  // set.
  auto label = [&](const char* name, std::int32_t number) {
    try {
      auto& fe = static_cast<ui::FieldEditControl&>(control().Item(name));
      fe.Set(ui::props::kCaption, texts ? texts->GetResString(number) : fe.FieldDescription());
    } catch (...) {
      errors().Clear();
    }
  };
  for (const FieldRow& r : kFieldRows) label(r.control, r.caption);
  for (const auto& [name, number] : kTotalCaptions) label(name, number);
  auto& grid = static_cast<ui::ViewGrid&>(control().Item("avlcQMBTDT"));
  ui::DataSource* lines = grid.data_source();
  // The header is done by now. The column captions need an open data source, so a call made before
  // it is opened leaves them as they were.
  if (lines == nullptr || !lines->active()) return;
  for (const std::string& field : grid.columns()) {
    try {
      // Columns take the field's description from the view, even when the screen library is there.
      grid.Column(field).caption = lines->Field(field).description;
    } catch (...) {
      errors().Clear();
    }
  }
}

// Save comes first and the rest follow in the order of kButtons; Close is not among them.
std::vector<std::string> BatchEntryScreen::OwnButtons() const {
  std::vector<std::string> names = {kSaveButton};
  for (const auto& [name, caption] : kButtons) names.push_back(name);
  return names;
}

// ---- Shell hooks

void BatchEntryScreen::ClearScreenCaptions() {
  for (const char* item : {"mnuFile_Print", "mnuFile_PrintSetup", "mnuFile_Import",
                           "mnuFile_Export", "popmnuFile_Print", "popmnuFile_PrintSetup",
                           "popmnuFile_Import", "popmnuFile_Export", "APP_Delete_Button",
                           kSaveButton, "APP_Print_Button", "APP_Allocate_Button",
                           "APP_Tax_Button", "APP_Jobs_Button"}) {
    // An item that is not on the form is skipped.
    if (ui::Control* c = control().Find(item); c != nullptr) c->Set(ui::props::kCaption, "");
  }
}
// Texts come from two libraries, and either may be missing: its captions are then left as they are
// and the other library's are still set.
void BatchEntryScreen::LocalizeUIControls() {
  // Each caption on its own: one that fails leaves the others.
  auto set = [this](const char* control_name, const std::string& text) {
    try {
      control().Item(control_name).Set(ui::props::kCaption, text);
    } catch (...) {
      ShellOnError(Epilogue::kQuiet);
    }
  };
  if (const auto s = screen_resources()) {
    for (const auto& [name, number] : kButtons) {
      // 0 marks Delete and Print, whose captions come from the template library further down.
      if (number != 0) set(name, s->GetResString(number));
    }
  }
  // The Save button reads "&Add" on a new entry and the template's on a
  // saved one.
  if (const auto s = screen_resources()) gb_.AddCaption = s->GetResString(1028);
  // The same number, 1028, is read from both libraries: the screen's text is the one for a new
  // entry, the template's the one for a saved entry.
  if (const auto t = template_resources()) gb_.SaveCaption = t->GetResString(1028);
  if (const auto t = template_resources()) {
    const std::pair<const char*, std::int32_t> items[] = {
        {"mnuFile_Print", 1004},    {"mnuFile_PrintSetup", 1005},    {"mnuFile_Import", 1007},
        {"mnuFile_Export", 1008},   {"popmnuFile_Print", 1016},      {"popmnuFile_PrintSetup", 1017},
        {"popmnuFile_Import", 1019}, {"popmnuFile_Export", 1020},    {"APP_Delete_Button", 1027},
        {kSaveButton, 1028},        {"APP_Print_Button", 1029}};
    // Save starts with the template's caption here, the same text as gb_.SaveCaption.
    for (const auto& [name, number] : items) set(name, t->GetResString(number));
  }
  SetMenuHelpContexts();
}
// Line1 and lblRequired are tied to the left edge of the balances frame, so that frame must
// already have its new place when this runs.
void BatchEntryScreen::AfterResize() {
  const ui::Control& balances = control().Item("frameBalances");
  // The other three coordinates stay as built; the line just grows or shrinks at its right end.
  control().Item("Line1").Set("X2", balances.Left());
  ui::Control& required = control().Item("lblRequired");
  // Keeps the label's size and top and sets its right edge 50 left of the frame: with the frame at
  // 10400 and a width of 2400, it starts at 7950.
  required.Move(balances.Left() - kRequiredGap - required.Width(), required.Top(),
                required.Width(), required.Height());
}
}  // namespace screens::batch_entry
