// The cash book reports screen's controls, its hooks and start-up, the bank
// read and the rules of the report type and its details; the choices and
// Print apart (cash_book_reports_print.cc).
#include "cash_book_reports_screen.h"

#include <algorithm>
#include <cctype>

#include "QMBANK/layout.h"
#include "QMTRHD/layout.h"
#include "screens/framework/defaults.h"
#include "screens/framework/field_names.h"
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
#include "cash_book_reports_parts.h"

namespace screens::reports {

namespace ui = host::ui;
using ui::Value;
using namespace cash_book_parts;

// The controls are built before Initialize, so whatever it sets going finds them in place. Called
// from here and not from the base constructor, it also reaches this class's own overrides.
CashBookReportsScreen::CashBookReportsScreen(const framework::ScreenRow& row, ui::Desktop& desktop,
                                             const host::services::LanguageLibraries& libraries)
    : ReportScreen(row, desktop, libraries) {
  Build();
  Initialize();
}

// Without an index it looks up a single control, with one an element of a control array. Any value
// other than 0 counts as ticked.
bool CashBookReportsScreen::Checked(const char* name, int index) const {
  const ui::Control& c = index == ui::kNoIndex ? control().Item(name) : control().Item(name, index);
  return c.Get(ui::props::kValue).Int() != 0;
}

void CashBookReportsScreen::Check(const char* name, bool on) {
  control().Item(name).Set(ui::props::kValue, on ? 1 : 0);
}

// A single control goes through SetShown, while an array element has its visible property set
// directly, since SetShown is given a name and no index.
void CashBookReportsScreen::ShowControl(const char* name, bool shown, int index) {
  if (index == ui::kNoIndex) {
    SetShown(name, shown);
  } else {
    control().Item(name, index).Set(ui::props::kVisible, shown);
  }
}

// Builds the whole form in code, containers before the controls placed in them. Positions of
// contained controls are still measured from the form and not from their frame, which PanelOrder
// relies on.
void CashBookReportsScreen::Build() {
  ui::Form& f = control();
  control().Move(0, 0, kDesignWidth, kDesignHeight);
  set_design_size(static_cast<float>(kDesignWidth), static_cast<float>(kDesignHeight));
  // Activated in this order by the shell.
  for (const char* name : {kRange, kBank, kSearch, kTransactions}) {
    auto& source = f.Make<ui::DataSource>(name, ui::kNoIndex, nullptr);
    // The name is compared as text. One source gets the bank's view and the other three the
    // transactions' view, each for its own work: balances, the reference finder and the range
    // checks.
    source.Set(ui::props::kViewID, name == std::string(kBank) ? Bank::kRotoId : Trhd::kRotoId);
  }
  ui::DataSource& bank = ds(kBank);
  bank.On(ui::events::kOnRecordChanged, [this](ui::Event& e) {
    // An event without arguments has no reason to read, so -1 takes its place.
    const std::int32_t reason = e.args.empty() ? -1 : e.args[0].Int();
    if (reason == ui::kReasonRead || reason == ui::kReasonNext || reason == ui::kReasonField ||
        reason == ui::kReasonPrevious || reason == ui::kReasonPosition) {
      // A quiet read, as this also runs while the user moves between banks. When it succeeds, the
      // period pickers are brought in line with the date pickers.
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
  // The panel number decides the contents: 0 gets reference boxes, 1 date pickers and 2 period
  // pickers. In each, i is 0 for the lower end and 1 for the upper.
  for (int p = 0; p < 3; ++p) {
    ui::Control& panel = f.Add(ui::ControlKind::kPictureBox, kPanels, p, &ranges);
    const double top = kRangesTop + kPanelTops[p];
    panel.Move(kLeft + 60, top, kRangesWidth - 120, kPanelHeight);
    for (int i = 0; i < 2; ++i) {
      // The first column starts at 240 and the second at 240 + 4080 = 4320. With its label of
      // 1180, the first column's entry begins at 1420, in line with the sequence list above.
      const double left = kLeft + 120 + (i == 0 ? 0 : kSecondColumn - 120);
      const double label = i == 0 ? kFieldLabelWidth - 120 : 500;
      if (p == 0) {
        auto& box = f.Make<ui::FieldEditControl>(kReferences, i, &panel);
        box.set_label_width(label);
        box.ShowButtons(true, false);
        box.Move(left, top + 30, label + kBoxWidth, kRowHeight);
        box.On(ui::events::kError, [this](ui::Event&) { messages().ShowErrors(); });
        // The loop variable is captured by value because the handler runs long after the loop has
        // ended.
        box.On(ui::events::kButtonClick, [this, i](ui::Event& e) { ReferenceFinder(i, e); });
      } else {
        const char* caption = p == 1 ? (i == 0 ? "lblStDate" : "lblDateTo")
                                     : (i == 0 ? "lblPeriod" : "lblPeriodTo");
        f.Add(ui::ControlKind::kLabel, caption, ui::kNoIndex, &panel)
            .Move(left, top + 75, label, kRowHeight);
        ui::Control* picker = nullptr;
        if (p == 1) {
          picker = &f.Make<ui::DatePicker>(kDates, i, &panel);
          // Hooked to the dates alone: a new date moves the period, but choosing a period leaves
          // the dates as they are.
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
    // These are pointer comparisons. They hold because the list is made of the very same arrays; a
    // literal with equal text could fail to match.
    const bool included = box == kHeaderOptional || box == kDetailOptional || box == kDetailTax;
    ui::Control& c = f.Add(ui::ControlKind::kCheckBox, box, ui::kNoIndex, &options);
    // The three include boxes sit 300 further in and are 300 narrower, so all boxes end at the
    // same right edge: 180 + 3960 and 480 + 3660 are both 4140 from the frame's left.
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
    // Some sources may already be active when a later one fails, so they are closed before the
    // error goes on to the caller.
    CloseDataSources();
    throw;
  }
}

void CashBookReportsScreen::CloseDataSources() {
  for (const char* name : {kRange, kBank, kSearch, kTransactions}) {
    // Each source has its own try, so one that will not close does not keep the rest open. Nothing
    // may escape here, since OpenDataSources calls this while handling an error and must still
    // rethrow the first one.
    try {
      if (ds(name).active()) ds(name).Set(ui::props::kActive, false);
    } catch (...) {
    }
  }
}

void CashBookReportsScreen::InitControlStates() {
  ReportScreen::InitControlStates();
  // The periods panel is hidden until the use-period box is ticked; ScreenStartUp and the box's
  // click apply the same rule.
  ShowControl(kPanels, false, 2);
}

void CashBookReportsScreen::InitLayoutTable() {
  AnchorControl(close_button(), 15);
  AnchorControl(print_button(), 12);
  AnchorControl(control().Item("frameRanges"), 2);
  AnchorControl(control().Item(kOptionsFrame), 8);
  AnchorControl(control().Item(kCurrencyFrame), 2);
  // Set after the last anchor, so the layout does not count as ready while the table is
  // incomplete.
  set_layout_ready(true);
}

void CashBookReportsScreen::LocalizeUIControls() {
  ReportScreen::LocalizeUIControls();
  const auto s = screen_resources();
  // Without the screen's library the captions below stay as they are.
  if (s == nullptr) return;
  for (const auto& [name, number] : kCaptions) control().Item(name).Set(ui::props::kCaption, s->GetResString(number));
  control().Item(kBankCode).Set(ui::props::kCaption, s->GetResString(kBankCaption));
  control().Item(kReferences, 0).Set(ui::props::kCaption, s->GetResString(kRefFromCaption));
  control().Item(kReferences, 1).Set(ui::props::kCaption, s->GetResString(kRefToCaption));
  // This caption comes from the module's messages and not from the screen's library, which is why
  // the label is absent from the caption table.
  control().Item("lblStDate").Set(ui::props::kCaption, messages().GetMsg(kDateCaption));
  // The three captions are numbered in a row, so option i takes 1209 + i. ReportTypeRules later
  // gives options 0 and 1 texts from the module's messages.
  for (int i = 0; i < 3; ++i)
    control().Item(kCurrency, i).Set(ui::props::kCaption, s->GetResString(1209 + i));
}

bool CashBookReportsScreen::Multicurrency() { return main().company().multicurrency; }

// Answers whether the screen may go on. If the lock is free, it is taken and given back at once:
// the aim is to find out that no posting holds it, not to keep others out while the screen is
// open.
bool CashBookReportsScreen::WaitForPosting() {
  framework::ResourceLocks locks(services());
  if (locks.PostLockExclViaView(true)) {
    locks.PostLockExclViaView(false);
    return true;
  }
  framework::WaitingForm wait(services(), locks);
  // A pause supplied from outside replaces the waiting form's own; otherwise the form keeps its
  // default.
  if (wait_pause) wait.pause = wait_pause;
  return !wait.Show(&control());
}

// Waits for posting before any data is touched, and closes the screen if the wait is given up. The
// lists are filled before the default ranges are set, and the periods are worked out last from the
// dates those steps leave.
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
  // The session date is only a starting value: SetDefaultRanges replaces it where the bank read
  // there has period dates.
  for (int i = 0; i < 2; ++i) framework::InitDateControl(control().Item(kDates, i), main().company().session_date);
  FillReportLists();
  SetDefaultRanges();
  ShowControl(kPanels, Checked(kUsePeriod), 2);
  ShowControl(kCurrencyFrame, Multicurrency() && Checked(kDetails));
  SyncPeriodPickers();
  // The object key "P_" + bank code, the prefix in any letter case.
  std::string key = UISession() != nullptr ? UISession()->ObjectKey() : std::string();
  // The session's key goes first; the screen's own ObjectKey is used if there is no session or its
  // key is empty.
  if (key.empty()) key = ObjectKey;
  // The length is tested first, so both characters exist when they are read. The cast is needed
  // because toupper is undefined for negative values. "p_MAIN" passes and leaves "MAIN".
  if (key.size() >= 2 && std::toupper(static_cast<unsigned char>(key[0])) == 'P' && key[1] == '_') {
    auto& code = static_cast<ui::FieldEditControl&>(control().Item(kBankCode));
    // Typed in like user input, and after the default ranges, so that those cannot overwrite what
    // the requested bank brings.
    code.Type(key.substr(2));
  }
}

// The items must be in place before one can be clicked. Their order is a fixed rule, because index
// 1 is tested as "by date" and as "reconciliation" throughout the screen.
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
  // From blank up to twelve z's spans the ordinary references, as a small z sorts after digits and
  // letters in plain character order.
  control().Item(kReferences, 1).Set(ui::props::kText, std::string(kRefWidth, 'z'));
  try {
    ui::DataSource& bank = ds(kBank);
    bank.Put(N(Bank::PROCESSCMD), Value(1), false);
    bank.Process();
  } catch (...) {
    errors().Clear();
  }
  // Read even if the step above threw, and quietly, so opening the screen without a valid bank
  // just leaves Print disabled.
  ReadBank(true);
}

// Print can be reached from a button and two menus, which must agree. Each item is looked for
// among the application's controls first, then on the form; one found in neither place is passed
// over.
void CashBookReportsScreen::EnablePrint(bool on) {
  for (const char* item : {kPrintButton, "mnuFile_Print", "popmnuFile_Print"}) {
    if (framework::ACCPACControl* w = UIAppControls().Find(item); w != nullptr) {
      w->SetUIEnabledFlag(on);
    } else if (ui::Control* c = control().Find(item); c != nullptr) {
      c->Set(ui::props::kEnabled, on);
    }
  }
}

// What the box shows now, trimmed, which can differ from the record in the data source until that
// is read.
std::string CashBookReportsScreen::BankCode() const {
  return host::core::Trimmed(control().Item(kBankCode).Get(ui::props::kText).Text());
}

// Answers whether the bank exists and refreshes bank_ from its record. Print is enabled or
// disabled to match. With quiet set a missing bank brings no message; with printing set the date
// pickers are left alone.
bool CashBookReportsScreen::ReadBank(bool quiet, bool printing) {
  ui::DataSource& bank = ds(kBank);
  // The read raises the bank's record-changed event, which reads the bank:
  // the inner one answers what the outer one finds.
  if (reading_bank_) return true;
  bool exists = false;
  reading_bank_ = true;
  try {
    // An inactive source counts as a missing bank and is not read.
    exists = bank.active() && bank.Read();
  } catch (...) {
    errors().Clear();
    exists = false;
  }
  // Cleared after the catch, so a read that throws cannot leave the flag set and make every later
  // call return early.
  reading_bank_ = false;
  if (!exists) {
    EnablePrint(false);
    if (!quiet) messages().ShowInfoMsg("", kBankMissing, Value(BankCode()));
    // Leaves before bank_ is filled, so it still holds the previous bank's figures; callers must
    // not use them after a false answer.
    return false;
  }
  try {
    std::string start, end;
    bank.view().Get(QM_FIELD(Bank, DATEPDSTRT), &start);
    bank.view().Get(QM_FIELD(Bank, DATEPDEND), &end);
    bank_.period_start = ParseDate(start);
    bank_.period_end = ParseDate(end);
    // The balances stay as the view's text. They are parsed when a report needs them, and there an
    // unreadable one counts as 0.
    bank.view().Get(QM_FIELD(Bank, BALOPENING), &bank_.opening);
    bank.view().Get(QM_FIELD(Bank, BALRUNOPEN), &bank_.running_opening);
    bank.view().Get(QM_FIELD(Bank, BALRUNCURR), &bank_.running_current);
    bank.view().Get(QM_FIELD(Bank, BALBANK), &bank_.reconciled);
    bank.view().Get(QM_FIELD(Bank, BALRUNBANK), &bank_.running_reconciled);
    bank.view().Get(QM_FIELD(Bank, AMTOVRDRFT), &bank_.overdraft);
    // The pickers take the bank's period only when the bank is chosen;
    // Print leaves them as the user set them.
    if (!printing) {
      // An empty period date leaves its picker with the date it has.
      if (!bank_.period_start.IsEmpty()) control().Item(kDates, 0).Set(ui::props::kValue, DateText(bank_.period_start));
      if (!bank_.period_end.IsEmpty()) control().Item(kDates, 1).Set(ui::props::kValue, DateText(bank_.period_end));
    }
  } catch (...) {
    errors().Clear();
  }
  // Reached also when a field could not be fetched, as the record itself was found.
  EnablePrint(true);
  return true;
}

void CashBookReportsScreen::SyncPeriodPickers() {
  for (int i = 0; i < 2; ++i) {
    // The try is inside the loop, so trouble with the first date does not keep the second picker
    // from being set.
    try {
      const host::core::Date d = ParseDate(control().Item(kDates, i).Get(ui::props::kValue).Text());
      // Starts from the calendar, so 15 March 2024 gives period 3 of 2024. With an open session,
      // PeriodOfDate is then given the chance to put the company's fiscal period in its place.
      host::services::FiscalPeriodRef period{d.year(), d.month()};
      if (UISession() != nullptr && UISession()->IsOpened())
        host::services::PeriodOfDate(UISession()->session(), d, &period);
      static_cast<ui::PeriodPicker&>(control().Item(kPeriods, i)).SetPeriod(period.year, period.period);
    } catch (...) {
      errors().Clear();
    }
  }
}

// Brings the options in line with the chosen report. Details are ticked anew for a cash book and
// unticked and hidden for a reconciliation, so an earlier choice does not survive a change of
// report.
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
    // Unticked as well as hidden, because RunReport and SetParameters read the box whether or not
    // it can be seen.
    Check(kDetails, false);
    DetailRules();
    ShowControl(kDetails, false);
    ShowControl(kCurrencyFrame, false);
  }
  control().Item(kCurrencyFrame).Set(ui::props::kCaption, messages().GetMsg(kCurrencyCaption));
  control().Item(kCurrency, 0).Set(ui::props::kCaption, messages().GetMsg(kBankOnly));
  control().Item(kCurrency, 1).Set(ui::props::kCaption, messages().GetMsg(kAllCurrencies));
  // Goes back to the first option, so that "all currencies" is not carried over unseen to another
  // report.
  control().Item(kCurrency, 0).Click();
  // Two choices are offered here, so the third button is hidden.
  ShowControl(kCurrency, false, 2);
  ShowControl(kReversals, true);
}

// Shows or hides what depends on Print Details. Ticked details on a reconciliation match neither
// branch, but ReportTypeRules unticks them before it calls this.
void CashBookReportsScreen::DetailRules() {
  const bool reconciliation = control().Item(kReportList).Get(ui::props::kListIndex).Int() == 1;
  const bool details = Checked(kDetails);
  control().Item(kSequenceList).Set(ui::props::kEnabled, true);
  if (details && !reconciliation) {
    ShowControl(kCurrencyFrame, Multicurrency());
    for (const char* box : {kHeaderOptional, kDetailOptional, kDetailTax}) ShowControl(box, true);
    // Comments-only is offered as the alternative to details: it is hidden here and comes back
    // below for a cash book without them.
    ShowControl(kCommentsOnly, false);
  } else if (!details) {
    ShowControl(kCurrencyFrame, false);
    for (const char* box : {kHeaderOptional, kDetailOptional, kDetailTax}) ShowControl(box, false);
    if (!reconciliation) ShowControl(kCommentsOnly, true);
  }
}

// Puts the panel that matches the sequence on top. Since the shift is measured from where a panel
// stands now, running this again with the same choice moves nothing.
void CashBookReportsScreen::PanelOrder() {
  const bool by_date = control().Item(kSequenceList).Get(ui::props::kListIndex).Int() == 1;
  // Read as slot to panel: by date the slots hold panels 1, 0 and 2, so the periods stay at the
  // bottom.
  const int order[3] = {by_date ? 1 : 0, by_date ? 0 : 1, 2};
  for (int slot = 0; slot < 3; ++slot) {
    ui::Control& panel = control().Item(kPanels, order[slot]);
    // When the dates move from the second slot to the first, the shift is 515 - 900 = -385.
    const double shift = kRangesTop + kPanelTops[slot] - panel.Top();
    if (shift == 0) continue;
    for (ui::Control* c : control().Controls()) {
      // Contained controls keep positions measured from the form, so they do not follow their
      // panel and need the same shift.
      if (c->container() == &panel) c->Move(c->Left(), c->Top() + shift, c->Width(), c->Height());
    }
    panel.Move(panel.Left(), panel.Top() + shift, panel.Width(), panel.Height());
  }
  const char* first = by_date ? kDates : kReferences;
  const char* second = by_date ? kReferences : kDates;
  // Tab order follows the new layout: the upper panel's pair gets 6 and 7, the lower one's 8 and
  // 9. Without this, Tab would reach the lower panel first.
  control().Item(first, 0).Set(ui::props::kTabIndex, 6);
  control().Item(first, 1).Set(ui::props::kTabIndex, 7);
  control().Item(second, 0).Set(ui::props::kTabIndex, 8);
  control().Item(second, 1).Set(ui::props::kTabIndex, 9);
}

// The reference finder lists the chosen bank's transactions only.
void CashBookReportsScreen::ReferenceFinder(int index, ui::Event& e) {
  // The index tells which end of the range the finder serves. It runs on the search source, so
  // browsing there leaves the filter that Print sets on the transactions source alone.
  BankReferenceFinder(e, static_cast<ui::FieldEditControl&>(control().Item(kReferences, index)),
                      ds(kSearch), BankCode(), {181, 4, 5, 6, 7, 8, 9, 10, 11, 12, 59});
}

// The factory of the screen table's row.
std::unique_ptr<host::desktop::HostedScreen> MakeCashBookReportsScreen(
    const framework::ScreenRow& row, ui::Desktop& desktop,
    const host::services::LanguageLibraries& libraries) {
  return std::make_unique<CashBookReportsScreen>(row, desktop, libraries);
}

}  // namespace screens::reports
