// The Filter dialog frmQuery of the Bank Reconciliation screen and the
// toolbar's Filter button: the grid narrowed by a date range, statuses,
// entry and transaction types and an amount. The choices are kept for the
// open bank; OK turns them into the grid's filter (BuildQueryFilter).
#include <string>

#include "screens/framework/defaults.h"
#include "host/ui/grid.h"
#include "host/ui/names.h"
#include "reconciliation_screen.h"

namespace screens::reconciliation {

namespace ui = host::ui;
namespace core = host::core;
using ui::Value;

namespace {

// The layout in RunFilterDialog is worked out from these two: columns from half the width, the
// button row upwards from the height.
constexpr double kQueryWidth = 6600, kQueryHeight = 5160;
constexpr std::int32_t kFilterHelp = 2758;

// A check box array in a frame: caption strings and fallbacks by index.
struct Box {
  std::int32_t caption;
  const char* fallback;
};
// The order is part of the filter: the index of a ticked box is the value compared with RECONCILED
// in QueryConditions. Ticking the second and fourth gives RECONCILED = 1 OR RECONCILED = 3, so a
// new status belongs at the index equal to its stored value.
constexpr Box kStatusBoxes[] = {{1703, "Unreconciled"},
                                {1704, "Reconciled"},
                                {1705, "Reconciled in Error"},
                                {1706, "Reversed"},
                                {1707, "Partially Posted"}};
// Here too the index is the value compared, this time with INTERTYPE.
constexpr Box kEntryBoxes[] = {{2200, "Quillmark"}, {1710, "Accounts Payable"}, {1709, "Accounts Receivable"}};
// These indexes are not stored values. QueryConditions ties index 0 to SWCHQPRN, 1 to SWDEPBTCH
// and 2 to BATCHTYPE, so reordering the captions means reordering the tests there.
constexpr Box kTypeBoxes[] = {{1711, "Printed Checks"}, {1712, "Deposits"}, {1713, "Transfers"}};

// kNoIndex stands for a single control, another index for an element of a control array. A value
// other than 1 counts as not ticked.
bool Ticked(const ui::Form& f, const char* name, int index = ui::kNoIndex) {
  const ui::Control& c = index == ui::kNoIndex ? f.Item(name) : f.Item(name, index);
  return c.Get(ui::props::kValue).Int() == 1;
}
void Tick(ui::Form& f, const char* name, int index, bool on) {
  ui::Control& c = index == ui::kNoIndex ? f.Item(name) : f.Item(name, index);
  c.Set(ui::props::kValue, on ? 1 : 0);
}

}  // namespace

// The form stays with the desktop. The reference is good until ShowDialog destroys the form, so
// callers add their controls and handlers in between.
ui::Form& ReconciliationScreen::NewDialog(const char* name, double width, double height) {
  ui::Form& f = desktop().NewForm(name);
  f.Move(0, 0, width, height);
  f.enter_as_tab = main().user().enter_moves_next;
  return f;
}

// Shows the form and, once it has been closed, switches off the data sources in own before
// destroying it. Handlers may therefore refer to locals of the calling function, but the caller
// must not touch the form after this returns.
void ReconciliationScreen::ShowDialog(ui::Form& form,
                                      std::initializer_list<ui::DataSource*> own) {
  form.Show(true, &control());
  for (ui::DataSource* source : own) {
    // A source that fails to close must not keep the others open or the form alive, so its error
    // is dropped and the loop goes on.
    try {
      if (source->active()) source->Set(ui::props::kActive, false);
    } catch (const ui::UiException&) {
      errors().Clear();
    }
  }
  desktop().DestroyForm(form);
  if (messages().error_list() != nullptr) messages().ClearErrors();
}

// Reaches the controls present at the time of the call, so it has to come after the last one is
// added. Controls without the help property are skipped.
void ReconciliationScreen::SetFormHelp(ui::Form& form, std::int32_t context) {
  for (ui::Control* c : form.Controls()) {
    if (c->Has(ui::props::kHelpContextID)) c->Set(ui::props::kHelpContextID, context);
  }
}

// An empty message text counts as missing. The fallback must not be null, since it is turned into
// a string.
std::string ReconciliationScreen::AppText(std::int32_t number, const char* fallback) {
  const std::string text = messages().GetMsg(number);
  return text.empty() ? std::string(fallback) : text;
}

// The Filter button: the dialog, then its result applied.
void ReconciliationScreen::ShowFilterDialog() {
  ui::Control& button = control().Item("QM_FLTR");
  // The dialog is already up: the button is kept pressed and no second dialog is started.
  if (dialog_open_) {
    button.Set(ui::props::kValue, true);
    return;
  }
  // The tip tells whether a filter is active, also when the dialog is
  // closed without a change.
  const bool filtered = !query_filter_.empty();
  button.Set(ui::props::kToolTipText, filtered ? Text(2205, "Filtered") : Text(2204, "Filter"));
  button.Set(ui::props::kValue, filtered);
  if (RunDialog(dialogs.filter)) ApplyFilterResult();
}

// Two strings steer this. grid_filter_ is the whole condition for the grid, and if it is empty
// nothing is requeried; query_filter_ is filled only when the user's choices narrow the grid, and
// decides the button's state and tip.
void ReconciliationScreen::ApplyFilterResult() {
  ui::Control& button = control().Item("QM_FLTR");
  if (grid_filter_.empty()) {
    query_filter_.clear();
    button.Set(ui::props::kValue, false);
    button.Set(ui::props::kToolTipText, Text(2204, "Filter"));
    return;
  }
  const bool filtered = !query_filter_.empty();
  // These three buttons are disabled while a filter narrows the grid and come back when it no
  // longer does.
  for (const char* b : {"QM7_BANKSTAT", "QM0_HISTORY", "QM5_DATE"}) Enable(b, !filtered);
  button.Set(ui::props::kToolTipText, filtered ? Text(2205, "Filtered") : Text(2204, "Filter"));
  button.Set(ui::props::kValue, filtered);
  ShowViewModeCaption();
  RequeryGrid();
}

// Builds the form, loads the kept choices, attaches the handlers and then shows it. The handlers
// capture locals by reference, which works because ShowDialog returns only after the form is gone.
// The result is true only when the ok step below has succeeded.
bool ReconciliationScreen::RunFilterDialog() {
  ui::Form& f = NewDialog("frmQuery", kQueryWidth, kQueryHeight);
  f.Set(ui::props::kCaption, std::string("Filter"));
  bool accepted = false, cleared = false, loading = true;
  // Taken once: it presets the date pickers and is also the limit that OK checks the typed dates
  // against.
  const DisplayedRange shown = ShownRange(bank_);
  const double inner = dialog::kMargin + 150, half = kQueryWidth / 2;

  // The date range.
  ui::Control& chk_date = f.Add(ui::ControlKind::kCheckBox, "chkDate");
  chk_date.Move(dialog::kMargin, dialog::kMargin, 2400, dialog::kLine);
  ui::Control& dates = f.Add(ui::ControlKind::kFrame, "frameDateRange");
  dates.Move(dialog::kMargin, dialog::kMargin + dialog::kLine, kQueryWidth - 2 * dialog::kMargin, 660);
  f.Add(ui::ControlKind::kLabel, "lblFrom", ui::kNoIndex, &dates).Move(inner, dialog::kMargin + dialog::kLine + 240, 600, dialog::kLine);
  f.Add(ui::ControlKind::kLabel, "lblTo", ui::kNoIndex, &dates).Move(half, dialog::kMargin + dialog::kLine + 240, 450, dialog::kLine);
  ui::DatePicker* pickers[2];
  for (int i = 0; i < 2; ++i) {
    pickers[i] = &f.Make<ui::DatePicker>("lDate", i, &dates);
    pickers[i]->Move((i == 0 ? inner + 600 : half + 450), dialog::kMargin + dialog::kLine + 210, 1800, dialog::kLine);
    framework::InitDateControl(*pickers[i], main().company().session_date);
    // Both pickers start with the range on display, so ticking the date box without further typing
    // gives dates that pass the check in OK.
    pickers[i]->Set(ui::props::kValue, core::DateDisplay(i == 0 ? shown.from : shown.to));
  }
  // Statuses, entry types and transaction types.
  const double boxes_top = dialog::kMargin + dialog::kLine + 780;
  // Adds a frame with one check box per entry, using the position as the control's index. The
  // frame's height follows from the number of boxes: five give 240 + 5 lines + 90.
  auto box_frame = [&](const char* frame, const char* box, std::span<const Box> boxes, double left,
                       double top, double width) {
    ui::Control& fr = f.Add(ui::ControlKind::kFrame, frame);
    fr.Move(left, top, width, 240 + dialog::kLine * static_cast<double>(boxes.size()) + 90);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      ui::Control& c = f.Add(ui::ControlKind::kCheckBox, box, static_cast<int>(i), &fr);
      c.Move(left + 120, top + 240 + dialog::kLine * static_cast<double>(i), width - 240, dialog::kLine);
      c.Set(ui::props::kCaption, Text(boxes[i].caption, boxes[i].fallback));
    }
    return &fr;
  };
  box_frame("frameStatus", "chkStatus", kStatusBoxes, dialog::kMargin, boxes_top, half - dialog::kMargin - 60);
  box_frame("frameEntryType", "chkEntryType", kEntryBoxes, half + 60, boxes_top, half - dialog::kMargin - 60);
  // Below the status frame with its five boxes: that frame ends 240 + 5 lines + 90 under
  // boxes_top, which leaves a gap of 60. A sixth status would need the 5 changed here.
  const double types_top = boxes_top + 240 + dialog::kLine * 5 + 150;
  box_frame("frameBatchType", "chkTransType", kTypeBoxes, dialog::kMargin, types_top, half - dialog::kMargin - 60);
  // The amount.
  ui::Control& chk_amount = f.Add(ui::ControlKind::kCheckBox, "chkAmount");
  chk_amount.Move(half + 60, types_top, 2400, dialog::kLine);
  ui::Control& amount = f.Add(ui::ControlKind::kFrame, "frameAmount");
  amount.Move(half + 60, types_top + dialog::kLine, half - dialog::kMargin - 60, 900);
  ui::Control& op = f.Add(ui::ControlKind::kComboBox, "lOperator", ui::kNoIndex, &amount);
  op.Move(half + 180, types_top + dialog::kLine + 180, 1200, dialog::kLine);
  for (int i = 0; i < 2; ++i) {
    f.Add(ui::ControlKind::kTextBox, "fecAmount", i, &amount)
        .Move(half + 180 + (i == 0 ? 1260 : 450), types_top + dialog::kLine + 180 + i * (dialog::kLine + 90), 1400, dialog::kLine);
  }
  f.Add(ui::ControlKind::kLabel, "lblAnd", ui::kNoIndex, &amount)
      .Move(half + 180, types_top + dialog::kLine + 180 + dialog::kLine + 120, 420, dialog::kLine);
  // The buttons.
  const double buttons_top = kQueryHeight - dialog::kMargin - dialog::kButtonHeight - 240;
  const char* buttons[] = {"App_OK_Button", "App_Clear_Button", framework::kCloseButton};
  for (int i = 0; i < 3; ++i) {
    ui::Control& b = f.Add(ui::ControlKind::kCommandButton, buttons[i]);
    b.Move(i < 2 ? dialog::kMargin + i * (dialog::kButtonWidth + 90) : kQueryWidth - dialog::kMargin - dialog::kButtonWidth,
           buttons_top, dialog::kButtonWidth, dialog::kButtonHeight);
  }

