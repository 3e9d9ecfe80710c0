// The date dialogs of the Bank Reconciliation screen: frmDateRange moves the
// bank's period (QM0018 recomputes its running balances and stores the
// period), frmDateHRange sets the dates the history mode lists. Both take
// typed dates or a fiscal year and period of the calendar CS0002.
#include <cstdlib>
#include <string>
#include <vector>

#include "QMTRHD/layout.h"
#include "screens/framework/defaults.h"
#include "screens/framework/field_names.h"
#include "screens/framework/filter_texts.h"
#include "host/db/filter.h"
#include "host/ui/grid.h"
#include "host/ui/names.h"
#include "modules/cs_layout.h"
#include "reconciliation_screen.h"

namespace screens::reconciliation {

namespace ui = host::ui;
namespace QMTRHD = qm::transactions::QMTRHD;
namespace mod = host::modules;
namespace core = host::core;
using ui::Value;

namespace {

constexpr double kDateWidth = 5400, kDateHeight = 3000;
constexpr std::int32_t kRangeHelp = 2825, kHistoryHelp = 2403;
constexpr std::int32_t kRangeBalancesMode = 8;

// An index outside the list is ignored and the list stays as it was; the callers rely on this when
// no year fits. Index and text are both set because the period is later read by its index and the
// year by its text.
void Choose(ui::Control& list, int index) {
  if (index < 0 || index >= static_cast<int>(list.items().size())) return;
  list.Set(ui::props::kListIndex, index);
  list.Set(ui::props::kText, list.items()[static_cast<std::size_t>(index)]);
}

// The transactions' key of bank, reconciled state and date.
constexpr std::int32_t kUnreconciledByDate = 5;

// Text that does not parse gives an empty date, which callers test with IsEmpty.
core::Date FieldDate(ui::DataSource& source, const std::string& field) {
  core::Date d;
  if (core::DateParse(source.FieldValue(field).Text(), &d) != 0) return {};
  return d;
}

}  // namespace

// Runs as the process of a progress form. It hands the dates and the bank to the view, starts
// command 3, and moves the screen's period only if that succeeds. It returns nothing: callers find
// a failure in the message list.
void ReconciliationScreen::GetRangeBalances(framework::ProgressForm& gauge, core::Date from,
                                            core::Date to, const std::string& title) {
  // The gauge's 2 steps match the two increments, one before the processing and one after it.
  gauge.fGaugeShow(2, title);
  gauge.fGaugeCancel(false);
  gauge.fGaugeMessage("Calculating Range Balances...", 10);
  ui::DataSource& rows = ds("dsQMTRHD");
  host::client::View& view = rows.view();
  gauge.fGaugeIncr(1);
  try {
    // The chain stops at the first value the view refuses; Process is then skipped and the period
    // stays as it was.
    if (view.Put(QM_FIELD(QMTRHD, WKDATEFROM), core::DateDisplay(from)).ok() &&
        view.Put(QM_FIELD(QMTRHD, WKDATETO), core::DateDisplay(to)).ok() &&
        view.Put(QM_FIELD(QMTRHD, WKBANKCODE), bank_.bank_code).ok() &&
        view.Put(QM_FIELD(QMTRHD, WKBALTYPE), "0").ok() &&
        view.Put(QM_FIELD(QMTRHD, PROCESSCMD), "3").ok()) {
      rows.Process();
      // The period changes only once the view stored it.
      bank_.period_start = from;
      bank_.period_end = to;
    }
  } catch (const ui::UiException& e) {
    errors().Clear();
    // The view's own messages are in the session's list; a failure that
    // left none there is told by its text.
    if (messages().ErrorCount() == 0) messages().PutErrorMsg(e.error().description);
  }
  // Reached after success and failure alike, so that command 3 does not stay set in a source the
  // screen goes on using.
  view.Put(QM_FIELD(QMTRHD, PROCESSCMD), "0");
  gauge.fGaugeIncr(1);
  gauge.fGaugeFinish();
  gauge.fGaugeClose();
}

// Widens the bank's period when it shows none of the unreconciled transactions. True means the
// widening was run, false that the period was left alone: nothing is open, something open is
// already inside, or the search failed.
bool ReconciliationScreen::OpenOnUnreconciled() {
  // The first and last dates of the bank's transactions not yet reconciled,
  // and whether one is dated inside the period: in the order of bank,
  // reconciled state and date, the first record each way and the first of
  // the period, three seeks whatever the bank holds (a record without a
  // date comes first and is passed over).
  core::Date first, last;
  bool inside = false;
  try {
    BindSearchSource();
    ui::DataSource& search = ds("dsQMTRHD_Search");
    // The order has to be set before the browses: the first and last records are the earliest and
    // latest dates only because bank and state are fixed and the date comes next in the key.
    search.Set(ui::props::kOrder, kUnreconciledByDate);
    const std::string open = framework::TextCondition(QM_FIELD(QMTRHD, BANKCODE), "=",
                                                      host::core::TrimmedBlanksBothEnds(bank_.bank_code)) +
                             " AND " + framework::Condition(QM_FIELD(QMTRHD, RECONCILED), "=", 0);
    search.Browse(open, true);
    // FieldDate is empty for a record without a date, so the loop goes on to the first dated one,
    // or to the end if there is none.
    for (bool more = search.GoTop(); more && first.IsEmpty(); more = search.GoNext()) {
      first = FieldDate(search, QM_FIELD(QMTRHD, DATE));
    }
    if (!first.IsEmpty()) {
      // The same condition browsed backwards puts the latest date on top.
      search.Browse(open, false);
      if (search.GoTop()) last = FieldDate(search, QM_FIELD(QMTRHD, DATE));
      // The filter's text follows AND directly, so DateRangeFilter has to bring its own separator.
      search.Browse(open + " AND" + DateRangeFilter(bank_.period_start, bank_.period_end), true);
      inside = search.GoTop();
    }
  } catch (const ui::UiException&) {
    errors().Clear();
    return false;
  }
  // A range that shows some of them stays; one that shows none widens to
  // hold them all.
  if (first.IsEmpty() || inside) return false;
  // Each end moves outwards only. With a period of 1 to 31 March and open items from 10 January to
  // 20 February, the range becomes 10 January to 31 March.
  const core::Date from = first < bank_.period_start ? first : bank_.period_start;
  const core::Date to = bank_.period_end < last ? last : bank_.period_end;
  if (from == bank_.period_start && to == bank_.period_end) return false;
  framework::ProgressForm gauge(services(), kRangeBalancesMode);
  const std::string title = Text(1919, "Date Range - ") + host::core::TrimmedBlanksBothEnds(bank_.bank_name);
  // The dates and the title are captured by reference, so the process has to finish before this
  // function returns.
  gauge.UIProcess = [&](const std::string&, framework::ProgressForm& g) {
    GetRangeBalances(g, from, to, title);
  };
  gauge.Show(&control());
  try {
    // The bank's record is read again because the processing stores the period; a failed read is
    // dropped.
    ds("dsQMBANKZQ").Read();
  } catch (const ui::UiException&) {
    errors().Clear();
  }
  return true;
}

// Builds the dialog, fills the calendar lists, connects the handlers and shows it. The result is
// true only when OK took the dates, even unchanged ones; Cancel leaves it false. The handlers
// capture locals by reference, so they are valid only while this call runs.
bool ReconciliationScreen::RunDateDialog(bool history) {
  ui::Form& f = NewDialog(history ? "frmDateHRange" : "frmDateRange", kDateWidth, kDateHeight);
  const std::string title = Text(1919, "Date Range - ") + host::core::TrimmedBlanksBothEnds(bank_.bank_name);
  f.Set(ui::props::kCaption, title);
  bool accepted = false, loading = true;
  // The dates at opening serve three times: as the pickers' first values, in place of a date left
  // blank, and to tell whether anything changed.
  const core::Date current_from = history ? bank_.history_from : bank_.period_start;
  const core::Date current_to = history ? bank_.history_to : bank_.period_end;
  const core::Date session_date = main().company().session_date;

  ui::Control& range = f.Add(ui::ControlKind::kFrame, "frameDateRange");
  range.Move(dialog::kMargin, dialog::kMargin, kDateWidth - 2 * dialog::kMargin, 720);
  ui::DatePicker* pickers[2];
  for (int i = 0; i < 2; ++i) {
    // A label and its picker take 540 + 1800 = 2340, so the step of 2580 leaves 240 between the
    // two pairs.
    const double left = dialog::kMargin + 120 + i * 2580;
    f.Add(ui::ControlKind::kLabel, i == 0 ? "lblFrom" : "lblTo", ui::kNoIndex, &range)
        .Move(left, dialog::kMargin + 300, 540, dialog::kLine);
    pickers[i] = &f.Make<ui::DatePicker>("lDate", i, &range);
    pickers[i]->Move(left + 540, dialog::kMargin + 270, 1800, dialog::kLine);
    framework::InitDateControl(*pickers[i], session_date);
    pickers[i]->Set(ui::props::kValue, core::DateDisplay(i == 0 ? current_from : current_to));
  }
  ui::Control& use = f.Add(ui::ControlKind::kCheckBox, "chkUsePeriodRange");
  use.Move(dialog::kMargin, dialog::kMargin + 780, 2400, dialog::kLine);
  ui::Control& fiscal = f.Add(ui::ControlKind::kFrame, "frameFiscalPeriod");
  fiscal.Move(dialog::kMargin, dialog::kMargin + 1140, kDateWidth - 2 * dialog::kMargin, 720);
  f.Add(ui::ControlKind::kLabel, "lblYear", ui::kNoIndex, &fiscal).Move(dialog::kMargin + 120, dialog::kMargin + 1440, 540, dialog::kLine);
  ui::Control& years = f.Add(ui::ControlKind::kComboBox, "lYears", ui::kNoIndex, &fiscal);
  years.Move(dialog::kMargin + 660, dialog::kMargin + 1410, 1200, dialog::kLine);
  f.Add(ui::ControlKind::kLabel, "lblPeriod", ui::kNoIndex, &fiscal).Move(dialog::kMargin + 2700, dialog::kMargin + 1440, 720, dialog::kLine);
  ui::Control& periods = f.Add(ui::ControlKind::kComboBox, "lPeriods", ui::kNoIndex, &fiscal);
  periods.Move(dialog::kMargin + 3420, dialog::kMargin + 1410, 900, dialog::kLine);
  const double buttons_top = kDateHeight - dialog::kMargin - dialog::kButtonHeight - 240;
  f.Add(ui::ControlKind::kCommandButton, "APP_OK_Button")
      .Move(dialog::kMargin, buttons_top, dialog::kButtonWidth, dialog::kButtonHeight);
  f.Add(ui::ControlKind::kCommandButton, "App_Cancel_Button")
      .Move(kDateWidth - dialog::kMargin - dialog::kButtonWidth, buttons_top, dialog::kButtonWidth, dialog::kButtonHeight);

  // The calendar's years and the periods offered (all 13, whatever the
  // company's count).
  ui::DataSource& calendar = f.Make<ui::DataSource>("dsCSFSC", ui::kNoIndex, nullptr);
  calendar.Set(ui::props::kViewID, std::string(mod::CS0002::kRotoId));
  periods.items() = SplitList(AppText(1001, "1,2,3,4,5,6,7,8,9,10,11,12,13"));
  // The first period stands unless the calendar offers a better one below.
  Choose(periods, 0);
  try {
    // The view, program and session are set before the source is activated, and it is browsed only
    // after that.
    calendar.Set(ui::props::kProgramName, row().program_id);
    calendar.SetSession(&UISession()->session(), company_link()->handle());
    calendar.Set(ui::props::kActive, true);
    calendar.Browse("", true);
    int earlier = 0;
    for (bool found = calendar.GoTop(); found; found = calendar.GoNext()) {
      const std::string year =
          host::core::TrimmedBlanksBothEnds(calendar.FieldValue(QM_FIELD(mod::CS0002, FSCYEAR)).Text());
      const int number = std::atoi(year.c_str());
      // The date is a number of the form yyyymmdd, so 20240315 / 10000 gives 2024. The count of
      // earlier years is also the index of the session's year, as the years are listed in the
      // calendar's ascending order.
      if (number < session_date.ymd / 10000) ++earlier;
      if (number == session_date.ymd / 10000) {
        const int count = calendar.FieldValue(QM_FIELD(mod::CS0002, PERIODS)).Int();
        for (int n = 1; n <= count; ++n) {
          // Picks the first period that does not end before the bank's period does. With monthly
          // periods and a period end of 20 March, periods 1 and 2 are passed over and n = 3 gives
          // index 2.
          if (!(FieldDate(calendar, QM_FIELD_N(mod::CS0002, ENDDATE, , n)) < bank_.period_end)) {
            Choose(periods, n - 1);
            break;
          }
        }
      }
      years.items().push_back(year);
    }
    const int count = static_cast<int>(years.items().size());
    if (history) {
      // History starts on the year before the session's. With 2021 to 2024 listed and a session in
      // 2023, earlier is 2, so history takes index 1 (2022) and the period's dialog index 2
      // (2023). Without an earlier year the index is -1 and no year is chosen.
      Choose(years, earlier - 1);
    } else {
      // If the calendar ends before the session's year, earlier equals count and the last year is
      // taken.
      Choose(years, earlier < count ? earlier : count - 1);
    }
  } catch (const ui::UiException& e) {
    // A calendar that cannot be read does not stop the dialog: the message is shown and dates can
    // still be typed.
    errors().Clear();
    messages().ShowErrorMsg("", 10180, Value(e.error().description));
  }
  // The fiscal lists stay disabled until the check box is ticked, as typed dates are the starting
  // mode.
  for (const char* c : {"frameFiscalPeriod", "lYears", "lPeriods"}) {
    f.Item(c).Set(ui::props::kEnabled, false);
  }
  // The period's dialog calls its frame what it holds; the history
  // dialog's is the history range.
  range.Set(ui::props::kCaption,
            history ? Text(1917, "History Date Range") : Text(1700, "Date Range"));
  fiscal.Set(ui::props::kCaption, Text(1918, "Fiscal Period"));
  f.Item("lblFrom").Set(ui::props::kCaption, Text(1400, "From"));
  f.Item("lblTo").Set(ui::props::kCaption, Text(1401, "To"));
  f.Item("lblYear").Set(ui::props::kCaption, Text(1402, "Year"));
  f.Item("lblPeriod").Set(ui::props::kCaption, Text(1403, "Period"));
  use.Set(ui::props::kCaption, Text(1404, "Use Period Range"));
  f.Item("APP_OK_Button").Set(ui::props::kCaption, Text(1405, "&OK"));
  f.Item("App_Cancel_Button").Set(ui::props::kCaption, Text(1406, "&Cancel"));
  SetFormHelp(f, history ? kHistoryHelp : kRangeHelp);
  loading = false;

  // The chosen year's period n, when the year has it, into the pickers.
  auto apply_period = [&] {
    const std::string year = years.Get(ui::props::kText).Text();
    const int index = periods.Get(ui::props::kListIndex).Int();
    // Without a year, a period or an open calendar there is nothing to look up, and the pickers
    // keep their dates.
    if (year.empty() || index < 0 || !calendar.active()) return;
    try {
      // The year is searched from the top each time and compared trimmed, as it was when it went
      // into the list.
      for (bool found = calendar.GoTop(); found; found = calendar.GoNext()) {
        if (host::core::TrimmedBlanksBothEnds(calendar.FieldValue(QM_FIELD(mod::CS0002, FSCYEAR)).Text()) !=
            year)
          continue;
        // The list offers 13 periods whatever the year has. Choosing 13 (index 12) in a year of 12
        // fails this test, and the pickers keep their former dates.
        if (index < calendar.FieldValue(QM_FIELD(mod::CS0002, PERIODS)).Int()) {
          const int n = index + 1;
          pickers[0]->Set(ui::props::kValue,
                          core::DateDisplay(FieldDate(calendar, QM_FIELD_N(mod::CS0002, BGNDATE, , n))));
          pickers[1]->Set(ui::props::kValue,
                          core::DateDisplay(FieldDate(calendar, QM_FIELD_N(mod::CS0002, ENDDATE, , n))));
        }
        return;
      }
    } catch (const ui::UiException&) {
      errors().Clear();
    }
  };
  use.On(ui::events::kClick, [&](ui::Event&) {
    const bool by_period = use.Get(ui::props::kValue).Int() == 1;
    // Only one way of entry is open at a time. Ticking the box fills the pickers at once from the
    // chosen period; clearing it leaves those dates there to be edited.
    range.Set(ui::props::kEnabled, !by_period);
    for (const char* c : {"frameFiscalPeriod", "lYears", "lPeriods"}) {
      f.Item(c).Set(ui::props::kEnabled, by_period);
    }
    if (by_period) apply_period();
  });
  for (ui::Control* list : {&years, &periods}) {
    list->On(ui::events::kClick, [&](ui::Event&) {
      if (!loading) apply_period();
    });
  }
  f.Item("App_Cancel_Button").On(ui::events::kClick, [&](ui::Event&) { f.Unload(); });
  f.Item("APP_OK_Button").On(ui::events::kClick, [&](ui::Event&) {
    core::Date from = pickers[0]->date(), to = pickers[1]->date();
    // A blank date means no change at that end, so it takes the value from the opening before the
    // order is tested.
    if (from.IsEmpty()) from = current_from;
    if (to.IsEmpty()) to = current_to;
    // Equal dates pass, giving a range of one day. A reversed range is reported and the dialog
    // stays open with the dates as typed.
    if (to < from) {
      messages().ShowErrorMsg("", 20023);
      return;
    }
    // Unchanged dates skip the recalculation but still count as accepted.
    if (!(from == current_from && to == current_to)) {
      if (history) {
        // The history range is only remembered on the screen; unlike the period, it needs no
        // processing by the view.
        bank_.history_from = from;
        bank_.history_to = to;
      } else {
        framework::ProgressForm gauge(services(), kRangeBalancesMode);
        gauge.UIProcess = [&](const std::string&, framework::ProgressForm& g) {
          GetRangeBalances(g, from, to, title);
        };
        gauge.Show(&f);
        // Shown once the gauge has ended. After a failure the bank's period is still the old one,
        // and the dialog closes all the same.
        if (messages().ErrorCount() > 0) messages().ShowErrors();
        try {
          ds("dsQMBANKZQ").Read();
        } catch (const ui::UiException&) {
          errors().Clear();
        }
      }
    }
    accepted = true;
    f.Unload();
  });
  // The result is read after the dialog ends, so the OK handler sets it before unloading the form.
  ShowDialog(f, {&calendar});
  return accepted;
}

}  // namespace screens::reconciliation
