// The Apply Amounts form: its controls, start-up, layout by mode, totals
// panel, read-only form, buttons and close. The list's work (filling,
// applying, Auto, locating, the finders) is in apply_list.cc.
#include <algorithm>
#include <utility>

#include "apply_form.h"
#include "batch_entry_screen.h"
#include "batch_layouts.h"
#include "form_steps.h"
#include "host/core/text.h"
#include "host/services/session.h"
#include "host/ui/field_edit.h"
#include "host/ui/names.h"
#include "job_form.h"

namespace screens::batch_entry {

namespace ui = host::ui;
using ui::Value;

namespace {

// Geometry in twips.
constexpr double kApMinWidth = 11820, kApMinHeight = 7995;
constexpr double kApMargin = 120, kApRow = 345, kApRowHeight = 300;
constexpr double kApFieldWidth = 5400, kApColumnGap = 360;
constexpr double kApSeparatorTop = 1560;
constexpr double kApSelectHeight = 720;
constexpr double kApButtonWidth = 1140, kApButtonHeight = 360;
constexpr double kApTotalsWidth = 6600;
constexpr std::int32_t kApHelpContext = 2273;

// Strings of the screen library.
constexpr std::int32_t kApAutoCaption = 1280, kApJobsCaption = 1281, kApAdjustCaption = 1282,
                       kApCloseCaption = 1284, kApDateCaption = 1534;
// Messages of the module library.
constexpr std::int32_t kApShowTexts = 23918, kApArOrders = 23917, kApApOrders = 23919;
constexpr std::int32_t kApRefundSuffix = 23979;
constexpr std::int32_t kApDocumentNumber = 23961, kApPrepayNumber = 23962, kApUnappliedCashCaption = 23945;
constexpr std::int32_t kApDocTypeLabels[3] = {23914, 23915, 23916};
constexpr std::int32_t kApRateLabels[2][2] = {{23929, 23930}, {23927, 23928}};  // A/R, A/P

}  // namespace

ApplyAmountsForm::ApplyAmountsForm(BatchEntryScreen& screen)
    : screen_(screen),
      gb_(screen.state()),
      header_(gb_.HeaderDS),
      detail_(gb_.DetailDS),
      documents_(gb_.OpenDocDS),
      sub_(gb_.SubDetailDS) {
  form_ = &screen_.desktop().NewForm("frmBtchARAP");
  Build();
}

ApplyAmountsForm::~ApplyAmountsForm() {
  Attempt([&] {
    if (posted_ != nullptr && posted_->active()) posted_->Set(ui::props::kActive, false);
  });
  screen_.ApplyFormLoaded = false;
  screen_.apply_form_ = nullptr;
  if (form_ != nullptr) screen_.desktop().DestroyForm(*form_);
}

bool ApplyAmountsForm::ReadOnly() const { return gb_.BatchViewOnly || gb_.BatchRetrieved; }
bool ApplyAmountsForm::NoChanges() const {
  return ReadOnly() || gb_.BatchReadyToPost || gb_.EntryChequePrinted;
}
bool ApplyAmountsForm::Payables() const { return gb_.EntryType == 1; }

std::string ApplyAmountsForm::StringOf(std::int32_t number) const {
  const auto s = screen_.screen_resources();
  return s ? s->GetResString(number) : std::string();
}

std::string ApplyAmountsForm::Text(ui::DataSource* d, const char* field) const {
  return FieldTextOf(d, field);
}

void ApplyAmountsForm::Enable(const std::string& name, bool enabled) {
  EnableControl(*form_, name, enabled);
}
void ApplyAmountsForm::SetShown(const std::string& name, bool shown) {
  ShowControl(*form_, name, shown);
}
bool ApplyAmountsForm::IsShown(const std::string& name) const {
  const ui::Control* c = form_->Find(name);
  return c != nullptr && c->Get(ui::props::kVisible).Bool();
}
void ApplyAmountsForm::SetCaption(const std::string& name, const std::string& caption) {
  if (ui::Control* c = form_->Find(name); c != nullptr) c->Set(ui::props::kCaption, caption);
}
ui::ViewGrid& ApplyAmountsForm::List() {
  return static_cast<ui::ViewGrid&>(form_->Item("avlcQMBTSD"));
}
ui::ViewGrid& ApplyAmountsForm::PostedList() {
  return static_cast<ui::ViewGrid&>(form_->Item("avlcQMBTSD_POSTED"));
}

ui::FieldEditControl& ApplyAmountsForm::Field(const std::string& name, ui::DataSource* source,
                                              const std::string& field, ui::Control* container,
                                              double left, double top, double width) {
  auto& fe = form_->Make<ui::FieldEditControl>(name, ui::kNoIndex, container);
  fe.Move(left, top, width, kApRowHeight);
  fe.ShowButtons(false, false);
  if (source != nullptr) fe.Bind(source, field);
  fe.On(ui::events::kError, [this](ui::Event&) { screen_.messages().ShowErrors(); });
  return fe;
}

// ---- Building

void ApplyAmountsForm::Build() {
  form_->Move(0, 0, kApMinWidth, kApMinHeight);
  form_->enter_as_tab = screen_.main().user().enter_moves_next;
  // The entry heading the form: shown, never typed here.
  const std::pair<const char*, const char*> heading[] = {
      {"fecQMBTHD_BATCHID", QM_FIELD(QMBTHD, BATCHID)},
      {"fecQMBTHD_ENTRYNO", QM_FIELD(QMBTHD, ENTRYNO)},
      {"fecQMBTHD_REFERENCE", QM_FIELD(QMBTHD, REFERENCE)},
      {"fecQMBTHD_DATE", QM_FIELD(QMBTHD, DATE)},
      {"fecQMBTHD_MISCCODE", QM_FIELD(QMBTHD, MISCCODE)},
      {"fecQMBTHD_BALDUE", QM_FIELD(QMBTHD, BALDUE)}};
  for (std::size_t i = 0; i < std::size(heading); ++i) {
    const double left = kApMargin + static_cast<double>(i % 2) * (kApFieldWidth + kApColumnGap);
    const double top = kApMargin + static_cast<double>(i / 2) * kApRow;
    auto& fe = Field(heading[i].first, header_, heading[i].second, nullptr, left, top,
                     i == 4 ? 3000 : kApFieldWidth);
    fe.Set(ui::props::kEnabled, false);
    fe.set_label_width(1500);
  }
  form_->Add(ui::ControlKind::kLabel, "lblMiscDesc")
      .Move(kApMargin + 3060, kApMargin + 2 * kApRow, kApFieldWidth - 3060, kApRowHeight);
  auto& mode = Field("fecQMBTSD_ALLOCMODE", documents_, QM_FIELD(QMALLOC, ALLOCMODE), nullptr,
                     kApMargin, kApMargin + 3 * kApRow, 2400);
  mode.set_label_width(1500);
  mode.On(ui::events::kChange, [this](ui::Event&) { ModeTyped(); });
  ui::Control& line = form_->Add(ui::ControlKind::kLine, "Line1");
  line.Set("X1", kApMargin);
  line.Set("Y1", kApSeparatorTop);
  line.Set("X2", kApMinWidth - 220);
  line.Set("Y2", kApSeparatorTop);
  BuildSelection();
  auto& list = form_->Make<ui::ViewGrid>("avlcQMBTSD", ui::kNoIndex, nullptr,
                                         ui::ControlKind::kViewList);
  list.Move(kApMargin, kApSeparatorTop + 300 + kApSelectHeight, kApMinWidth - 2 * kApMargin - 180, 2400);
  auto& posted = form_->Make<ui::ViewGrid>("avlcQMBTSD_POSTED", ui::kNoIndex, nullptr,
                                           ui::ControlKind::kViewList);
  posted.Move(list.Left(), list.Top(), list.Width(), list.Height());
  posted.Set(ui::props::kVisible, false);
  posted.Set(ui::props::kReadOnly, true);
  BuildPrepayPanel();
  BuildTotals();
  BuildButtons();
  form_->On(ui::events::kUnload, [this](ui::Event&) { Unloading(); });
  form_->On(ui::events::kResize, [this](ui::Event&) { Resize(); });
}

void ApplyAmountsForm::BuildSelection() {
  ui::Control& panel = form_->Add(ui::ControlKind::kPictureBox, "pnlSelect");
  const double top = kApSeparatorTop + 120;
  panel.Move(kApMargin, top, kApMinWidth - 2 * kApMargin - 180, kApSelectHeight);
  form_->Add(ui::ControlKind::kLabel, "lblShow", ui::kNoIndex, &panel)
      .Move(kApMargin, top + 30, 900, kApRowHeight);
  form_->Add(ui::ControlKind::kComboBox, "lShow", ui::kNoIndex, &panel)
      .Move(kApMargin + 900, top + 30, 1800, kApRowHeight);
  form_->Add(ui::ControlKind::kLabel, "lblSort", ui::kNoIndex, &panel)
      .Move(kApMargin + 2900, top + 30, 900, kApRowHeight);
  ui::Control& sort = form_->Add(ui::ControlKind::kComboBox, "lSort", ui::kNoIndex, &panel);
  sort.Move(kApMargin + 3800, top + 30, 1800, kApRowHeight);
  // Picked from the list (Click) or chosen by its text on the page (Change).
  for (const char* event : {ui::events::kClick, ui::events::kChange}) {
    sort.On(event, [this](ui::Event&) {
      if (!loading_) SetStartingLabel();
    });
  }
  form_->Add(ui::ControlKind::kLabel, "lblStartingDocument", ui::kNoIndex, &panel)
      .Move(kApMargin + 5700, top + 30, 2100, kApRowHeight);
  auto& start = Field("fecAPAR_DOCS", nullptr, "", &panel, kApMargin + 7800, top + 30, 2200);
  start.ShowButtons(true, false);
  start.On(ui::events::kButtonClick, [this](ui::Event& e) { StartingValueFinder(e); });
  form_->Add(ui::ControlKind::kLabel, "lblStartingMisc", ui::kNoIndex, &panel)
      .Move(kApMargin + 5700, top + 30 + kApRow, 2100, kApRowHeight);
  auto& customer =
      Field("fecARCUS_IDCUST", nullptr, "", &panel, kApMargin + 7800, top + 30 + kApRow, 2200);
  customer.ShowButtons(true, false);
  customer.On(ui::events::kButtonClick, [this](ui::Event& e) { StartingCustomerFinder(e); });
  ui::Control& go = form_->Add(ui::ControlKind::kCommandButton, "cmdGo", ui::kNoIndex, &panel);
  go.Move(kApMargin + 10080, top + 30, 600, kApRowHeight);
  go.Set(ui::props::kCaption, std::string("Go"));
  go.On(ui::events::kClick, [this](ui::Event&) { Go(); });
}

void ApplyAmountsForm::BuildPrepayPanel() {
  ui::Control& frame = form_->Add(ui::ControlKind::kFrame, "framePrepay");
  const double top = kApSeparatorTop + 300;
  frame.Move(kApMargin, top, kApMinWidth - 2 * kApMargin - 180, 2400);
  frame.Set(ui::props::kVisible, false);
  const double left = kApMargin + 240;
  auto& type = Field("fecAPAR_DOCTYPE", documents_, QM_FIELD(QMALLOC, DOCTYPE), &frame, left,
                     top + 300, 3600);
  type.On(ui::events::kChange, [this](ui::Event&) {
    if (!loading_) DocumentTypeChanged();
  });
  form_->Add(ui::ControlKind::kLabel, "lblDocumentNumber", ui::kNoIndex, &frame)
      .Move(left, top + 300 + kApRow, 1800, kApRowHeight);
  auto& number = Field("fecAPAR_DOCS_PP", documents_, QM_FIELD(QMALLOC, DOCNUMBER), &frame,
                       left + 1800, top + 300 + kApRow, 3000);
  number.ShowButtons(true, false);
  number.On(ui::events::kButtonClick, [this](ui::Event& e) { DocumentNumberFinder(e); });
  number.On(ui::events::kChange, [this](ui::Event&) {
    if (loading_) return;
    if (mode_ == kApplyDocument) {
      // The document applied, whatever row the list then stands on.
      remembered_number_ = Trimmed(form_->Item("fecAPAR_DOCS_PP").Get(ui::props::kText).Text());
      // The line's amount follows the document applied.
      for (const char* name : {"fecQMBTDT_MISCAMOUNT", "fecQMBTDT_MISCAMOUNT_PP",
                               "fecQMALLOC_TOTUNAPPL", "fecQMBTDT_BATCHAMOUNT"}) {
        if (auto* fe = dynamic_cast<ui::FieldEditControl*>(form_->Find(name))) fe->RecordShown();
      }
    }
    screen_.messages().ShowErrors();
    MarkAllocationChanged();
  });
  form_->Add(ui::ControlKind::kLabel, "lblDate", ui::kNoIndex, &frame)
      .Move(left, top + 300 + 2 * kApRow, 1800, kApRowHeight);
  Field("fecAPAR_DOCS_DOCDATE", documents_, QM_FIELD(QMALLOC, DOCDATE), &frame, left + 1800,
        top + 300 + 2 * kApRow, 2400);
  auto& job = Field("fecQMBTSD_SWJOB", documents_, QM_FIELD(QMALLOC, SWJOBPP), &frame, left,
                    top + 300 + 3 * kApRow, 3600);
  job.On(ui::events::kChange, [this](ui::Event&) {
    if (loading_) return;
    RefreshJobsButton();
    MarkAllocationChanged();
  });
  Field("fecQMBTDT_MISCAMOUNT_PP", detail_, QM_FIELD(QMBTDT, MISCAMOUNT), &frame, left,
        top + 300 + 4 * kApRow, 3600)
      .Set(ui::props::kEnabled, false);
}

void ApplyAmountsForm::BuildTotals() {
  ui::Control& panel = form_->Add(ui::ControlKind::kPictureBox, "pnlTotals");
  panel.Move(kApMargin, 5000, kApTotalsWidth, 1800);
  const double left = kApMargin + 60, width = 3000;
  double y = panel.Top() + 60;
  Field("fecQMALLOC_TOTAPPLAMT", detail_, QM_FIELD(QMBTDT, TOTAPPLAMT), &panel, left, y, width);
  Field("fecQMBTDT_TOTAPPLDSC", detail_, QM_FIELD(QMBTDT, TOTAPPLDSC), &panel, left + width + 120,
        y, width);
  y += kApRow;
  Field("fecQMALLOC_TOTUNAPPL", detail_, QM_FIELD(QMBTDT, TOTUNAPPL), &panel, left, y, width);
  y += kApRow;
  ui::Control& misc = form_->Add(ui::ControlKind::kPictureBox, "pnlMiscAmt", ui::kNoIndex, &panel);
  misc.Move(left, y, 2 * width + 120, kApRowHeight);
  Field("fecQMBTDT_MISCAMOUNT", detail_, QM_FIELD(QMBTDT, MISCAMOUNT), &misc, left, y, width);
  form_->Add(ui::ControlKind::kLabel, "lblMiscCurrency", ui::kNoIndex, &misc)
      .Move(left + width + 120, y, 900, kApRowHeight);
  y += kApRow;
  ui::Control& bank = form_->Add(ui::ControlKind::kPictureBox, "pnlBtchAmt", ui::kNoIndex, &panel);
  bank.Move(left, y, 2 * width + 120, kApRowHeight);
  Field("fecQMBTDT_BATCHAMOUNT", detail_, QM_FIELD(QMBTDT, DEBITAMT), &bank, left, y, width);
  form_->Add(ui::ControlKind::kLabel, "lblBatchCurrency", ui::kNoIndex, &bank)
      .Move(left + width + 120, y, 900, kApRowHeight);
  y += kApRow;
  for (int i = 0; i < 3; ++i) {
    ui::Control& rates = form_->Add(ui::ControlKind::kPictureBox, "pnlMCInfo", i, &panel);
    rates.Move(left, y + i * kApRow, 2 * width + 120, kApRowHeight);
  }
  // The rows are places in the panel, drawn without borders of their own.
  for (ui::Control* row : {&misc, &bank, &form_->Item("pnlMCInfo", 0), &form_->Item("pnlMCInfo", 1),
                           &form_->Item("pnlMCInfo", 2)}) {
    Attempt([&] { row->Set(ui::props::kBorderStyle, 0); });
  }
  ui::Control& rate_row = form_->Item("pnlMCInfo", 0);
  Field("fecQMHD_RATETYPE", header_, QM_FIELD(QMBTHD, MS2GLRTTYP), &rate_row, left, y, width);
  Field("fecQMHD_RATEDATE", header_, QM_FIELD(QMBTHD, MS2GLDATE), &rate_row, left + width + 120, y,
        width);
  const std::pair<const char*, const char*> rates[] = {{"MISC", QM_FIELD(QMBTHD, MS2GLRATE)},
                                                       {"SOURCE", QM_FIELD(QMBTHD, BT2GLRATE)}};
  for (int i = 0; i < 2; ++i) {
    ui::Control& row = form_->Item("pnlMCInfo", i + 1);
    const std::string suffix = rates[i].first;
    form_->Add(ui::ControlKind::kLabel, i == 0 ? "lblMCMiscRate" : "lblMCRateBatch", ui::kNoIndex, &row)
        .Move(left, row.Top(), 1500, kApRowHeight);
    Field("fecQMBTHD_RATE_" + suffix, header_, rates[i].second, &row, left + 1500, row.Top(), 2400);
    form_->Add(ui::ControlKind::kLabel, "lblOperator_" + suffix, ui::kNoIndex, &row)
        .Move(left + 4020, row.Top(), 300, kApRowHeight);
  }
  auto& work = form_->Add(ui::ControlKind::kTextBox, "txtWorkField", ui::kNoIndex, &panel);
  work.Move(left, y, 900, kApRowHeight);
  work.Set(ui::props::kVisible, false);
  // The totals are the line's: shown, never typed.
  for (ui::Control* c : form_->Controls()) {
    if (c->container() != nullptr && dynamic_cast<ui::FieldEditControl*>(c) != nullptr) {
      for (const ui::Control* p = c->container(); p != nullptr; p = p->container()) {
        if (p == &panel) c->Set(ui::props::kEnabled, false);
      }
    }
  }
}

void ApplyAmountsForm::BuildButtons() {
  form_->Add(ui::ControlKind::kLabel, "lblLocate").Set(ui::props::kCaption, std::string("Ref:"));
  form_->Add(ui::ControlKind::kTextBox, "txtLocateInvoice");
  ui::Control& locate = form_->Add(ui::ControlKind::kCommandButton, "cmdLocateInvoice");
  locate.Set(ui::props::kCaption, std::string("Go"));
  locate.On(ui::events::kClick, [this](ui::Event&) { LocateDocument(); });
  const std::pair<const char*, void (ApplyAmountsForm::*)()> buttons[] = {
      {"APP_Auto_Button", &ApplyAmountsForm::Auto},
      {"APP_Job_Button", &ApplyAmountsForm::Jobs},
      {"APP_Adjustment_Button", &ApplyAmountsForm::Adjust},
      {"APP_Save_Button", &ApplyAmountsForm::Save},
      {"APP_Close_Button", &ApplyAmountsForm::Close}};
  for (const auto& [name, action] : buttons) {
    ui::Control& b = form_->Add(ui::ControlKind::kCommandButton, name);
    b.Move(0, 0, kApButtonWidth, kApButtonHeight);
    const auto run = action;
    b.On(ui::events::kClick, [this, run](ui::Event&) { (this->*run)(); });
  }
}

// ---- Start-up

void ApplyAmountsForm::Show() {
  loading_ = true;
  try {
    Startup();
  } catch (const std::exception& e) {
    screen_.messages().ShowInfoMsg(e.what());
  } catch (...) {
    screen_.messages().ShowErrors();
  }
  loading_ = false;
  Resize();
  screen_.desktop().mouse_pointer = ui::kPointerDefault;
  form_->Show(true, &screen_.control());
}

void ApplyAmountsForm::Startup() {
  SetCaption("APP_Auto_Button", StringOf(kApAutoCaption));
  SetCaption("APP_Job_Button", StringOf(kApJobsCaption));
  SetCaption("APP_Close_Button", StringOf(kApCloseCaption));
  SetCaption("APP_Adjustment_Button", StringOf(kApAdjustCaption));
  std::string caption = "Apply Amounts";
  gb_.NationalAccount =
      !Text(header_, QM_FIELD(QMBTHD, MISCCODE)).empty() &&
      Text(header_, QM_FIELD(QMBTHD, ACCTNAT)) == Text(header_, QM_FIELD(QMBTHD, MISCCODE));
  // Captions: the views' descriptions, the screen's own where it has one.
  for (ui::Control* c : form_->Controls()) {
    auto* fe = dynamic_cast<ui::FieldEditControl*>(c);
    if (fe == nullptr || fe->data_source() == nullptr) continue;
    Attempt([&] { fe->Set(ui::props::kCaption, fe->FieldDescription()); });
  }
  // The entry's fields under the screen's own short captions.
  for (const char* name : {"fecQMBTHD_ENTRYNO", "fecQMBTHD_REFERENCE", "fecQMBTHD_DATE"}) {
    Attempt([&] { SetCaption(name, screen_.control().Item(name).Get(ui::props::kCaption).Text()); });
  }
  Attempt([&] {
    SetCaption("fecQMBTHD_BATCHID",
               screen_.control().Item("fecQMBCTL_BATCHID").Get(ui::props::kCaption).Text());
  });
  SetCaption("fecQMBTHD_BALDUE", "Balance O/S");
  SetCaption("fecQMBTSD_ALLOCMODE", "Mode");
  SetCaption("fecQMALLOC_TOTAPPLAMT", "Applied");
  SetCaption("fecQMALLOC_TOTUNAPPL", "Unapplied");
  SetCaption("fecQMBTHD_MISCCODE",
             screen_.control().Item("fecQMBTHD_MISCCODE").Get(ui::props::kCaption).Text());
  SetCaption("lblMiscDesc", screen_.control().Item("lblMISCCODE_DESC").Get(ui::props::kCaption).Text());
  SetCaption("fecARCUS_IDCUST", "");
  SetCaption("lblStartingMisc", "Starting Customer");
  SetCaption("lblShow", "Show");
  SetCaption("lblSort", "Order");
  // The bank amount: the line's payment when it has one, else its receipt.
  const bool credit = !Text(detail_, QM_FIELD(QMBTDT, CREDITAMT)).empty() &&
                      std::stod(Text(detail_, QM_FIELD(QMBTDT, CREDITAMT))) != 0;
  static_cast<ui::FieldEditControl&>(form_->Item("fecQMBTDT_BATCHAMOUNT"))
      .Bind(detail_, credit ? QM_FIELD(QMBTDT, CREDITAMT) : QM_FIELD(QMBTDT, DEBITAMT));
  // Amounts in the payer's currency; the bank amount in the bank's.
  misc_currency_ = Text(header_, QM_FIELD(QMBTHD, MS2GLCURSR));
  misc_decimals_ = screen_.CurrencyDecimals(misc_currency_);
  for (const char* name : {"fecQMALLOC_TOTAPPLAMT", "fecQMALLOC_TOTUNAPPL", "fecQMBTDT_TOTAPPLDSC",
                           "fecQMBTDT_MISCAMOUNT", "fecQMBTDT_MISCAMOUNT_PP", "fecQMBTHD_BALDUE"}) {
    Attempt([&] { static_cast<ui::FieldEditControl&>(form_->Item(name)).SetDecimals(misc_decimals_); });
  }
  Attempt([&] {
    static_cast<ui::FieldEditControl&>(form_->Item("fecQMBTDT_BATCHAMOUNT"))
        .SetDecimals(screen_.CurrencyDecimals(Text(header_, QM_FIELD(QMBTHD, BT2GLCURSR))));
  });
  SetCaption("lblMiscCurrency", misc_currency_);
  SetCaption("lblBatchCurrency", Text(header_, QM_FIELD(QMBTHD, BT2GLCURSR)));
  if (!ReadOnly()) {
    List().Bind(documents_, {QM_FIELD(QMALLOC, SWAPPLY),
                             QM_FIELD(QMALLOC, TXTTRXTYPE),
                             QM_FIELD(QMALLOC, IDCUST),
                             QM_FIELD(QMALLOC, IDINVC),
                             QM_FIELD(QMALLOC, DATEINVC),
                             QM_FIELD(QMALLOC, APPLAMOUNT),
                             QM_FIELD(QMALLOC, DISCOUNT),
                             QM_FIELD(QMALLOC, AMTREMAIN),
                             QM_FIELD(QMALLOC, AMTPYMRMTC),
                             QM_FIELD(QMALLOC, ADJAMOUNT),
                             QM_FIELD(QMALLOC, AMTDSCRMTC),
                             QM_FIELD(QMALLOC, DATEDUE),
                             QM_FIELD(QMALLOC, DATEDISC),
                             QM_FIELD(QMALLOC, CNTPAYM),
                             QM_FIELD(QMALLOC, PENDAMOUNT),
                             QM_FIELD(QMALLOC, PENDDISC),
                             QM_FIELD(QMALLOC, PNDADJAMT),
                             Payables() ? QM_FIELD(QMALLOC, PONUMBER) : QM_FIELD(QMALLOC, IDCUSTPO),
                             QM_FIELD(QMALLOC, IDORDRNBR),
                             QM_FIELD(QMALLOC, SWJOB),
                             QM_FIELD(QMALLOC, IDSHIPNBR)});
  }
  FillOrderList();
  Attempt([&] {
    std::string stored;
    if (screen_.UISession()->ReadUserPreference(kBatchEntryProgram, "SHOWPOSTED", &stored) == 0)
      ChooseItem(form_->Item("lSort"), StoredOrderIndex(stored, Payables()));
  });
  Attempt([&] {
    std::string height, width;
    const bool h = screen_.UISession()->ReadUserPreference(kBatchEntryProgram, "FORMHEIGHT", &height) == 0;
    const bool w = screen_.UISession()->ReadUserPreference(kBatchEntryProgram, "FORMWIDTH", &width) == 0;
    if (h && !height.empty() && height.find_first_not_of("0123456789.") == std::string::npos)
      form_->Set(ui::props::kHeight, std::stod(height));
    if (w && !width.empty() && width.find_first_not_of("0123456789.") == std::string::npos)
      form_->Set(ui::props::kWidth, std::stod(width));
  });
  if (!ReadOnly()) SetApplyColumns();
  SetCaption("lblDate", StringOf(kApDateCaption));
  SetStartingLabel();
  SetupApplyRatePanels();
  if (!screen_.main().applications().pm) SetShown("APP_Job_Button", false);
  if (gb_.RefundEntry) {
    Attempt([&] { detail_->Put(QM_FIELD(QMBTDT, ALLOCMODE), Value(0), false); });
    Enable("fecQMBTSD_ALLOCMODE", false);
    caption += " (" + host::core::Trimmed(screen_.control().Item("fecQMBTHD_ENTRYTYPE")
                                              .Get(ui::props::kText).Text()) +
               screen_.messages().GetMsg(kApRefundSuffix);
  }
  form_->Set(ui::props::kCaption, caption);
  mode_ = gb_.AllocMode =
      static_cast<std::int32_t>(detail_->FieldValue(QM_FIELD(QMBTDT, ALLOCMODE)).Int());
  LayoutByAllocationMode();
  Enable("APP_Save_Button", screen_.control().Item(framework::kSaveButton).Get(ui::props::kEnabled).Bool() &&
                                !NoChanges());
  SetCaption("APP_Save_Button",
             screen_.control().Item(framework::kSaveButton).Get(ui::props::kCaption).Text());
  screen_.ApplyFormLoaded = true;
  // Adjust and Jobs follow the row chosen; none is chosen yet.
  Enable("APP_Adjustment_Button", false);
  Enable("APP_Job_Button", false);
  if (ReadOnly()) {
    LoadPostedAllocations();
  } else {
    const auto put_mode = [&] {
      if (documents_->FieldValue(QM_FIELD(QMALLOC, ALLOCMODE)).Int() != mode_)
        documents_->Put(QM_FIELD(QMALLOC, ALLOCMODE), Value(mode_), true);
    };
    if (mode_ == kPrepayment) {
      Attempt([&] {
        if (documents_->FieldValue(QM_FIELD(QMALLOC, SWJOBPP)).Int() == 0) put_mode();
      });
      RefreshJobsButton();
    } else if (mode_ == kUnappliedCash) {
      Attempt(put_mode);
    } else {
      const std::string entry = gb_.CurrentBatchID + "/" + gb_.CurrentEntryNo;
      if (gb_.ApplyListEntry == entry || gb_.EntryMode == kSavedEntry) {
        if (FillApplyList()) Enable("APP_Auto_Button", true);
      }
      Attempt(put_mode);
    }
  }
  if (header_->FieldValue(QM_FIELD(QMBTHD, DATALEVEL)).Int() == 1) SetShown("pnlTotals", false);
  for (ui::Control* c : form_->Controls()) {
    Attempt([&] {
      if (c->Has(ui::props::kHelpContextID)) c->Set(ui::props::kHelpContextID, kApHelpContext);
    });
  }
  for (ui::Control* c : form_->Controls()) {
    if (auto* fe = dynamic_cast<ui::FieldEditControl*>(c); fe != nullptr && fe->data_source())
      Attempt([&] { fe->RecordShown(); });
  }
  screen_.messages().ShowErrors();
}

void ApplyAmountsForm::SetApplyColumns() {
  ui::ViewGrid& list = List();
  const std::pair<const char*, std::int32_t> titles[] = {
      {QM_FIELD(QMALLOC, SWAPPLY), 1530},    {QM_FIELD(QMALLOC, TXTTRXTYPE), 1531},
      {QM_FIELD(QMALLOC, IDCUST), 1532},     {QM_FIELD(QMALLOC, IDINVC), 1533},
      {QM_FIELD(QMALLOC, DATEINVC), 1534},   {QM_FIELD(QMALLOC, APPLAMOUNT), 1535},
      {QM_FIELD(QMALLOC, DISCOUNT), 1536},   {QM_FIELD(QMALLOC, AMTREMAIN), 1537},
      {QM_FIELD(QMALLOC, AMTPYMRMTC), 1538}, {QM_FIELD(QMALLOC, ADJAMOUNT), 1539},
      {QM_FIELD(QMALLOC, AMTDSCRMTC), 1540}, {QM_FIELD(QMALLOC, DATEDUE), 1541},
      {QM_FIELD(QMALLOC, DATEDISC), 1542},   {QM_FIELD(QMALLOC, CNTPAYM), 1543},
      {QM_FIELD(QMALLOC, PENDAMOUNT), 1544}, {QM_FIELD(QMALLOC, PENDDISC), 1545},
      {QM_FIELD(QMALLOC, PNDADJAMT), 1546},  {QM_FIELD(QMALLOC, IDCUSTPO), 1547},
      {QM_FIELD(QMALLOC, PONUMBER), 1547},   {QM_FIELD(QMALLOC, IDORDRNBR), 1548},
      {QM_FIELD(QMALLOC, SWJOB), 1549},      {QM_FIELD(QMALLOC, IDSHIPNBR), 1533}};
  for (const auto& [field, number] : titles) {
    Attempt([&] {
      ui::GridColumn& c = list.Column(field);
      c.caption = std::string(field) == QM_FIELD(QMALLOC, IDSHIPNBR) ? std::string("Shipment #")
                                                                     : StringOf(number);
      c.editable = false;
    });
  }
  const auto& apps = screen_.main().applications();
  Attempt([&] { list.Column(QM_FIELD(QMALLOC, CNTPAYM)).visible = false; });
  Attempt([&] { list.Column(QM_FIELD(QMALLOC, IDCUST)).visible = gb_.NationalAccount; });
  Attempt([&] { list.Column(QM_FIELD(QMALLOC, SWJOB)).visible = apps.pm; });
  Attempt([&] { list.Column(QM_FIELD(QMALLOC, IDSHIPNBR)).visible = !Payables() && apps.oe; });
  for (const char* f : {QM_FIELD(QMALLOC, APPLAMOUNT), QM_FIELD(QMALLOC, DISCOUNT)})
    Attempt([&] { list.Column(f).editable = true; });
  for (const char* f :
       {QM_FIELD(QMALLOC, APPLAMOUNT), QM_FIELD(QMALLOC, DISCOUNT), QM_FIELD(QMALLOC, ADJAMOUNT),
        QM_FIELD(QMALLOC, PENDAMOUNT), QM_FIELD(QMALLOC, PENDDISC), QM_FIELD(QMALLOC, PNDADJAMT),
        QM_FIELD(QMALLOC, AMTDSCRMTC), QM_FIELD(QMALLOC, AMTREMAIN),
        QM_FIELD(QMALLOC, AMTPYMRMTC)}) {
    Attempt([&] { list.SetColumnDecimals(list.ColumnOf(f), misc_decimals_); });
  }
  list.On(ui::events::kCellText, [this](ui::Event& e) {
    if (e.args.size() < 4) return;
    e.args[2] = CellText(e.args[3].Text(), e.args[2].Text());
  });
  list.On(ui::events::kCellFormat, [this](ui::Event& e) {
    // Amounts in black, negative ones in red, never bold, on white.
    if (e.args.size() < 5) return;
    ui::ViewGrid& l = List();
    const int row = e.args[0].Int(), col = e.args[1].Int();
    if (col < 1 || col > static_cast<int>(l.column_list().size())) return;
    const std::string& field = l.column_list()[col - 1].field;
    static const char* const amounts[] = {
        QM_FIELD(QMALLOC, APPLAMOUNT), QM_FIELD(QMALLOC, DISCOUNT),  QM_FIELD(QMALLOC, ADJAMOUNT),
        QM_FIELD(QMALLOC, PENDAMOUNT), QM_FIELD(QMALLOC, PENDDISC),  QM_FIELD(QMALLOC, PNDADJAMT),
        QM_FIELD(QMALLOC, AMTDSCRMTC), QM_FIELD(QMALLOC, AMTREMAIN), QM_FIELD(QMALLOC, AMTPYMRMTC)};
    if (std::find_if(std::begin(amounts), std::end(amounts),
                     [&](const char* a) { return field == a; }) == std::end(amounts))
      return;
    const std::string& stored = l.FieldText(row, col);
    e.args[2] = false;
    e.args[3] = !stored.empty() && stored[0] == '-' ? 255 : 0;
    e.args[4] = 0xFFFFFF;
  });
  list.On(ui::events::kCanEdit, [this](ui::Event& e) {
    if (e.args.size() < 4) return;
    if (!CanEditCell(e.args[0].Int(), e.args[3].Text())) e.args[2] = true;
  });
  list.On(ui::events::kValueChanging, [this](ui::Event& e) { AmountTyped(e); });
  list.On(ui::events::kCellClick, [this](ui::Event& e) {
    if (e.args.size() < 3 || e.args[2].Text() != QM_FIELD(QMALLOC, SWAPPLY)) return;
    ToggleApply(e.args[0].Int());
  });
  list.On(ui::events::kKeyPress, [this](ui::Event& e) {
    if (e.args.size() < 4) return;
    if (e.args[0].Int() == ui::kKeySpace) {
      e.args[0] = 0;
      if (e.args[3].Text() == QM_FIELD(QMALLOC, SWAPPLY)) ToggleApply(List().current_row());
      return;
    }
    RefreshJobsButton();
  });
  list.On(ui::events::kRowChanged, [this](ui::Event&) {
    RefreshJobsButton();
    EnableAdjustments();
  });
}

void ApplyAmountsForm::SetPostedColumns() {
  ui::ViewGrid& list = PostedList();
  list.On(ui::events::kRowChanged, [this](ui::Event&) {
    RefreshJobsButton();
    EnableAdjustments();
  });
  list.Bind(posted_,
            {QM_FIELD(QMBTSD, IDCUST), QM_FIELD(QMBTSD, SWJOB), QM_FIELD(QMBTSD, DOCTYPE),
             QM_FIELD(QMBTSD, DOCNUMBER), QM_FIELD(QMBTSD, DATEDOC), QM_FIELD(QMBTSD, APPLAMOUNT),
             QM_FIELD(QMBTSD, DISCOUNT), QM_FIELD(QMBTSD, ADJAMOUNT)});
  const std::pair<const char*, std::int32_t> titles[] = {
      {QM_FIELD(QMBTSD, IDCUST), 1532},   {QM_FIELD(QMBTSD, SWJOB), 1549},
      {QM_FIELD(QMBTSD, DOCTYPE), 1531},  {QM_FIELD(QMBTSD, DOCNUMBER), 1533},
      {QM_FIELD(QMBTSD, DATEDOC), 1568},  {QM_FIELD(QMBTSD, APPLAMOUNT), 1535},
      {QM_FIELD(QMBTSD, DISCOUNT), 1536}, {QM_FIELD(QMBTSD, ADJAMOUNT), 1539}};
  for (const auto& [field, number] : titles) {
    Attempt([&] {
      list.Column(field).caption = StringOf(number);
      list.Column(field).editable = false;
    });
  }
  Attempt([&] { list.Column(QM_FIELD(QMBTSD, IDCUST)).visible = gb_.NationalAccount; });
  Attempt([&] { list.Column(QM_FIELD(QMBTSD, SWJOB)).visible = screen_.main().applications().pm; });
  for (const char* f :
       {QM_FIELD(QMBTSD, APPLAMOUNT), QM_FIELD(QMBTSD, DISCOUNT), QM_FIELD(QMBTSD, ADJAMOUNT)}) {
    Attempt([&] { list.SetColumnDecimals(list.ColumnOf(f), misc_decimals_); });
  }
  list.On(ui::events::kCellText, [](ui::Event& e) {
    if (e.args.size() < 4 || e.args[3].Text() != QM_FIELD(QMBTSD, DOCTYPE)) return;
    const std::string stored = host::core::Trimmed(e.args[2].Text());
    if (!stored.empty() && stored.find_first_not_of("0123456789") == std::string::npos)
      e.args[2] = PostedTypeCode(std::stoi(stored));
  });
  list.On(ui::events::kCellFormat, [this](ui::Event& e) {
    if (e.args.size() < 5) return;
    ui::ViewGrid& l = PostedList();
    const int row = e.args[0].Int(), col = e.args[1].Int();
    if (col < 1 || col > static_cast<int>(l.column_list().size())) return;
    const std::string& field = l.column_list()[col - 1].field;
    if (field != QM_FIELD(QMBTSD, APPLAMOUNT) && field != QM_FIELD(QMBTSD, DISCOUNT) &&
        field != QM_FIELD(QMBTSD, ADJAMOUNT))
      return;
    const std::string& stored = l.FieldText(row, col);
    e.args[2] = false;
    e.args[3] = !stored.empty() && stored[0] == '-' ? 255 : 0;
    e.args[4] = 0xFFFFFF;
  });
}

void ApplyAmountsForm::FillShowList() {
  ui::Control& show = form_->Item("lShow");
  show.items() = SplitAtCommas(screen_.messages().GetMsg(kApShowTexts));
  ChooseItem(show, 0);
}

void ApplyAmountsForm::FillOrderList() {
  FillShowList();
  ui::Control& sort = form_->Item("lSort");
  sort.items() = SplitAtCommas(screen_.messages().GetMsg(Payables() ? kApApOrders : kApArOrders));
  sort.items().resize(static_cast<std::size_t>(OrderCount(Payables())));
  ChooseItem(sort, 0);
}

void ApplyAmountsForm::SetStartingLabel() {
  const std::int32_t order = ChosenItem(form_->Item("lSort"));
  SetCaption("lblStartingDocument",
             screen_.messages().GetMsg(StartingFieldOf(order, Payables()).label));
  form_->Item("fecAPAR_DOCS").Set(ui::props::kText, std::string());
  SetShown("fecARCUS_IDCUST", gb_.NationalAccount);
  SetShown("lblStartingMisc", gb_.NationalAccount);
}

void ApplyAmountsForm::SetupApplyRatePanels() {
  const bool ap = Payables();
  SetCaption("lblMCMiscRate", screen_.messages().GetMsg(kApRateLabels[ap ? 1 : 0][0]));
  SetCaption("lblMCRateBatch", screen_.messages().GetMsg(kApRateLabels[ap ? 1 : 0][1]));
  form_->Item("txtWorkField").Set(ui::props::kText, misc_currency_);
  const std::string misc = Text(header_, QM_FIELD(QMBTHD, MS2GLCURSR)),
                    bank = Text(header_, QM_FIELD(QMBTHD, BT2GLCURSR));
  const auto op = [&](const char* field) { return Text(header_, field) == "1" ? "M" : "D"; };
  const auto bind = [&](const char* control, const char* field) {
    Attempt([&] { static_cast<ui::FieldEditControl&>(form_->Item(control)).Bind(header_, field); });
  };
  ui::Control& panel = form_->Item("pnlTotals");
  ui::Control& bank_row = form_->Item("pnlBtchAmt");
  ui::Control& misc_row = form_->Item("pnlMiscAmt");
  const auto row_shown = [&](int i, bool shown) { form_->Item("pnlMCInfo", i).Set(ui::props::kVisible, shown); };
  if (misc == bank) {
    for (int i = 0; i < 3; ++i) row_shown(i, false);
    bank_row.Set(ui::props::kVisible, false);
    SetShown("lblMiscCurrency", false);
    SetShown("lblBatchCurrency", false);
    panel.Set(ui::props::kHeight, misc_row.Top() + misc_row.Height() + 90 - panel.Top());
    return;
  }
  if (misc == Text(header_, QM_FIELD(QMBTHD, MS2GLCURHM))) {
    bind("fecQMHD_RATETYPE", QM_FIELD(QMBTHD, BT2GLRTTYP));
    bind("fecQMHD_RATEDATE", QM_FIELD(QMBTHD, BT2GLDATE));
    row_shown(0, true);
    row_shown(1, false);
    SetShown("lblMiscCurrency", false);
    SetCaption("lblOperator_SOURCE", op(QM_FIELD(QMBTHD, BT2GLOP)));
    ui::Control& two = form_->Item("pnlMCInfo", 2);
    ui::Control& one = form_->Item("pnlMCInfo", 1);
    two.Move(one.Left(), one.Top(), two.Width(), two.Height());
    row_shown(2, true);
  } else if (bank == Text(header_, QM_FIELD(QMBTHD, BT2GLCURHM))) {
    bind("fecQMHD_RATETYPE", QM_FIELD(QMBTHD, MS2GLRTTYP));
    bind("fecQMHD_RATEDATE", QM_FIELD(QMBTHD, MS2GLDATE));
    SetCaption("lblOperator_MISC", op(QM_FIELD(QMBTHD, MS2GLOP)));
    row_shown(0, true);
    row_shown(1, true);
    row_shown(2, false);
  } else {
    SetShown("txtWorkField", true);
    SetShown("lblMiscCurrency", true);
    SetShown("lblBatchCurrency", true);
    bind("fecQMHD_RATETYPE", QM_FIELD(QMBTHD, MS2GLRTTYP));
    bind("fecQMHD_RATEDATE", QM_FIELD(QMBTHD, MS2GLDATE));
    SetCaption("lblOperator_MISC", op(QM_FIELD(QMBTHD, MS2GLOP)));
    SetCaption("lblOperator_SOURCE", op(QM_FIELD(QMBTHD, BT2GLOP)));
    for (int i = 0; i < 3; ++i) row_shown(i, true);
  }
  bank_row.Set(ui::props::kVisible, true);
  ui::Control& last = form_->Item("pnlMCInfo", 2);
  const double bottom = std::max(bank_row.Top() + bank_row.Height(),
                                 last.Get(ui::props::kVisible).Bool() ? last.Top() + last.Height() : 0.0);
  panel.Set(ui::props::kHeight, bottom + 90 - panel.Top());
  for (const char* name : {"fecQMHD_RATETYPE", "fecQMHD_RATEDATE"}) {
    Attempt([&] { static_cast<ui::FieldEditControl&>(form_->Item(name)).RecordShown(); });
  }
}

void ApplyAmountsForm::LayoutByAllocationMode() {
  screen_.HideGridAmountColumns(false);
  const bool jobs = screen_.main().applications().pm;
  const bool auto_shown = gb_.BankAutoAllocate && !ReadOnly();
  ui::Control& frame = form_->Item("framePrepay");
  if (mode_ == kApplyDocuments) {
    frame.Set(ui::props::kVisible, false);
    FillShowList();
    for (const char* n : {"avlcQMBTSD", "pnlSelect", "txtLocateInvoice", "lblLocate",
                          "cmdLocateInvoice", "fecQMBTDT_TOTAPPLDSC", "pnlTotals",
                          "APP_Adjustment_Button"}) {
      SetShown(n, true);
    }
    SetShown("APP_Auto_Button", auto_shown);
    SetShown("fecQMBTSD_SWJOB", false);
    SetShown("APP_Job_Button", jobs);
  } else if (mode_ == kPrepayment || mode_ == kUnappliedCash) {
    for (const char* n : {"pnlSelect", "avlcQMBTSD", "avlcQMBTSD_POSTED", "APP_Auto_Button",
                          "pnlTotals", "txtLocateInvoice", "lblLocate", "cmdLocateInvoice",
                          "APP_Adjustment_Button"}) {
      SetShown(n, false);
    }
    frame.Set(ui::props::kVisible, true);
    Attempt([&] { frame.Set(ui::props::kBorderStyle, 1); });
    Enable("fecAPAR_DOCTYPE", true);
    Enable("fecAPAR_DOCS_DOCDATE", true);
    const bool prepay = mode_ == kPrepayment;
    for (const char* n : {"fecAPAR_DOCTYPE", "lblDocumentNumber", "fecAPAR_DOCS_PP", "lblDate",
                          "fecAPAR_DOCS_DOCDATE"}) {
      SetShown(n, prepay);
    }
    SetShown("fecQMBTSD_SWJOB", prepay && jobs);
    SetShown("APP_Job_Button", prepay && jobs);
    SetCaption("lblDocumentNumber", screen_.messages().GetMsg(kApDocumentNumber));
    SetCaption("framePrepay",
               screen_.messages().GetMsg(prepay ? kApDocumentNumber : kApUnappliedCashCaption));
    if (prepay) DocumentTypeChanged();
    SetupPrepayFinder();
  } else {
    gb_.ZeroEntry = false;
    Attempt([&] { detail_->Put(QM_FIELD(QMBTDT, SWZEROENT), Value(0), false); });
    if (!gb_.ApplyDocNumber.empty()) remembered_number_ = gb_.ApplyDocNumber;
    Attempt([&] { form_->Item("fecAPAR_DOCS_PP").Set(ui::props::kText, remembered_number_); });
    SetShown("fecQMBTSD_SWJOB", false);
    SetShown("APP_Job_Button", jobs);
    for (const char* n : {"pnlSelect", "avlcQMBTSD", "txtLocateInvoice", "lblLocate",
                          "cmdLocateInvoice", "pnlTotals", "lblDocumentNumber", "fecAPAR_DOCS_PP"}) {
      SetShown(n, true);
    }
    SetShown("APP_Auto_Button", auto_shown);
    SetupPrepayFinder();
    Attempt([&] {
      static_cast<ui::FieldEditControl&>(form_->Item("fecQMBTDT_BATCHAMOUNT"))
          .Bind(detail_, Payables() ? QM_FIELD(QMBTDT, CREDITAMT) : QM_FIELD(QMBTDT, DEBITAMT));
    });
    SetShown("APP_Adjustment_Button", Payables());
    SetCaption("lblDocumentNumber", screen_.messages().GetMsg(kApPrepayNumber));
    for (const char* n : {"fecAPAR_DOCTYPE", "lblDate", "fecAPAR_DOCS_DOCDATE"}) SetShown(n, false);
    Enable("fecAPAR_DOCTYPE", false);
    Enable("fecQMBTDT_MISCAMOUNT_PP", false);
    Enable("fecAPAR_DOCS_DOCDATE", false);
    SetShown("fecQMBTDT_MISCAMOUNT_PP", false);
    frame.Set(ui::props::kVisible, true);
    Attempt([&] { frame.Set(ui::props::kBorderStyle, 0); });
    screen_.HideGridAmountColumns(true);
  }
  Resize();
}

void ApplyAmountsForm::LoadPostedAllocations() {
  for (const char* n : {"pnlSelect", "fecQMBTSD_ALLOCMODE", "framePrepay"}) Enable(n, false);
  for (const char* n : {"fecQMBTHD_BALDUE", "APP_Auto_Button", "txtLocateInvoice", "lblLocate",
                        "cmdLocateInvoice", "avlcQMBTSD"}) {
    SetShown(n, false);
  }
  Enable("cmdGo", false);
  Enable("APP_Save_Button", false);
  posted_ = &form_->Make<ui::DataSource>("dsQMBTSD_POSTED", ui::kNoIndex, nullptr);
  posted_->Set(ui::props::kViewID, std::string(QMBTSD::kRotoId));
  posted_->Set(ui::props::kProgramName, std::string(kBatchEntryProgram));
  posted_->SetSession(&screen_.UISession()->session(), screen_.company_link()->handle());
  posted_->Set(ui::props::kActive, true);
  const std::string filter =
      ui::FilterEquals(QM_FIELD(QMBTSD, BATCHID), Text(header_, QM_FIELD(QMBTHD, BATCHID))) +
      " AND " +
      ui::FilterEquals(QM_FIELD(QMBTSD, ENTRYNO), Text(header_, QM_FIELD(QMBTHD, ENTRYNO)));
  Attempt([&] {
    screen_.UISession()->session().Trace(std::string("Batch Allocate, Form_Load: Fetching Posted Allocations - ") + filter);
  });
  posted_->Set(ui::props::kOrder, 0);
  posted_->Browse(filter, true);
  if (mode_ == kPrepayment || mode_ == kUnappliedCash) {
    SetShown("pnlSelect", false);
    if (mode_ == kPrepayment && posted_->GoTop()) {
      // The prepayment as posted.
      for (const auto& [control, field] :
           std::initializer_list<std::pair<const char*, const char*>>{
               {"fecAPAR_DOCS_PP", QM_FIELD(QMBTSD, DOCNUMBER)},
               {"fecAPAR_DOCS_DOCDATE", QM_FIELD(QMBTSD, DATEDOC)},
               {"fecAPAR_DOCTYPE", QM_FIELD(QMBTSD, DOCTYPE)},
               {"fecQMBTSD_SWJOB", QM_FIELD(QMBTSD, SWJOB)}}) {
        Attempt([&] { static_cast<ui::FieldEditControl&>(form_->Item(control)).Bind(posted_, field); });
      }
    }
  } else {
    SetPostedColumns();
    SetShown("avlcQMBTSD_POSTED", true);
    PostedList().Refresh();
    if (mode_ == kApplyDocument) {
      Attempt([&] {
        static_cast<ui::FieldEditControl&>(form_->Item("fecAPAR_DOCS_PP"))
            .Bind(posted_, QM_FIELD(QMBTSD, DOCNUMBER));
      });
    }
  }
  // Nothing here changes what was posted.
  for (ui::Control* c : form_->Controls()) {
    if (dynamic_cast<ui::FieldEditControl*>(c) != nullptr) c->Set(ui::props::kEnabled, false);
  }
  Enable("APP_Adjustment_Button", false);
  Enable("APP_Job_Button", false);
  RefreshJobsButton();
  EnableAdjustments();
}

void ApplyAmountsForm::ResetModeFields() {
  Attempt([&] { documents_->Put(QM_FIELD(QMALLOC, DOCNUMBER), Value(std::string()), false); });
  Attempt([&] {
    if (mode_ != kPrepayment) detail_->Put(QM_FIELD(QMBTDT, TOTAPPLAMT), Value(0), false);
    detail_->Put(QM_FIELD(QMBTDT, TOTUNAPPL), detail_->FieldValue(QM_FIELD(QMBTDT, MISCAMOUNT)),
                 false);
  });
  SetupApplyRatePanels();
  RefreshTotals();
}

// ---- The buttons' states

void ApplyAmountsForm::MarkAllocationChanged() {
  if (NoChanges()) return;
  Enable("APP_Save_Button", true);
  screen_.Enable(framework::kSaveButton, true);
  EnableAdjustments();
}

void ApplyAmountsForm::EnableAdjustments() {
  if (gb_.RefundEntry && !NoChanges()) return;
  std::string amount;
  if (ReadOnly()) {
    amount = Text(posted_, QM_FIELD(QMBTSD, ADJAMOUNT));
  } else if (gb_.BatchReadyToPost || gb_.EntryChequePrinted) {
    amount = Text(documents_, QM_FIELD(QMALLOC, ADJAMOUNT));
  } else {
    amount = Text(documents_, QM_FIELD(QMALLOC, APPLAMOUNT));
  }
  const bool nonzero = !amount.empty() && amount.find_first_not_of("0.-") != std::string::npos;
  const char* allowed = Payables() ? QM_FIELD(QMBCTL, SWAPADJ) : QM_FIELD(QMBCTL, SWARADJ);
  const bool batch_allows = Text(gb_.BatchDS, allowed) == "1";
  const bool job_without_split =
      Text(sub_, QM_FIELD(QMBTSD, SWJOB)) == "1" &&
      Text(sub_, QM_FIELD(QMBTSD, PJCSDAMT)).find_first_not_of("0.-") == std::string::npos;
  Enable("APP_Adjustment_Button", batch_allows && nonzero && !job_without_split);
}

void ApplyAmountsForm::RefreshJobsButton() {
  if (!screen_.main().applications().pm) return;
  bool on = false;
  if (ReadOnly()) {
    on = Text(posted_, QM_FIELD(QMBTSD, SWJOB)) == "1";
  } else if (mode_ == kPrepayment) {
    on = Text(documents_, QM_FIELD(QMALLOC, SWJOBPP)) == "1";
  } else {
    on = Text(documents_, QM_FIELD(QMALLOC, SWJOB)) == "1" &&
         Text(documents_, QM_FIELD(QMALLOC, SWAPPLY)) == "1";
  }
  Enable("APP_Job_Button", on);
}

bool ApplyAmountsForm::FinaliseForm() {
  if (!form_->Item("APP_Save_Button").Get(ui::props::kEnabled).Bool()) return true;
  screen_.messages().SuppressMessages = false;
  if (mode_ == kApplyDocument) {
    const std::string& number = remembered_number_;
    if (number.empty() &&
        Text(detail_, QM_FIELD(QMBTDT, MISCAMOUNT)).find_first_not_of("0.-") != std::string::npos)
      screen_.messages().PutErrorMsgEx(screen_.messages().GetMsg(23963));
  }
  return true;
}

// ---- Buttons

void ApplyAmountsForm::Save() {
  FinaliseForm();
  Enable("APP_Close_Button", false);
  const std::string number = remembered_number_;
  if (mode_ == kApplyDocument) {
    if (!number.empty()) {
      Attempt([&] {
        detail_->Put(QM_FIELD(QMBTDT, RCPTDESC), Value(number), false);
        detail_->Put(QM_FIELD(QMBTDT, TEXTDESC), Value("Applied Document " + number), false);
      });
      if (!gb_.ApplyTaxAccount.empty())
        Attempt(
            [&] { detail_->Put(QM_FIELD(QMBTDT, ACCTTAXUF), Value(gb_.ApplyTaxAccount), false); });
    }
  } else {
    gb_.ApplyDocNumber.clear();
    gb_.ApplyTaxAccount.clear();
  }
  Value bookmark;
  if (mode_ != kPrepayment) Attempt([&] { bookmark = documents_->RecordBookMark(); });
  screen_.DoSave();
  if (mode_ != kPrepayment && !bookmark.Text().empty()) {
    Attempt([&] {
      if (!List().GoToBookMark(bookmark)) documents_->GoToBookMark(bookmark);
    });
  }
  if (gb_.EntrySaved) {
    Enable("APP_Save_Button", false);
    if (mode_ == kApplyDocuments || mode_ == kApplyDocument) EnableAdjustments();
    gb_.ApplyListEntry = gb_.CurrentBatchID + "/" + gb_.CurrentEntryNo;
  }
  SetCaption("APP_Save_Button",
             screen_.control().Item(framework::kSaveButton).Get(ui::props::kCaption).Text());
  Enable("APP_Close_Button", true);
}

void ApplyAmountsForm::Close() { form_->Unload(); }

void ApplyAmountsForm::Unloading() {
  if (form_->shown()) FinaliseForm();
  SaveFormSize(screen_, *form_, "FORMHEIGHT", "FORMWIDTH");
  if (ReadOnly()) {
    Attempt([&] {
      if (posted_ != nullptr && posted_->active()) posted_->Set(ui::props::kActive, false);
    });
  } else {
    Attempt([&] {
      screen_.UISession()->WriteUserPreference(
          kBatchEntryProgram, "SHOWPOSTED",
          std::to_string(ChosenItem(form_->Item("lSort"))));
    });
    if (form_->Item("APP_Save_Button").Get(ui::props::kEnabled).Bool()) {
      if (mode_ == kApplyDocument) {
        gb_.ApplyDocNumber = remembered_number_;
        if (!gb_.ApplyDocNumber.empty()) {
          Attempt([&] {
            detail_->Put(QM_FIELD(QMBTDT, RCPTDESC), Value(gb_.ApplyDocNumber), false);
            detail_->Put(QM_FIELD(QMBTDT, TEXTDESC),
                         Value("Applied Document " + gb_.ApplyDocNumber), false);
            if (!gb_.ApplyTaxAccount.empty())
              detail_->Put(QM_FIELD(QMBTDT, ACCTTAXUF), Value(gb_.ApplyTaxAccount), false);
          });
        }
      } else {
        gb_.ApplyDocNumber.clear();
        gb_.ApplyTaxAccount.clear();
      }
    }
  }
  screen_.ApplyFormLoaded = false;
}

void ApplyAmountsForm::Resize() {
  if (loading_ || form_->window_state == ui::kWindowMinimized) return;
  // The starting customer takes a second row of the selection panel.
  const double select_height = gb_.NationalAccount ? kApSelectHeight : kApSelectHeight - kApRow;
  if (form_->Width() < kApMinWidth) form_->Set(ui::props::kWidth, kApMinWidth);
  if (form_->Height() < kApMinHeight) form_->Set(ui::props::kHeight, kApMinHeight);
  const double inner = form_->Width() - 2 * kApMargin;
  const double bottom = form_->Height() - 480;
  ui::Control& close = form_->Item("APP_Close_Button");
  const double width = inner - kApMargin - 180 + kApMargin;
  const double button_top = bottom - kApButtonHeight - 100;
  const double right = kApMargin + width;
  close.Move(right - kApButtonWidth, button_top, kApButtonWidth, kApButtonHeight);
  ui::Control& save = form_->Item("APP_Save_Button");
  save.Move(close.Left() - 75 - kApButtonWidth, button_top, kApButtonWidth, kApButtonHeight);
  form_->Item("APP_Adjustment_Button")
      .Move(save.Left() - 75 - kApButtonWidth, button_top, kApButtonWidth, kApButtonHeight);
  ui::Control& jobs = form_->Item("APP_Job_Button");
  jobs.Move(close.Left(), button_top - 45 - kApButtonHeight, kApButtonWidth, kApButtonHeight);
  form_->Item("APP_Auto_Button").Move(close.Left(), jobs.Top() - 45 - kApButtonHeight, kApButtonWidth,
                                      kApButtonHeight);
  ui::Control& totals = form_->Item("pnlTotals");
  const double totals_top = button_top - totals.Height() + 30 - kApButtonHeight;
  const double old_top = totals.Top();
  // The panel and everything in it move together.
  for (ui::Control* c : form_->Controls()) {
    for (const ui::Control* p = c->container(); p != nullptr; p = p->container()) {
      if (p == &totals) {
        Attempt([&] { c->Move(c->Left(), c->Top() - old_top + totals_top, c->Width(), c->Height()); });
        break;
      }
    }
  }
  totals.Move(kApMargin, totals_top, kApTotalsWidth, totals.Height());
  ui::Control& locate = form_->Item("txtLocateInvoice");
  locate.Move(save.Left() - 200 - 1800, totals_top, 1800, kApRowHeight);
  form_->Item("cmdLocateInvoice").Move(locate.Left() + locate.Width() + 10, totals_top, 500, kApRowHeight);
  form_->Item("lblLocate").Move(locate.Left() - 100 - 450, totals_top + 75, 450, kApRowHeight);
  ui::Control& list = form_->Item("avlcQMBTSD");
  const double list_top =
      mode_ == kApplyDocument ? kApSeparatorTop + 935 + select_height - 300 : kApSeparatorTop + 300 + select_height;
  const double list_height = std::max(600.0, totals_top - 130 - list_top);
  list.Move(kApMargin, list_top, width, list_height);
  form_->Item("avlcQMBTSD_POSTED").Move(kApMargin, list_top, width, list_height);
  ui::Control& frame = form_->Item("framePrepay");
  if (mode_ == kApplyDocument) {
    frame.Move(kApMargin, kApSeparatorTop + 200 + select_height, width, 550);
    form_->Item("lblDocumentNumber").Move(kApMargin + 120, frame.Top() + 160, 1800, kApRowHeight);
    form_->Item("fecAPAR_DOCS_PP").Move(kApMargin + 2020, frame.Top() + 150, 3000, kApRowHeight);
  } else {
    frame.Move(kApMargin, kApSeparatorTop + 300, width, std::max(600.0, totals_top - 100 - kApSeparatorTop - 300));
    if (mode_ == kPrepayment) {
      form_->Item("lblDocumentNumber").Move(kApMargin + 240, frame.Top() + 300 + kApRow, 1800, kApRowHeight);
      form_->Item("fecAPAR_DOCS_PP").Move(kApMargin + 2040, frame.Top() + 300 + kApRow, 3000, kApRowHeight);
    }
  }
  form_->Item("pnlSelect").Move(kApMargin, kApSeparatorTop + 120, width, select_height);
  form_->Item("Line1").Set("X2", form_->Width() - 220);
}

}  // namespace screens::batch_entry
