#include "cash_book_reports_screen.h"

#include <algorithm>
#include <cctype>

#include "QMBANK/layout.h"
#include "QMTRHD/layout.h"
#include "screens/framework/defaults.h"
#include "screens/framework/field_names.h"
#include "host/core/decimal.h"
#include "host/core/text.h"
#include "host/db/filter.h"
#include "host/report/report.h"
#include "host/services/fiscal_calendar.h"
#include "host/ui/field_edit.h"
#include "host/ui/grid.h"
#include "host/ui/names.h"
#include "screens/framework/screen_messages.h"
#include "screens/framework/small_forms.h"
#include "screens/framework/startup.h"
#include "screens/framework/text_routines.h"

namespace screens::reports {

namespace ui = host::ui;
using framework::ReportPrinter;
using ui::Value;

namespace {

namespace Bank = qm::setup::QMBANK;
namespace Trhd = qm::transactions::QMTRHD;

std::string N(std::int32_t field) { return std::to_string(field); }

constexpr char kRange[] = "dsRange";
constexpr char kBank[] = "dsQMBANK";
constexpr char kSearch[] = "dsQMTRHD_SEARCH";
constexpr char kTransactions[] = "dsQMTRHD";

constexpr char kBankCode[] = "fecQMPRBOOK_BANKCODE";
constexpr char kBankName[] = "fecQMPRBOOK_BANKNAME";
constexpr char kReferences[] = "fecQMPRBOOK_REF";
constexpr char kDates[] = "lDate";
constexpr char kPeriods[] = "lTrnsPeriod";
constexpr char kPanels[] = "panelrange";
constexpr char kReportList[] = "lReport";
constexpr char kSequenceList[] = "lSequence";
constexpr char kDetails[] = "chkDetails";
constexpr char kReversals[] = "chkReversals";
constexpr char kLockedOnly[] = "chkLockedOnly";
constexpr char kCommentsOnly[] = "chkCommentsOnly";
constexpr char kUsePeriod[] = "chkPeriod";
constexpr char kHeaderOptional[] = "chkIncludeHeaderOptFields";
constexpr char kDetailOptional[] = "chkIncludeDetailOptFields";
constexpr char kDetailTax[] = "chkIncludeDetailTax";
constexpr char kOptionsFrame[] = "frameOptions";
constexpr char kCurrencyFrame[] = "frameCurrency";
constexpr char kCurrency[] = "optCur";

// Messages of the module library.
constexpr std::int32_t kBankMissing = 20001, kDateCaption = 20018, kDetailsCaption = 20019;
constexpr std::int32_t kCurrencyCaption = 21801, kBankOnly = 21802, kAllCurrencies = 21803;
constexpr std::int32_t kReferenceItem = 21809, kDateItem = 21810, kCashBookItem = 21811,
                       kReconciliationItem = 21812;
constexpr std::int32_t kReferencePrefix = 21814, kPeriodPrefix = 21816;
constexpr char kBankBlank[] = "Bank Code cannot be blank.";

// Captions of the screen's library.
constexpr std::pair<const char*, std::int32_t> kCaptions[] = {
    {"lblReport", 1201},     {"lblSequence", 1203},   {kDetails, 1207},
    {kReversals, 1208},      {"frameRanges", 1214},   {kOptionsFrame, 1215},
    {kCurrencyFrame, 1216},  {kUsePeriod, 1220},      {kHeaderOptional, 1224},
    {kDetailOptional, 1225}, {kDetailTax, 1227},      {kCommentsOnly, 1228},
    {kLockedOnly, 1232},     {"lblDateTo", 1241},     {"lblPeriod", 1243},
    {"lblPeriodTo", 1241},
};
constexpr std::int32_t kRefFromCaption = 1240, kRefToCaption = 1241, kBankCaption = 1242;

// Geometry in twips.
constexpr double kDesignWidth = 8100, kDesignHeight = 6180;
constexpr double kLeft = 120, kRowHeight = 300, kFieldLabelWidth = 1300;
constexpr double kRangesTop = 960, kRangesWidth = 7860, kRangesHeight = 1760;
constexpr double kPanelTops[3] = {515, 900, 1285};  // inside the ranges frame
constexpr double kPanelHeight = 360, kSecondColumn = 4200, kBoxWidth = 1900;
constexpr double kOptionsTop = 2860, kOptionsWidth = 4260, kOptionsHeight = 2640;
constexpr double kCurrencyLeft = 4500, kCurrencyWidth = 3480, kCurrencyHeight = 1320;
constexpr double kButtonTop = 5640, kButtonWidth = 1200, kButtonHeight = 360;
constexpr int kRefWidth = 12;
constexpr int kDateBlankLength = 15;

const host::core::Date kEarliest{19000131}, kLatest{99991231};

std::string DateText(host::core::Date d) { return host::core::DateDisplay(d); }

host::core::Date ParseDate(const std::string& text) {
  host::core::Date d;
  if (text.size() == 10) {
    d.ymd = std::atoi(text.substr(0, 4).c_str()) * 10000 + std::atoi(text.substr(5, 2).c_str()) * 100 +
            std::atoi(text.substr(8, 2).c_str());
  } else if (text.size() == 8) {
    d.ymd = std::atoi(text.c_str());
  }
  return d;
}

// a + b exactly, as decimal text; a text that is no number counts 0.
std::string Sum(const std::string& a, const std::string& b) {
  host::core::Decimal x, y;
  if (host::core::Decimal::Parse(a, &x) != 0) x = {};
  if (host::core::Decimal::Parse(b, &y) != 0) y = {};
  return host::core::SumOf(x, y).ToString();
}

}  // namespace

CashBookReportsScreen::CashBookReportsScreen(const framework::ScreenRow& row, ui::Desktop& desktop,
                                             const host::services::LanguageLibraries& libraries)
    : ReportScreen(row, desktop, libraries) {
  Build();
  Initialize();
}

ui::DataSource& CashBookReportsScreen::ds(const char* name) const {
  return static_cast<ui::DataSource&>(control().Item(name));
}

bool CashBookReportsScreen::Checked(const char* name, int index) const {
  const ui::Control& c = index == ui::kNoIndex ? control().Item(name) : control().Item(name, index);
  return c.Get(ui::props::kValue).Int() != 0;
}

void CashBookReportsScreen::Check(const char* name, bool on) {
  control().Item(name).Set(ui::props::kValue, on ? 1 : 0);
}

void CashBookReportsScreen::ShowControl(const char* name, bool shown, int index) {
  if (index == ui::kNoIndex) {
    SetShown(name, shown);
  } else {
    control().Item(name, index).Set(ui::props::kVisible, shown);
  }
}

void CashBookReportsScreen::Build() {
  ui::Form& f = control();
  control().Move(0, 0, kDesignWidth, kDesignHeight);
  set_design_size(static_cast<float>(kDesignWidth), static_cast<float>(kDesignHeight));
  // Activated in this order by the shell.
  for (const char* name : {kRange, kBank, kSearch, kTransactions}) {
    auto& source = f.Make<ui::DataSource>(name, ui::kNoIndex, nullptr);
    source.Set(ui::props::kViewID, name == std::string(kBank) ? Bank::kRotoId : Trhd::kRotoId);
  }
  ui::DataSource& bank = ds(kBank);
  bank.On(ui::events::kOnRecordChanged, [this](ui::Event& e) {
    const std::int32_t reason = e.args.empty() ? -1 : e.args[0].Int();
    if (reason == ui::kReasonRead || reason == ui::kReasonNext || reason == ui::kReasonField ||
        reason == ui::kReasonPrevious || reason == ui::kReasonPosition) {
      if (ReadBank(true)) SyncPeriodPickers();
    }
  });

  // The bank, its name beside it.
  AddBankFields(kBankCode, kBankName, bank, kLeft, 120, kFieldLabelWidth, kBoxWidth,
                kDesignWidth - kLeft, kRowHeight);

  f.Add(ui::ControlKind::kLabel, "lblReport").Move(kLeft, 585, kFieldLabelWidth, kRowHeight);
  ui::Control& report = f.Add(ui::ControlKind::kComboBox, kReportList);
  report.Move(kLeft + kFieldLabelWidth, 540, 2400, kRowHeight);
  report.On(ui::events::kClick, [this](ui::Event&) { ReportTypeRules(); });

  // The ranges: the sequence, then three panels whose order follows it.
  ui::Control& ranges = f.Add(ui::ControlKind::kFrame, "frameRanges");
  ranges.Move(kLeft, kRangesTop, kRangesWidth, kRangesHeight);
  f.Add(ui::ControlKind::kLabel, "lblSequence", ui::kNoIndex, &ranges)
      .Move(kLeft + 120, kRangesTop + 225, kFieldLabelWidth - 120, kRowHeight);
  ui::Control& sequence = f.Add(ui::ControlKind::kComboBox, kSequenceList, ui::kNoIndex, &ranges);
  sequence.Move(kLeft + kFieldLabelWidth, kRangesTop + 180, 1900, kRowHeight);
  sequence.On(ui::events::kClick, [this](ui::Event&) { PanelOrder(); });
  ui::Control& use_period = f.Add(ui::ControlKind::kCheckBox, kUsePeriod, ui::kNoIndex, &ranges);
  use_period.Move(kLeft + kSecondColumn, kRangesTop + 180, 2000, kRowHeight);
  use_period.On(ui::events::kClick, [this](ui::Event&) { ShowControl(kPanels, Checked(kUsePeriod), 2); });
  for (int p = 0; p < 3; ++p) {
    ui::Control& panel = f.Add(ui::ControlKind::kPictureBox, kPanels, p, &ranges);
    const double top = kRangesTop + kPanelTops[p];
    panel.Move(kLeft + 60, top, kRangesWidth - 120, kPanelHeight);
    for (int i = 0; i < 2; ++i) {
      const double left = kLeft + 120 + (i == 0 ? 0 : kSecondColumn - 120);
      const double label = i == 0 ? kFieldLabelWidth - 120 : 500;
      if (p == 0) {
        auto& box = f.Make<ui::FieldEditControl>(kReferences, i, &panel);
        box.set_label_width(label);
        box.ShowButtons(true, false);
        box.Move(left, top + 30, label + kBoxWidth, kRowHeight);
        box.On(ui::events::kError, [this](ui::Event&) { messages().ShowErrors(); });
        box.On(ui::events::kButtonClick, [this, i](ui::Event& e) { ReferenceFinder(i, e); });
      } else {
        const char* caption = p == 1 ? (i == 0 ? "lblStDate" : "lblDateTo")
                                     : (i == 0 ? "lblPeriod" : "lblPeriodTo");
        f.Add(ui::ControlKind::kLabel, caption, ui::kNoIndex, &panel)
            .Move(left, top + 75, label, kRowHeight);
        ui::Control* picker = nullptr;
        if (p == 1) {
          picker = &f.Make<ui::DatePicker>(kDates, i, &panel);
          picker->On(ui::events::kChange, [this](ui::Event&) { SyncPeriodPickers(); });
        } else {
          picker = &f.Make<ui::PeriodPicker>(kPeriods, i, &panel);
        }
        picker->Move(left + label, top + 30, 1500, kRowHeight);
      }
    }
  }

  // The options and the include boxes under Print Details.
  ui::Control& options = f.Add(ui::ControlKind::kFrame, kOptionsFrame);
  options.Move(kLeft, kOptionsTop, kOptionsWidth, kOptionsHeight);
  double y = kOptionsTop + 270;
  for (const char* box : {kDetails, kHeaderOptional, kDetailOptional, kDetailTax, kReversals,
                          kLockedOnly, kCommentsOnly}) {
    const bool included = box == kHeaderOptional || box == kDetailOptional || box == kDetailTax;
    ui::Control& c = f.Add(ui::ControlKind::kCheckBox, box, ui::kNoIndex, &options);
    c.Move(kLeft + (included ? 480 : 180), y, kOptionsWidth - (included ? 600 : 300), kRowHeight);
    y += 330;
  }
  control().Item(kDetails).On(ui::events::kClick, [this](ui::Event&) { DetailRules(); });
  for (const char* box : {kDetails, kHeaderOptional, kDetailOptional, kDetailTax}) Check(box, true);

  ui::Control& currency = f.Add(ui::ControlKind::kFrame, kCurrencyFrame);
  currency.Move(kCurrencyLeft, kOptionsTop, kCurrencyWidth, kCurrencyHeight);
  for (int i = 0; i < 3; ++i) {
    f.Add(ui::ControlKind::kOptionButton, kCurrency, i, &currency)
        .Move(kCurrencyLeft + 180, kOptionsTop + 270 + i * 330, kCurrencyWidth - 300, kRowHeight);
  }
  control().Item(kCurrency, 0).Set(ui::props::kValue, true);

  print_button().Move(kLeft, kButtonTop, kButtonWidth, kButtonHeight);
  close_button().Move(kDesignWidth - kLeft - kButtonWidth, kButtonTop, kButtonWidth, kButtonHeight);
}

void CashBookReportsScreen::OpenDataSources() {
  try {
    if (UISession() != nullptr) UISession()->RegisterSessionWindow(control().window(), "QMTRHD");
    ScreenShell::OpenDataSources();
  } catch (...) {
    CloseDataSources();
    throw;
  }
}

void CashBookReportsScreen::CloseDataSources() {
  for (const char* name : {kRange, kBank, kSearch, kTransactions}) {
    try {
      if (ds(name).active()) ds(name).Set(ui::props::kActive, false);
    } catch (...) {
    }
  }
}

void CashBookReportsScreen::InitControlStates() {
  ReportScreen::InitControlStates();
  ShowControl(kPanels, false, 2);
}

void CashBookReportsScreen::InitLayoutTable() {
  AnchorControl(close_button(), 15);
  AnchorControl(print_button(), 12);
  AnchorControl(control().Item("frameRanges"), 2);
  AnchorControl(control().Item(kOptionsFrame), 8);
  AnchorControl(control().Item(kCurrencyFrame), 2);
  set_layout_ready(true);
}

void CashBookReportsScreen::LocalizeUIControls() {
  ReportScreen::LocalizeUIControls();
  const auto s = screen_resources();
  if (s == nullptr) return;
  for (const auto& [name, number] : kCaptions) control().Item(name).Set(ui::props::kCaption, s->GetResString(number));
  control().Item(kBankCode).Set(ui::props::kCaption, s->GetResString(kBankCaption));
  control().Item(kReferences, 0).Set(ui::props::kCaption, s->GetResString(kRefFromCaption));
  control().Item(kReferences, 1).Set(ui::props::kCaption, s->GetResString(kRefToCaption));
  control().Item("lblStDate").Set(ui::props::kCaption, messages().GetMsg(kDateCaption));
  for (int i = 0; i < 3; ++i)
    control().Item(kCurrency, i).Set(ui::props::kCaption, s->GetResString(1209 + i));
}

bool CashBookReportsScreen::Multicurrency() { return main().company().multicurrency; }

bool CashBookReportsScreen::WaitForPosting() {
  framework::ResourceLocks locks(services());
  if (locks.PostLockExclViaView(true)) {
    locks.PostLockExclViaView(false);
    return true;
  }
  framework::WaitingForm wait(services(), locks);
  if (wait_pause) wait.pause = wait_pause;
  return !wait.Show(&control());
}

void CashBookReportsScreen::ScreenStartUp() {
  messages().ClearErrors();
  if (!WaitForPosting()) {
    CloseButton();
    return;
  }
  try {
    ds(kSearch).GoTop();
  } catch (...) {
    errors().Clear();
  }
  for (int i = 0; i < 2; ++i) framework::InitDateControl(control().Item(kDates, i), main().company().session_date);
  FillReportLists();
  SetDefaultRanges();
  ShowControl(kPanels, Checked(kUsePeriod), 2);
  ShowControl(kCurrencyFrame, Multicurrency() && Checked(kDetails));
  SyncPeriodPickers();
  // The object key "P_" + bank code, the prefix in any letter case.
  std::string key = UISession() != nullptr ? UISession()->ObjectKey() : std::string();
  if (key.empty()) key = ObjectKey;
  if (key.size() >= 2 && std::toupper(static_cast<unsigned char>(key[0])) == 'P' && key[1] == '_') {
    auto& code = static_cast<ui::FieldEditControl&>(control().Item(kBankCode));
    code.Type(key.substr(2));
  }
}

void CashBookReportsScreen::FillReportLists() {
  ui::Control& sequence = control().Item(kSequenceList);
  sequence.items() = {messages().GetMsg(kReferenceItem), messages().GetMsg(kDateItem)};
  sequence.Cell(ui::CellAction::kClick, 0, 0, {});
  ui::Control& report = control().Item(kReportList);
  report.items() = {messages().GetMsg(kCashBookItem), messages().GetMsg(kReconciliationItem)};
  report.Cell(ui::CellAction::kClick, 0, 0, {});
}

void CashBookReportsScreen::SetDefaultRanges() {
  control().Item(kReferences, 0).Set(ui::props::kText, std::string());
  control().Item(kReferences, 1).Set(ui::props::kText, std::string(kRefWidth, 'z'));
  try {
    ui::DataSource& bank = ds(kBank);
    bank.Put(N(Bank::PROCESSCMD), Value(1), false);
    bank.Process();
  } catch (...) {
    errors().Clear();
  }
  ReadBank(true);
}

void CashBookReportsScreen::EnablePrint(bool on) {
  for (const char* item : {kPrintButton, "mnuFile_Print", "popmnuFile_Print"}) {
    if (framework::ACCPACControl* w = UIAppControls().Find(item); w != nullptr) {
      w->SetUIEnabledFlag(on);
    } else if (ui::Control* c = control().Find(item); c != nullptr) {
      c->Set(ui::props::kEnabled, on);
    }
  }
}

std::string CashBookReportsScreen::BankCode() const {
  return host::core::Trimmed(control().Item(kBankCode).Get(ui::props::kText).Text());
}

bool CashBookReportsScreen::ReadBank(bool quiet, bool printing) {
  ui::DataSource& bank = ds(kBank);
  // The read raises the bank's record-changed event, which reads the bank:
  // the inner one answers what the outer one finds.
  if (reading_bank_) return true;
  bool exists = false;
  reading_bank_ = true;
  try {
    exists = bank.active() && bank.Read();
  } catch (...) {
    errors().Clear();
    exists = false;
  }
  reading_bank_ = false;
  if (!exists) {
    EnablePrint(false);
    if (!quiet) messages().ShowInfoMsg("", kBankMissing, Value(BankCode()));
    return false;
  }
  try {
    std::string start, end;
    bank.view().Get(QM_FIELD(Bank, DATEPDSTRT), &start);
    bank.view().Get(QM_FIELD(Bank, DATEPDEND), &end);
    bank_.period_start = ParseDate(start);
    bank_.period_end = ParseDate(end);
    bank.view().Get(QM_FIELD(Bank, BALOPENING), &bank_.opening);
    bank.view().Get(QM_FIELD(Bank, BALRUNOPEN), &bank_.running_opening);
    bank.view().Get(QM_FIELD(Bank, BALRUNCURR), &bank_.running_current);
    bank.view().Get(QM_FIELD(Bank, BALBANK), &bank_.reconciled);
    bank.view().Get(QM_FIELD(Bank, BALRUNBANK), &bank_.running_reconciled);
    bank.view().Get(QM_FIELD(Bank, AMTOVRDRFT), &bank_.overdraft);
    // The pickers take the bank's period only when the bank is chosen;
    // Print leaves them as the user set them.
    if (!printing) {
      if (!bank_.period_start.IsEmpty()) control().Item(kDates, 0).Set(ui::props::kValue, DateText(bank_.period_start));
      if (!bank_.period_end.IsEmpty()) control().Item(kDates, 1).Set(ui::props::kValue, DateText(bank_.period_end));
    }
  } catch (...) {
    errors().Clear();
  }
  EnablePrint(true);
  return true;
}

void CashBookReportsScreen::SyncPeriodPickers() {
  for (int i = 0; i < 2; ++i) {
    try {
      const host::core::Date d = ParseDate(control().Item(kDates, i).Get(ui::props::kValue).Text());
      host::services::FiscalPeriodRef period{d.year(), d.month()};
      if (UISession() != nullptr && UISession()->IsOpened())
        host::services::PeriodOfDate(UISession()->session(), d, &period);
      static_cast<ui::PeriodPicker&>(control().Item(kPeriods, i)).SetPeriod(period.year, period.period);
    } catch (...) {
      errors().Clear();
    }
  }
}

void CashBookReportsScreen::ReportTypeRules() {
  const bool reconciliation = control().Item(kReportList).Get(ui::props::kListIndex).Int() == 1;
  control().Item("lblStDate").Set(ui::props::kCaption, messages().GetMsg(kDateCaption));
  if (!reconciliation) {
    control().Item(kDetails).Set(ui::props::kCaption, messages().GetMsg(kDetailsCaption));
    Check(kDetails, false);
    Check(kDetails, true);
    DetailRules();
    ShowControl(kDetails, true);
    ShowControl(kCurrencyFrame, Checked(kDetails) && Multicurrency());
  } else {
    Check(kDetails, false);
    DetailRules();
    ShowControl(kDetails, false);
    ShowControl(kCurrencyFrame, false);
  }
  control().Item(kCurrencyFrame).Set(ui::props::kCaption, messages().GetMsg(kCurrencyCaption));
  control().Item(kCurrency, 0).Set(ui::props::kCaption, messages().GetMsg(kBankOnly));
  control().Item(kCurrency, 1).Set(ui::props::kCaption, messages().GetMsg(kAllCurrencies));
  control().Item(kCurrency, 0).Click();
  ShowControl(kCurrency, false, 2);
  ShowControl(kReversals, true);
}

void CashBookReportsScreen::DetailRules() {
  const bool reconciliation = control().Item(kReportList).Get(ui::props::kListIndex).Int() == 1;
  const bool details = Checked(kDetails);
  control().Item(kSequenceList).Set(ui::props::kEnabled, true);
  if (details && !reconciliation) {
    ShowControl(kCurrencyFrame, Multicurrency());
    for (const char* box : {kHeaderOptional, kDetailOptional, kDetailTax}) ShowControl(box, true);
    ShowControl(kCommentsOnly, false);
  } else if (!details) {
    ShowControl(kCurrencyFrame, false);
    for (const char* box : {kHeaderOptional, kDetailOptional, kDetailTax}) ShowControl(box, false);
    if (!reconciliation) ShowControl(kCommentsOnly, true);
  }
}

void CashBookReportsScreen::PanelOrder() {
  const bool by_date = control().Item(kSequenceList).Get(ui::props::kListIndex).Int() == 1;
  const int order[3] = {by_date ? 1 : 0, by_date ? 0 : 1, 2};
  for (int slot = 0; slot < 3; ++slot) {
    ui::Control& panel = control().Item(kPanels, order[slot]);
    const double shift = kRangesTop + kPanelTops[slot] - panel.Top();
    if (shift == 0) continue;
    for (ui::Control* c : control().Controls()) {
      if (c->container() == &panel) c->Move(c->Left(), c->Top() + shift, c->Width(), c->Height());
    }
    panel.Move(panel.Left(), panel.Top() + shift, panel.Width(), panel.Height());
  }
  const char* first = by_date ? kDates : kReferences;
  const char* second = by_date ? kReferences : kDates;
  control().Item(first, 0).Set(ui::props::kTabIndex, 6);
  control().Item(first, 1).Set(ui::props::kTabIndex, 7);
  control().Item(second, 0).Set(ui::props::kTabIndex, 8);
  control().Item(second, 1).Set(ui::props::kTabIndex, 9);
}

// The reference finder lists the chosen bank's transactions only.
void CashBookReportsScreen::ReferenceFinder(int index, ui::Event& e) {
  BankReferenceFinder(e, static_cast<ui::FieldEditControl&>(control().Item(kReferences, index)),
                      ds(kSearch), BankCode(), {181, 4, 5, 6, 7, 8, 9, 10, 11, 12, 59});
}

CashBookChoices CashBookReportsScreen::Choices() {
  CashBookChoices c;
  std::string code;
  try {
    code = ds(kBank).FieldValue(N(Bank::BANKCODE)).Text();
  } catch (...) {
    errors().Clear();
  }
  c.bank = host::core::Trimmed(code.empty() ? BankCode() : code);
  c.reconciliation = control().Item(kReportList).Get(ui::props::kListIndex).Int() == 1;
  c.by_date = control().Item(kSequenceList).Get(ui::props::kListIndex).Int() == 1;
  c.reference_from = control().Item(kReferences, 0).Get(ui::props::kText).Text();
  c.reference_to = control().Item(kReferences, 1).Get(ui::props::kText).Text();
  c.date_from = ParseDate(control().Item(kDates, 0).Get(ui::props::kValue).Text());
  c.date_to = ParseDate(control().Item(kDates, 1).Get(ui::props::kValue).Text());
  c.use_period = Checked(kUsePeriod);
  c.year_from = control().Item(kPeriods, 0).Get("Year").Int();
  c.period_from = control().Item(kPeriods, 0).Get("Period").Int();
  c.year_to = control().Item(kPeriods, 1).Get("Year").Int();
  c.period_to = control().Item(kPeriods, 1).Get("Period").Int();
  c.periods_a_year = main().company().fiscal_periods > 0 ? main().company().fiscal_periods : 12;
  c.reversals = Checked(kReversals);
  c.locked_only = Checked(kLockedOnly);
  c.comments_only = Checked(kCommentsOnly);
  return c;
}

bool CashBookReportsScreen::AskPassword() {
  ui::DataSource& bank = ds(kBank);
  bool asked = false;
  try {
    if (bank.FieldValue(N(Bank::SWPWACTIVE)).Int() == 0) return true;
  } catch (...) {
    errors().Clear();
    return true;
  }
  framework::GetBankPassword(services(), &bank, &asked);
  messages().ShowErrors();
  if (!asked) return true;
  std::string name;
  try {
    name = host::core::Trimmed(bank.FieldValue(N(Bank::BANKNAME)).Text());
  } catch (...) {
    errors().Clear();
  }
  return framework::CheckBankPassword(services(), bank, name.empty() ? BankCode() : name);
}

void CashBookReportsScreen::DoPrint() {
  if (BankCode().empty()) {
    messages().ShowErrorMsg(kBankBlank);
    return;
  }
  if (!AskPassword()) {
    desktop().mouse_pointer = ui::kPointerDefault;
    return;
  }
  RunReport();
}

void CashBookReportsScreen::RunReport() {
  if (!main().CheckDateRange(control().Item(kDates, 0), control().Item(kDates, 1))) return;
  balance_only_ = false;
  if (!ReadBank(false, true) || Printing()) return;
  const CashBookChoices c = Choices();
  CheckRanges(c);
  GetRangeBalances(c);
  if (c.reconciliation) GetStatementBalance(c);
  report_ = ChooseCashBookReport(c.reconciliation, balance_only_, c.by_date, Checked(kDetails));
  PrintReport(report_, [this, &c](ReportPrinter& printer) { SetParameters(printer, c); });
}

void CashBookReportsScreen::CheckRanges(const CashBookChoices& c) {
  filter_ = CashBookFilter(c);
  balance_only_ = true;
  try {
    ui::DataSource& rows = ds(kTransactions);
    rows.Init();
    rows.FilterSelect("", true, 1, 1);
    rows.FilterSelect(filter_, true, 3, 1);
    if (rows.FilterFetch(false)) balance_only_ = false;
  } catch (...) {
    errors().Clear();
  }
}

void CashBookReportsScreen::GetRangeBalances(const CashBookChoices& c) {
  opening_balance_ = "0";
  balance_view_run_ = false;
  try {
    ui::DataSource& range = ds(kRange);
    for (std::int32_t f : {Trhd::WKPDFROM, Trhd::WKPDTO, Trhd::WKYRFROM, Trhd::WKYRTO})
      range.Put(N(f), Value(std::string()), false);
    const host::core::Date at = c.reconciliation ? c.date_to : c.date_from;
    if (!c.reconciliation && at == bank_.period_start) {
      opening_balance_ = Sum(bank_.running_opening, "0");
      return;
    }
    if (c.reconciliation && at == bank_.period_end) {
      opening_balance_ = Sum(bank_.running_current, "0");
      return;
    }
    range.Put(N(Trhd::WKDATEFROM), Value(DateText(at)), false);
    range.Put(N(Trhd::WKBANKCODE), Value(c.bank), false);
    range.Put(N(Trhd::WKBALTYPE), Value(c.reconciliation ? 2 : 1), false);
    if (c.use_period) {
      range.Put(N(Trhd::WKPDFROM), Value(framework::ZeroPad(std::to_string(c.period_from), 2)), false);
      range.Put(N(Trhd::WKPDTO), Value(framework::ZeroPad(std::to_string(c.period_to), 2)), false);
      range.Put(N(Trhd::WKYRFROM), Value(framework::ZeroPad(std::to_string(c.year_from), 4)), false);
      range.Put(N(Trhd::WKYRTO), Value(framework::ZeroPad(std::to_string(c.year_to), 4)), false);
    }
    range.Put(N(Trhd::PROCESSCMD), Value(3), false);
    range.Process();
    balance_view_run_ = true;
    range.Read();
    std::string before;
    range.view().Get(QM_FIELD(Trhd, WKAMTBF), &before);
    opening_balance_ = Sum(before, bank_.opening);
  } catch (...) {
    errors().Clear();
  }
}

// The reconciled balance at the statement date: the bank's running one at
// its period end, else its reconciled balance less what was reconciled on
// transactions dated after the statement date.
void CashBookReportsScreen::GetStatementBalance(const CashBookChoices& c) {
  statement_balance_ = "0";
  if (c.date_to == bank_.period_end) {
    statement_balance_ = Sum(bank_.running_reconciled, "0");
    return;
  }
  try {
    ui::DataSource& rows = ds(kTransactions);
    host::core::Decimal later;
    rows.Init();
    rows.FilterSelect(LaterTransactionsFilter(c), true, 1, 1);
    while (rows.FilterFetch(false)) {
      host::core::Decimal amount;
      if (host::core::Decimal::Parse(rows.FieldValue(QM_FIELD(Trhd, RECONAMNT)).Text(),
                                     &amount) == 0)
        later = host::core::SumOf(later, amount);
    }
    host::core::Decimal reconciled;
    if (host::core::Decimal::Parse(bank_.reconciled, &reconciled) != 0) reconciled = {};
    statement_balance_ = host::core::DifferenceOf(reconciled, later).ToString();
  } catch (...) {
    errors().Clear();
  }
}

void CashBookReportsScreen::SetParameters(ReportPrinter& printer, const CashBookChoices& c) {
  const auto param = [&](const std::string& name, const std::string& value) {
    SetParameter(printer, name, value);
  };
  if (report_ == "qmqmrf" || report_ == "qmqmdt") {
    param("HEADEROPT", Checked(kHeaderOptional) ? "1" : "0");
    param("DETAILOPT", Checked(kDetailOptional) ? "1" : "0");
    param("DETAILTAX", Checked(kDetailTax) ? "1" : "0");
  }
  // MCON: every currency only with Print Details and "All".
  const bool all_currencies =
      Checked(kDetails) && control().Item(kCurrency, 1).Get(ui::props::kValue).Bool();
  framework::PrintModule::SetStdReportParams(printer, services(), UIName(), all_currencies, "",
                                             host::core::Trimmed(main().user().user_id));
  for (const char* name : {"USERNAME", "SYSTEMDATE", "SYSTEMTIME", "MCON"}) NoteParameter(name);
  param("BANKRANGE", "Bank Code [" + c.bank + "]");
  param("ODLIMIT", Sum(bank_.overdraft, "0"));
  param("OPENINGBALANCE", opening_balance_);
  if (c.reconciliation) param("STATEMENTBALANCE", statement_balance_);

  // The range lines: references and dates in the sequence's order, then
  // the periods.
  const auto range = [&](const std::string& from, const std::string& to, int blanks,
                         std::int32_t prefix, int position) {
    std::string lead = messages().GetMsg(prefix);
    const std::string name = std::to_string(position);
    framework::PrintModule::SetRangeParam(printer, services(), Value(from), Value(to),
                                          static_cast<std::int16_t>(blanks), &lead, name);
    NoteParameter("RANGEFROMTO" + name);
  };
  range(c.reference_from, c.reference_to, kRefWidth, kReferencePrefix, c.by_date ? 1 : 0);
  range(DateText(CashBookFromDate(c)), DateText(c.date_to), kDateBlankLength, kDateItem,
        c.by_date ? 0 : 1);
  if (c.use_period) {
    const auto period = [](int p, int y) {
      return framework::ZeroPad(std::to_string(p), 2) + " - " + std::to_string(y);
    };
    range(period(c.period_from, c.year_from), period(c.period_to, c.year_to), kDateBlankLength,
          kPeriodPrefix, 2);
  }
  printer.SetSelectionCriteria(CashBookFormula(c, balance_only_));
}

// The factory of the screen table's row.
std::unique_ptr<host::desktop::HostedScreen> MakeCashBookReportsScreen(
    const framework::ScreenRow& row, ui::Desktop& desktop,
    const host::services::LanguageLibraries& libraries) {
  return std::make_unique<CashBookReportsScreen>(row, desktop, libraries);
}

}  // namespace screens::reports
