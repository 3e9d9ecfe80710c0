// QM5100 Print Posting Journal: the posting journal (QM0028) or its errors
// (QM0041) for a range of posting sequences, printed and then marked
// printed through the clearing view QM0092.
#include <algorithm>
#include <cctype>
#include <string>

#include "QMCLRE/layout.h"
#include "QMPERR/layout.h"
#include "QMPJHD/layout.h"
#include "screens/framework/defaults.h"
#include "screens/framework/field_names.h"
#include "screens/framework/filter_texts.h"
#include "host/core/text.h"
#include "host/report/report.h"
#include "host/ui/field_edit.h"
#include "host/ui/names.h"
#include "posting_screens.h"
#include "screen_parts.h"
#include "screens/framework/small_forms.h"

namespace screens::posting {

namespace ui = host::ui;
namespace QMCLRE = qm::transactions::QMCLRE;
namespace QMPERR = qm::setup::QMPERR;
namespace QMPJHD = qm::transactions::QMPJHD;
using framework::ReportPrinter;
using ui::Value;

namespace {

constexpr char kRange[] = "fecQMPRJRNL_RANGE";
constexpr char kOption[] = "optJnlType";
// The To bound shown until a browse finds a last journal sequence; with the errors option it
// stays, since that browse fills only From.
constexpr char kTopBound[] = "9999999";
// The largest value a 32-bit signed integer holds. The clearing view's range is put as
// std::int32_t, while the screen's own bounds are 64-bit and may run to 18 digits.
constexpr std::int64_t kMostMarked = 2147483647;
constexpr std::int32_t kNoJournal = 22100, kNoErrors = 22101, kRangeLabel = 22108;
// The boxes that depend on the journal option alone. The currency summary and job details boxes
// have further conditions, so ShowJournalBoxes handles them separately.
constexpr const char* kJournalBoxes[] = {"chkIncludeHeaderOptFields", "chkIncludeDetailOptFields",
                                         "chkIncludeTax"};

// One report per option.
struct Choice {
  // Serves both as the id under which the report is declared and as the name DoPrint passes to
  // PrintReport, so the two must stay the same.
  const char* report;
  const char* table;  // of the selection's fields
  const char* view;
  std::int16_t command;  // QM0092's marking command
  std::vector<std::int32_t> columns;  // the range finder's
};
// The posting sequence that both the journal's and the errors' views number their rows by.
constexpr const char* kPostSequence =
    (static_cast<void>(QMPERR::POSTSEQ), QM_FIELD(QMPJHD, POSTSEQ));
// The printed switch and the bank, of both views too.
constexpr const char* kPrinted = (static_cast<void>(QMPERR::SWPRINTED), QM_FIELD(QMPJHD, SWPRINTED));
// The left side of the comma only makes the compiler check that QMPERR has the field; the value is
// the QMPJHD name. One name can serve both views only while they spell the field alike.
constexpr const char* kBank = (static_cast<void>(QMPERR::BANKCODE), QM_FIELD(QMPJHD, BANKCODE));
// Both rows are function statics, built on the first call and kept until the program ends, so
// callers may hold the returned reference.
const Choice& ChoiceOf(bool errors) {
  static const Choice journal{"qmpjnl", QMPJHD::kTable, QMPJHD::kRotoId, 6,
                              {QMPJHD::POSTSEQ, QMPJHD::DATE, QMPJHD::SWPRINTED}};
  static const Choice error{"qmperr", QMPERR::kTable, QMPERR::kRotoId, 7,
                            {QMPERR::POSTSEQ, QMPERR::BANKCODE, QMPERR::SWPRINTED}};
  return errors ? error : journal;
}

// Geometry in twips.
constexpr double kJnLeft = 120, kJnTopMargin = 120, kJnFrameHeight = 1230;
// The positions follow from each other: the sequence frame starts at 120 + 3900 + 120 = 4140,
// which leaves one margin between the two frames.
constexpr double kTypeWidth = 3900, kSeqLeft = 4140, kSeqWidth = 3300, kSeqBox = 1500;
// The check boxes begin one margin below the frames: 120 + 1230 + 120 = 1470.
constexpr double kChecksTop = 1470, kCheckRow = 330, kCheckWidth = 3700, kRightColumn = 3840;
// Three check rows and a margin come first: 1470 + 3 * 330 + 120 = 2580. A fourth row of boxes
// would need this value raised.
constexpr double kJnButtonTop = 2580, kJnButtonWidth = 1200, kJnButtonHeight = 360;
// Works out to 4140 + 3300 + 120 = 7560 wide and 2580 + 360 + 120 = 3060 high.
constexpr double kJnWidth = kSeqLeft + kSeqWidth + kJnLeft, kJnHeight = kJnButtonTop + kJnButtonHeight + 120;

// A bound the journal can take: a posting sequence of digits.
bool Sequence(const std::string& text) {
  // At most 18 digits are taken because any such number fits a 64-bit integer, whose maximum has
  // 19 digits. Signs, decimal points and inner blanks are refused along with empty text.
  const std::string t = host::core::Trimmed(text);
  return !t.empty() && t.size() <= 18 &&
         std::all_of(t.begin(), t.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

// Turns a bound into a number: "0042" gives 42. Text that Sequence would refuse gives 0, which
// cannot be told from a typed 0, so DoPrint asks Sequence first.
std::int64_t Bound(const std::string& text) {
  const std::string t = host::core::Trimmed(text);
  // The same test as in Sequence, and it has to come before stoll, which throws on text without
  // digits and on numbers out of range.
  if (t.empty() || t.size() > 18 || !std::all_of(t.begin(), t.end(), [](unsigned char c) {
        return std::isdigit(c) != 0;
      }))
    return 0;
  return std::stoll(t);
}

// Declares a report under its id, with the id plus ".rpt" as its name, so "qmpjnl" becomes
// "qmpjnl.rpt". The parameters listed here include those DoPrint sets by name, so a parameter
// added there belongs here too.
void Declare(const char* report, bool journal) {
  host::report::ReportDefinition d;
  d.id = report;
  d.name = std::string(report) + ".rpt";
  d.parameters = {"USERNAME", "SYSTEMDATE", "SYSTEMTIME", "MCON", "RANGEFROMTO"};
  // These four go with the journal only; DoPrint sets them under the same condition.
  if (journal) {
    for (const char* p : {"PRINTJC", "HEADEROPT", "DETAILOPT", "DETAILTAX"}) d.parameters.push_back(p);
  }
  host::report::Declare(std::move(d));
}

}  // namespace

// Reads the launch key without regard to case in its prefixes. "p_e_123;x" gives errors with
// sequence "123", "P_45;" gives the journal with "45", and an empty key gives the defaults.
JournalKey ParseJournalKey(std::string_view key) {
  JournalKey k;
  const auto upper = [](std::string_view t) {
    std::string u(t);
    // toupper is undefined for negative values other than EOF, so each char goes through unsigned
    // char first.
    for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
  };
  // substr(0, 2) on a shorter key returns what there is, so short and empty keys simply fail the
  // comparison. Past this line the key has at least two characters, and substr(2) cannot throw.
  if (upper(key.substr(0, 2)) != "P_") return k;
  std::string_view rest = key.substr(2);
  if (upper(rest.substr(0, 2)) == "E_") {
    k.errors = true;
    rest = rest.substr(2);
  }
  // A key such as "P_E_" with no semicolon still keeps the errors choice made above; it only lacks
  // a sequence.
  const std::size_t semi = rest.find(';');
  if (semi == std::string_view::npos) return k;
  k.has_sequence = true;
  // The text is taken as it stands, digits or not; DoPrint checks the bounds before it prints.
  k.sequence = std::string(rest.substr(0, semi));
  return k;
}

// Builds the row filter of the report. For the journal from 5 to 9 with neither switch set, it
// asks for sequence >= 5, sequence <= 9 and printed flag = 0, so only unprinted rows appear. With
// reprint the flag test becomes >= 0, which lets printed rows through as well.
std::string JournalSelection(bool errors, std::int64_t from, std::int64_t to,
                             bool currency_summary, bool reprint) {
  const char* const table = ChoiceOf(errors).table;
  const std::string seq = framework::ReportField(table, kPostSequence);
  std::string s = framework::Condition(seq, ">=", from) + " AND " + framework::Condition(seq, "<=", to);
  if (!currency_summary) {
    s += " AND " + framework::Condition(framework::ReportField(table, kPrinted), reprint ? ">=" : "=", 0);
  }
  return s;
}

PostingJournalScreen::PostingJournalScreen(const framework::ScreenRow& row, ui::Desktop& desktop,
                                           const host::services::LanguageLibraries& libraries)
    : ReportScreen(row, desktop, libraries) {
  // Until the report folder defines them, the two reports print their
  // parameters and selection.
  host::report::ReportDefinition known;
  if (!host::report::FindDeclaration("qmpjnl", &known)) Declare("qmpjnl", true);
  if (!host::report::FindDeclaration("qmperr", &known)) Declare("qmperr", false);
  // Build creates the controls and data sources that the overridden hooks look up by name or
  // pointer, so it goes before Initialize.
  Build();
  Initialize();
}

void PostingJournalScreen::Build() {
  ui::Form& f = control();
  set_design_size(static_cast<float>(kJnWidth), static_cast<float>(kJnHeight));
  f.Move(0, 0, kJnWidth, kJnHeight);
  journal_ = &f.Make<ui::DataSource>("dsQMPRJRNL", ui::kNoIndex, nullptr);
  journal_->Set(ui::props::kViewID, QMPJHD::kRotoId);
  errors_ = &f.Make<ui::DataSource>("dsQMPERR", ui::kNoIndex, nullptr);
  errors_->Set(ui::props::kViewID, QMPERR::kRotoId);
  clearing_ = &f.Make<ui::DataSource>("dsQMCLRE", ui::kNoIndex, nullptr);
  clearing_->Set(ui::props::kViewID, QMCLRE::kRotoId);

  ui::Control& type = f.Add(ui::ControlKind::kFrame, "frameJournalType");
  type.Move(kJnLeft, kJnTopMargin, kTypeWidth, kJnFrameHeight);
  for (int i = 0; i < 2; ++i) {
    // Index 0 is the journal and index 1 the errors; errors_chosen, Choose and the captions rely
    // on this order.
    ui::Control& o = f.Add(ui::ControlKind::kOptionButton, kOption, i, &type);
    o.Move(kJnLeft + 150, kJnTopMargin + 330 + 420.0 * i, kTypeWidth - 300, 300);
    // The index is captured by value because the handler outlives the loop variable.
    o.On(ui::events::kClick, [this, i](ui::Event&) { OptionClicked(i == 1); });
  }
  f.Item(kOption, 0).Set(ui::props::kValue, true);
  AddRangeFrame("framePostingSeq", kRange, kSeqLeft, kJnTopMargin, kSeqWidth, kJnFrameHeight, kSeqBox,
                [this](int i, ui::Event& e) {
                  // Looked up each time the finder runs, not when the frame is built, so the view
                  // and columns follow the option chosen at that moment.
                  const Choice& c = ChoiceOf(errors_chosen());
                  auto& box = static_cast<ui::FieldEditControl&>(control().Item(kRange, i));
                  // One row per posting sequence.
                  // The error list (QMPERR) names the two as the journal does.
                  box.finder().Filter =
                      framework::Condition(QM_FIELD(QMPJHD, POSTSEQ), ">", 0) + " AND " +
                      framework::Condition(QM_FIELD(QMPJHD, POSTENTRY), "=", 1);
                  RangeFinder(e, box, errors_chosen() ? *errors_ : *journal_, c.view, kPostSequence,
                              c.columns);
                });
  const std::pair<const char*, std::pair<double, double>> checks[] = {
      {"chkPrintCurrencySummary", {kJnLeft, kChecksTop}},
      {"chkIncludeJobDetails", {kJnLeft, kChecksTop + kCheckRow}},
      {"chkPreviouslyPrinted", {kJnLeft, kChecksTop + 2 * kCheckRow}},
      {"chkIncludeHeaderOptFields", {kRightColumn, kChecksTop}},
      {"chkIncludeDetailOptFields", {kRightColumn, kChecksTop + kCheckRow}},
      {"chkIncludeTax", {kRightColumn, kChecksTop + 2 * kCheckRow}},
  };
  for (const auto& [name, at] : checks) {
    f.Add(ui::ControlKind::kCheckBox, name).Move(at.first, at.second, kCheckWidth, 300);
  }
  f.Item("chkIncludeJobDetails").Set(ui::props::kValue, 1);
  f.Item("chkIncludeTax").Set(ui::props::kValue, 1);
  print_button().Move(kJnLeft, kJnButtonTop, kJnButtonWidth, kJnButtonHeight);
  close_button().Move(kJnWidth - kJnLeft - kJnButtonWidth, kJnButtonTop, kJnButtonWidth, kJnButtonHeight);
}

// Reading the second button is enough, as the two options form one choice and anything else counts
// as the journal.
bool PostingJournalScreen::errors_chosen() const {
  return control().Item(kOption, 1).Get(ui::props::kValue).Bool();
}
std::string PostingJournalScreen::From() const {
  return control().Item(kRange, 0).Get(ui::props::kText).Text();
}
std::string PostingJournalScreen::To() const {
  return control().Item(kRange, 1).Get(ui::props::kText).Text();
}

// An empty argument leaves that box as it is, so a caller can change one end only: SetBounds("41",
// "") moves From and keeps To.
void PostingJournalScreen::SetBounds(const std::string& from, const std::string& to) {
  if (!from.empty()) control().Item(kRange, 0).Set(ui::props::kText, host::core::Trimmed(from));
  if (!to.empty()) control().Item(kRange, 1).Set(ui::props::kText, host::core::Trimmed(to));
}

void PostingJournalScreen::InitControlStates() {
  ReportScreen::InitControlStates();
  if (UISession() != nullptr && UISession()->IsRemote()) {
    SetShown("chkPrintCurrencySummary", false);
    SetShown("chkIncludeJobDetails", false);
  }
}

void PostingJournalScreen::LocalizeUIControls() {
  ReportScreen::LocalizeUIControls();
  const auto s = screen_resources();
  // Without the resources the captions are left untouched.
  if (s == nullptr) return;
  const std::pair<const char*, std::int32_t> captions[] = {
      {"frameJournalType", 1210},        {"framePostingSeq", 1211},
      {"chkPrintCurrencySummary", 1205}, {"chkIncludeJobDetails", 1206},
      {"chkIncludeHeaderOptFields", 1212}, {"chkIncludeDetailOptFields", 1213},
      {"chkIncludeTax", 1214},           {"chkPreviouslyPrinted", 1215}};
  for (const auto& [name, number] : captions)
    control().Item(name).Set(ui::props::kCaption, s->GetResString(number));
  control().Item(kOption, 0).Set(ui::props::kCaption, s->GetResString(1200));
  control().Item(kOption, 1).Set(ui::props::kCaption, s->GetResString(1201));
  control().Item(kRange, 0).Set(ui::props::kCaption, s->GetResString(1216));
  control().Item(kRange, 1).Set(ui::props::kCaption, s->GetResString(1217));
}

void PostingJournalScreen::ClearScreenCaptions() {
  ReportScreen::ClearScreenCaptions();
  for (const char* name : {"frameJournalType", "framePostingSeq", "chkPrintCurrencySummary",
                           "chkIncludeJobDetails", "chkIncludeHeaderOptFields",
                           "chkIncludeDetailOptFields", "chkIncludeTax", "chkPreviouslyPrinted"})
    control().Item(name).Set(ui::props::kCaption, std::string());
}

// Fits the check boxes to the chosen list and the installation: the currency summary needs a
// multicurrency company, and job details need the pm application. The remaining journal boxes
// follow the option alone.
void PostingJournalScreen::ShowJournalBoxes(bool journal) {
  const bool multicurrency = main().company().multicurrency;
  SetShown("chkPrintCurrencySummary", journal && multicurrency);
  SetShown("chkIncludeJobDetails", journal && main().applications().pm);
  for (const char* box : kJournalBoxes) SetShown(box, journal);
  // Without the currency summary the job details take its place.
  ui::Control& jobs = control().Item("chkIncludeJobDetails");
  // The top is 1470 + 330 = 1800 with multicurrency and 1470 without, which closes the gap left by
  // the hidden summary box.
  jobs.Move(jobs.Left(), multicurrency ? kChecksTop + kCheckRow : kChecksTop, jobs.Width(),
            jobs.Height());
}

void PostingJournalScreen::ScreenStartUp() {
  // Reprinting is not offered: hidden, it stays unticked.
  SetShown("chkPreviouslyPrinted", false);
  SetBounds("1", kTopBound);
  ShowJournalBoxes(true);
  const JournalKey key = ParseJournalKey(ObjectKey);
  // Choose already runs RefreshRange for the errors, which is why the last branch below refreshes
  // only for the journal.
  if (key.errors) Choose(true);
  // Choosing the errors can close the screen, when the posting lock is not passed; nothing more
  // may be set up then.
  if (!UIAppIsOpen()) return;
  if (key.has_sequence) {
    // A key with a sequence narrows the range to that one, replacing whatever a refresh has put
    // there. The rows flag is set without browsing, because DoPrint would otherwise report that
    // there is nothing to print.
    SetBounds(key.sequence, key.sequence);
    (key.errors ? error_rows_ : journal_rows_) = true;
  } else if (!key.errors && !RefreshRange()) {
    return;
  }
}

void PostingJournalScreen::Choose(bool errors) {
  // Setting the option's value may raise its click handler. The flag makes OptionClicked return at
  // once in that case, so the work is done exactly once, by the direct call below.
  refreshing_ = true;
  control().Item(kOption, errors ? 1 : 0).Set(ui::props::kValue, true);
  refreshing_ = false;
  OptionClicked(errors);
}

void PostingJournalScreen::OptionClicked(bool errors) {
  if (refreshing_) return;
  if (errors) {
    SetBounds("0", kTopBound);
  } else {
    // The top bound is put back before the refresh, because RefreshRange leaves To alone when it
    // finds no rows; a narrower To from the other option would otherwise remain.
    SetBounds(first_sequence_, kTopBound);
  }
  ShowJournalBoxes(!errors);
  RefreshRange();
}

// Fits the range and the rows flags to what the chosen view holds. Journals 3 to 41 give the range
// 3 to 41, while errors ending at 41 give 41 to 9999999. It returns false only when the posting
// lock is not passed, and the screen is then closing; a failed browse shows its messages and still
// returns true.
bool PostingJournalScreen::RefreshRange() {
  const bool of_errors = errors_chosen();
  SetBounds("1", "");
  // Both flags are cleared, so at most the chosen option's flag is set afterwards. If the browse
  // finds nothing or throws before a row is reached, DoPrint says there is nothing to print.
  journal_rows_ = error_rows_ = false;
  if (!framework::PassPostingLock(services(), &control(), wait_pause)) {
    CloseButton();
    return false;
  }
  Hourglass busy(desktop());
  try {
    ui::DataSource& rows = of_errors ? *errors_ : *journal_;
    rows.Browse("", true);
    if (rows.GoTop()) {
      (of_errors ? error_rows_ : journal_rows_) = true;
      // Taken before GoBottom moves the view to its last row.
      const std::string first = rows.FieldValue(kPostSequence).Text();
      // Kept in a member so that switching back from the errors can offer it again.
      if (!of_errors) first_sequence_ = first;
      if (rows.GoBottom()) {
        if (of_errors) {
          SetBounds(rows.FieldValue(kPostSequence).Text(), "");
        } else {
          SetBounds(first_sequence_, rows.FieldValue(kPostSequence).Text());
        }
      }
    }
  } catch (const ui::UiException&) {
    errors().Clear();
    messages().ShowErrors();
  }
  return true;
}

void PostingJournalScreen::DoPrint() {
  // Nothing happens without a printer or while a print is still running, so a second click cannot
  // start another print and marking.
  if (printer() == nullptr || Printing()) return;
  const bool of_errors = errors_chosen();
  if (!(of_errors ? error_rows_ : journal_rows_)) {
    messages().ShowInfoMsg("", of_errors ? kNoErrors : kNoJournal);
    return;
  }
  // A range of other than posting sequences is refused before anything is
  // printed or marked (it would print and mark from sequence 0).
  if (!Sequence(From()) || !Sequence(To()) || Bound(From()) > Bound(To())) {
    messages().ShowErrorMsg("The posting sequence range From [" + host::core::Trimmed(From()) + "] To [" +
                            host::core::Trimmed(To()) + "] is not a range of posting sequences.");
    return;
  }
  const Choice& c = ChoiceOf(of_errors);
  const bool summary = control().Item("chkPrintCurrencySummary").Get(ui::props::kValue).Int() != 0;
  const bool reprint = control().Item("chkPreviouslyPrinted").Get(ui::props::kValue).Int() != 0;
  // The report takes its switches as the texts "1" and "0".
  const auto box = [this](const char* name) {
    return control().Item(name).Get(ui::props::kValue).Int() != 0 ? "1" : "0";
  };
  // The callback fills in the parameters and the selection; the result tells whether the report
  // was printed, and the marking below depends on it.
  const bool printed = PrintReport(c.report, [&](ReportPrinter& p) {
    SetStandardParameters(p);
    p.SetReportParam("MCON", summary ? "1" : "0");
    std::string prefix = messages().GetMsg(kRangeLabel);
    framework::PrintModule::SetRangeParam(p, services(), Value(From()), Value(To()), 10, &prefix,
                                          "");
    // The error report is declared without these four parameters, so they are set for the journal
    // only.
    if (!of_errors) {
      p.SetReportParam("PRINTJC", box("chkIncludeJobDetails"));
      p.SetReportParam("HEADEROPT", box("chkIncludeHeaderOptFields"));
      p.SetReportParam("DETAILOPT", box("chkIncludeDetailOptFields"));
      p.SetReportParam("DETAILTAX", box("chkIncludeTax"));
    }
    // The bounds go in as numbers, so a typed "0042" selects from 42. Both have passed the
    // Sequence test above, so a 0 here was really typed.
    std::string selection = JournalSelection(of_errors, Bound(From()), Bound(To()), summary, reprint);
    // The banks the user may see, when bank security limits him.
    std::string field;
    const std::string banks = framework::PrintModule::BankSelection(
        framework::ReportField(c.table, kBank),
        framework::BankSecurityFilter(services(), "", "ZZZZZZZZZZZZ", &field, ""));
    // An empty text means there is no bank condition to add; joining it anyway would leave the
    // selection ending in a bare AND.
    if (!banks.empty()) selection += " AND " + banks;
    p.SetSelectionCriteria(selection);
  });
  // Marking comes only after a successful print, so rows of a failed or cancelled one can still be
  // selected as unprinted.
  if (printed) DoPrintFlagUpdate();
}

// Reads the option and both bounds from the controls again instead of taking them from DoPrint, so
// it has to run before either is changed.
void PostingJournalScreen::DoPrintFlagUpdate() {
  Hourglass busy(desktop());
  const bool of_errors = errors_chosen();
  try {
    // The limit is applied before the narrowing cast: 3000000000 is put as 2147483647, where the
    // cast alone would give a negative number. The bound below is treated the same way.
    clearing_->Put(QM_FIELD(QMCLRE, THRPJNLSEQ),
                   Value(static_cast<std::int32_t>(std::min(Bound(From()), kMostMarked))), true);
    clearing_->Put(QM_FIELD(QMCLRE, THRPERRSEQ),
                   Value(static_cast<std::int32_t>(std::min(Bound(To()), kMostMarked))), true);
    // The command tells the view which list to mark, and like the bounds it must be in place
    // before Process runs.
    clearing_->Put(QM_FIELD(QMCLRE, PROCESSCMD), Value(ChoiceOf(of_errors).command), true);
    clearing_->Process();
    // Process can also end with a return code and no exception, so the messages are shown here as
    // well as in the handler.
    if (clearing_->LastReturnCode() != 0) messages().ShowErrors();
  } catch (const ui::UiException&) {
    errors().Clear();
    messages().ShowErrors();
  }
}

std::unique_ptr<host::desktop::HostedScreen> MakePostingJournalScreen(
    const framework::ScreenRow& row, ui::Desktop& desktop,
    const host::services::LanguageLibraries& libraries) {
  // The constructor has already declared missing reports and run Build and Initialize, so the
  // caller receives a finished screen and owns it.
  return std::make_unique<PostingJournalScreen>(row, desktop, libraries);
}

}  // namespace screens::posting
