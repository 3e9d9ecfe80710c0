/*
 * Turns up to five chosen ranges and the ticked reconciliation statuses into one selection formula
 * and a set of report parameters. The constructor builds the controls and hooks their events;
 * start-up then fills the lists and gives each row its first entry. SetUpRow is where an entry
 * comes to a row, and entries_ holds the result as an index into the range, width and lookup
 * tables, which must therefore stay in one order. Leaving a box puts its text into shape, and
 * DoPrint reads entries_, the boxes and the shared date pickers back to compose the formula.
 */
#include "source_journals_screen.h"

#include <cctype>
#include <cstdlib>
#include <utility>

#include "QMACCT/layout.h"
#include "QMBANK/layout.h"
#include "QMMISC/layout.h"
#include "QMSRCE/layout.h"
#include "QMTRDT/layout.h"
#include "QMTRHD/layout.h"
#include "screens/framework/field_names.h"
#include "screens/framework/filter_texts.h"
#include "host/core/text.h"
#include "host/report/formula.h"
#include "host/ui/field_edit.h"
#include "host/ui/grid.h"
#include "host/ui/names.h"
#include "modules/gl_layout.h"
#include "screens/framework/defaults.h"
#include "screens/framework/screen_messages.h"
#include "screens/framework/print.h"
#include "screens/framework/startup.h"
#include "screens/framework/text_routines.h"

