// The range dialogs of the Bank Reconciliation screen: frmRecon reconciles
// (or with "Open All Reconciled" unreconciles) every transaction whose
// reference, date or description lies in a typed range through QM0094's
// command 1; frmLock locks or unlocks the reconciled ones through its
// command 2. Both share the range entry: the field list, the two bounds
// with their defaults and finders, and the refusal of quotation marks.
#include <string>
#include <vector>

#include "QMBANKZQ/layout.h"
#include "QMTRHD/layout.h"
#include "screens/framework/field_names.h"
#include "host/ui/field_edit.h"
#include "host/ui/names.h"
#include "reconciliation_screen.h"

namespace screens::reconciliation {

namespace ui = host::ui;
namespace QMBANKZQ = qm::transactions::QMBANKZQ;
namespace QMTRHD = qm::transactions::QMTRHD;
namespace core = host::core;
using ui::Value;

namespace {

// The height is that of the folded dialog; the unfolded one adds kSelectHeight, 2580 + 600 = 3180.
constexpr double kRangeWidth = 7200, kRangeHeight = 2580;
constexpr double kSelectHeight = 600;
constexpr std::int32_t kReconcileHelp = 2396, kLockHelp = 2809;
constexpr char kNoQuotes[] = "Range search criteria cannot contain quotation marks.";

// The range's fields by list index: the view's field, the box width, its
// parameter fields in QM0094 and whether a finder lists transactions.
struct RangeField {
  const char* field;
  double width;
  const char* from;
  const char* to;
  bool finder;
};
// The order is fixed by its users: the index is the position in the field list, the case in
// choose_field and the number put into RECFLD. A new row or a new order has to be matched in all
// three.
constexpr RangeField kRangeFields[] = {
    {QM_FIELD(QMTRHD, REFERENCE), 1800, QM_FIELD(QMBANKZQ, FROMREF), QM_FIELD(QMBANKZQ, TOREF),
     true},
    {QM_FIELD(QMTRHD, DATE), 1400, QM_FIELD(QMBANKZQ, FROMDATE), QM_FIELD(QMBANKZQ, TODATE), false},
    {QM_FIELD(QMTRHD, TEXTDESC), 3000, QM_FIELD(QMBANKZQ, FROMDESC), QM_FIELD(QMBANKZQ, TODESC),
     false},
};

}  // namespace

// Builds the dialog, fills in the default bounds, wires the handlers and shows it; the work is
// done in the action button's handler, which may run several times before the dialog is closed.
// Returns true once a run has got through Process without a UiException, which does not say that a
// transaction changed. The handlers hold references to locals of this call.
bool ReconciliationScreen::RunRangeDialog(bool lock) {
  // With only one of the two rights the dialog still opens, limited to that action further down.
  if (lock && !rights_.lock && !rights_.unlock) return false;
  ui::Form& f = NewDialog(lock ? "frmLock" : "frmRecon", kRangeWidth, kRangeHeight);
  bool changed = false;
  const double full_height = kRangeHeight + kSelectHeight;

  ui::Control& range = f.Add(ui::ControlKind::kFrame, "frameRange");
  range.Move(dialog::kMargin, dialog::kMargin, kRangeWidth - 2 * dialog::kMargin, 1080);
  f.Add(ui::ControlKind::kLabel, "lblUsing", ui::kNoIndex, &range).Move(dialog::kMargin + 120, dialog::kMargin + 270, 1440, dialog::kLine);
  ui::Control& fields = f.Add(ui::ControlKind::kComboBox, "lFieldList", ui::kNoIndex, &range);
  fields.Move(dialog::kMargin + 1680, dialog::kMargin + 240, 2400, dialog::kLine);
  f.Add(ui::ControlKind::kLabel, "lblFrom", ui::kNoIndex, &range).Move(dialog::kMargin + 120, dialog::kMargin + 660, 1560, dialog::kLine);
  f.Add(ui::ControlKind::kLabel, "lblTo", ui::kNoIndex, &range).Move(dialog::kMargin + 4020, dialog::kMargin + 660, 360, dialog::kLine);
  // Each bound has a data source of its own, so that typing one never
  // shows in the other.
  ui::DataSource* sources[2];
  const char* source_names[] = {"dsQMTRHD", "dsQMTRHD_STATIC"};
  for (int i = 0; i < 2; ++i) {
    sources[i] = &f.Make<ui::DataSource>(source_names[i], ui::kNoIndex, nullptr);
    sources[i]->Set(ui::props::kViewID, std::string(QMTRHD::kRotoId));
  }
  ui::FieldEditControl* bounds[2];
  const char* bound_names[] = {"fecQMTRHD_FROM", "fecQMTRHD_TO"};
  for (int i = 0; i < 2; ++i) {
    bounds[i] = &f.Make<ui::FieldEditControl>(bound_names[i], ui::kNoIndex, &range);
    bounds[i]->Move(i == 0 ? dialog::kMargin + 1680 : dialog::kMargin + 4380, dialog::kMargin + 630, 1800, dialog::kLine);
  }
  ui::Control& check = f.Add(ui::ControlKind::kCheckBox, lock ? "chkOpenAllLocked" : "chkOpenAllReconciled");
  check.Move(dialog::kMargin, dialog::kMargin + 1200, 3000, dialog::kLine);
  // These controls exist only when reconciling, so whatever names optAll, optZero, optMarked,
  // frameSelect or cmdoc has to stay out of the lock path.
  if (!lock) {
    ui::Control& select = f.Add(ui::ControlKind::kFrame, "frameSelect");
    select.Move(dialog::kMargin, dialog::kMargin + 1560, kRangeWidth - 2 * dialog::kMargin, kSelectHeight - 60);
    const char* options[] = {"optAll", "optZero", "optMarked"};
    for (int i = 0; i < 3; ++i) {
      // The options start 2040 apart and are 1920 wide, which leaves a gap of 120 between them.
      f.Add(ui::ControlKind::kOptionButton, options[i], ui::kNoIndex, &select)
          .Move(dialog::kMargin + 120 + i * 2040, dialog::kMargin + 1800, 1920, dialog::kLine);
    }
    f.Item("optAll").Set(ui::props::kValue, true);
    f.Add(ui::ControlKind::kCommandButton, "cmdoc").Move(kRangeWidth - dialog::kMargin - 360, dialog::kMargin + 1200, 360, dialog::kLine);
  }
  const char* action = lock ? "APP_Lock_Button" : "APP_Reconcile_Button";
  for (const char* b : {action, "APP_Undo_Button", framework::kCloseButton}) {
    f.Add(ui::ControlKind::kCommandButton, b);
  }
  // Places the buttons from the bottom edge, so it is called again whenever the height changes.
  // With a height of 3180 they sit 600 lower than with 2580.
  auto place_buttons = [&](double height) {
    const double top = height - dialog::kMargin - dialog::kButtonHeight - 240;
    f.Item(action).Move(dialog::kMargin, top, dialog::kButtonWidth, dialog::kButtonHeight);
    f.Item("APP_Undo_Button").Move(dialog::kMargin + dialog::kButtonWidth + 90, top, dialog::kButtonWidth, dialog::kButtonHeight);
    f.Item(framework::kCloseButton).Move(kRangeWidth - dialog::kMargin - dialog::kButtonWidth, top, dialog::kButtonWidth, dialog::kButtonHeight);
  };
  f.Item("APP_Undo_Button").Set(ui::props::kVisible, false);

  // Captions and title.
  const std::string name = host::core::TrimmedBlanksBothEnds(bank_.bank_name);
  range.Set(ui::props::kCaption, Text(1811, "Range"));
  f.Item("lblUsing").Set(ui::props::kCaption, Text(1802, "Using Field"));
  f.Item("lblFrom").Set(ui::props::kCaption, lock ? Text(2253, "Lock From") : Text(2238, "Reconcile From"));
  f.Item("lblTo").Set(ui::props::kCaption, Text(1401, "To"));
  f.Item(framework::kCloseButton).Set(ui::props::kCaption, Text(1026, "&Close"));
  f.Item("APP_Undo_Button").Set(ui::props::kCaption, Text(1809, "Un&do"));
  if (lock) {
    check.Set(ui::props::kCaption, Text(2254, "Unlock All Locked"));
    f.Item(action).Set(ui::props::kCaption, Text(2255, "&Lock"));
    // The title and the unlock box follow the rights.
    std::string title;
    if (rights_.lock && rights_.unlock) {
      title = "Lock/Unlock - " + name;
      check.Set(ui::props::kValue, 0);
    } else if (rights_.lock) {
      title = messages().GetMsg(22631, name);
      if (title.empty()) title = "Lock - " + name;
      // The hidden box stays at 0, so the run, which reads its value, can only lock.
      check.Set(ui::props::kValue, 0);
      check.Set(ui::props::kEnabled, false);
      check.Set(ui::props::kVisible, false);
    } else {
      title = "Unlock - " + name;
      // The hidden box stays at 1, so the run can only unlock; the button's caption is changed to
      // match.
      check.Set(ui::props::kValue, 1);
      check.Set(ui::props::kVisible, false);
      f.Item(action).Set(ui::props::kCaption, Text(2256, "&Unlock"));
    }
    f.Set(ui::props::kCaption, title);
    // The lock dialog keeps one height and places its buttons here; the reconcile dialog has them
    // placed by fold.
    place_buttons(kRangeHeight);
  } else {
    std::string title = messages().GetMsg(22609, name);
    f.Set(ui::props::kCaption, title.empty() ? "Reconcile - " + name : title);
    check.Set(ui::props::kCaption, Text(1810, "Open All Reconciled"));
    f.Item("frameSelect").Set(ui::props::kCaption, Text(1812, "Select"));
    f.Item("optAll").Set(ui::props::kCaption, Text(1803, "All Amounts"));
    f.Item("optZero").Set(ui::props::kCaption, Text(1804, "Zero Amounts"));
    f.Item("optMarked").Set(ui::props::kCaption, Text(1805, "Only Marked"));
    f.Item(action).Set(ui::props::kCaption, Text(1806, "&Reconcile"));
  }
  // The select frame and the unreconcile box fold away under cmdoc.
  bool unfolded = false;
  // Folding only hides the options and the box. Their values stay, and the run reads them whether
  // they are visible or not.
  auto fold = [&](bool open) {
    if (lock) return;
    unfolded = open;
    f.Item("cmdoc").Set(ui::props::kCaption, std::string(open ? "^" : "v"));
    f.Item("frameSelect").Set(ui::props::kVisible, open);
    check.Set(ui::props::kVisible, open);
    f.Move(0, 0, kRangeWidth, open ? full_height : kRangeHeight);
    place_buttons(open ? full_height : kRangeHeight);
  };
  // Sets the first caption, height and button positions; it needs the frame, the box and the
  // buttons to exist already.
  fold(false);
  SetFormHelp(f, lock ? kLockHelp : kReconcileHelp);
  try {
    // Each source gets its program and session before it is made active. If one fails, the rest
    // are left as they are and the dialog still opens.
    for (ui::DataSource* source : sources) {
      source->Set(ui::props::kProgramName, row().program_id);
      source->SetSession(&UISession()->session(), company_link()->handle());
      source->Set(ui::props::kActive, true);
    }
  } catch (const ui::UiException&) {
    errors().Clear();
  }

  // The current transaction's values give the default bounds.
  std::string current_reference, current_description;
  core::Date current_date;
  // Without a current entry, or with a date that does not parse, the texts stay empty and the date
  // default falls back to the session date.
  if (CurrentEntry()) {
    ui::DataSource& rows = ds("dsQMTRHD");
    current_reference = rows.FieldValue(QM_FIELD(QMTRHD, REFERENCE)).Text();
    current_description =
        host::core::TrimmedBlanksBothEnds(rows.FieldValue(QM_FIELD(QMTRHD, TEXTDESC)).Text());
    core::DateParse(rows.FieldValue(QM_FIELD(QMTRHD, DATE)).Text(), &current_date);
  }
  const core::Date today = main().company().session_date;
  // Binds both bounds to the chosen field and gives them that field's defaults, so changing the
  // field replaces whatever was typed.
  auto choose_field = [&](int index) {
    // An index outside the list, such as -1 for no selection, is taken as the reference.
    if (index < 0 || index > 2) index = 0;
    const RangeField& r = kRangeFields[index];
    fields.Set(ui::props::kListIndex, index);
    fields.Set(ui::props::kText, fields.items()[static_cast<std::size_t>(index)]);
    std::string from, to;
    switch (index) {
      case 0:
        from = current_reference;
        // A run of z stands for an open upper end, so the default range goes from the current
        // reference onwards in text order.
        to = std::string(12, 'z');
        break;
      case 1: {
        // Locking proposes the bank's period; reconciling proposes the current entry's date up to
        // the end of 2050. An entry dated 20240315 gives 15 March 2024 to 31 December 2050, and
        // with no entry the range starts at the session date.
        core::Date low = lock ? bank_.period_start : current_date;
        core::Date high = lock ? bank_.period_end : core::Date{20501231};
        if (low.IsEmpty()) low = today;
        if (high.IsEmpty()) high = today;
        from = core::DateDisplay(low);
        to = core::DateDisplay(high);
        break;
      }
      default:
        // As with the reference: from the current entry's description onwards.
        from = current_description;
        to = std::string(60, 'z');
        break;
    }
    for (int i = 0; i < 2; ++i) {
      ui::FieldEditControl& box = *bounds[i];
      box.Bind(sources[i], r.field);
      box.ShowButtons(r.finder, false);
      box.Set(ui::props::kWidth, r.width);
      box.Set(ui::props::kText, i == 0 ? from : to);
    }
  };
  // The items have to be there before choose_field, which reads the text of the chosen one. The
  // text is split at its commas and has to give at least three items, in the order of
  // kRangeFields.
  fields.items() = SplitList(AppText(1029, "Reference/ Check,Date,Description"));
  choose_field(0);
  fields.On(ui::events::kClick, [&](ui::Event&) { choose_field(fields.Get(ui::props::kListIndex).Int()); });

  // A bound holding a quotation mark is emptied: the bounds travel inside
  // the view's filter.
  auto refuse_quotes = [&](ui::FieldEditControl& box) {
    if (box.Get(ui::props::kText).Text().find('"') == std::string::npos) return true;
    box.Set(ui::props::kText, std::string());
    std::string title;
    messages().ShowMsgBox(kNoQuotes, 0, &title);
    return false;
  };
  for (ui::FieldEditControl* box : bounds) {
    // The box pointer is captured by value because the loop variable is gone by the time the
    // events come.
    box->On(ui::events::kChange, [&, box](ui::Event&) { refuse_quotes(*box); });
    box->On(ui::events::kLostFocus, [&, box](ui::Event&) { refuse_quotes(*box); });
    box->On(ui::events::kError, [this](ui::Event&) { messages().ShowErrors(); });
    // The finder lists the open bank's transactions.
    box->On(ui::events::kButtonClick, [&, box](ui::Event& e) {
      // Other buttons of the box are left alone. Only the reference field shows a finder, as set
      // by ShowButtons in choose_field.
      if (e.args.empty() || e.args[0].Int() != ui::kButtonFinder) return;
      ui::Finder& finder = box->finder();
      finder.ViewID = QMTRHD::kRotoId;
      finder.Filter.clear();
      finder.FilterOn(QM_FIELD(QMTRHD, BANKCODE), host::core::TrimmedBlanksBothEnds(bank_.bank_code));
      finder.DisplayFieldIDs = kReferenceFinderColumns;
      finder.ReturnFieldIDs = {kReferenceFinderReturn};
      finder.InitKeyType = 3;
      // Starts the finder at the open bank and at the text now in the box.
      finder.InitKeyValue = {Value(bank_.bank_code), box->Get(ui::props::kText)};
    });
  }
  if (!lock) {
    // The button's caption follows the box, so it names what the run will do: ticked reverses,
    // unticked reconciles.
    check.On(ui::events::kClick, [&](ui::Event&) {
      const bool open = check.Get(ui::props::kValue).Int() == 1;
      f.Item(action).Set(ui::props::kCaption, open ? Text(1408, "&Unreconcile") : Text(1409, "&Reconcile"));
    });
    f.Item("cmdoc").On(ui::events::kClick, [&](ui::Event&) { fold(!unfolded); });
  } else {
    check.On(ui::events::kClick, [&](ui::Event&) {
      const bool open = check.Get(ui::props::kValue).Int() == 1;
      f.Item(action).Set(ui::props::kCaption, open ? Text(2256, "&Unlock") : Text(2255, "&Lock"));
    });
  }

  // The run: the range into QM0094, then its command.
  f.Item(action).On(ui::events::kClick, [&](ui::Event&) {
    // Checked once more before anything is put into the view. The test stops at the first refused
    // bound, so one click brings up one message at most.
    if (!refuse_quotes(*bounds[0]) || !refuse_quotes(*bounds[1])) return;
    const int index = fields.Get(ui::props::kListIndex).Int();
    const RangeField& r = kRangeFields[index < 0 || index > 2 ? 0 : index];
    const bool open_all = check.Get(ui::props::kValue).Int() == 1;
    ui::DataSource& bank = ds("dsQMBANKZQ");
    host::client::View& view = bank.view();
    // A date that parses is rewritten in the display form the view is given elsewhere in this
    // screen. A text that does not parse goes on as typed, and the view's answer to it decides
    // whether the run continues.
    auto bound = [&](int i) {
      std::string text = bounds[i]->Get(ui::props::kText).Text();
      if (index == 1) {
        core::Date d;
        if (core::DateParse(text, &d) == 0) text = core::DateDisplay(d);
      }
      return text;
    };
    // 0 takes all amounts, 1 zero amounts, 2 only marked ones. Locking has no such options and
    // sends 0.
    int selection = 0;
    if (!lock) {
      if (f.Item("optZero").Get(ui::props::kValue).Bool()) selection = 1;
      if (f.Item("optMarked").Get(ui::props::kValue).Bool()) selection = 2;
    }
    try {
      // The chain stops at the first value the view does not accept. The run then ends before a
      // command is set, with the dialog still open for a correction; values already put stay in
      // the view.
      const bool put =
          view.Put(QM_FIELD(QMBANKZQ, RECFLD), std::to_string(index < 0 ? 0 : index)).ok() &&
          view.Put(r.from, bound(0)).ok() && view.Put(r.to, bound(1)).ok() &&
          view.Put(QM_FIELD(QMBANKZQ, QMSHOWTYPE), std::to_string(bank_.view_mode)).ok() &&
          view.Put(QM_FIELD(QMBANKZQ, TRANSELECT), std::to_string(selection)).ok();
      if (!put) {
        messages().ShowErrors();
        return;
      }
      if (lock) {
        // COMMAND tells the two directions of the lock command apart: "1" locks the range, "2"
        // unlocks it.
        view.Put(QM_FIELD(QMBANKZQ, COMMAND), open_all ? "2" : "1");
        view.Put(QM_FIELD(QMBANKZQ, PROCESSCMD), "2");
        bank.Process();
      } else {
        // The test run is made only when unreconciling and only with the zq application present.
        // Command 3 asks and command 1 further down does the work.
        if (open_all && main().applications().zq) {
          // Asked of the view itself: its answer -1 (Pairline entries in the
          // range) is not overwritten by the bound fields reading it again.
          view.Put(QM_FIELD(QMBANKZQ, PROCESSCMD), "3");
          const host::client::Outcome tested = view.Run(QM_OP_PROCESS);
          // Only an answer of -1 that reached the view leads to the question, and only Yes
          // continues. With another reply the command goes back to "0" and the handler ends
          // without Process, leaving the transactions as they were.
          if (tested.reached() && tested.status == -1 &&
              messages().AskYesNo(AppText(22437, "Entries exist in this range that have been "
                                                 "posted in Pairline. Are you sure you want to "
                                                 "change the status?")) != ui::kAnswerYes) {
            view.Put(QM_FIELD(QMBANKZQ, PROCESSCMD), "0");
            return;
          }
        }
        // The direction is put before the command: "1" unreconciles, "0" reconciles. The command
        // itself then replaces the "3" a test run may have left.
        view.Put(QM_FIELD(QMBANKZQ, SWOPENRECD), open_all ? "1" : "0");
        view.Put(QM_FIELD(QMBANKZQ, PROCESSCMD), "1");
        bank.Process();
      }
      // Stays true for the rest of the dialog, even if a later run fails.
      changed = true;
    } catch (const ui::UiException&) {
      errors().Clear();
    }
    // Reached after a failed run too. The screen shares this view, so the command is reset lest a
    // later Process repeat it.
    view.Put(QM_FIELD(QMBANKZQ, PROCESSCMD), "0");
    // Balances and grid are read again after a failure as well, since the view may have done part
    // of the work. The dialog stays open for another range.
    RefreshBankBalances();
    messages().ShowErrors();
    grid().Set(ui::props::kRedraw, false);
    RequeryGrid();
    grid().Set(ui::props::kRedraw, true);
  });
  f.Item(framework::kCloseButton).On(ui::events::kClick, [&](ui::Event&) { f.Unload(); });
  // The handlers use locals of this call and set the result, so this has to return only after the
  // dialog has closed.
  ShowDialog(f, {sources[0], sources[1]});
  return changed;
}

}  // namespace screens::reconciliation