  // Captions.
  chk_date.Set(ui::props::kCaption, Text(1700, "Date Range"));
  f.Item("lblFrom").Set(ui::props::kCaption, Text(1400, "From"));
  f.Item("lblTo").Set(ui::props::kCaption, Text(1401, "To"));
  f.Item("frameStatus").Set(ui::props::kCaption, Text(1720, "Status "));
  f.Item("frameEntryType").Set(ui::props::kCaption, Text(1721, "Entry Type "));
  f.Item("frameBatchType").Set(ui::props::kCaption, Text(1722, "Transaction Type "));
  chk_amount.Set(ui::props::kCaption, Text(1714, "Amount"));
  f.Item("lblAnd").Set(ui::props::kCaption, Text(1716, "and"));
  f.Item("App_OK_Button").Set(ui::props::kCaption, Text(1405, "&OK"));
  f.Item("App_Clear_Button").Set(ui::props::kCaption, Text(1718, "C&lear"));
  f.Item(framework::kCloseButton).Set(ui::props::kCaption, Text(1026, "&Close"));
  // The position in this list is the operator number that is kept in amount_operator and used by
  // QueryConditions, so the order must match kOperators there, with BETWEEN at kBetween.
  op.items() = {"=", ">=", "<=", Text(1723, "BETWEEN")};
  SetFormHelp(f, kFilterHelp);

