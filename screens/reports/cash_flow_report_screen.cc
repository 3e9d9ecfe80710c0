// The cash-flow report screen's controls, its hooks and start-up, the
// record's choices shown and the bank grid's ticks; the arrangement's range
// (cash_flow_report_ranges.cc) and Print (cash_flow_report_print.cc) apart.
#include "cash_flow_report_screen.h"

#include <algorithm>

#include "QMACCT/layout.h"
#include "QMBANK/layout.h"
#include "QMPRBK/layout.h"
#include "QMSRCE/layout.h"
#include "QMTRHD/layout.h"
#include "screens/framework/defaults.h"
#include "screens/framework/field_names.h"
#include "host/core/text.h"
#include "host/ui/field_edit.h"
#include "host/ui/names.h"
#include "screens/framework/screen_messages.h"
#include "modules/gl_layout.h"
#include "screens/framework/small_forms.h"
#include "screens/framework/startup.h"
#include "cash_flow_report_parts.h"

namespace screens::reports {

namespace ui = host::ui;
using ui::Value;
using namespace cash_flow_parts;

// Builds a report screen whose choices live in the one record of the kPrint source, and keeps
// controls and record in step. Build makes the controls, sources and handlers first, so that they
// exist when Initialize runs. A pick goes through PutChoice into the record, and a refusal makes
// ShowRecord set the controls back from it. Bank ticks take another way: FlipBank for one row,
// ToggleAll for the whole grid. The code shares busy_, which makes the handlers that put choices
// return early while the screen itself is filling controls.
CashFlowReportScreen::CashFlowReportScreen(const framework::ScreenRow& row, ui::Desktop& desktop,
                                           const host::services::LanguageLibraries& libraries)
    : ReportScreen(row, desktop, libraries) {
  Build();
  Initialize();
}

// The cast is unchecked: it holds because Build makes kGrid as a ViewGrid, and it must change with
// that line.
ui::ViewGrid& CashFlowReportScreen::grid() const {
  return static_cast<ui::ViewGrid&>(control().Item(kGrid));
}

// Decides whether the segments source is opened at start-up and whether the third grouping is
// offered.
bool CashFlowReportScreen::GlActive() { return main().applications().gl; }

// A field that cannot be read counts as 0, so callers cannot tell a failure from a stored zero.
// ShowRecord copes with this: 0 periods becomes index -1, which its pick ignores.
std::int32_t CashFlowReportScreen::Int(const char* field) {
  try {
    return ds(kPrint).FieldValue(field).Int();
  } catch (const ui::UiException&) {
    errors().Clear();
    return 0;
  }
}

// Like Int, turns a failed read into a harmless default, here an empty string, and clears the
// error so that it does not linger.
std::string CashFlowReportScreen::Text(const char* field) {
  try {
    return ds(kPrint).FieldValue(field).Text();
  } catch (const ui::UiException&) {
    errors().Clear();
    return {};
  }
}

// On a refusal the control already shows the new choice while the record does not have it, so
// ShowRecord puts the controls back to what the record holds. The answer lets a caller skip steps
// that depend on the put.
bool CashFlowReportScreen::PutChoice(const char* field, const Value& value) {
  try {
    ds(kPrint).Put(field, value, true);
    return true;
  } catch (const ui::UiException&) {
    errors().Clear();
    messages().ShowErrors();
    ShowRecord();
    return false;
  }
}

// A pick from a drop-down list, by its index: a click on an item, or its
// text typed (as the desktop's page sends it).
void CashFlowReportScreen::OnPick(const char* list, std::function<void(int)> picked) {
  // Both handlers keep a reference to the control and their own copy of the callback, because the
  // parameter is gone once this method returns.
  ui::Control& c = control().Item(list);
  c.On(ui::events::kClick, [this, &c, picked](ui::Event&) {
    if (!busy_) picked(c.Get(ui::props::kListIndex).Int());
  });
  c.On(ui::events::kChange, [this, &c, picked](ui::Event&) {
    // The typed text must equal an item exactly; anything else, such as a half-typed caption,
    // changes nothing. If two captions were alike, the first would be taken.
    const auto at = std::find(c.items().begin(), c.items().end(), c.Get(ui::props::kText).Text());
    if (busy_ || at == c.items().end()) return;
    const int index = static_cast<int>(at - c.items().begin());
    c.Set(ui::props::kListIndex, index);
    picked(index);
  });
}

// Runs once, from the constructor, before any source has a session, so it only creates, places,
// binds and hooks up. Captions, list items and record values are filled in later by the start-up
// hooks.
void CashFlowReportScreen::Build() {
  ui::Form& f = control();
  f.Move(0, 0, kDesignWidth, kDesignHeight);
  set_design_size(static_cast<float>(kDesignWidth), static_cast<float>(kDesignHeight));
  const std::pair<const char*, const char*> sources[] = {{kRangeHost, Trhd::kRotoId},
                                                         {kPrint, Flow::kRotoId},
                                                         {kBanks, Bank::kRotoId},
                                                         {kSegments, gl::GL0022::kRotoId}};
  // The sources get their views here but are opened elsewhere: three in OpenDataSources, the
  // segments in ScreenStartUp.
  for (const auto& [name, view] : sources) {
    f.Make<ui::DataSource>(name, ui::kNoIndex, nullptr).Set(ui::props::kViewID, std::string(view));
  }
  ui::DataSource& print = ds(kPrint);

  // The left column: year and period, the periods, the arrangement.
  double y = 120;
  // Captures y by reference, so each call places the label on the row reached at that moment. The
  // extra 45 twips lower the caption a little against the box beside it.
  const auto label = [&](const char* name) {
    f.Add(ui::ControlKind::kLabel, name).Move(kLeft, y + 45, kLabelWidth, kRowHeight);
  };
  label("lblYEARPERIOD");
  ui::Control& picker = f.Make<ui::PeriodPicker>(kYearPeriod, ui::kNoIndex, nullptr);
  picker.Move(kLeft + kLabelWidth, y, 1500, kRowHeight);
  picker.On(ui::events::kChange, [this](ui::Event&) {
    if (busy_) return;
    const ui::Control& p = control().Item(kYearPeriod);
    // The year goes first, and the period is put only if the year was accepted. After a refused
    // year the picker has already been reset from the record.
    if (PutChoice(QM_FIELD(Flow, FISCYR), Value(std::to_string(p.Get("Year").Int()))))
      PutChoice(QM_FIELD(Flow, STRTPERIOD), Value(p.Get("Period").Int()));
  });
  y += kRow;
  const std::pair<const char*, const char*> lists[] = {
      {"lblNOPERIODS", kPeriods}, {"lblSORTSEQ", kSortSeq}};
  for (const auto& [caption, list] : lists) {
    label(caption);
    f.Add(ui::ControlKind::kComboBox, list).Move(kLeft + kLabelWidth, y, kListWidth, kRowHeight);
    y += kRow;
  }
  // The list index counts from 0 but the field from 1: the first item stores 1, the twelfth stores
  // 12. ShowRecord takes the 1 off again.
  OnPick(kPeriods, [this](int index) { PutChoice(QM_FIELD(Flow, NOPERIODS), Value(index + 1)); });
  // Here the index is the stored value itself, with no shift. The rules of the new arrangement are
  // applied only when the record took it.
  OnPick(kSortSeq, [this](int index) {
    if (PutChoice(QM_FIELD(Flow, SORTSEQ), Value(index))) SortSequenceRules();
  });
  // The segment, chosen by its name; its number follows it.
  auto& segment = f.Make<ui::FieldEditControl>(kSegDesc, ui::kNoIndex, nullptr);
  segment.Bind(&print, QM_FIELD(Flow, SEGDESC));
  segment.set_label_width(kLabelWidth);
  // The segment box reports its own errors through the kError handler below, since its edits reach
  // the record by binding and not through PutChoice.
  segment.ShowButtons(true, false);
  segment.Move(kLeft, y, kLeftWidth - kLeft, kRowHeight);
  segment.On(ui::events::kError, [this](ui::Event&) { messages().ShowErrors(); });
  segment.On(ui::events::kButtonClick, [this](ui::Event& e) { SegmentFinder(e); });
  auto& code = f.Make<ui::FieldEditControl>(kSegCode, ui::kNoIndex, nullptr);
  code.Bind(&print, QM_FIELD(Flow, SEGCODE));
  code.Move(kLeft, y, 1000, kRowHeight);
  print.On(ui::events::kOnRecordChanged, [this](ui::Event& e) {
    // Missing arguments become -1 and an empty name, which the test below turns away. That test
    // also drops changes to other fields, so putting SEGCODE further down cannot start this
    // handler's work again.
    const std::int32_t reason = e.args.empty() ? -1 : e.args[0].Int();
    const std::string field = e.args.size() > 1 ? host::core::Trimmed(e.args[1].Text()) : "";
    if (reason != ui::kReasonField || field != QM_FIELD(Flow, SEGDESC) || busy_) return;
    // A typed name: the segment of that name, when there is one.
    std::string number;
    try {
      // A lookup id of 0 means that none has been registered yet. With no number found, SEGCODE
      // stays as it was.
      if (segment_lookup_ != 0) number = ds(kPrint).GetLookupValue(segment_lookup_).Text();
      if (!number.empty()) ds(kPrint).Put(QM_FIELD(Flow, SEGCODE), Value(number), false);
    } catch (const ui::UiException&) {
      errors().Clear();
    }
    SegmentRules();
    // Value 2 is the third arrangement, the one by segment. Only there does a new segment call for
    // a new range.
    if (Int(QM_FIELD(Flow, SORTSEQ)) == 2) SegmentRangeDefaults();
  });
  y += kRow;

  // The range: its frame, its caption, From and To.
  ui::Control& ranges = AddRangeFrame(kRangeFrame, kRange, kLeft, kRangesTop, kLeftWidth - kLeft,
                                      kRangesHeight, kAccountWidth,
                                      [this](int i, ui::Event& e) { RangeFinderOf(i, e); });
  // The range's caption stands over its boxes.
  f.Add(ui::ControlKind::kLabel, kRangeLabel, ui::kNoIndex, &ranges)
      .Move(kLeft + 150, kRangesTop + 230, kLeftWidth - 600, 250);
  // Moves the two boxes down inside the frame to leave room for the caption above: From lands 500
  // twips below the frame's top, To at 890.
  for (int i = 0; i < 2; ++i) {
    ui::Control& box = control().Item(kRange, i);
    box.Move(box.Left(), kRangesTop + 500 + i * 390, box.Width(), box.Height());
  }

  // The options.
  y = kRangesTop + kRangesHeight + 120;
  for (const char* box : {kTax, kHistory, kBudgets}) {
    f.Add(ui::ControlKind::kCheckBox, box).Move(kLeft, y, kLeftWidth - kLeft, kRowHeight);
    y += kRow - 60;
  }
  const std::pair<const char*, const char*> checks[] = {
      {kTax, QM_FIELD(Flow, SWINCLTAX)}, {kHistory, QM_FIELD(Flow, SWHISTORY)},
      {kBudgets, QM_FIELD(Flow, SWBUDGETS)}};
  for (const auto& [box, field] : checks) {
    // Plain pointers for the lambda to capture, because a structured binding cannot be captured
    // before C++20.
    const char* b = box;
    const char* fld = field;
    control().Item(box).On(ui::events::kClick, [this, b, fld](ui::Event&) {
      if (busy_) return;
      PutChoice(fld, Value(control().Item(b).Get(ui::props::kValue).Int() != 0 ? 1 : 0));
      // Compares the text and not the pointers, as equal literals need not share an address. The
      // budget rule runs even after a refused put, on whatever the record then holds.
      if (std::string(fld) == QM_FIELD(Flow, SWBUDGETS)) BudgetRule();
    });
  }
  y += 60;
  label("lblSTRTBUDGET");
  f.Add(ui::ControlKind::kComboBox, kBudgetStart).Move(kLeft + kLabelWidth, y, kListWidth, kRowHeight);
  // Stored from 1 like the number of periods: picking the third item puts 3.
  OnPick(kBudgetStart,
         [this](int index) { PutChoice(QM_FIELD(Flow, STRTBUDGET), Value(index + 1)); });
  y += kRow;
  auto& set = f.Make<ui::FieldEditControl>(kBudgetSet, ui::kNoIndex, nullptr);
  set.Bind(&print, QM_FIELD(Flow, BUDGETSET));
  set.set_label_width(kLabelWidth);
  set.ShowButtons(false, false);
  set.Move(kLeft, y, kLabelWidth + 600, kRowHeight);
  set.On(ui::events::kError, [this](ui::Event&) { messages().ShowErrors(); });
  y += kRow + 90;

  ui::Control& currency = f.Add(ui::ControlKind::kFrame, kCurrencyFrame);
  currency.Move(kLeft, y, kLeftWidth - kLeft, 660);
  f.Add(ui::ControlKind::kLabel, "lblCURROPT", ui::kNoIndex, &currency)
      .Move(kLeft + 150, y + 300, kLabelWidth - 150, kRowHeight);
  f.Add(ui::ControlKind::kComboBox, kCurrency, ui::kNoIndex, &currency)
      .Move(kLeft + kLabelWidth, y + 255, kListWidth, kRowHeight);
  OnPick(kCurrency, [this](int index) { PutChoice(QM_FIELD(Flow, CURROPT), Value(index)); });

  // The right column: All On / All Off over the bank grid.
  ui::Control& toggles = f.Add(ui::ControlKind::kFrame, kToggleFrame);
  toggles.Move(kRightLeft, 120, kRightWidth, kToggleHeight);
  // Index 0 is All On and index 1 All Off; the captions and the click handler both rely on this
  // order.
  for (int i = 0; i < 2; ++i) {
    ui::Control& option = f.Add(ui::ControlKind::kOptionButton, kToggle, i, &toggles);
    option.Move(kRightLeft + 180 + i * 1800, 120 + 300, 1500, kRowHeight);
    option.On(ui::events::kClick, [this, i](ui::Event&) { ToggleAll(i == 0); });
  }
  control().Item(kToggle, 1).Set(ui::props::kValue, true);
  auto& banks = f.Make<ui::ViewGrid>(kGrid, ui::kNoIndex, nullptr, ui::ControlKind::kViewList);
  banks.Move(kRightLeft, kGridTop, kRightWidth, kGridHeight);
  banks.Bind(&ds(kBanks), {kSelect, QM_FIELD(Bank, BANKCODE), QM_FIELD(Bank, BANKNAME),
                           QM_FIELD(Bank, CODECURN)});
  // No column is edited by typing. A tick changes through a click on its cell, which FlipBank
  // handles, or through ToggleAll.
  for (const char* field :
       {kSelect, QM_FIELD(Bank, BANKCODE), QM_FIELD(Bank, BANKNAME), QM_FIELD(Bank, CODECURN)})
    banks.Column(field).editable = false;
  // Changes only the text shown, not the record: 1 and -1 both read as yes, any other value as no,
  // and an empty cell stays empty. The two words are loaded in ScreenStartUp.
  banks.On(ui::events::kCellText, [this](ui::Event& e) {
    if (e.args.size() < 4 || host::core::Trimmed(e.args[3].Text()) != kSelect) return;
    const std::string value = host::core::Trimmed(e.args[2].Text());
    if (value.empty()) return;
    e.args[2] = (value == "1" || value == "-1") ? yes_ : no_;
  });
  // The clicked column's field is the third argument and the row the first; clicks outside the
  // tick column are ignored.
  banks.On(ui::events::kCellClick, [this](ui::Event& e) {
    if (e.args.size() < 3 || host::core::Trimmed(e.args[2].Text()) != kSelect) return;
    FlipBank(e.args[0].Int());
  });
  banks.On(ui::events::kKeyPress, [](ui::Event& e) {
    // The space bar flips the tick (the grid passes it on as a click on the
    // cell); no other key does anything here, Insert and Delete included.
    if (!e.args.empty() && e.args[0].Int() != ui::kKeySpace) e.args[0] = 0;
  });
  banks.On(ui::events::kCanEdit, [](ui::Event& e) {
    // The tick column is not locked: its cells take the click.
    if (e.args.size() > 3 && host::core::Trimmed(e.args[3].Text()) == kSelect) e.args[2] = false;
  });

  print_button().Move(kLeft, kButtonTop, kButtonWidth, kButtonHeight);
  close_button().Move(kDesignWidth - kLeft - kButtonWidth, kButtonTop, kButtonWidth, kButtonHeight);
}

// ---- Hooks

void CashFlowReportScreen::OpenDataSources() {
  // If any step fails, all sources are closed before the error goes on, so a half-opened screen
  // leaves nothing active.
  try {
    if (UISession() == nullptr || company_link() == nullptr)
      ui::Raise(91, "OpenDataSources", "Object variable or With block variable not set");
    UISession()->RegisterSessionWindow(control().window(), "QMCFLW");
    // The segments are left out because they are opened only with G/L active. Each source gets its
    // program name and session before it is activated.
    for (const char* name : {kRangeHost, kPrint, kBanks}) {
      ui::DataSource& d = ds(name);
      d.Set(ui::props::kProgramName, row().program_id);
      d.SetSession(&UISession()->session(), company_link()->handle());
      if (!d.active()) d.Set(ui::props::kActive, true);
    }
    // A typed segment name finds its number (key 1 of the segments: the
    // name).
    segment_lookup_ = ds(kPrint).RegisterLookup({QM_FIELD(Flow, SEGDESC)}, gl::GL0022::kRotoId, 1,
                                                {std::to_string(gl::GL0022::SEGNAME)},
                                                std::to_string(gl::GL0022::IDSEG));
  } catch (...) {
    CloseDataSources();
    throw;
  }
}

// Also runs when OpenDataSources fails halfway, so it has to cope with sources that were not yet
// activated.
void CashFlowReportScreen::CloseDataSources() {
  // A lock a print left behind goes with the screen.
  CloseSources({kRangeHost, kSegments, kBanks, kPrint}, kCashFlowLock);
}

// Hides what depends on later choices. The currency frame comes back in ScreenStartUp for a
// multicurrency company.
void CashFlowReportScreen::InitControlStates() {
  ReportScreen::InitControlStates();
  for (const char* name : {kCurrencyFrame, kBudgetStart, "lblSTRTBUDGET", kBudgetSet, kSegCode})
    SetShown(name, false);
}

void CashFlowReportScreen::InitLayoutTable() {
  AnchorControl(close_button(), 15);
  AnchorControl(print_button(), 12);
  AnchorControl(control().Item(kRangeFrame), 8);
  AnchorControl(control().Item(kCurrencyFrame), 2);
  AnchorControl(grid(), 10);
  AnchorControl(control().Item(kToggleFrame), 2);
  AnchorControl(control().Item(kSegCode), 15);
  set_layout_ready(true);
}

// Without a resource library the method returns early and the captions stay as the base class left
// them.
void CashFlowReportScreen::LocalizeUIControls() {
  ReportScreen::LocalizeUIControls();
  const auto s = screen_resources();
  if (s == nullptr) return;
  for (const auto& [name, number] : kCaptions)
    control().Item(name).Set(ui::props::kCaption, s->GetResString(number));
  // The toggles and range boxes are control arrays, so they need an index and are captioned apart
  // from the table above.
  control().Item(kToggle, 0).Set(ui::props::kCaption, s->GetResString(kAllOn));
  control().Item(kToggle, 1).Set(ui::props::kCaption, s->GetResString(kAllOff));
  control().Item(kRange, 0).Set(ui::props::kCaption, s->GetResString(1205));
  control().Item(kRange, 1).Set(ui::props::kCaption, s->GetResString(1206));
}

// ---- Start-up

void CashFlowReportScreen::ScreenStartUp() {
  // Held while lists and grid are filled, so that the controls' events do not write to the record
  // before it has been shown.
  busy_ = true;
  if (GlActive()) {
    try {
      ui::DataSource& segments = ds(kSegments);
      segments.Set(ui::props::kProgramName, row().program_id);
      segments.SetSession(&UISession()->session(), company_link()->handle());
      segments.Set(ui::props::kActive, true);
    } catch (const ui::UiException&) {
      errors().Clear();
    }
  }
  yes_ = messages().GetMsg(kYes);
  no_ = messages().GetMsg(kNo);
  FillLists();
  SetupBankList();
  // Released before the arrangement's rules run; ShowRecord raises the flag again for its own
  // work.
  busy_ = false;
  // The ranges of the arrangement the record holds; To over every account
  // to begin with.
  SortSequenceRules();
  control().Item(kRange, 1).Set(ui::props::kText, std::string(kAccountLength, 'z'));
  ShowRecord();
  SetShown(kRangeFrame, true);
  SetShown(kCurrencyFrame, main().company().multicurrency);
  for (int i = 0; i < 2; ++i) control().Item(kToggle, i).Set(ui::props::kVisible, true);
  control().Item(kYearPeriod).Set(ui::props::kTabIndex, 0);
}

// Takes the captions from the view's own presentation lists. Handlers and ShowRecord work by
// index, so the items must stay in the view's order and begin at its first value.
void CashFlowReportScreen::FillLists() {
  ui::DataSource& print = ds(kPrint);
  // A company with no period count set is treated as having 12.
  const int periods = main().company().fiscal_periods > 0 ? main().company().fiscal_periods : 12;
  const auto fill = [&](const char* list, const char* field, int count) {
    ui::Control& c = control().Item(list);
    c.items().clear();
    try {
      // Cuts the view's list to the count given: a 12-period company sees 12 entries even if the
      // view lists 13. Should the list fail to load, the box stays empty.
      for (const auto& [value, caption] : print.Presentation(field).list)
        if (static_cast<int>(c.items().size()) < count) c.items().push_back(caption);
    } catch (const ui::UiException&) {
      errors().Clear();
    }
  };
  fill(kPeriods, QM_FIELD(Flow, NOPERIODS), periods);
  fill(kBudgetStart, QM_FIELD(Flow, STRTBUDGET), periods);
  // The third arrangement, by segment, is offered only with G/L active; otherwise two remain.
  fill(kSortSeq, QM_FIELD(Flow, SORTSEQ), GlActive() ? 3 : 2);
  fill(kCurrency, QM_FIELD(Flow, CURROPT), 2);
}

// The record's choices on the controls, without their events.
void CashFlowReportScreen::ShowRecord() {
  // The old value is kept and restored because this method can run while the flag is already up.
  const bool was = busy_;
  busy_ = true;
  // An empty or non-numeric year gives 0 through atoi and raises no error.
  static_cast<ui::PeriodPicker&>(control().Item(kYearPeriod))
      .SetPeriod(std::atoi(Text(QM_FIELD(Flow, FISCYR)).c_str()), Int(QM_FIELD(Flow, STRTPERIOD)));
  const auto pick = [&](const char* list, int index) {
    ui::Control& c = control().Item(list);
    // A value outside the list, for example 13 periods in a list of 12, leaves the control as it
    // is.
    if (index < 0 || index >= static_cast<int>(c.items().size())) return;
    c.Set(ui::props::kListIndex, index);
    c.Set(ui::props::kText, c.items()[static_cast<std::size_t>(index)]);
  };
  pick(kPeriods, Int(QM_FIELD(Flow, NOPERIODS)) - 1);
  // An unset budget start of 0 is shown as the first item: max(0, 1) - 1 gives index 0.
  pick(kBudgetStart, std::max(Int(QM_FIELD(Flow, STRTBUDGET)), 1) - 1);
  pick(kSortSeq, Int(QM_FIELD(Flow, SORTSEQ)));
  pick(kCurrency, Int(QM_FIELD(Flow, CURROPT)));
  control().Item(kTax).Set(ui::props::kValue, Int(QM_FIELD(Flow, SWINCLTAX)) != 0 ? 1 : 0);
  control().Item(kHistory).Set(ui::props::kValue, Int(QM_FIELD(Flow, SWHISTORY)) != 0 ? 1 : 0);
  control().Item(kBudgets).Set(ui::props::kValue, Int(QM_FIELD(Flow, SWBUDGETS)) != 0 ? 1 : 0);
  BudgetRule();
  busy_ = was;
}

void CashFlowReportScreen::SetupBankList() {
  ui::ViewGrid& banks = grid();
  // Painting is off while the columns change, so the user does not see the grid half laid out.
  banks.Set(ui::props::kRedraw, false);
  const auto s = screen_resources();
  const std::pair<const char*, std::int32_t> columns[] = {
      {kSelect, kSelectCaption}, {QM_FIELD(Bank, BANKCODE), kCodeCaption},
      {QM_FIELD(Bank, BANKNAME), kNameCaption}, {QM_FIELD(Bank, CODECURN), kCurrencyCaption}};
  // Runs parallel to the columns above, entry by entry, so the two must be changed together. A
  // width of 0 hides a column, which is how the currency disappears for a single-currency company.
  const double widths[] = {kSelectWidth, kCodeWidth, kNameWidth,
                           main().company().multicurrency ? kCurrencyWidth : 0};
  for (std::size_t i = 0; i < std::size(columns); ++i) {
    ui::GridColumn& c = banks.Column(columns[i].first);
    if (s != nullptr) c.caption = s->GetResString(columns[i].second);
    c.width = widths[i];
    c.visible = widths[i] > 0;
  }
  banks.Refresh();
  banks.Set(ui::props::kRedraw, true);
  // A first bank ticked clears every tick.
  try {
    ui::DataSource& bank = ds(kBanks);
    if (bank.GoTop() && bank.FieldValue(kSelect).Int() != 0) {
      control().Item(kToggle, 1).Set(ui::props::kValue, true);
      ToggleAll(false);
    }
  } catch (const ui::UiException&) {
    errors().Clear();
  }
}

// ---- The bank grid

void CashFlowReportScreen::FlipBank(int row) {
  ui::ViewGrid& banks = grid();
  ui::DataSource& bank = ds(kBanks);
  // Rows count from 1: in a grid of five, 0 and 6 are turned away. A row that cannot be selected
  // is left alone too, since the put below goes to the source's current record.
  if (row < 1 || row > static_cast<int>(banks.RowCount()) || !banks.SelectRow(row)) return;
  try {
    // Both 1 and -1 count as ticked, matching the cell text, and turn into 0; any other value
    // turns into 1.
    const std::int32_t now = bank.FieldValue(kSelect).Int();
    bank.Put(kSelect, Value(now == 1 || now == -1 ? 0 : 1), false);
    // The tick is written at once, bank by bank, and does not wait for Print.
    bank.Update();
    bank.Post();
  } catch (const ui::UiException&) {
    errors().Clear();
    messages().ShowErrors();
    // Reads the record again so that the refused tick is not left in it; a second failure is only
    // cleared.
    try {
      bank.Read();
    } catch (const ui::UiException&) {
      errors().Clear();
    }
  }
  // Runs after success and refusal alike, so the row shows what the record now holds.
  banks.ReadRow(row);
}

// The view changes the ticks itself: command 2 sets them and command 3 clears them, in one call
// instead of a put per bank.
void CashFlowReportScreen::ToggleAll(bool on) {
  const bool was = busy_;
  busy_ = true;
  ui::DataSource& print = ds(kPrint);
  try {
    print.Put(QM_FIELD(Flow, PROCESSCMD), Value(on ? 2 : 3), false);
    print.Process();
  } catch (const ui::UiException&) {
    errors().Clear();
  }
  // The message depends on the return code and not on the exception, so a failure reported without
  // one is shown as well.
  if (print.LastReturnCode() != 0) messages().ShowErrors();
  ui::ViewGrid& banks = grid();
  banks.Set(ui::props::kRedraw, false);
  // The view changed records behind the grid, so every row has to be fetched again.
  banks.Refresh();
  banks.Set(ui::props::kRedraw, true);
  // Restored and not simply lowered: SetupBankList calls this during start-up, when the flag must
  // stay up afterwards. It comes before DoEvents, so waiting events meet the caller's state.
  busy_ = was;
  desktop().DoEvents();
}

// The factory of the screen table's row.
std::unique_ptr<host::desktop::HostedScreen> MakeCashFlowReportScreen(
    const framework::ScreenRow& row, ui::Desktop& desktop,
    const host::services::LanguageLibraries& libraries) {
  return std::make_unique<CashFlowReportScreen>(row, desktop, libraries);
}

}  // namespace screens::reports