namespace screens::reports {

namespace ui = host::ui;
using framework::ReportPrinter;
using ui::Value;

namespace {

namespace Bank = qm::setup::QMBANK;
namespace Trhd = qm::transactions::QMTRHD;
namespace Trdt = qm::transactions::QMTRDT;
namespace QMTRHD = qm::transactions::QMTRHD;
namespace QMTRDT = qm::transactions::QMTRDT;
namespace Misc = qm::setup::QMMISC;
namespace Srce = qm::setup::QMSRCE;
namespace Acct = qm::setup::QMACCT;
namespace gl = host::modules;

// The range table. Entry 9 compares the account code of either ledger.
constexpr JournalRange kRanges[] = {
    {"Bank Code", 10, 12, " ", "Z", false, QM_REPORT_FIELD(QMTRDT, BANKCODE)},
    {"Reference/ Check", 10, 12, " ", "z", true, QM_REPORT_FIELD(QMTRDT, REFERENCE)},
    {"Date", 8, 0, " ", "z", false, QM_REPORT_FIELD(QMTRHD, DATE)},
    {"Description", 10, 50, " ", "z", false, QM_REPORT_FIELD(QMTRDT, TEXTDESC)},
    {"Period", 10, 2, "01", "13", false, QM_REPORT_FIELD(QMTRHD, PERIOD)},
    {"Batch ID", 10, 6, "000001", "999999", false, QM_REPORT_FIELD(QMTRHD, BATCHID)},
    {"Posting Sequence", 4, 10, "000000001", "999999999", false, QM_REPORT_FIELD(QMTRHD, POSTSEQ)},
    {"Miscellaneous Code", 10, 12, " ", "Z", false, QM_REPORT_FIELD(QMTRHD, MISCCODE)},
    {"Source Code", 10, 4, " ", "Z", false, QM_REPORT_FIELD(QMTRDT, SRCECODE)},
    {"Account Code", 10, 45, " ", "Z", false, QM_REPORT_FIELD(QMTRDT, ACCTID)},
    {"Receipt Number", 10, 12, " ", "z", false, QM_REPORT_FIELD(QMTRDT, RCPTNO)},
    {"<none>", 10, 12, " ", "z", false, ""},
};

// The view each entry's boxes look their values up in, the field they
// hold and the finder's columns (none: the entry has no finder). Entry 9
// takes the G/L accounts while General Ledger is active.
struct RangeLookup {
  // An empty view name leaves the row's data source on whatever view it had before.
  const char* view;
  const char* field;
  // An empty list hides the finder buttons of both boxes and makes a button click return at once.
  std::vector<std::int32_t> columns;
};
// Both tables are function statics, so the reference handed out stays good after the call and
// BindRow and the button handler can hold it while they work.
const RangeLookup& LookupOf(int entry, bool gl) {
  static const RangeLookup kNone{"", "", {}};
  // The position in this array is the entry number, as in kRanges. Entries 4, 6 and 10 name a view
  // but no columns: the row's data source is bound to the view, yet no finder is offered. Entries
  // 2 and 11 have neither.
  static const RangeLookup kLookups[] = {
      {Bank::kRotoId, QM_FIELD(Bank, BANKCODE), {1, 2, 14, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 59}},
      {Trhd::kRotoId, QM_FIELD(Trhd, REFERENCE), {181, 1, 4, 5, 16}},
      kNone,
      {Trhd::kRotoId, QM_FIELD(Trhd, TEXTDESC), {5, 1, 2, 4, 16}},
      {Trhd::kRotoId, QM_FIELD(Trhd, PERIOD), {}},
      {Trhd::kRotoId, QM_FIELD(Trhd, BATCHID), {11, 5, 1, 2, 4, 16}},
      {Trhd::kRotoId, QM_FIELD(Trhd, POSTSEQ), {}},
      {Misc::kRotoId, QM_FIELD(Misc, MISCCODE), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
      {Srce::kRotoId, QM_FIELD(Srce, SRCECODE), {1, 2, 3, 4, 6, 7}},
      {Acct::kRotoId, QM_FIELD(Acct, ACCTID), {1, 2, 3, 5}},
      {Trdt::kRotoId, QM_FIELD(Trdt, RCPTNO), {}},
      kNone,
  };
  static const RangeLookup kGlAccounts{gl::GL0001::kRotoId, QM_FIELD(gl::GL0001, ACCTID),
                                       {1, 3, 6, 4}};
  // Checked before the array is indexed, so a number below 0 or above 11 gets the empty lookup.
  if (entry < 0 || entry > kNoRange) return kNone;
  return entry == 9 && gl ? kGlAccounts : kLookups[entry];
}

// The rows' data sources.
constexpr const char* kRowSources[] = {"dsQMPRSJNL_RANGE0", "dsQMPRSJNL_RANGE1", "dsQMPRSJNL_RANGE2",
                                       "dsQMPRSJNL_RANGE3", "dsQMPRSJNL_RANGE4"};

// The rows' widths a range entry gives both boxes, in twips.
constexpr double kWidths[] = {1700, 1800, 0, 2150, 380, 1000, 950, 1300, 1150, 2200, 1100, 1100};

constexpr char kList[] = "lRange";
constexpr char kFrom[] = "fecQMPRSJNL_FROM";
constexpr char kTo[] = "fecQMPRSJNL_TO";
constexpr char kDates[] = "lDate";
constexpr char kTotals[] = "chkRTot";
constexpr char kStatus[] = "chkStatus";
constexpr char kBanks[] = "dsQMBANK";
constexpr char kReport[] = "qmsjnl";

constexpr std::int32_t kPrimary = 24300, kFromAbove = 24302, kNotValid = 24303, kCaptions = 24304,
                       kLastStatus = 24305, kStatusNames = 1028, kRangeText = 12500;

constexpr double kDesignWidth = 7950, kDesignHeight = 4155;
constexpr double kRowTops[] = {405, 783, 1161, 1539, 1920};
constexpr double kListLeft = 240, kListWidth = 1900, kFromLeft = 2235, kToLeft = 4605, kRowHeight = 300;

// Start-up puts these into the pickers, so a Date row selects from 1980 to 2999 until the user
// narrows it.
const host::core::Date kFirstDate{19800101}, kLastDate{29991231};

std::string DateText(host::core::Date d) { return host::core::DateDisplay(d); }

// The picker's value as yyyymmdd.
std::string Ymd(const std::string& text) {
  // Only the digits are kept, in the order shown, so the text must show year, month and day in
  // that order: "2024-03-01" gives "20240301". Whatever does not come to eight digits, an empty
  // picker included, gives "0".
  std::string digits;
  for (char c : text)
    if (std::isdigit(static_cast<unsigned char>(c))) digits += c;
  return digits.size() == 8 ? digits : std::string("0");
}

bool Digits(const std::string& text) {
  // An empty text counts as no number, since an unquoted nothing would break the formula it is
  // checked for.
  if (text.empty()) return false;
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

int CompareNoCase(const std::string& a, const std::string& b) {
  // Works on upper-cased copies, so "savings" and "SAVINGS" compare equal; the sign of the result
  // is the order, as with std::string::compare.
  std::string x = a, y = b;
  for (char& c : x) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (char& c : y) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return x.compare(y);
}

// From against To for an entry: numbers as numbers when `as_numbers`, else
// as text without regard to case.
int Compare(const JournalRange& e, const std::string& a, const std::string& b, bool as_numbers) {
  // Only entries of type 4 reach the numeric comparison, because LeaveBound returns early for the
  // date. An empty text counts as 0 here, so an empty bound can be compared.
  if (e.type < 10 && as_numbers) {
    const long long x = std::atoll(a.c_str()), y = std::atoll(b.c_str());
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  // Padding both sides to the same length makes text order the order of the numbers: "100" against
  // "5" becomes "0000000100" against "0000000005". Without it "100" would sort below "5".
  if (e.type < 10) return framework::ZeroPad(a, e.length).compare(framework::ZeroPad(b, e.length));
  return CompareNoCase(a, b);
}

}  // namespace

// The index is not checked: it must be from 0 to kNoRange.
const JournalRange& JournalRangeEntry(int entry) { return kRanges[entry]; }

SourceJournalsScreen::SourceJournalsScreen(const framework::ScreenRow& row, ui::Desktop& desktop,
                                           const host::services::LanguageLibraries& libraries)
    : ReportScreen(row, desktop, libraries) {
  Build();
  Initialize();
}

// Controls of a row share their names and are told apart by the row index, which the event
// handlers capture by value together with the end (0 From, 1 To). The handlers look controls and
// entries up again when they run, because a row's entry changes during the screen's life.
void SourceJournalsScreen::Build() {
  ui::Form& f = control();
  f.Move(0, 0, kDesignWidth, kDesignHeight);
  set_design_size(static_cast<float>(kDesignWidth), static_cast<float>(kDesignHeight));
  f.Make<ui::DataSource>(kBanks, ui::kNoIndex, nullptr).Set(ui::props::kViewID, Bank::kRotoId);
  for (int r = 0; r < kJournalRows; ++r)
    f.Make<ui::DataSource>(kRowSources[r], ui::kNoIndex, nullptr).Set(ui::props::kViewID, Bank::kRotoId);

  ui::Control& ranges = f.Add(ui::ControlKind::kFrame, "frameRanges");
  ranges.Move(120, 60, 7700, 2330);
  f.Add(ui::ControlKind::kLabel, "lblFrom", ui::kNoIndex, &ranges).Move(kFromLeft, 160, 1000, kRowHeight);
  f.Add(ui::ControlKind::kLabel, "lblTo", ui::kNoIndex, &ranges).Move(kToLeft, 160, 1000, kRowHeight);
  f.Add(ui::ControlKind::kLabel, "lblPrintTotal", ui::kNoIndex, &ranges).Move(6600, 160, 1150, kRowHeight);
  for (int r = 0; r < kJournalRows; ++r) {
    ui::Control& list = f.Add(ui::ControlKind::kComboBox, kList, r, &ranges);
    list.Move(kListLeft, kRowTops[r], kListWidth, kRowHeight);
    list.On(ui::events::kClick, [this, r](ui::Event&) {
      SetUpRow(r, control().Item(kList, r).Get(ui::props::kListIndex).Int());
    });
    for (int end = 0; end < 2; ++end) {
      auto& box = f.Make<ui::FieldEditControl>(end == 0 ? kFrom : kTo, r, &ranges);
      box.set_label_width(0);
      // The boxes hold their own texts (both bound to one field would show
      // one value): the row's finder types the picked value into the box.
      box.ShowButtons(false, false);
      box.On(ui::events::kButtonClick, [this, r, end](ui::Event& e) {
        // The entry is read at the click, not when the handler is made, so the finder follows the
        // row's present range.
        const RangeLookup& look = LookupOf(entries_[r], main().applications().gl);
        if (look.columns.empty()) return;
        RangeFinder(e, static_cast<ui::FieldEditControl&>(control().Item(end == 0 ? kFrom : kTo, r)),
                    static_cast<ui::DataSource&>(control().Item(kRowSources[r])), look.view, look.field,
                    look.columns);
      });
      box.Move(end == 0 ? kFromLeft : kToLeft, kRowTops[r], 1700, kRowHeight);
      box.On(ui::events::kError, [this](ui::Event&) { messages().ShowErrors(); });
      box.On(ui::events::kGotFocus, [this, r, end](ui::Event&) {
        // A reference shows without its alignment blanks while edited.
        if (entries_[r] != kNoRange && kRanges[entries_[r]].right_align)
          SetBound(r, end, host::core::Trimmed(Bound(r, end)));
      });
      box.On(ui::events::kLostFocus, [this, r, end](ui::Event&) { LeaveBound(r, end); });
    }
    // The first row has no total box, so the box of row r carries index r - 1. ShowRow and DoPrint
    // count the same way.
    if (r > 0) {
      ui::Control& total = f.Add(ui::ControlKind::kCheckBox, kTotals, r - 1, &ranges);
      total.Move(7150, kRowTops[r], 300, kRowHeight);
    }
  }
  // There is one pair of pickers for the whole screen. SetUpRow moves it to the row that holds the
  // Date range, which works because at most one row holds an entry.
  for (int i = 0; i < 2; ++i)
    f.Make<ui::DatePicker>(kDates, i, &ranges).Move(i == 0 ? kFromLeft : kToLeft, kRowTops[3], 1500, kRowHeight);

  ui::Control& status = f.Add(ui::ControlKind::kFrame, "frameStatus");
  status.Move(120, 2450, 7700, 900);
  for (int i = 0; i < 4; ++i) {
    ui::Control& box = f.Add(ui::ControlKind::kCheckBox, kStatus, i, &status);
    // Two columns and two lines: box 1 stands at 240 + 3800 = 4040 across, box 2 at 2700 + 330 =
    // 3030 down.
    box.Move(240 + (i % 2) * 3800, 2700 + (i / 2) * 330, 3400, kRowHeight);
    box.On(ui::events::kClick, [this, i](ui::Event&) { StatusClicked(i); });
  }
  print_button().Move(120, 3600, 1200, 360);
  close_button().Move(kDesignWidth - 120 - 1200, 3600, 1200, 360);
}

void SourceJournalsScreen::OpenDataSources() {
  try {
    ScreenShell::OpenDataSources();
  } catch (...) {
    // A failure part way may leave some sources open, so they are closed before the exception goes
    // on to the caller.
    CloseDataSources();
    throw;
  }
}

void SourceJournalsScreen::CloseDataSources() {
  CloseSources({kBanks, kRowSources[0], kRowSources[1], kRowSources[2], kRowSources[3],
                kRowSources[4]});
}

// The row's data source on the entry's view, and the boxes' finder buttons
// where the entry has a finder.
void SourceJournalsScreen::BindRow(int r, int entry) {
  const RangeLookup& look = LookupOf(entry, main().applications().gl);
  auto& source = static_cast<ui::DataSource&>(control().Item(kRowSources[r]));
  // Reopening is skipped when the source is already on the wanted view. The source is made
  // inactive before its view changes and active again after it. A failure is shown, not passed on,
  // so the row still gets its entry and its buttons.
  if (look.view[0] != '\0' && source.Get(ui::props::kViewID).Text() != look.view) {
    try {
      source.Set(ui::props::kActive, false);
      source.Set(ui::props::kViewID, std::string(look.view));
      source.Set(ui::props::kActive, true);
    } catch (const ui::UiException&) {
      messages().ShowErrors();
    }
  }
  for (const char* name : {kFrom, kTo})
    static_cast<ui::FieldEditControl&>(control().Item(name, r)).ShowButtons(!look.columns.empty(), false);
}

void SourceJournalsScreen::LocalizeUIControls() {
  ReportScreen::LocalizeUIControls();
  const auto s = screen_resources();
  if (s == nullptr) return;
  const auto caption = [&](const char* name, std::int32_t number, int index = ui::kNoIndex) {
    (index == ui::kNoIndex ? control().Item(name) : control().Item(name, index))
        .Set(ui::props::kCaption, s->GetResString(number));
  };
  caption("frameRanges", 1211);
  caption("lblFrom", 1200);
  caption("lblTo", 1201);
  caption("lblPrintTotal", 1202);
  caption("frameStatus", 1210);
  // Listed by box, not by resource number: the box index is also the status value DoPrint compares
  // with, so box 1 must carry the caption of status 1.
  const std::int32_t statuses[] = {1203, 1205, 1204, 1206};
  for (int i = 0; i < 4; ++i) caption(kStatus, statuses[i], i);
}

void SourceJournalsScreen::InitLayoutTable() {
  AnchorControl(close_button(), 15);
  AnchorControl(print_button(), 12);
  AnchorControl(control().Item("frameRanges"), 2);
  AnchorControl(control().Item("frameStatus"), 10);
  set_layout_ready(true);
}

void SourceJournalsScreen::ScreenStartUp() {
  std::vector<std::string> captions;
  const std::string all = messages().GetMsg(kCaptions);
  std::size_t start = 0;
  // Splits the message at its commas into at most twelve captions. If the message holds fewer, the
  // next loop takes the rest from kRanges, so the list has an item for every entry number.
  while (captions.size() < 12) {
    const std::size_t comma = all.find(',', start);
    captions.push_back(all.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  while (captions.size() < 12) captions.push_back(kRanges[captions.size()].caption);
  for (int r = 0; r < kJournalRows; ++r) {
    control().Item(kList, r).items() = captions;
    ShowRow(r, false);
  }
  for (int i = 0; i < 2; ++i) control().Item(kDates, i).Set(ui::props::kVisible, false);
  // The entries the rows open with: Bank Code, Source Code, Period, Date and Reference. They are
  // all different, so no row takes a range from another here.
  const int first[] = {0, 8, 4, 2, 1};
  for (int r = 0; r < kJournalRows; ++r) ChooseRange(r, first[r]);
  // Drops errors gathered while the rows were bound.
  errors().Clear();
  for (int i = 0; i < 2; ++i) framework::InitDateControl(control().Item(kDates, i), main().company().session_date);
  // Set after InitDateControl, so the widest dates and not the session date are what the pickers
  // open with.
  control().Item(kDates, 0).Set(ui::props::kValue, DateText(kFirstDate));
  control().Item(kDates, 1).Set(ui::props::kValue, DateText(kLastDate));
  for (int i = 0; i < 4; ++i) control().Item(kStatus, i).Set(ui::props::kValue, 1);
}

void SourceJournalsScreen::ChooseRange(int r, int entry) {
  // The list's click sets the row up; a list already showing the entry
  // raises none.
  const int before = setups_;
  control().Item(kList, r).Cell(ui::CellAction::kClick, entry, 0, {});
  if (setups_ == before) SetUpRow(r, entry);
}

std::string SourceJournalsScreen::Bound(int r, int end) const {
  return control().Item(end == 0 ? kFrom : kTo, r).Get(ui::props::kText).Text();
}

void SourceJournalsScreen::SetBound(int r, int end, const std::string& text) {
  control().Item(end == 0 ? kFrom : kTo, r).Set(ui::props::kText, text);
}

void SourceJournalsScreen::ShowRow(int r, bool shown) {
  // Which controls are shown depends on date_row_, so a row must be hidden before date_row_
  // changes and shown after; otherwise the wrong pair would stay on the screen.
  if (date_row_ == r) {
    for (int i = 0; i < 2; ++i) control().Item(kDates, i).Set(ui::props::kVisible, shown);
  } else {
    control().Item(kFrom, r).Set(ui::props::kVisible, shown);
    control().Item(kTo, r).Set(ui::props::kVisible, shown);
  }
  if (r > 0) control().Item(kTotals, r - 1).Set(ui::props::kVisible, shown);
}

// The row set-up of a chosen entry: another row holding the same range
// gives it up, unless that row is the primary one (row 0), which keeps it.
void SourceJournalsScreen::SetUpRow(int r, int entry) {
  // Setting a list to the empty entry below raises that list's click, which comes back here; the
  // flag ends that inner call before it can undo the work or raise setups_.
  if (setting_up_ || entry < 0 || entry > kNoRange) return;
  setting_up_ = true;
  ++setups_;
  // The row is hidden under its old entry and emptied first, so from here on it holds nothing,
  // also when the new entry is refused.
  ShowRow(r, false);
  if (date_row_ == r) date_row_ = -1;
  entries_[r] = kNoRange;
  const auto to_none = [&](int row) {
    ShowRow(row, false);
    if (date_row_ == row) date_row_ = -1;
    entries_[row] = kNoRange;
    control().Item(kList, row).Cell(ui::CellAction::kClick, kNoRange, 0, {});
  };
  if (entry != kNoRange) {
    for (int other = 0; other < kJournalRows; ++other) {
      if (other == r || entries_[other] != entry) continue;
      // The test above skips the row itself, so row 0 can take a range from any other row, while a
      // row asking for row 0's range ends up empty.
      if (other == 0) {
        to_none(r);
        messages().ShowInfoMsg("", kPrimary);
        setting_up_ = false;
        return;
      }
      to_none(other);
    }
    entries_[r] = entry;
    const JournalRange& e = kRanges[entry];
    if (e.type == 8) {
      date_row_ = r;
      for (int i = 0; i < 2; ++i) {
        ui::Control& picker = control().Item(kDates, i);
        picker.Move(i == 0 ? kFromLeft : kToLeft, kRowTops[r], 1500, kRowHeight);
      }
    } else {
      const bool none = std::string(e.from_default) == " ";
      // An entry without defaults gets an empty From and a To filled with its last character over
      // the whole length: twelve "Z" for the bank code. Together they span the whole range.
      SetBound(r, 0, none ? std::string() : std::string(e.from_default));
      SetBound(r, 1, none ? std::string(static_cast<std::size_t>(e.length), e.to_default[0])
                          : std::string(e.to_default));
      for (const char* name : {kFrom, kTo})
        control().Item(name, r).Move(name == kFrom ? kFromLeft : kToLeft, kRowTops[r], kWidths[entry], kRowHeight);
      BindRow(r, entry);
    }
    errors().Clear();
    ShowRow(r, true);
  }
  setting_up_ = false;
}

// The rules of a range box left: zero padding, alignment, the order of the
// bounds and the entry's limits; a value out of them goes back to the limit.
void SourceJournalsScreen::LeaveBound(int r, int end) {
  if (entries_[r] == kNoRange || entries_[r] == kDateRange) return;
  const JournalRange& e = kRanges[entries_[r]];
  const bool padded = e.from_default[0] == '0';
  const bool none = std::string(e.from_default) == " ";
  // The text is padded or aligned and stored before the checks, so both bounds are compared in
  // their stored form: "5" as a posting sequence becomes "0000000005".
  std::string value = Bound(r, end);
  if (padded) value = framework::ZeroPad(value, e.length);
  if (e.right_align) value = framework::RightAlign(value, e.length);
  SetBound(r, end, value);
  const std::string from = Bound(r, 0), to = Bound(r, 1);
  std::int32_t shown = 0;
  if (end == 0) {
    const std::string minimum = none ? std::string() : std::string(e.from_default);
    // The order of the bounds is tested before the limit, so only one message is shown. With To at
    // "13", a period From of "14" gives the "from above to" message and goes back to "01".
    if (Compare(e, to, from, true) < 0) shown = kFromAbove;
    else if (Compare(e, from, minimum, true) < 0) shown = kNotValid;
    if (shown != 0) SetBound(r, 0, minimum);
  } else {
    const std::string maximum = none ? std::string(static_cast<std::size_t>(e.length), e.to_default[0])
                                     : std::string(e.to_default);
    // A period To of "14" passes the order test against "01", fails the limit "13" and is set to
    // "13".
    if (Compare(e, to, from, false) < 0) shown = kFromAbove;
    else if (Compare(e, to, maximum, false) > 0) shown = kNotValid;
    if (shown != 0) SetBound(r, 1, maximum);
  }
  if (shown == kFromAbove) messages().ShowInfoMsg("", kFromAbove);
  if (shown == kNotValid)
    messages().ShowInfoMsg("", kNotValid, Value(std::string(e.from_default)), Value(std::string(e.to_default)));
}

void SourceJournalsScreen::StatusClicked(int box) {
  // Any box still ticked ends the check. Otherwise the box just cleared is ticked again, which
  // keeps the status part of the formula from being empty.
  for (int i = 0; i < 4; ++i)
    if (control().Item(kStatus, i).Get(ui::props::kValue).Int() != 0) return;
  messages().ShowInfoMsg("", kLastStatus);
  control().Item(kStatus, box).Set(ui::props::kValue, 1);
}

std::string SourceJournalsScreen::StatusLine() {
  const std::string names = messages().GetMsg(kStatusNames);
  std::vector<std::string> name;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = names.find(',', start);
    name.push_back(names.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  std::string line = "Reconciled Status: ";
  // A name is taken only when another piece follows it in the message, so the fourth name needs a
  // fifth piece, which may be empty, as a closing comma gives.
  for (int i = 0; i < 4; ++i)
    if (control().Item(kStatus, i).Get(ui::props::kValue).Int() != 0 && i + 1 < static_cast<int>(name.size()))
      line += name[static_cast<std::size_t>(i)] + ", ";
  // The last ", " becomes ". ".
  if (line.size() >= 2) line[line.size() - 2] = '.';
  return line;
}

// Works in three steps: the rows become conditions, the bank rights and passwords limit or stop
// the print, and the statuses close the formula. Each early return comes before formula_ is set,
// so formula() still gives the last formula.
void SourceJournalsScreen::DoPrint() {
  if (Printing()) return;
  using host::report::FormulaText;
  std::string selection, dates, bank_range, bank_from, bank_to;
  bool bank_row = false;
  for (int r = 0; r < kJournalRows; ++r) {
    const int entry = entries_[r];
    if (entry == kNoRange) continue;
    const JournalRange& e = kRanges[entry];
    const std::string field = e.report_field;
    if (e.type == 8) {
      const std::string from = Ymd(control().Item(kDates, 0).Get(ui::props::kValue).Text());
      const std::string to = Ymd(control().Item(kDates, 1).Get(ui::props::kValue).Text());
      // The date condition refers to a range variable D. Its declaration is collected apart,
      // because it has to stand at the head of the whole formula while "in D" keeps the row's
      // place.
      dates = "NumberVar Range D := " + from + " to " + to + "; ";
      selection += field + " in D and ";
      continue;
    }
    std::string from = Bound(r, 0), to = Bound(r, 1);
    std::string qfrom, qto;
    if (e.type == 4) {
      // A number enters the formula unquoted, so only digits are taken.
      from = framework::ZeroPad(from, e.length);
      to = framework::ZeroPad(to, e.length);
      if (!Digits(from) || !Digits(to)) {
        messages().ShowInfoMsg("", kNotValid, Value(std::string(e.from_default)), Value(std::string(e.to_default)));
        return;
      }
      qfrom = from;
      qto = to;
    } else {
      qfrom = FormulaText(from);
      qto = FormulaText(to);
    }
    selection += "(" + field + " >= " + qfrom + " AND " + field + " <= " + qto + ") and ";
    // The bank row's bounds are kept a second time in the view's own syntax, for the password walk
    // below, which filters bank records and not report lines.
    if (entry == 0) {
      bank_row = true;
      bank_from = host::core::Trimmed(from);
      bank_to = host::core::Trimmed(to);
      bank_range = "(" + framework::TextCondition(QM_FIELD(Bank, BANKCODE), ">=", bank_from) + ") AND (" +
                   framework::TextCondition(QM_FIELD(Bank, BANKCODE), "<=", bank_to) + ")";
    }
  }
  std::string bank_field = QM_REPORT_FIELD(QMTRDT, BANKCODE);
  const framework::BankFilter banks =
      framework::BankSecurityFilter(services(), bank_row ? bank_from : "", bank_row ? bank_to : "", &bank_field, "");
  if (!banks.used_default)
    selection += framework::PrintModule::BankSelection(QM_REPORT_FIELD(QMTRDT, BANKCODE), banks) + " AND ";
  // The password walk covers the banks the print can reach: the bank row's
  // range, limited to the user's banks when security names them.
  const bool none_visible = !banks.used_default && banks.banks.empty();
  if (main().applications().security_on && !none_visible) {
    std::string filter = bank_range;
    // With a bank row and limited rights both conditions apply: the range AND the user's banks.
    // With neither, the filter stays empty and covers every bank.
    if (!banks.used_default)
      filter = bank_range.empty() ? banks.bank_filter : bank_range + " AND (" + banks.bank_filter + ")";
    if (!AskBankPasswordsWhere(static_cast<ui::DataSource&>(control().Item(kBanks)), filter)) {
      messages().ShowErrors();
      desktop().mouse_pointer = ui::kPointerDefault;
      return;
    }
  }
  std::string statuses;
  for (int i = 0; i < 4; ++i)
    if (control().Item(kStatus, i).Get(ui::props::kValue).Int() != 0)
      statuses += (statuses.empty() ? "" : " or ") +
                  framework::Condition(QM_REPORT_FIELD(QMTRHD, RECONCILED), "=", i);
  selection += " (" + statuses + ")";
  formula_ = dates + selection;
  const std::string status_line = StatusLine();
  PrintReport(kReport, [&](ReportPrinter& printer) {
    framework::PrintModule::SetStdReportParams(printer, services(), "", main().company().multicurrency,
                                               "", host::core::Trimmed(main().user().user_id));
    for (const char* name : {"USERNAME", "SYSTEMDATE", "SYSTEMTIME", "MCON"}) NoteParameter(name);
    for (int n = 2; n <= 5; ++n)
      SetParameter(printer, "TOTALS" + std::to_string(n) + "?",
                   control().Item(kTotals, n - 2).Get(ui::props::kValue).Int() != 0 ? "True" : "False");
    for (int r = 0; r < kJournalRows; ++r) {
      const std::string n = std::to_string(r + 1);
      if (entries_[r] == kNoRange) {
        SetParameter(printer, "GROUPSELECT" + n, "");
        SetParameter(printer, "TOTALSELECT" + n, "");
        continue;
      }
      // The report gets the table's caption, not the text of the list, so its group names do not
      // follow the message's wording.
      SetParameter(printer, "GROUPSELECT" + n, kRanges[entries_[r]].caption);
      SetParameter(printer, "TOTALSELECT" + n, std::string("Total for ") + kRanges[entries_[r]].caption + ":");
    }
    for (int r = 0; r < kJournalRows; ++r) {
      // These names count the rows from 0, while the group and total names above count from 1;
      // name 5 is left for the status line.
      const std::string name = "RANGEFROMTO" + std::to_string(r);
      if (entries_[r] == kNoRange) {
        SetParameter(printer, name, "");
        continue;
      }
      const JournalRange& e = kRanges[entries_[r]];
      std::string from, to;
      if (e.type == 8) {
        from = control().Item(kDates, 0).Get(ui::props::kValue).Text();
        to = control().Item(kDates, 1).Get(ui::props::kValue).Text();
      } else {
        from = Bound(r, 0);
        to = Bound(r, 1);
      }
      // A blank From is printed as blanks over the entry's length, so the range line shows "From [
      // ]" for a bank code.
      if (host::core::Trimmed(from).empty()) from = std::string(static_cast<std::size_t>(e.length), ' ');
      SetParameter(printer, name, std::string(e.caption) + "  " + messages().GetMsg(kRangeText, Value(from), Value(to)));
    }
    SetParameter(printer, "RANGEFROMTO5", status_line);
    printer.SetSelectionCriteria(formula_);
  });
}

// The factory of the screen table's row.
std::unique_ptr<host::desktop::HostedScreen> MakeSourceJournalsScreen(
    const framework::ScreenRow& row, ui::Desktop& desktop,
    const host::services::LanguageLibraries& libraries) {
  return std::make_unique<SourceJournalsScreen>(row, desktop, libraries);
}

}  // namespace screens::reports