  // Selects an operator and shows the second amount with its "and" label only for BETWEEN. The
  // index must be a valid position in the list, as it is used for the text without a check.
  auto choose_operator = [&](int index) {
    op.Set(ui::props::kListIndex, index);
    op.Set(ui::props::kText, op.items()[static_cast<std::size_t>(index)]);
    const bool between = index >= kBetween;
    f.Item("lblAnd").Set(ui::props::kVisible, between);
    f.Item("fecAmount", 1).Set(ui::props::kVisible, between);
  };
  // Unticking the amount also resets it to "=" and "0", so amounts typed earlier do not come back
  // when it is ticked again.
  auto amount_ticked = [&] {
    if (!Ticked(f, "chkAmount")) {
      choose_operator(0);
      for (int i = 0; i < 2; ++i) f.Item("fecAmount", i).Set(ui::props::kText, std::string("0"));
    }
    amount.Set(ui::props::kEnabled, Ticked(f, "chkAmount"));
  };

  // Load: the choices kept for the bank.
  const QueryChoices& kept = filter_choices_;
  choose_operator(0);
  if (kept.date_range) {
    Tick(f, "chkDate", ui::kNoIndex, true);
    pickers[0]->Set(ui::props::kValue, core::DateDisplay(kept.from));
    pickers[1]->Set(ui::props::kValue, core::DateDisplay(kept.to));
  }
  dates.Set(ui::props::kEnabled, kept.date_range);
  for (int i = 0; i < 5; ++i) Tick(f, "chkStatus", i, kept.status[static_cast<std::size_t>(i)]);
  for (int i = 0; i < 3; ++i) {
    Tick(f, "chkEntryType", i, kept.entry_type[static_cast<std::size_t>(i)]);
    Tick(f, "chkTransType", i, kept.transaction_type[static_cast<std::size_t>(i)]);
  }
  Tick(f, "chkAmount", ui::kNoIndex, kept.amount);
  // Has to run after the tick is set and before the kept amounts are loaded: it enables the frame
  // by the tick and, when unticked, resets operator and amounts.
  amount_ticked();
  if (kept.amount) {
    choose_operator(kept.amount_operator);
    f.Item("fecAmount", 0).Set(ui::props::kText, kept.amount_from);
    if (kept.amount_operator >= kBetween) f.Item("fecAmount", 1).Set(ui::props::kText, kept.amount_to);
  }
  // Off while the dialog is open; OK and Close set it again from the choices.
  filter_dates_active_ = false;
  loading = false;

