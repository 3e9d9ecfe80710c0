// frmRvse, the reversal dialog of the Bank Reconciliation screen: one
// posted transaction (the grid's current one, with the receipts of a
// deposit to choose from) or a range of them by reference and date,
// reversed through QM0054 with a date, a fiscal period and a reason. This
// file: the start-up, the layouts of one entry and of a range, and the
// closing with the size preferences.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "QMTRANR/layout.h"
#include "QMTRHD/layout.h"
#include "dialog_texts.h"
#include "screens/framework/field_names.h"
#include "host/db/filter.h"
#include "host/meter/meter.h"
#include "host/services/session.h"
#include "host/ui/field_edit.h"
#include "host/ui/grid.h"
#include "host/ui/names.h"
#include "reconciliation_screen.h"
#include "reversal_dialog.h"

namespace screens::reconciliation {

namespace ui = host::ui;
namespace QMTRANR = qm::transactions::QMTRANR;
namespace QMTRHD = qm::transactions::QMTRHD;
namespace core = host::core;
using ui::Value;

namespace {

// The designed size in twips. Build places the controls by it, and Run uses it as the smallest
// size a stored preference can give.
constexpr double kReverseWidth = 9660, kReverseHeight = 9000;
constexpr std::int32_t kReverseHelp = 2226;
constexpr char kProgressTitle[] = "Q/M Reconcile Quillmark";
constexpr char kHeightKey[] = "FM_RVSE_HEIGHT", kWidthKey[] = "FM_RVSE_WIDTH";

// The list's columns in order.
constexpr ListColumn kReverseColumns[] = {
    {QM_FIELD(QMTRANR, SWREV), 2090, "Reverse", 700},
    {QM_FIELD(QMTRANR, MISCCODE), 2095, "Customer Number", 1200},
    {QM_FIELD(QMTRANR, MISCNAME), 2096, "Customer Name", 1800},
    {QM_FIELD(QMTRANR, REFERENCE), 2117, "Reference", 1200},
    {QM_FIELD(QMTRANR, RCPTNO), 2097, "Receipt/Reference No", 1400},
    {QM_FIELD(QMTRANR, EDATE), 2118, "Date", 1000},
    {QM_FIELD(QMTRANR, EDESC), 2119, "Description", 1800},
    {QM_FIELD(QMTRANR, CUSTCHQNO), 2098, "Customer Cheque Number", 1500},
    {QM_FIELD(QMTRANR, BANKAMOUNT), 2100, "Amount", 1100},
    {QM_FIELD(QMTRANR, REVDTE), 2120, "Reversal Date", 1100},
    {QM_FIELD(QMTRANR, FISCALYR), 2122, "Fiscal Year", 700},
    {QM_FIELD(QMTRANR, FISCALPR), 2123, "Fiscal Period", 700},
    {QM_FIELD(QMTRANR, RVREASON), 2121, "Reversal Reason", 1800},
    {QM_FIELD(QMTRANR, UNIQUIFIER), 0, "", 0},
};
// The boxes' labels by field.
struct BoxCaption {
  const char* field;
  const char* text;
};
// Looked up by the bound field, not by the control's name: fecQMTRANR_SWQMRVONLY edits SWCBRVONLY
// and so is labelled Cash Book Only.
constexpr BoxCaption kBoxCaptions[] = {
    {QM_FIELD(QMTRANR, SWRANGE), "Range"},
    {QM_FIELD(QMTRANR, REFERENCE), "Reference"},
    {QM_FIELD(QMTRANR, DATE), "Date"},
    {QM_FIELD(QMTRANR, DESC), "Description"},
    {QM_FIELD(QMTRANR, TOTAMOUNT), "Amount"},
    {QM_FIELD(QMTRANR, TOTALTAX), "Total Tax"},
    {QM_FIELD(QMTRANR, HTYPE), "Entry Type"},
    {QM_FIELD(QMTRANR, MISCCODE), "Payee"},
    {QM_FIELD(QMTRANR, MISCNAME), "Name"},
    {QM_FIELD(QMTRANR, SLCTDCUSTC), "Customer Cheque"},
    {QM_FIELD(QMTRANR, DATEFM), "From Date"},
    {QM_FIELD(QMTRANR, DATETO), "To Date"},
    {QM_FIELD(QMTRANR, REVDATE), "Reversal Date"},
    {QM_FIELD(QMTRANR, REASON), "Reason"},
    {QM_FIELD(QMTRANR, SWCBRVONLY), "Cash Book Only"},
};
// The boxes ArrangeLayout shows for one entry whatever its data. HTYPE, TOTALTAX and SLCTDCUSTC
// are left out because their showing depends on the entry or on the bank's tax tracking.
constexpr const char* kSingleControls[] = {
    "fecQMTRANR_REFERENCE", "fecQMTRANR_DATE",   "fecQMTRANR_YEARPERIOD", "fecQMTRANR_DESC",
    "fecQMTRANR_TOTAMOUNT", "fecQMTRANR_MISCCODE", "fecQMTRANR_MISCNAME", "fecQMTRANR_REVDATE",
    "fecQMTRANR_REVPERIOD"};
// The two date bounds are missing here because they carry the indexes 0 and 1, which Show has to
// be given.
constexpr const char* kRangeControls[] = {"lblFrom", "lblTo", "fecQMTRANR_REFFROM",
                                          "fecQMTRANR_REFTO"};

}  // namespace

bool ReconciliationScreen::RunReversalDialog() {
  // The event handlers set in Run hold a pointer to this object. It can live on the stack because
  // Run returns only after the modal form has been closed and destroyed.
  ReversalDialog dialog(*this);
  return dialog.Run();
}

// A field that cannot be read gives an empty text instead of an exception, so callers can use the
// result directly but cannot tell a failed read from a blank field.
std::string ReversalDialog::Field(const char* field) {
  std::string text;
  try {
    rev_->view().Get(field, &text);
  } catch (...) {
  }
  return text;
}

// Blanks around the number are dropped, so "  2 " gives 2. An empty or non-numeric text makes stoi
// throw and gives 0, which the callers treat as a switch that is off or a count of none.
int ReversalDialog::FieldInt(const char* field) {
  try {
    return std::stoi(host::core::TrimmedBlanksBothEnds(Field(field)));
  } catch (...) {
    return 0;
  }
}

void ReversalDialog::Show(const char* control, bool shown, int index) {
  (index == ui::kNoIndex ? f_->Item(control) : f_->Item(control, index))
      .Set(ui::props::kVisible, shown);
}

// Creates the controls of both layouts in one frame, some on top of others, and leaves it to Load
// and ArrangeLayout to show the right ones. OpenSource must have run before, since the boxes and
// the list are bound to rev_ here.
void ReversalDialog::Build() {
  ui::Form& f = *f_;
  const double m = dialog::kMargin, line = dialog::kLine + 60;
  ui::Control& frame = f.Add(ui::ControlKind::kFrame, "frameRange");
  // A line is 360 twips, so the frame is 3720 + 1080 - 120 = 4680 high and ends at 4800. The list
  // starts at 4920, one margin lower. A change to the number of lines below the reversal date has
  // to be made in both places.
  frame.Move(m, m, kReverseWidth - 350, 3720 + 3 * line - 120);
  // A bound box: the field of QM0054 it edits, its label and place.
  auto box = [&](const char* name, const char* field, int index, double left, double top,
                 double width) {
    ui::FieldEditControl& c = f.Make<ui::FieldEditControl>(name, index, &frame);
    c.Move(left, top, width, dialog::kLine);
    c.Bind(rev_, field);
    c.ShowButtons(false, false);
    c.set_label_width(1500);
    const auto caption = std::find_if(std::begin(kBoxCaptions), std::end(kBoxCaptions),
                                      [&](const BoxCaption& b) { return std::string(b.field) == field; });
    if (caption != std::end(kBoxCaptions)) c.Set(ui::props::kCaption, std::string(caption->text));
    return &c;
  };
  const double left = m + 150, right = kReverseWidth / 2;
  box("fecQMTRANR_SWRANGE", QM_FIELD(QMTRANR, SWRANGE), ui::kNoIndex, left, m + 240, 2400);
  box("fecQMTRANR_REFERENCE", QM_FIELD(QMTRANR, REFERENCE), ui::kNoIndex, left, m + 240 + line,
      4200);
  box("fecQMTRANR_DATE", QM_FIELD(QMTRANR, DATE), ui::kNoIndex, right, m + 240 + line, 4200);
  box("fecQMTRANR_DESC", QM_FIELD(QMTRANR, DESC), ui::kNoIndex, left, m + 240 + 2 * line, 8700);
  f.Make<ui::PeriodPicker>("fecQMTRANR_YEARPERIOD", ui::kNoIndex, &frame)
      .Move(right, m + 240 + 3 * line, 2400, dialog::kLine);
  // The entry's own period is only displayed; Load fills it from FISCYR and FISCPER. The
  // reversal's period below is a second picker, which stays open to the user.
  f.Item("fecQMTRANR_YEARPERIOD").Set(ui::props::kEnabled, false);
  box("fecQMTRANR_TOTAMOUNT", QM_FIELD(QMTRANR, TOTAMOUNT), ui::kNoIndex, left, m + 240 + 3 * line,
      4200);
  box("fecQMTRANR_TOTALTAX", QM_FIELD(QMTRANR, TOTALTAX), ui::kNoIndex, left, m + 240 + 4 * line,
      4200);
  box("fecQMTRANR_HTYPE", QM_FIELD(QMTRANR, HTYPE), ui::kNoIndex, right, m + 240 + 4 * line, 4200);
  box("fecQMTRANR_MISCCODE", QM_FIELD(QMTRANR, MISCCODE), ui::kNoIndex, left, m + 240 + 5 * line,
      4200);
  box("fecQMTRANR_MISCNAME", QM_FIELD(QMTRANR, MISCNAME), ui::kNoIndex, right, m + 240 + 5 * line,
      4200);
  box("fecQMTRANR_SLCTDCUSTC", QM_FIELD(QMTRANR, SLCTDCUSTC), ui::kNoIndex, left,
      m + 240 + 6 * line, 4200);
  // The entry's own fields are shown, not changed.
  for (const char* c : {"fecQMTRANR_REFERENCE", "fecQMTRANR_DATE", "fecQMTRANR_DESC",
                        "fecQMTRANR_TOTAMOUNT", "fecQMTRANR_TOTALTAX", "fecQMTRANR_HTYPE",
                        "fecQMTRANR_MISCCODE", "fecQMTRANR_MISCNAME", "fecQMTRANR_SLCTDCUSTC"})
    f.Item(c).Set(ui::props::kEnabled, false);
  // The range's bounds stand where the entry's fields stand.
  f.Add(ui::ControlKind::kLabel, "lblFrom", ui::kNoIndex, &frame)
      .Move(left, m + 240 + line, 1200, dialog::kLine);
  f.Add(ui::ControlKind::kLabel, "lblTo", ui::kNoIndex, &frame)
      .Move(left, m + 240 + 2 * line, 1200, dialog::kLine);
  // The lower bound lands at 720, the top of the reference box, and the upper one at 1080, the top
  // of the description. The two sets share these places, so they must not be visible together.
  for (int i = 0; i < 2; ++i) {
    ui::FieldEditControl* bound =
        box(i == 0 ? "fecQMTRANR_REFFROM" : "fecQMTRANR_REFTO",
            i == 0 ? QM_FIELD(QMTRANR, REFFROM) : QM_FIELD(QMTRANR, REFTO), ui::kNoIndex,
            left + 1200, m + 240 + (i + 1) * line, 2400);
    bound->ShowButtons(true, false);
    bound->set_label_width(0);  // lblFrom and lblTo stand before them
    bound->Set(ui::props::kCaption, std::string());
  }
  box("fecQMTRANR_DATEFM", QM_FIELD(QMTRANR, DATEFM), 0, right, m + 240 + line, 3000);
  box("fecQMTRANR_DATETO", QM_FIELD(QMTRANR, DATETO), 1, right, m + 240 + 2 * line, 3000);
  ui::Control& go = f.Add(ui::ControlKind::kCommandButton, "cmdGo", ui::kNoIndex, &frame);
  go.Move(kReverseWidth - 350 - 900, m + 240 + 2 * line, 600, dialog::kLine);
  go.Set(ui::props::kCaption, std::string("Go"));
  // The reversal's date, period, reason and scope.
  const double rev_top = m + 3720;
  box("fecQMTRANR_REVDATE", QM_FIELD(QMTRANR, REVDATE), ui::kNoIndex, left, rev_top, 4200);
  f.Make<ui::PeriodPicker>("fecQMTRANR_REVPERIOD", ui::kNoIndex, &frame)
      .Move(right, rev_top, 2400, dialog::kLine);
  box("fecQMTRANR_REASON", QM_FIELD(QMTRANR, REASON), 0, left, rev_top + line, 8700);
  box("fecQMTRANR_SWQMRVONLY", QM_FIELD(QMTRANR, SWCBRVONLY), ui::kNoIndex, left,
      rev_top + 2 * line, 4200);
  // The list of entries, its toggle and the total to reverse.
  const double list_top = rev_top + 3 * line;
  // The list, the toggle frame and the total have no parent frame, so they are shown and hidden
  // one by one and not with frameRange.
  list_ = &f.Make<ui::ViewGrid>("avlcQMTRANR_SELECT", ui::kNoIndex, nullptr);
  list_->Move(m, list_top, kReverseWidth - 350, 2000);
  std::vector<std::string> fields;
  for (const ListColumn& c : kReverseColumns) fields.push_back(c.field);
  list_->Bind(rev_, fields);
  for (const ListColumn& c : kReverseColumns) {
    ui::GridColumn& column = list_->Column(c.field);
    column.caption = c.caption != 0 ? s_.Text(c.caption, c.fallback) : std::string();
    column.width = c.width;
    // A caption number of 0 marks a column that is bound but not shown. That is UNIQUIFIER, which
    // ViewEntry needs to identify the row's entry.
    column.visible = c.caption != 0;
    const std::string field = c.field;
    // Only the reversal date and the reason of a row are typed in the list. SWREV is flipped by a
    // double click instead, and the handler of kCanEdit in Run narrows editing further by row.
    column.editable = field == QM_FIELD(QMTRANR, REVDTE) || field == QM_FIELD(QMTRANR, RVREASON);
  }
  ui::Control& toggle = f.Add(ui::ControlKind::kFrame, "frameToggleReverse");
  toggle.Move(m, list_top + 2060, 2760, 420);
  for (int i = 0; i < 2; ++i) {
    f.Add(ui::ControlKind::kOptionButton, "optToggleReverse", i, &toggle)
        .Move(m + 120 + i * 1320, list_top + 2150, 1200, dialog::kLine);
  }
  // All Off is the starting choice. It is set before Run attaches the click handlers, so setting
  // it cannot run command 3.
  f.Item("optToggleReverse", 1).Set(ui::props::kValue, true);
  ui::FieldEditControl& total = f.Make<ui::FieldEditControl>("fecQMTRANR_TOTREV", ui::kNoIndex, nullptr);
  total.Bind(rev_, QM_FIELD(QMTRANR, TOTREV));
  total.Move(kReverseWidth - 350 - 3600 + m, list_top + 2100, 3600, dialog::kLine);
  // The buttons, 140 twips above the bottom edge.
  const double top = kReverseHeight - 140 - dialog::kButtonHeight - 420;
  for (const char* b : {"App_Reverse_Button", "APP_Details_Button", framework::kCloseButton})
    f.Add(ui::ControlKind::kCommandButton, b);
  // Each button is 1260 + 300 = 1560 twips wide. Close starts at 9660 - 195 - 1560 = 7905 and View
  // Entry at 6245, which leaves 100 twips between them.
  const double button = dialog::kButtonWidth + 300;
  f.Item(framework::kCloseButton).Move(kReverseWidth - 195 - button, top, button, dialog::kButtonHeight);
  f.Item("APP_Details_Button").Move(kReverseWidth - 195 - 2 * button - 100, top, button, dialog::kButtonHeight);
  f.Item("App_Reverse_Button").Move(m, top, button, dialog::kButtonHeight);
  f.Item("App_Reverse_Button").Set(ui::props::kEnabled, false);
  // Hidden as designed until the layout shows them.
  for (const char* c : {"fecQMTRANR_HTYPE", "fecQMTRANR_SLCTDCUSTC", "lblFrom", "lblTo",
                        "fecQMTRANR_REFFROM", "fecQMTRANR_REFTO", "cmdGo", "fecQMTRANR_SWQMRVONLY",
                        "frameToggleReverse", "fecQMTRANR_TOTREV", "avlcQMTRANR_SELECT"})
    Show(c, false);
  Show("fecQMTRANR_DATEFM", false, 0);
  Show("fecQMTRANR_DATETO", false, 1);
  f.Item("cmdGo").Set(ui::props::kEnabled, false);

  // Captions.
  f.Item(framework::kCloseButton).Set(ui::props::kCaption, s_.Text(1026, "&Close"));
  f.Item("lblFrom").Set(ui::props::kCaption, s_.Text(1400, "From"));
  f.Item("lblTo").Set(ui::props::kCaption, s_.Text(1401, "To"));
  f.Item("optToggleReverse", 0).Set(ui::props::kCaption, s_.Text(1868, "All On"));
  f.Item("optToggleReverse", 1).Set(ui::props::kCaption, s_.Text(1869, "All Off"));
  f.Item("App_Reverse_Button").Set(ui::props::kCaption, s_.Text(1871, "&Reverse"));
  f.Item("APP_Details_Button").Set(ui::props::kCaption, s_.Text(2315, "&View Entry"));
  // The title comes from the message with the bank's name put in; the English text stands in when
  // that message comes back empty.
  std::string title = s_.messages().GetMsg(22305, host::core::TrimmedBlanksBothEnds(s_.bank().bank_name));
  f.Set(ui::props::kCaption,
        title.empty() ? "Reverse Entry - " + host::core::TrimmedBlanksBothEnds(s_.bank().bank_name) : title);
}

// Makes the view's data source on the dialog's form and activates it. The view, the program and
// the session are set before it is made active, since opening depends on them. On false the caller
// has to destroy the form, which holds no usable source.
bool ReversalDialog::OpenSource() {
  rev_ = &f_->Make<ui::DataSource>("dsQMTRANR", ui::kNoIndex, nullptr);
  rev_->Set(ui::props::kViewID, std::string(QMTRANR::kRotoId));
  try {
    rev_->Set(ui::props::kProgramName, s_.row().program_id);
    rev_->SetSession(&s_.UISession()->session(), s_.company_link()->handle());
    rev_->Set(ui::props::kActive, true);
  } catch (const ui::UiException&) {
    s_.errors().Clear();
    s_.messages().ShowErrors();
    return false;
  }
  return true;
}

// A command of QM0054 under the progress indicator: true when it answered 0.
bool ReversalDialog::Process(int command) {
  // The meter is optional: without a session, or when the session gives none, the command runs
  // unseen. A UiException is caught before the meter is closed, so a failed command does not leave
  // the indicator standing.
  std::unique_ptr<host::meter::Meter> meter;
  if (s_.UISession() != nullptr) meter = s_.UISession()->session().NewMeter();
  if (meter != nullptr) meter->Open(kProgressTitle, 0, 0);
  bool done = false;
  try {
    // The command number is a field of the view and must be put before Process runs. This dialog
    // uses 1 to load an entry or a range, 2 and 3 to turn the choices on and off, and 4 to
    // reverse. If the put throws, nothing is run and the answer stays false.
    rev_->Put(QM_FIELD(QMTRANR, PROCESSCMD), Value(command), false);
    rev_->Process();
    done = rev_->LastReturnCode() == 0;
  } catch (const ui::UiException&) {
    s_.errors().Clear();
  }
  if (meter != nullptr) meter->Close();
  return done;
}

void ReversalDialog::ReloadList() {
  try {
    // The selection comes before the refresh, so that the grid reads its rows from the new
    // selection. If the selection throws, the refresh is skipped and the grid is left as it was.
    rev_->FilterSelect("", true, 0, 1);
    list_->Refresh();
  } catch (const ui::UiException&) {
    s_.errors().Clear();
  }
}

// Columns named in neither list keep their state, so a caller has to name each one that an earlier
// layout may have changed. A column named in both ends hidden, because hiding comes last.
void ReversalDialog::ShowColumns(std::initializer_list<const char*> shown,
                                 std::initializer_list<const char*> hidden) {
  for (const char* c : shown) list_->Column(c).visible = true;
  for (const char* c : hidden) list_->Column(c).visible = false;
}

// The cash-book-only switch: offered, and always cleared, for an entry of
// another ledger that is not a deposit, to a user allowed to reverse so.
void ReversalDialog::SetScopeSwitch() {
  bool offered = false;
  // The user's right is tested first, so without it the grid's row is not read at all. A failed
  // read of that row leaves the switch hidden.
  if (s_.rights_.reverse_sources) {
    try {
      ui::DataSource& rows = s_.ds("dsQMTRHD");
      offered = FieldInt(QM_FIELD(QMTRANR, SWDEPBTCH)) == 0 &&
                (rows.FieldValue(QM_FIELD(QMTRHD, ENTRYTYPE)).Int() == 1 ||
                 rows.FieldValue(QM_FIELD(QMTRHD, INTERTYPE)).Int() > 0);
    } catch (const ui::UiException&) {
      s_.errors().Clear();
    }
  }
  Show("fecQMTRANR_SWQMRVONLY", offered);
  try {
    // Cleared even when the box is hidden, so that a choice made for an earlier layout cannot go
    // along unseen with the next reversal.
    rev_->Put(QM_FIELD(QMTRANR, SWCBRVONLY), Value(0), false);
  } catch (const ui::UiException&) {
    s_.errors().Clear();
  }
}

// Fills the dialog once, before Run attaches its handlers, so the puts made here do not reach
// Changed. The keys go in first, then command 1 loads the entry, and only then are its fields read
// to decide what is shown.
void ReversalDialog::Load() {
  ui::DataSource& rows = s_.ds("dsQMTRHD");
  const BankState& bank = s_.bank();
  const bool tracks_tax = bank.tax_tracking;
  try {
    rev_->Put(QM_FIELD(QMTRANR, BANKCODE), Value(bank.bank_code), false);
    // A range gets just the bank and the dates of its period as a start. No command runs here; the
    // entries are loaded when the user presses Go.
    if (range_) {
      rev_->Put(QM_FIELD(QMTRANR, DATEFM), Value(core::DateDisplay(bank.period_start)), false);
      rev_->Put(QM_FIELD(QMTRANR, DATETO), Value(core::DateDisplay(bank.period_end)), false);
    } else {
      rev_->Put(QM_FIELD(QMTRANR, REFERENCE), rows.FieldValue(QM_FIELD(QMTRHD, REFERENCE)), false);
      rev_->Put(QM_FIELD(QMTRANR, UNIQUIFIER), rows.FieldValue(QM_FIELD(QMTRHD, UNIQUIFIER)),
                false);
    }
  } catch (const ui::UiException&) {
    s_.errors().Clear();
    s_.messages().ShowErrors();
  }
  if (!range_) {
    if (!Process(1)) s_.messages().ShowErrors();
    Show("fecQMTRANR_HTYPE", FieldInt(QM_FIELD(QMTRANR, HTYPE)) != 0);
    Show("fecQMTRANR_SLCTDCUSTC",
         !host::core::TrimmedBlanksBothEnds(Field(QM_FIELD(QMTRANR, SLCTDCUSTC))).empty());
    Show("fecQMTRANR_TOTALTAX", tracks_tax);
    // A deposit lists its receipts for choosing. The single payee boxes give way to the list's
    // payee columns, which appear only when SWSHOWMISC is set. The entry's dates, description and
    // periods are left out of the list.
    if (FieldInt(QM_FIELD(QMTRANR, SWDEPBTCH)) != 0) {
      for (const char* c : {"fecQMTRANR_TOTREV", "frameToggleReverse", "avlcQMTRANR_SELECT"}) Show(c, true);
      Show("fecQMTRANR_MISCCODE", false);
      Show("fecQMTRANR_MISCNAME", false);
      const bool payer = FieldInt(QM_FIELD(QMTRANR, SWSHOWMISC)) != 0;
      list_->Column(QM_FIELD(QMTRANR, MISCCODE)).visible = payer;
      list_->Column(QM_FIELD(QMTRANR, MISCNAME)).visible = payer;
      ShowColumns({},
                  {QM_FIELD(QMTRANR, EDESC), QM_FIELD(QMTRANR, EDATE), QM_FIELD(QMTRANR, REVDTE),
                   QM_FIELD(QMTRANR, FISCALYR), QM_FIELD(QMTRANR, FISCALPR)});
      ReloadList();
    } else {
      ShowColumns({}, {QM_FIELD(QMTRANR, CUSTCHQNO)});
    }
    try {
      // The transaction's comments are offered as the reason, put after command 1 so that loading
      // the entry cannot replace them. With comments present, the reason the Reverse button needs
      // is already there when the dialog opens.
      rev_->Put(QM_FIELD(QMTRANR, REASON), rows.FieldValue(QM_FIELD(QMTRHD, COMMENTS)), false);
    } catch (const ui::UiException&) {
      s_.errors().Clear();
    }
    // The cast to a reference throws bad_cast rather than a UiException if the control is of
    // another type, hence the catch of everything. The period is then left unset and loading goes
    // on.
    try {
      dynamic_cast<ui::PeriodPicker&>(f_->Item("fecQMTRANR_YEARPERIOD"))
          .SetPeriod(FieldInt(QM_FIELD(QMTRANR, FISCYR)), FieldInt(QM_FIELD(QMTRANR, FISCPER)));
    } catch (...) {
    }
  }
  ShowReversalPeriod();
  const int decimals = s_.bank_decimals_;
  // The amounts follow the decimals of the open bank, so a bank with 0 decimals shows no fraction
  // in the three boxes.
  for (const char* c : {"fecQMTRANR_TOTAMOUNT", "fecQMTRANR_TOTALTAX", "fecQMTRANR_TOTREV"})
    dynamic_cast<ui::FieldEditControl&>(f_->Item(c)).SetDecimals(decimals);
  SetScopeSwitch();
  ReconciliationScreen::SetFormHelp(*f_, kReverseHelp);
  loaded_ = true;
}

void ReversalDialog::ArrangeLayout() {
  list_->Set(ui::props::kRedraw, false);
  // The view's switch decides, not the caller, and range_ is renewed from it. Go, ViewEntry,
  // Reverse and the button's rule all read range_, so it has to be right before they run.
  range_ = FieldInt(QM_FIELD(QMTRANR, SWRANGE)) == 1;
  const bool deposit = FieldInt(QM_FIELD(QMTRANR, SWDEPBTCH)) != 0;
  if (range_) {
    for (const char* c : kSingleControls) Show(c, false);
    for (const char* c : {"fecQMTRANR_HTYPE", "fecQMTRANR_TOTALTAX", "fecQMTRANR_SLCTDCUSTC",
                          "fecQMTRANR_SWQMRVONLY"})
      Show(c, false);
    for (const char* c : kRangeControls) Show(c, true);
    Show("fecQMTRANR_DATEFM", true, 0);
    Show("fecQMTRANR_DATETO", true, 1);
    for (const char* c : {"avlcQMTRANR_SELECT", "frameToggleReverse", "fecQMTRANR_TOTREV", "cmdGo"})
      Show(c, true);
    f_->Item("cmdGo").Set(ui::props::kEnabled, true);
    // The payee, receipt and cheque columns are swapped for the description, dates, reference and
    // periods. The branch for one entry names the same ten columns the other way round, so
    // switching back and forth leaves no column behind.
    ShowColumns(
        {QM_FIELD(QMTRANR, EDESC), QM_FIELD(QMTRANR, EDATE), QM_FIELD(QMTRANR, REFERENCE),
         QM_FIELD(QMTRANR, REVDTE), QM_FIELD(QMTRANR, FISCALYR), QM_FIELD(QMTRANR, FISCALPR)},
        {QM_FIELD(QMTRANR, MISCCODE), QM_FIELD(QMTRANR, MISCNAME), QM_FIELD(QMTRANR, CUSTCHQNO),
         QM_FIELD(QMTRANR, RCPTNO)});
    try {
      // A range starts with every reference included: 12 blanks sort before, and 12 Zs after,
      // references made of digits and capital letters.
      rev_->Put(QM_FIELD(QMTRANR, REFFROM), Value(std::string(12, ' ')), false);
      rev_->Put(QM_FIELD(QMTRANR, REFTO), Value(std::string(12, 'Z')), false);
    } catch (const ui::UiException&) {
      s_.errors().Clear();
    }
  } else {
    Show("fecQMTRANR_SLCTDCUSTC",
         !host::core::TrimmedBlanksBothEnds(Field(QM_FIELD(QMTRANR, SLCTDCUSTC))).empty());
    Show("fecQMTRANR_HTYPE", FieldInt(QM_FIELD(QMTRANR, HTYPE)) != 0);
    for (const char* c : kSingleControls) Show(c, true);
    Show("fecQMTRANR_TOTALTAX", s_.bank().tax_tracking);
    SetScopeSwitch();
    for (const char* c : kRangeControls) Show(c, false);
    Show("fecQMTRANR_DATEFM", false, 0);
    Show("fecQMTRANR_DATETO", false, 1);
    Show("cmdGo", false);
    f_->Item("cmdGo").Set(ui::props::kEnabled, false);
    // For a deposit the three controls keep the state they have, since its receipts use the same
    // list as a range does.
    if (!deposit)
      for (const char* c : {"avlcQMTRANR_SELECT", "frameToggleReverse", "fecQMTRANR_TOTREV"}) Show(c, false);
    ShowColumns(
        {QM_FIELD(QMTRANR, MISCCODE), QM_FIELD(QMTRANR, MISCNAME), QM_FIELD(QMTRANR, CUSTCHQNO),
         QM_FIELD(QMTRANR, RCPTNO)},
        {QM_FIELD(QMTRANR, EDESC), QM_FIELD(QMTRANR, EDATE), QM_FIELD(QMTRANR, REFERENCE),
         QM_FIELD(QMTRANR, REVDTE), QM_FIELD(QMTRANR, FISCALYR), QM_FIELD(QMTRANR, FISCALPR)});
    // The list may still hold rows of the range, so it is read again when it stays in view.
    if (list_->Get(ui::props::kVisible).Bool()) ReloadList();
  }
  list_->Set(ui::props::kRedraw, true);
}

// The reversal's fiscal year and period as the view holds them.
void ReversalDialog::ShowReversalPeriod() {
  // Setting the picker can raise its change event, whose handler would put the same year and
  // period back into the view. The flag makes that handler return at once. Exceptions are caught
  // before the flag is cleared, so it cannot stay set and block the user's own choices.
  showing_period_ = true;
  try {
    dynamic_cast<ui::PeriodPicker&>(f_->Item("fecQMTRANR_REVPERIOD"))
        .SetPeriod(FieldInt(QM_FIELD(QMTRANR, REVFISCYR)), FieldInt(QM_FIELD(QMTRANR, REVFISCPER)));
  } catch (...) {
  }
  showing_period_ = false;
}

// Runs on the form's unload, while its size can still be read. Height and width are stored as
// whole twips under the screen's program, 9660.0 as "9660", for Run to read at the next showing.
void ReversalDialog::Closing() {
  if (s_.UISession() != nullptr) {
    s_.UISession()->WriteUserPreference(s_.row().program_id, kHeightKey,
                                        std::to_string(static_cast<long>(f_->Height())));
    s_.UISession()->WriteUserPreference(s_.row().program_id, kWidthKey,
                                        std::to_string(static_cast<long>(f_->Width())));
  }
}

bool ReversalDialog::Run() {
  // One entry needs a current transaction in the main grid. Reverse Range can open without one,
  // since its entries are chosen by bounds.
  if (!s_.CurrentEntry() && !s_.range_reversal()) return false;
  range_ = s_.range_reversal();
  f_ = &s_.NewDialog("frmRvse", kReverseWidth, kReverseHeight);
  // The size kept from the last showing (never below the form's own).
  if (s_.UISession() != nullptr) {
    std::string height, width;
    double h = kReverseHeight, w = kReverseWidth;
    // A stored height of 8000 gives 9000, one of 10500 is kept. A text that is not a number makes
    // stod throw; that value and any not yet read stay at the designed size.
    try {
      if (s_.UISession()->ReadUserPreference(s_.row().program_id, kHeightKey, &height) == 0)
        h = std::max(h, std::stod(height));
      if (s_.UISession()->ReadUserPreference(s_.row().program_id, kWidthKey, &width) == 0)
        w = std::max(w, std::stod(width));
    } catch (...) {
    }
    f_->Move(0, 0, w, h);
  }
  if (!OpenSource()) {
    s_.desktop().DestroyForm(*f_);
    return false;
  }
  Build();
  Load();
  ui::Form& f = *f_;
  // The handlers are attached only after Build and Load, so filling the dialog does not set them
  // off.
  rev_->On(ui::events::kOnRecordChanged, [this](ui::Event& e) { Changed(e); });
  list_->On(ui::events::kDblClick, [this](ui::Event& e) {
    const int row = e.args[0].Int();
    // Only a double click on the reverse column counts. The row has to be selected first, because
    // the put below goes to the view's current record.
    if (e.args[2].Text() != QM_FIELD(QMTRANR, SWREV) || !list_->SelectRow(row)) return;
    // The leading "0" lets an empty cell be read as 0 instead of making stoi throw, while "1"
    // becomes "01" and still gives 1. A value other than 0 or 1 is left alone.
    const int chosen = std::stoi("0" + host::core::TrimmedBlanksBothEnds(
                                           list_->FieldText(row, list_->ColumnOf(QM_FIELD(QMTRANR, SWREV)))));
    if (chosen != 0 && chosen != 1) return;
    try {
      rev_->Put(QM_FIELD(QMTRANR, SWREV), Value(chosen == 0 ? 1 : 0), true);
      // The flipped choice is written to the record before the row is read again, so the grid
      // shows what the view accepted. The button is then set anew, as the total and the count may
      // have changed.
      rev_->Update();
      list_->ReadRow(row);
    } catch (const ui::UiException&) {
      s_.errors().Clear();
      s_.messages().ShowErrors();
    }
    EnableReverseButton();
  });
  list_->On(ui::events::kCanEdit, [this](ui::Event& e) {
    const std::string field = e.args[3].Text();
    const int row = e.args[0].Int();
    // Editing is refused in the reverse column and in rows not chosen for reversal. A row's date
    // and reason therefore open once its choice is 1.
    if (field == QM_FIELD(QMTRANR, SWREV) || host::core::TrimmedBlanksBothEnds(list_->FieldText(
                                                 row, list_->ColumnOf(QM_FIELD(QMTRANR, SWREV)))) == "0")
      e.args[2] = true;
  });
  list_->On(ui::events::kCellText, [this](ui::Event& e) {
    if (e.args[3].Text() == QM_FIELD(QMTRANR, BANKAMOUNT))
      e.args[2] = AmountText(list_->FieldText(e.args[0].Int(), e.args[1].Int()), s_.bank_decimals_);
  });
  list_->On(ui::events::kCellFormat, [this](ui::Event& e) {
    const int col = e.args[1].Int();
    if (col != list_->ColumnOf(QM_FIELD(QMTRANR, BANKAMOUNT))) return;
    // Negative amounts are drawn in red. A text that gives no answer on its sign counts as not
    // negative and is drawn in black.
    e.args[3] = Negative(list_->FieldText(e.args[0].Int(), col)).value_or(false) ? kRed : kBlack;
    e.args[4] = 0xFFFFFF;
  });
  list_->On(ui::events::kError, [this](ui::Event&) { s_.messages().ShowErrors(); });
  // A reference bound takes its stored form (right-aligned in 12) as it
  // is left; its finder lists the bank's transactions.
  for (const char* name : {"fecQMTRANR_REFFROM", "fecQMTRANR_REFTO"}) {
    auto& box = dynamic_cast<ui::FieldEditControl&>(f.Item(name));
    const std::string field = box.field();
    box.On(ui::events::kLostFocus, [this, &box, field](ui::Event&) {
      const std::string typed = box.Get(ui::props::kText).Text();
      // "1001" becomes eight blanks and 1001. A text already in that form returns without a put,
      // so merely passing through the box does not touch the view.
      const std::string aligned = RightAligned(typed, 12);
      if (aligned == typed) return;
      try {
        rev_->Put(field, Value(aligned), true);
      } catch (const ui::UiException&) {
        s_.errors().Clear();
        s_.messages().ShowErrors();
      }
    });
    box.On(ui::events::kButtonClick, [this, &box](ui::Event& e) {
      if (e.args.empty() || e.args[0].Int() != ui::kButtonFinder) return;
      ui::Finder& finder = box.finder();
      finder.ViewID = QMTRHD::kRotoId;
      // The finder belongs to the box and is set up again at each click, so its old filter is
      // emptied before the open bank is made the condition. It starts from that bank and the text
      // typed so far, and returns the reference.
      finder.Filter.clear();
      finder.FilterOn(QM_FIELD(QMTRHD, BANKCODE), s_.bank().bank_code);
      finder.DisplayFieldIDs = kReferenceFinderColumns;
      finder.ReturnFieldIDs = {kReferenceFinderReturn};
      finder.InitKeyType = 3;
      finder.InitKeyValue = {Value(s_.bank().bank_code), box.Get(ui::props::kText)};
    });
  }
  for (const char* name : {"fecQMTRANR_SWRANGE", "fecQMTRANR_REVDATE"}) {
    f.Item(name).On(ui::events::kError, [this](ui::Event&) { s_.messages().ShowErrors(); });
  }
  f.Item("fecQMTRANR_REASON", 0).On(ui::events::kError, [this](ui::Event&) { s_.messages().ShowErrors(); });
  // A period chosen for the reversal goes into the view.
  f.Item("fecQMTRANR_REVPERIOD").On(ui::events::kChange, [this](ui::Event&) {
    if (showing_period_) return;
    ui::Control& picker = f_->Item("fecQMTRANR_REVPERIOD");
    try {
      // Year and period go in as two puts, so the second can fail after the first was taken. The
      // picker is then set from the view again and shows what is really held there.
      rev_->Put(QM_FIELD(QMTRANR, REVFISCYR), picker.Get("Year"), true);
      rev_->Put(QM_FIELD(QMTRANR, REVFISCPER), picker.Get("Period"), true);
    } catch (const ui::UiException&) {
      s_.errors().Clear();
      s_.messages().ShowErrors();
      ShowReversalPeriod();
    }
  });
  f.Item("cmdGo").On(ui::events::kClick, [this](ui::Event&) { Go(); });
  f.Item("optToggleReverse", 0).On(ui::events::kClick, [this](ui::Event&) { AllOnOff(true); });
  f.Item("optToggleReverse", 1).On(ui::events::kClick, [this](ui::Event&) { AllOnOff(false); });
  f.Item("App_Reverse_Button").On(ui::events::kClick, [this](ui::Event&) {
    // Reverse answers true after a run that succeeded and after one that failed without a retry.
    // Only success sets result_, so closing the form alone does not report a change of data.
    if (Reverse()) f_->Unload();
  });
  f.Item("APP_Details_Button").On(ui::events::kClick, [this](ui::Event&) { ViewEntry(); });
  f.Item(framework::kCloseButton).On(ui::events::kClick, [this](ui::Event&) { f_->Unload(); });
  f.On(ui::events::kUnload, [this](ui::Event&) { Closing(); });
  // A range opens in its layout, the switch fixed, the focus on the first bound.
  if (range_) {
    try {
      rev_->Put(QM_FIELD(QMTRANR, SWRANGE), Value(1), true);
    } catch (const ui::UiException&) {
      s_.errors().Clear();
    }
    // Called directly, so the range layout does not depend on the put above being reported through
    // Changed. It reads SWRANGE back from the view and therefore has to follow the put.
    ArrangeLayout();
    f.Item("fecQMTRANR_SWRANGE").Set(ui::props::kEnabled, false);
    try {
      f.SetFocus(f.Item("fecQMTRANR_REFFROM"));
    } catch (...) {
    }
  }
  // Needed here because the reason was filled in by Load, before Changed was listening; without
  // this call the button would stay disabled although a reason is present.
  EnableReverseButton();
  // The call returns when the dialog is closed, with rev_ deactivated and the form destroyed.
  // After it, neither f nor the controls may be used; result_ is a member of this object and can
  // still be read.
  s_.ShowDialog(f, {rev_});
  return result_;
}

}  // namespace screens::reconciliation
