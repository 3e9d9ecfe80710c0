/*
 * Runs a modal dialog that turns ticked dates, types and amounts into a condition text for the
 * cash book. The choices, the text and its active flag live in a state object passed in by the
 * caller, so they outlast the dialog. Opening loads the kept choices into the controls and
 * switches the filter off. OK reads the controls back, builds the text and switches the filter on
 * if something narrows it. Clear resets the controls and marks the dialog, so that a following
 * Close applies the result as OK does.
 */
#include "cash_book_filter.h"

#include <array>

#include "screens/framework/defaults.h"
#include "host/ui/desktop.h"
#include "host/ui/grid.h"
#include "host/ui/names.h"
#include "statement_matching_screen.h"

namespace screens::matching {

namespace ui = host::ui;
namespace core = host::core;
namespace rec = reconciliation;

namespace {

constexpr double kQueryWidth = 6600, kQueryHeight = 4500, kQueryEdge = 120, kQueryRow = 300;  // frmQuery
constexpr double kFilterButtonW = 1260, kFilterButtonH = 360;
constexpr std::int32_t kFilterHelp = 2758;

// The fallback is shown when the library is missing or has no text under the number.
struct Caption {
  std::int32_t number;
  const char* fallback;
};
// The position in this table is the index of the check box and of choices.entry_type, and the
// table below pairs with transaction_type in the same way. Reordering either one changes what a
// tick means.
constexpr Caption kEntryTypes[] = {{1727, "Quillmark"}, {1710, "Accounts Payable"},
                                   {1709, "Accounts Receivable"}};
constexpr Caption kTransactionTypes[] = {{1711, "Printed Checks"}, {1712, "Deposits"},
                                         {1713, "Transfers"}};

}  // namespace

// Returns the condition text and reports through narrows whether any choice restricts the rows;
// the pointer is written at once, so it must not be null. The date part starts with " AND ", so
// the text is made to follow an existing condition.
std::string CashBookFilterText(const rec::QueryChoices& choices, bool* narrows) {
  *narrows = false;
  std::string text;
  if (choices.date_range) {
    text = " AND " + rec::DateRangeFilter(choices.from, choices.to);
    *narrows = true;
  }
  // The statuses are emptied in a copy, so the caller's choices stay untouched.
  rec::QueryChoices rest = choices;
  rest.status = {};  // the cash book filter has no statuses
  // narrows is handed on still holding the result of the date part, so a date range alone is
  // enough to make the filter active.
  return text + rec::QueryConditions(rest, rec::BetweenOrder::kLowerFirst, narrows);
}

// Starts a bank with an open filter. The dates run from 1 January 1980 to the given day, and Load
// shows them in the pickers even while the date box is unticked, because they are not empty.
void ResetCashBookFilter(CashBookFilterState& state, const std::string& bank, core::Date today) {
  state.choices = rec::QueryChoices{};
  state.choices.from = core::Date{19800101};
  state.choices.to = today;
  state.ExtraFilter.clear();
  state.ExtraFilterActive = false;
  state.bank = bank;
}

// Keeps references to the screen and the state, so both must outlive the dialog. Load writes into
// the controls that Build makes, which fixes the order.
CashBookFilterDialog::CashBookFilterDialog(StatementMatchingScreen& screen, CashBookFilterState& state)
    : screen_(screen), state_(state) {
  Build();
  Load();
}

// The form is destroyed here and not in Ok or Close, which run inside click handlers of that same
// form and merely unload it.
CashBookFilterDialog::~CashBookFilterDialog() {
  if (form_ != nullptr) screen_.desktop().DestroyForm(*form_);
}

void CashBookFilterDialog::Build() {
  form_ = &screen_.desktop().NewForm("frmQuery");
  ui::Form& f = *form_;
  f.Move(0, 0, kQueryWidth, kQueryHeight);
  auto text = [&](std::int32_t number, const char* fallback) {
    const auto lib = screen_.screen_resources();
    // A missing library is treated like an empty string, so one test below covers both cases.
    const std::string t = lib != nullptr ? lib->GetResString(number) : std::string();
    return t.empty() ? std::string(fallback) : t;
  };
  f.Set(ui::props::kCaption, std::string("Filter"));
  const double half = kQueryWidth / 2;
  ui::Control& chk_date = f.Add(ui::ControlKind::kCheckBox, "chkDate");
  chk_date.Move(kQueryEdge, kQueryEdge, 2400, kQueryRow);
  chk_date.Set(ui::props::kCaption, text(1700, "Date Range"));
  ui::Control& dates = f.Add(ui::ControlKind::kFrame, "frameDate");
  dates.Move(kQueryEdge, kQueryEdge + kQueryRow, kQueryWidth - 2 * kQueryEdge, 660);
  // Controls inside the frame are placed in the form's coordinates, not the frame's: 120 + 300 for
  // the frame's top plus 210 gives 630.
  const double row = kQueryEdge + kQueryRow + 210;
  f.Add(ui::ControlKind::kLabel, "lblFrom", ui::kNoIndex, &dates).Move(kQueryEdge + 150, row + 30, 600, kQueryRow);
  f.Add(ui::ControlKind::kLabel, "lblTo", ui::kNoIndex, &dates).Move(half, row + 30, 450, kQueryRow);
  f.Item("lblFrom").Set(ui::props::kCaption, text(1724, "From"));
  f.Item("lblTo").Set(ui::props::kCaption, text(1725, "To"));
  // Index 0 is the start of the range and index 1 its end; Load and Chosen rely on this.
  for (int i = 0; i < 2; ++i) {
    auto& picker = f.Make<ui::DatePicker>("lDate", i, &dates);
    picker.Move(i == 0 ? kQueryEdge + 750 : half + 450, row, 1800, kQueryRow);
    framework::InitDateControl(picker, screen_.main().company().session_date);
  }
  // The date frame ends at 420 + 660 = 1080, so the type frames begin 120 lower, at 1200.
  const double boxes_top = kQueryEdge + kQueryRow + 780;
  // Makes a frame with three check boxes that share one name and differ by index. The captions are
  // taken as a reference to an array of exactly three, so a table of another length does not
  // compile.
  auto boxes = [&](const char* frame, std::int32_t caption, const char* fallback, const char* box,
                   const Caption (&captions)[3], double left) {
    ui::Control& fr = f.Add(ui::ControlKind::kFrame, frame);
    fr.Move(left, boxes_top, half - kQueryEdge - 60, 240 + 3 * kQueryRow + 90);
    fr.Set(ui::props::kCaption, text(caption, fallback));
    for (int i = 0; i < 3; ++i) {
      ui::Control& c = f.Add(ui::ControlKind::kCheckBox, box, i, &fr);
      c.Move(left + 120, boxes_top + 240 + kQueryRow * i, half - kQueryEdge - 300, kQueryRow);
      c.Set(ui::props::kCaption, text(captions[i].number, captions[i].fallback));
    }
  };
  boxes("frameEntryType", 1721, "Entry Type ", "chkEntryType", kEntryTypes, kQueryEdge);
  boxes("frameTransType", 1722, "Transaction Type ", "chkTransType", kTransactionTypes, half + 60);
  // Follows the type frames: 1200 + 240 + 900 + 180 = 2520. The amount frame then spans 2820 to
  // 3480, above the buttons at 3620.
  const double amount_top = boxes_top + 240 + 3 * kQueryRow + 180;
  ui::Control& chk_amount = f.Add(ui::ControlKind::kCheckBox, "chkAmount");
  chk_amount.Move(kQueryEdge, amount_top, 2400, kQueryRow);
  chk_amount.Set(ui::props::kCaption, text(1714, "Amount"));
  ui::Control& amount = f.Add(ui::ControlKind::kFrame, "frameAmount");
  amount.Move(kQueryEdge, amount_top + kQueryRow, kQueryWidth - 2 * kQueryEdge, 660);
  ui::Control& op = f.Add(ui::ControlKind::kComboBox, "lOperator", ui::kNoIndex, &amount);
  op.Move(kQueryEdge + 150, amount_top + kQueryRow + 210, 1200, kQueryRow);
  // The list index is stored as the operator, so the items must keep the order of the rec
  // operators, with BETWEEN at rec::kBetween. Its text may be translated because the index
  // decides.
  op.items() = {"=", ">=", "<=", text(1723, "BETWEEN")};
  f.Add(ui::ControlKind::kTextBox, "fecAmount", 0, &amount).Move(kQueryEdge + 1450, amount_top + kQueryRow + 210, 1500, kQueryRow);
  f.Add(ui::ControlKind::kLabel, "lblAnd", ui::kNoIndex, &amount).Move(kQueryEdge + 3050, amount_top + kQueryRow + 240, 420, kQueryRow);
  f.Item("lblAnd").Set(ui::props::kCaption, text(1716, "and"));
  f.Add(ui::ControlKind::kTextBox, "fecAmount", 1, &amount).Move(kQueryEdge + 3500, amount_top + kQueryRow + 210, 1500, kQueryRow);
  const double buttons_top = kQueryHeight - kQueryEdge - kFilterButtonH - 400;
  const std::pair<const char*, std::string> buttons[] = {{"App_OK_Button", text(1726, "&OK")},
                                                         {"App_Clear_Button", text(1718, "C&lear")},
                                                         {"APP_Close_Button", text(1026, "&Close")}};
  for (int i = 0; i < 3; ++i) {
    ui::Control& b = f.Add(ui::ControlKind::kCommandButton, buttons[i].first);
    // OK and Clear stand side by side at 120 and 1470, while Close is set against the right edge
    // at 6600 - 120 - 1260 = 5220.
    b.Move(i < 2 ? kQueryEdge + i * (kFilterButtonW + 90) : kQueryWidth - kQueryEdge - kFilterButtonW, buttons_top, kFilterButtonW, kFilterButtonH);
    b.Set(ui::props::kCaption, buttons[i].second);
  }
  // Has to come after all controls are added, or the later ones would miss the help number.
  for (ui::Control* c : f.Controls())
    if (c->Has(ui::props::kHelpContextID)) c->Set(ui::props::kHelpContextID, kFilterHelp);

  chk_date.On(ui::events::kClick, [this](ui::Event&) {
    form_->Item("frameDate").Set(ui::props::kEnabled, form_->Item("chkDate").Get(ui::props::kValue).Int() == 1);
  });
  chk_amount.On(ui::events::kClick, [this](ui::Event&) { AmountTicked(); });
  op.On(ui::events::kClick, [this](ui::Event&) {
    ChooseOperator(form_->Item("lOperator").Get(ui::props::kListIndex).Int());
  });
  f.Item("App_OK_Button").On(ui::events::kClick, [this](ui::Event&) { Ok(); });
  f.Item("App_Clear_Button").On(ui::events::kClick, [this](ui::Event&) { Clear(); });
  f.Item("APP_Close_Button").On(ui::events::kClick, [this](ui::Event&) { Close(); });
}

void CashBookFilterDialog::ChooseOperator(int index) {
  // An index out of range, such as -1 for no selection, falls back to the first operator, "=".
  // This also keeps the lookup in items within bounds.
  if (index < 0 || index > rec::kBetween) index = 0;
  ui::Control& op = form_->Item("lOperator");
  op.Set(ui::props::kListIndex, index);
  op.Set(ui::props::kText, op.items()[static_cast<std::size_t>(index)]);
  // The second amount and the word before it are shown just for BETWEEN, the one operator that
  // takes two amounts.
  const bool between = index == rec::kBetween;
  form_->Item("lblAnd").Set(ui::props::kVisible, between);
  form_->Item("fecAmount", 1).Set(ui::props::kVisible, between);
}

// Unticking resets the operator to "=" and both amounts to "0"; ticking leaves the contents alone.
// Load and Clear call it after setting the box themselves, so the frame matches the box without
// relying on a click event.
void CashBookFilterDialog::AmountTicked() {
  const bool on = form_->Item("chkAmount").Get(ui::props::kValue).Int() == 1;
  if (!on) {
    ChooseOperator(0);
    for (int i = 0; i < 2; ++i) form_->Item("fecAmount", i).Set(ui::props::kText, std::string("0"));
  }
  form_->Item("frameAmount").Set(ui::props::kEnabled, on);
}

void CashBookFilterDialog::Load() {
  ui::Form& f = *form_;
  // Opening the dialog switches the filter off. It comes back on through Ok, so closing without OK
  // or Clear leaves the cash book unfiltered.
  state_.ExtraFilterActive = false;
  const rec::QueryChoices& kept = state_.choices;
  const core::Date today = screen_.main().company().session_date;
  for (int i = 0; i < 2; ++i) {
    const core::Date range = i == 0 ? kept.from : kept.to;
    // A stored date is shown if the range is in use or the date is filled; an empty date with the
    // range off is shown as the session date.
    const core::Date shown = kept.date_range || !range.IsEmpty() ? range : today;
    f.Item("lDate", i).Set(ui::props::kValue, core::DateDisplay(shown));
  }
  f.Item("chkDate").Set(ui::props::kValue, kept.date_range ? 1 : 0);
  f.Item("frameDate").Set(ui::props::kEnabled, kept.date_range);
  for (int i = 0; i < 3; ++i) {
    f.Item("chkEntryType", i).Set(ui::props::kValue, kept.entry_type[static_cast<std::size_t>(i)] ? 1 : 0);
    f.Item("chkTransType", i)
        .Set(ui::props::kValue, kept.transaction_type[static_cast<std::size_t>(i)] ? 1 : 0);
  }
  f.Item("chkAmount").Set(ui::props::kValue, kept.amount ? 1 : 0);
  // Must come before the kept operator and amounts are put in, since it sets the frame's state and
  // clears leftovers when the box is unticked.
  AmountTicked();
  if (kept.amount) {
    ChooseOperator(kept.amount_operator);
    f.Item("fecAmount", 0).Set(ui::props::kText, kept.amount_from);
    if (kept.amount_operator == rec::kBetween)
      f.Item("fecAmount", 1).Set(ui::props::kText, kept.amount_to);
  }
}

// Reads the dates and amounts only where their box is ticked and leaves the other fields at their
// defaults, so values in a disabled frame do not reach the stored choices.
rec::QueryChoices CashBookFilterDialog::Chosen() const {
  const ui::Form& f = *form_;
  auto ticked = [&](const char* name, int index) {
    return f.Item(name, index).Get(ui::props::kValue).Int() == 1;
  };
  rec::QueryChoices c;
  c.date_range = f.Item("chkDate").Get(ui::props::kValue).Int() == 1;
  if (c.date_range) {
    // The cast to a reference throws std::bad_cast if lDate is not a DatePicker, so it depends on
    // how Build makes these controls.
    c.from = dynamic_cast<const ui::DatePicker&>(f.Item("lDate", 0)).date();
    c.to = dynamic_cast<const ui::DatePicker&>(f.Item("lDate", 1)).date();
  }
  for (int i = 0; i < 3; ++i) {
    c.entry_type[static_cast<std::size_t>(i)] = ticked("chkEntryType", i);
    c.transaction_type[static_cast<std::size_t>(i)] = ticked("chkTransType", i);
  }
  c.amount = f.Item("chkAmount").Get(ui::props::kValue).Int() == 1;
  if (c.amount) {
    // With no operator selected the index is -1, which becomes 0, the "=" entry.
    c.amount_operator = std::max(0, f.Item("lOperator").Get(ui::props::kListIndex).Int());
    c.amount_from = f.Item("fecAmount", 0).Get(ui::props::kText).Text();
    if (c.amount_operator == rec::kBetween) c.amount_to = f.Item("fecAmount", 1).Get(ui::props::kText).Text();
  }
  return c;
}

// The choices are stored even when they narrow nothing, so the next opening shows them. The text,
// the flag and the trace line are set together in both branches, and the form is unloaded last.
void CashBookFilterDialog::Ok() {
  state_.choices = Chosen();
  bool active = false;
  const std::string text = CashBookFilterText(state_.choices, &active);
  if (active) {
    state_.ExtraFilter = text;
    state_.ExtraFilterActive = true;
    state_.trace = "QMPlin - Filter - QUERY: " + text;
  } else {
    state_.ExtraFilter.clear();
    state_.ExtraFilterActive = false;
    state_.trace = "QMPlin - Filter - QUERY CLEARED";
  }
  form_->Unload();
}

// Resets the controls and the stored choices but keeps the dialog open. ExtraFilterActive needs no
// change here, as Load has already switched it off.
void CashBookFilterDialog::Clear() {
  ui::Form& f = *form_;
  f.Item("chkDate").Set(ui::props::kValue, 0);
  f.Item("frameDate").Set(ui::props::kEnabled, false);
  for (int i = 0; i < 3; ++i) {
    f.Item("chkEntryType", i).Set(ui::props::kValue, 0);
    f.Item("chkTransType", i).Set(ui::props::kValue, 0);
  }
  f.Item("chkAmount").Set(ui::props::kValue, 0);
  AmountTicked();
  state_.choices = {};
  state_.ExtraFilter.clear();
  cleared_ = true;
}

void CashBookFilterDialog::Close() {
  // After Clear the cleared choices are applied; otherwise the filter
  // stays off and the kept choices wait for the next opening.
  if (cleared_) {
    // Ok reads the controls again, so choices ticked after Clear are applied too, just as if OK
    // had been pressed.
    Ok();
    return;
  }
  form_->Unload();
}

// Shows the form modally, so the state holds the outcome when this returns. A UiException ends
// here, and errors still listed are then cleared, provided there is an error list.
void CashBookFilterDialog::Show(ui::Form* owner) {
  try {
    form_->Show(true, owner);
  } catch (const ui::UiException&) {
  }
  if (screen_.messages().error_list() != nullptr) screen_.messages().ClearErrors();
}

}  // namespace screens::matching