  chk_date.On(ui::events::kClick, [&](ui::Event&) {
    dates.Set(ui::props::kEnabled, Ticked(f, "chkDate"));
  });
  chk_amount.On(ui::events::kClick, [&](ui::Event&) { amount_ticked(); });
  op.On(ui::events::kClick, [&](ui::Event&) {
    if (!loading) choose_operator(op.Get(ui::props::kListIndex).Int());
  });

  // OK: the choices checked, kept and turned into the grid's filter.
  auto ok = [&]() -> bool {
    QueryChoices c;
    c.date_range = Ticked(f, "chkDate");
    if (c.date_range) {
      c.from = pickers[0]->date();
      c.to = pickers[1]->date();
      // Dates may narrow the displayed range but not leave it. With 1 to 31 March on display, a
      // start of 28 February is refused.
      if (c.from < shown.from || shown.to < c.to) {
        messages().ShowErrorMsg("", 22426, Value(core::DateDisplay(shown.from)),
                                Value(core::DateDisplay(shown.to)));
        f.SetFocus(*pickers[0]);
        return false;
      }
    }
    for (int i = 0; i < 5; ++i) c.status[static_cast<std::size_t>(i)] = Ticked(f, "chkStatus", i);
    for (int i = 0; i < 3; ++i) {
      c.entry_type[static_cast<std::size_t>(i)] = Ticked(f, "chkEntryType", i);
      c.transaction_type[static_cast<std::size_t>(i)] = Ticked(f, "chkTransType", i);
    }
    c.amount = Ticked(f, "chkAmount");
    if (c.amount) {
      c.amount_operator = op.Get(ui::props::kListIndex).Int();
      // A list index below 0 means no selection and is taken as "=".
      if (c.amount_operator < 0) c.amount_operator = 0;
      // The second box is hidden unless the operator is BETWEEN, so its text is not checked
      // otherwise.
      const int boxes = c.amount_operator >= kBetween ? 2 : 1;
      for (int i = 0; i < boxes; ++i) {
        const std::string typed =
            host::core::TrimmedBlanksBothEnds(f.Item("fecAmount", i).Get(ui::props::kText).Text());
        // Three outcomes: no value for text that is not a number, false for a blank box, which is
        // kept as "0", and true for a number, kept as typed.
        const auto is = AmountTyped(typed);
        if (!is) {
          messages().ShowErrorMsg("", 39870, Value(typed));
          f.SetFocus(f.Item("fecAmount", i));
          return false;
        }
        (i == 0 ? c.amount_from : c.amount_to) = *is ? typed : "0";
      }
    }
    filter_choices_ = c;
    filter_dates_active_ = c.date_range;
    const QueryFilter built = BuildQueryFilter(bank_, c);
    // Without a narrowing choice query_filter_ stays empty while grid_filter_ still gets the bank
    // and date conditions. The grid is then requeried in full and the button shows no active
    // filter.
    query_filter_ = built.narrows ? built.text : std::string();
    grid_filter_ = built.text;
    accepted = true;
    return true;
  };
  f.Item("App_OK_Button").On(ui::events::kClick, [&](ui::Event&) {
    if (ok()) f.Unload();
  });
  // Empties the choices and boxes but leaves the dialog open. The cleared flag makes a later Close
  // behave like OK.
  f.Item("App_Clear_Button").On(ui::events::kClick, [&](ui::Event&) {
    cleared = true;
    query_filter_.clear();
    filter_choices_ = QueryChoices{};
    Tick(f, "chkDate", ui::kNoIndex, false);
    dates.Set(ui::props::kEnabled, false);
    for (int i = 0; i < 5; ++i) Tick(f, "chkStatus", i, false);
    for (int i = 0; i < 3; ++i) {
      Tick(f, "chkEntryType", i, false);
      Tick(f, "chkTransType", i, false);
    }
    Tick(f, "chkAmount", ui::kNoIndex, false);
    amount_ticked();
    grid_filter_ = BuildGridFilter(bank_, false);
  });
  // After Clear the emptied or newly made choices go through ok, so they reach the grid, and a
  // failed check keeps the dialog open. Otherwise edits in the boxes are dropped.
  f.Item(framework::kCloseButton).On(ui::events::kClick, [&](ui::Event&) {
    if (cleared) {
      if (ok()) f.Unload();
      return;
    }
    // The kept filter stays in force. The date flag was switched off during loading and is
    // restored from the kept choices.
    if (!query_filter_.empty()) {
      grid_filter_ = query_filter_;
      filter_dates_active_ = filter_choices_.date_range;
    } else {
      accepted = false;
      filter_dates_active_ = false;
    }
    f.Unload();
  });
  ShowDialog(f, {});
  return accepted;
}

}  // namespace screens::reconciliation
