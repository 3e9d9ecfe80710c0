// Searching the Bank Reconciliation screen's transactions: the quick search
// bar's field choice and its drill-down, and the Search dialog frmSrch,
// which finds the next or previous match, marks it, or marks every match.
// The dialog searches on dsQMTRHD_Mark so that the grid keeps its own
// browse.
//
// The starting position End searches from the last match (Beginning from
// the first); Current steps from the match found last, wrapping round.
#include <string>

#include "QMHSHD/layout.h"
#include "QMTRHD/layout.h"
#include "screens/framework/field_names.h"
#include "screens/framework/filter_texts.h"
#include "host/db/filter.h"
#include "host/ui/field_edit.h"
#include "host/ui/names.h"
#include "reconciliation_screen.h"

namespace screens::reconciliation {

namespace ui = host::ui;
namespace QMHSHD = qm::transactions::QMHSHD;
namespace QMTRHD = qm::transactions::QMTRHD;
namespace core = host::core;
using ui::Value;

namespace {

// Five buttons of 1560 with 60 between them take 8040 of the 8400, which leaves 360 for both
// margins together. Widening a button or adding a sixth means widening the form too.
constexpr double kSrchFormWidth = 8400, kSrchFormHeight = 3360;
constexpr double kSearchButtonWidth = 1560;
constexpr std::int32_t kSearchHelp = 2401;
// The value box's width by search field (Reference, Date, Description,
// Amount), and whether "Contains" is offered.
constexpr double kBarWidths[] = {2000, 2000, 3000, 2500};
// Indexed by search field like the widths above, so both arrays have to keep the same order and
// length as the field list.
constexpr bool kContainsOffered[] = {true, false, true, false};
// The values double as the indexes of the optPosition buttons and of their captions, so a change
// of order here has to be made there as well.
enum Position { kCurrent = 0, kBeginning = 1, kEnd = 2 };
constexpr std::int32_t kReferenceKey = 7;  // bank code and reference

}  // namespace

// ---- The quick search bar

void ReconciliationScreen::SearchFieldChosen() {
  search_continues_ = false;
  ui::Control& fields = control().Item("lSearchField");
  ui::Control& ops = control().Item("lOperator");
  ui::Control& value = control().Item("fecQMTRHD_SEARCH");
  int field = fields.Get(ui::props::kListIndex).Int();
  // An index of -1 (nothing chosen) or one past Amount falls back to Reference, which keeps the
  // two array lookups below in bounds.
  if (field < 0 || field > kSearchAmount) field = kSearchReference;
  value.Set(ui::props::kText, std::string());
  value.Set(ui::props::kWidth, kBarWidths[field]);
  // "Contains" is the fourth operator where it is offered.
  const std::string contains = Text(1926, "Contains");
  if (kContainsOffered[field]) {
    // Added only while the list is shorter than four, so choosing Reference and then Description
    // does not list it twice.
    if (ops.items().size() < 4) ops.items().push_back(contains);
  } else if (ops.items().size() > 3) {
    // Cutting the list to three would leave a chosen "Contains" (index 3) pointing past its end,
    // so the choice returns to the first operator. A choice of 0 to 2 is kept.
    ops.items().resize(3);
    if (ops.Get(ui::props::kListIndex).Int() >= 3 || ops.Get(ui::props::kListIndex).Int() < 0) {
      ops.Set(ui::props::kListIndex, 0);
      ops.Set(ui::props::kText, ops.items().front());
    }
  }
  // The finders' source follows the mode.
  try {
    ui::DataSource& search = ds("dsQMBANKZQ_SEARCH");
    const std::string view = bank_.view_mode == kHistory ? QMHSHD::kRotoId : QMTRHD::kRotoId;
    // A source already open on the right view is left alone. Otherwise it is closed before its
    // view, program and session are changed, and opened only once all three are set. A failure is
    // cleared and the field choice still stands.
    if (search.Get(ui::props::kViewID).Text() != view || !search.active()) {
      search.Set(ui::props::kActive, false);
      search.Set(ui::props::kViewID, view);
      search.Set(ui::props::kProgramName, row().program_id);
      search.SetSession(&UISession()->session(), company_link()->handle());
      search.Set(ui::props::kActive, true);
    }
  } catch (const ui::UiException&) {
    errors().Clear();
  }
}

// Hands the bar's operator, field and text to the dialog through search_presets, which
// RunSearchDialog reads once and then resets. They must therefore be set before the dialog is
// shown.
void ReconciliationScreen::OpenSearchFromBar() {
  search_presets.op = control().Item("lOperator").Get(ui::props::kListIndex).Int();
  search_presets.field = control().Item("lSearchField").Get(ui::props::kListIndex).Int();
  const std::string typed = control().Item("fecQMTRHD_SEARCH").Get(ui::props::kText).Text();
  search_presets.value = search_presets.field == kSearchReference ? RightAligned(typed, 12) : typed;
  ShowSearchDialog();
  grid().Set(ui::props::kRedraw, true);
}

void ReconciliationScreen::ShowSearchDialog() { RunDialog(dialogs.search); }

// Lists the current bank's entries in a finder opened at the typed value and writes the picked one
// into the box. It returns true only when the box was written; with no bank, no open source, a
// failed field lookup or nothing picked, it returns false and leaves the box as it was.
bool ReconciliationScreen::PickSearchValue(int field, ui::Control& value) {
  // By search field: the columns listed, the field picked and the key.
  struct FinderRow {
    const char* columns[5];
    const char* returns;
    std::int32_t key;
  };
  // Indexed by search field: Reference, Date, Description, Amount. The searched field leads the
  // columns and is also the one returned, except for Reference, which shows UNFMTREF but returns
  // REFERENCE, since the search compares with the latter.
  static constexpr FinderRow kFinders[] = {
      {{QM_FIELD(QMTRHD, UNFMTREF), QM_FIELD(QMTRHD, TEXTDESC), QM_FIELD(QMTRHD, DATE),
        QM_FIELD(QMTRHD, MISCCODE), QM_FIELD(QMTRHD, BANKAMOUNT)},
       QM_FIELD(QMTRHD, REFERENCE),
       0},
      {{QM_FIELD(QMTRHD, DATE), QM_FIELD(QMTRHD, REFERENCE), QM_FIELD(QMTRHD, TEXTDESC),
        QM_FIELD(QMTRHD, MISCCODE), QM_FIELD(QMTRHD, BANKAMOUNT)},
       QM_FIELD(QMTRHD, DATE),
       2},
      {{QM_FIELD(QMTRHD, TEXTDESC), QM_FIELD(QMTRHD, REFERENCE), QM_FIELD(QMTRHD, DATE),
        QM_FIELD(QMTRHD, MISCCODE), QM_FIELD(QMTRHD, BANKAMOUNT)},
       QM_FIELD(QMTRHD, TEXTDESC),
       3},
      {{QM_FIELD(QMTRHD, BANKAMOUNT), QM_FIELD(QMTRHD, REFERENCE), QM_FIELD(QMTRHD, TEXTDESC),
        QM_FIELD(QMTRHD, DATE), QM_FIELD(QMTRHD, MISCCODE)},
       QM_FIELD(QMTRHD, BANKAMOUNT),
       4},
  };
  if (field < kSearchReference || field > kSearchAmount) field = kSearchReference;
  const FinderRow& r = kFinders[field];
  // The grid's source is bound to the mode's view: its field numbers are
  // the finder's.
  ui::DataSource& rows = ds("dsQMTRHD");
  // The view, the field numbers and the client below are all taken from this source, so the finder
  // cannot be built unless it is open.
  if (last_bank_.empty() || !rows.active() || rows.client() == nullptr) return false;
  ui::Finder finder;
  finder.ViewID = rows.Get(ui::props::kViewID).Text();
  finder.FilterOn(QM_FIELD(QMTRHD, BANKCODE), bank_.bank_code);
  finder.Order = r.key;
  const std::string typed = value.Get(ui::props::kText).Text();
  finder.InitKeyType = 1;
  // The start key is the bank code followed by the typed value. A reference is aligned to 12 here
  // just as for the search itself, so that the finder opens near the same entry.
  finder.InitKeyValue = {Value(bank_.bank_code),
                         Value(field == kSearchReference ? RightAligned(typed, 12) : typed)};
  try {
    for (const char* c : r.columns) finder.DisplayFieldIDs.push_back(rows.Field(c).id);
    finder.ReturnFieldIDs = {rows.Field(r.returns).id};
    finder.Caption = rows.Field(r.returns).description;
  } catch (const ui::UiException&) {
    errors().Clear();
    return false;
  }
  // A finder closed without a choice and one that returns no values are treated alike, so front()
  // below is never called on an empty list.
  if (!finder.Show(desktop(), *rows.client(), finder.ViewID) || finder.returned().empty()) {
    return false;
  }
  // A reference is searched right-aligned whatever the box shows.
  const std::string picked = finder.returned().front();
  value.Set(ui::props::kText, field == kSearchReference || field == kSearchAmount
                                  ? host::core::TrimmedBlanksBothEnds(picked)
                                  : picked);
  return true;
}

// ---- The Search dialog

bool ReconciliationScreen::RunSearchDialog() {
  // Builds frmSrch, fills it from the presets, attaches the handlers and shows it. The handlers
  // are lambdas that capture this function's locals by reference, so the form must not outlive the
  // call. A click on Search runs search_transactions, which positions dsQMTRHD_Mark on a match,
  // and after_find then shows or marks it.
  ui::Form& f = NewDialog("frmSrch", kSrchFormWidth, kSrchFormHeight);
  std::string caption = messages().GetMsg(22702, host::core::TrimmedBlanksBothEnds(bank_.bank_name));
  f.Set(ui::props::kCaption, caption.empty() ? "Search Quillmark" : caption);
  const std::string search_caption = AppText(22703, "&Search");
  // True while Mark All or Clear Marked is running; the form's closing handler reads it to decide
  // whether to ask first.
  bool processing = false;
  // These two are members and outlast the dialog, so a cancel or a count left from an earlier
  // showing is wiped here.
  cancel_marking = false;
  marked_count_ = 0;
  std::string browsed;  // the filter dsQMTRHD_Mark was last browsed with
  const double m = dialog::kMargin, line = dialog::kLine;

  f.Add(ui::ControlKind::kLabel, "lblUsing").Move(m, m + 30, 1200, line);
  ui::Control& fields = f.Add(ui::ControlKind::kComboBox, "lFieldList");
  fields.Move(m + 1320, m, 1800, line);
  ui::Control& ops = f.Add(ui::ControlKind::kComboBox, "lOperator");
  ops.Move(m + 3240, m, 900, line);
  f.Add(ui::ControlKind::kLabel, "lblSearch").Move(m, m + 450, 1200, line);
  ui::Control& value = f.Add(ui::ControlKind::kTextBox, "fecQMTRHD_SEARCH");
  value.Move(m + 1320, m + 420, 3000, line);
  ui::Control& finder = f.Add(ui::ControlKind::kCommandButton, "cmdFinder");
  finder.Move(m + 4380, m + 405, 360, line + 30);
  finder.Set(ui::props::kCaption, std::string(kFinderCaption));
  finder.Set(ui::props::kToolTipText, std::string("Finder"));
  const double frames_top = m + 900;
  ui::Control* frames[3];
  // The first two frames end at 2160 and 4200 from the margin and the next ones start at 2280 and
  // 4320, so 120 stays free between them. The third takes what is left up to the right margin.
  const double frame_left[] = {m, m + 2280, m + 4320};
  const double frame_width[] = {2160, 1920, kSrchFormWidth - 2 * m - 4320};
  for (int i = 0; i < 3; ++i) {
    frames[i] = &f.Add(ui::ControlKind::kFrame, "frameSearchOptions", i);
    frames[i]->Move(frame_left[i], frames_top, frame_width[i], 1320);
  }
  for (int i = 0; i < 3; ++i) {
    // The offsets include the frame's own left and top although the frame is the parent, so moving
    // a frame means moving these with it.
    f.Add(ui::ControlKind::kOptionButton, "optPosition", i, frames[0])
        .Move(m + 120, frames_top + 240 + i * line, 1800, line);
  }
  for (int i = 0; i < 2; ++i) {
    f.Add(ui::ControlKind::kOptionButton, "optDirection", i, frames[1])
        .Move(frame_left[1] + 120, frames_top + 240 + i * line, 1680, line);
  }
  const double marks_left = frame_left[2] + 120;
  f.Add(ui::ControlKind::kCheckBox, "chkSetMarks", ui::kNoIndex, frames[2]).Move(marks_left, frames_top + 240, 1500, line);
  f.Add(ui::ControlKind::kCheckBox, "chkMarkAll", ui::kNoIndex, frames[2]).Move(marks_left, frames_top + 240 + line, 1500, line);
  f.Add(ui::ControlKind::kLabel, "lblProcessing", ui::kNoIndex, frames[2]).Move(marks_left, frames_top + 300 + 2 * line, 1080, line);
  f.Add(ui::ControlKind::kLabel, "lblMarkingCnt", ui::kNoIndex, frames[2]).Move(marks_left + 1080, frames_top + 300 + 2 * line, 900, line);
  const char* buttons[] = {"APP_Search_Button", "APP_ShowMarked_Button", "APP_ShowAll_Button",
                           "APP_ClearMarked_Button", "APP_Cancel_Button"};
  const double buttons_top = kSrchFormHeight - m - dialog::kButtonHeight - 240;
  for (int i = 0; i < 5; ++i) {
    f.Add(ui::ControlKind::kCommandButton, buttons[i])
        .Move(m + i * (kSearchButtonWidth + 60), buttons_top, kSearchButtonWidth, dialog::kButtonHeight);
  }
  // Captions.
  const std::pair<const char*, std::pair<std::int32_t, const char*>> captions[] = {
      {"lblUsing", {1802, "Using Field"}},       {"lblSearch", {2239, "Search For"}},
      {"lblProcessing", {2116, "Processing:"}},  {"chkSetMarks", {2245, "Set Marks"}},
      {"chkMarkAll", {2246, "Mark All"}},        {"APP_ShowMarked_Button", {2248, "Show &Marked"}},
      {"APP_ShowAll_Button", {2249, "Show &All"}}, {"APP_ClearMarked_Button", {2250, "C&lear Marked"}},
      {"APP_Cancel_Button", {1406, "&Cancel"}}};
  for (const auto& [name, text] : captions) f.Item(name).Set(ui::props::kCaption, Text(text.first, text.second));
  f.Item("APP_Search_Button").Set(ui::props::kCaption, search_caption);
  frames[0]->Set(ui::props::kCaption, Text(1920, "Starting Position"));
  frames[1]->Set(ui::props::kCaption, Text(1921, "Direction"));
  frames[2]->Set(ui::props::kCaption, Text(1922, "Mark Options"));
  const std::pair<std::int32_t, const char*> positions[] = {{2240, "Current"}, {2241, "Beginning"}, {2242, "End"}};
  for (int i = 0; i < 3; ++i) f.Item("optPosition", i).Set(ui::props::kCaption, Text(positions[i].first, positions[i].second));
  f.Item("optDirection", 0).Set(ui::props::kCaption, Text(2243, "Forwards"));
  f.Item("optDirection", 1).Set(ui::props::kCaption, Text(2244, "Backwards"));
  // Shown only while mark_all runs.
  for (const char* hidden : {"lblProcessing", "lblMarkingCnt"}) f.Item(hidden).Set(ui::props::kVisible, false);
  // In history mode the mark boxes are out of reach, so a search there only shows what it finds.
  if (bank_.view_mode == kHistory) frames[2]->Set(ui::props::kVisible, false);
  SetFormHelp(f, kSearchHelp);

  // Sets index and text together so that they agree; an index outside the list changes nothing.
  auto choose = [](ui::Control& list, int index) {
    if (index < 0 || index >= static_cast<int>(list.items().size())) return;
    list.Set(ui::props::kListIndex, index);
    list.Set(ui::props::kText, list.items()[static_cast<std::size_t>(index)]);
  };
  auto option = [&](const char* name, int index) { f.Item(name, index).Set(ui::props::kValue, true); };
  // Falls back to Beginning if no button is on, so a caller always gets a valid Position.
  auto position = [&] {
    for (int i = 0; i < 3; ++i)
      if (f.Item("optPosition", i).Get(ui::props::kValue).Bool()) return i;
    return static_cast<int>(kBeginning);
  };
  auto set_position = [&](int p) {
    for (int i = 0; i < 3; ++i) f.Item("optPosition", i).Set(ui::props::kValue, i == p);
  };
  auto backwards = [&] { return f.Item("optDirection", 1).Get(ui::props::kValue).Bool(); };
  auto ticked = [&](const char* name) { return f.Item(name).Get(ui::props::kValue).Int() == 1; };
  auto set_caption = [&](const std::string& text) {
    ui::Control& b = f.Item("APP_Search_Button");
    if (b.Get(ui::props::kCaption).Text() != text) b.Set(ui::props::kCaption, text);
  };
  // Makes the next click a new search instead of a step: the caption returns to Search and the
  // position to the end the direction starts from, End for Backwards and Beginning for Forwards.
  // Handlers that change what is searched for call it.
  auto reset_search_button = [&] {
    set_caption(search_caption);
    set_position(backwards() ? kEnd : kBeginning);
  };
  // A reference or description holding a double quote is searched through
  // the reference key, without the options.
  auto quote_check = [&] {
    const int field = fields.Get(ui::props::kListIndex).Int();
    const bool quoted = (field == kSearchReference || field == kSearchDescription) &&
                        value.Get(ui::props::kText).Text().find('"') != std::string::npos;
    for (ui::Control* frame : frames) frame->Set(ui::props::kEnabled, !quoted);
  };

  // Load.
  fields.items() = SplitList(Text(22701, "Reference,Date,Description,Amount"));
  // "Contains" is not offered here, so a preset operator of 3 from the bar becomes "=" below.
  ops.items() = {"=", ">=", "<="};
  // The direction must be set before the reset, which reads it to choose the starting position.
  option("optDirection", 0);
  reset_search_button();
  // A negative field means no field was handed over, and the dialog opens on the first field and
  // operator.
  if (search_presets.field >= 0) {
    choose(fields, search_presets.field);
    choose(ops, search_presets.op < 3 ? search_presets.op : 0);
    value.Set(ui::props::kText, search_presets.value);
  } else {
    choose(fields, 0);
    choose(ops, 0);
  }
  // Used up, so that the next opening does not repeat this one's values.
  search_presets = SearchPresets{};
  quote_check();

  // The grid's record when the dialog opened, to which Show All returns after reloading. If it
  // cannot be read it stays empty, and Show All then skips the move.
  Value bookmark;
  try {
    bookmark = ds("dsQMTRHD").RecordBookMark();
  } catch (const ui::UiException&) {
    errors().Clear();
  }

  // The controls' changes.
  fields.On(ui::events::kClick, [&](ui::Event&) {
    reset_search_button();
    quote_check();
  });
  ops.On(ui::events::kClick, [&](ui::Event&) { reset_search_button(); });
  value.On(ui::events::kChange, [&](ui::Event&) {
    reset_search_button();
    quote_check();
  });
  value.On(ui::events::kLostFocus, [&](ui::Event&) { quote_check(); });
  finder.On(ui::events::kClick, [&](ui::Event&) {
    if (PickSearchValue(fields.Get(ui::props::kListIndex).Int(), value)) {
      reset_search_button();
      quote_check();
    }
  });
  for (const char* box : {"chkSetMarks", "chkMarkAll"}) {
    f.Item(box).On(ui::events::kClick, [&](ui::Event&) { reset_search_button(); });
  }
  for (int i = 0; i < 3; ++i) {
    // Beginning goes with Forwards and End with Backwards; Current leaves the direction as it is.
    f.Item("optPosition", i).On(ui::events::kClick, [&, i](ui::Event&) {
      if (i == kBeginning) option("optDirection", 0);
      if (i == kEnd) option("optDirection", 1);
    });
  }
  for (int i = 0; i < 2; ++i) {
    // The counterpart of the position handler: with Beginning on, a click on Backwards moves the
    // position to End, and the reverse for Forwards. Current stays, so the user can turn round at
    // the match found last.
    f.Item("optDirection", i).On(ui::events::kClick, [&, i](ui::Event&) {
      if (i == 0 && position() == kEnd) set_position(kBeginning);
      if (i == 1 && position() == kBeginning) set_position(kEnd);
    });
  }

  ui::DataSource& mark = ds("dsQMTRHD_Mark");
  // The grid moved to the mark source's record.
  auto show_found = [&] {
    // The reference and the uniquifier together identify the entry. The row is read only if
    // SelectEntry reports success.
    if (SelectEntry(mark.FieldValue(QM_FIELD(QMTRHD, REFERENCE)).Text(),
                    mark.FieldValue(QM_FIELD(QMTRHD, UNIQUIFIER)).Text())) {
      grid().ReadRow(grid().current_row());
    }
  };
  auto mark_found = [&] {
    if (view_only_ || bank_inactive_) return;
    try {
      // A record already marked is not written again, but the grid still moves to it.
      if (mark.FieldValue(QM_FIELD(QMTRHD, SWMARKED)).Int() != 1 &&
          mark.Put(QM_FIELD(QMTRHD, SWMARKED), Value(1), true))
        mark.Update();
      show_found();
    } catch (const ui::UiException&) {
      errors().Clear();
      grid().Set(ui::props::kRedraw, true);
      messages().ShowErrorMsg("", 22403);
    }
  };
  // Every match from the current one on is marked; only the newly marked
  // count.
  auto mark_all = [&] {
    if (view_only_ || bank_inactive_) return;
    f.Item("lblProcessing").Set(ui::props::kVisible, true);
    f.Item("lblMarkingCnt").Set(ui::props::kVisible, true);
    try {
      // Starts with the record the search has just found, so that one is marked too, and runs to
      // the last match in the chosen direction without wrapping. With five matches of which two
      // are already marked, the count ends at 3.
      for (bool found = true; found; found = backwards() ? mark.GoPrev() : mark.GoNext()) {
        if (mark.FieldValue(QM_FIELD(QMTRHD, SWMARKED)).Int() != 1) {
          if (!mark.Put(QM_FIELD(QMTRHD, SWMARKED), Value(1), true)) break;
          mark.Update();
          ++marked_count_;
          f.Item("lblMarkingCnt").Set(ui::props::kCaption, std::to_string(marked_count_));
        }
        // DoEvents lets clicks be handled between records; without it the user could not cancel
        // until the loop had ended. A marking_pause, if set, is called in its place.
        if (marking_pause) {
          marking_pause();
        } else {
          desktop().DoEvents();
        }
        // The flag is cleared as it is obeyed, so it cannot stop the next run. Marks already
        // written stay.
        if (cancel_marking) {
          cancel_marking = false;
          break;
        }
      }
    } catch (const ui::UiException&) {
      errors().Clear();
      messages().ShowErrorMsg("", 22403);
    }
    // Runs after a cancel or an error too, since some marks may already have been written.
    RequeryGrid();
    // The form may have been closed during a pause, so its labels are touched only while it is
    // loaded.
    if (f.loaded()) {
      f.Item("lblProcessing").Set(ui::props::kVisible, false);
      f.Item("lblMarkingCnt").Set(ui::props::kVisible, false);
    }
  };
  auto nothing_found = [&] {
    messages().ShowInfoMsg("", 22405);
    set_caption(AppText(22419, "&Search"));
    set_position(backwards() ? kEnd : kCurrent);
  };
  // Mark All takes precedence over Set Marks and ends with the button ready for a new search.
  // Otherwise the button turns into Find Next or Find Previous and the position becomes Current,
  // so that the next click steps on from this match.
  auto after_find = [&] {
    const bool set_marks = ticked("chkSetMarks"), all = ticked("chkMarkAll");
    if (all) {
      mark_all();
      set_caption(search_caption);
      set_position(backwards() ? kEnd : kBeginning);
      return;
    }
    if (set_marks) {
      mark_found();
    } else {
      show_found();
    }
    set_caption(backwards() ? AppText(22418, "&Find Previous") : AppText(22417, "&Find Next"));
    set_position(kCurrent);
  };
  // A reference holding a double quote: the bank's rows of that reference
  // in the reference key's order, taken when dated in the mode's range.
  auto search_by_reference_key = [&](const std::string& reference) {
    const DisplayedRange range = ShownRange(bank_);
    // The browse below filters on bank and reference only, so the date and status limits are
    // tested record by record here. An unreadable date or an unknown mode takes nothing.
    auto taken = [&] {
      core::Date d;
      if (core::DateParse(mark.FieldValue(QM_FIELD(QMTRHD, DATE)).Text(), &d) != 0) return false;
      const int status = mark.FieldValue(QM_FIELD(QMTRHD, RECONCILED)).Int();
      switch (bank_.view_mode) {
        case kCashBook:
        case kHistory:
          return !(d < range.from) && !(range.to < d);
        case kBankStatement:
          // Status 1 counts only when dated within the range, other statuses from 19800101 up to
          // the range's end. For a range of 1 to 31 March, an entry of 10 February is passed over
          // with status 1 but taken with status 2.
          return (status != 1 && !(d < core::Date{19800101}) && !(range.to < d)) ||
                 (status != 3 && !(d < range.from) && !(range.to < d));
        default:
          return false;
      }
    };
    try {
      mark.Set(ui::props::kOrder, kReferenceKey);
      // Recording this filter in browsed makes a later ordinary search see a different one and
      // browse afresh, instead of stepping through these rows.
      browsed = framework::TextCondition(QM_FIELD(QMTRHD, BANKCODE), "=", bank_.bank_code) +
                " AND " + framework::TextCondition(QM_FIELD(QMTRHD, REFERENCE), "=", reference);
      mark.Browse(browsed, true);
      bool any = false;
      for (bool found = mark.GoTop(); found; found = mark.GoNext()) {
        if (!taken()) continue;
        any = true;
        if (ticked("chkMarkAll") || ticked("chkSetMarks")) {
          if (mark.FieldValue(QM_FIELD(QMTRHD, SWMARKED)).Int() != 1 &&
              mark.Put(QM_FIELD(QMTRHD, SWMARKED), Value(1), true)) {
            mark.Update();
            ++marked_count_;
          }
        }
        // Without Mark All the first row taken ends the search.
        if (!ticked("chkMarkAll")) break;
      }
      if (!any) {
        nothing_found();
        return;
      }
      show_found();
    } catch (const ui::UiException& e) {
      errors().Clear();
      messages().ShowInfoMsg("", 22423, Value(e.error().description));
    }
  };
  auto search_transactions = [&] {
    const int field = fields.Get(ui::props::kListIndex).Int();
    const int op = ops.Get(ui::props::kListIndex).Int();
    const std::string typed = value.Get(ui::props::kText).Text();
    if (field == kSearchReference && typed.find('"') != std::string::npos) {
      search_by_reference_key(RightAligned(typed, 12));
      return;
    }
    // No condition can come back for the typed value, which is reported like a search without a
    // match.
    const auto condition = QuickSearchCondition(field, op < 0 ? 0 : op, typed);
    if (!condition) {
      nothing_found();
      return;
    }
    const auto marked = [](int n) {
      return framework::Condition(QM_FIELD(QMTRHD, SWMARKED), "=", n);
    };
    // The condition is appended with no joining word here, so the AND must come from one of the
    // two texts. The last part admits marked and unmarked entries alike.
    const std::string filter = InsertBankCode(BuildGridFilter(bank_, false), bank_.bank_code) +
                               condition->text + " AND (" + marked(0) + " OR " + marked(1) + ")";
    bool found = false;
    try {
      mark.Set(ui::props::kOrder, condition->order);
      const int from = position();
      // Stepping is possible only while the source still holds this very filter. It wraps: going
      // forwards from the third of three matches, GoNext fails and GoTop finds the first. A single
      // match is therefore found again on each click.
      if (from == kCurrent && filter == browsed) {
        found = backwards() ? (mark.GoPrev() || mark.GoBottom()) : (mark.GoNext() || mark.GoTop());
      } else {
        mark.Browse(filter, true);
        browsed = filter;
        // With a changed filter there is no current match, so Current acts as Beginning when going
        // forwards and as End when going backwards.
        found = from == kEnd || (from == kCurrent && backwards()) ? mark.GoBottom() : mark.GoTop();
      }
    } catch (const ui::UiException& e) {
      errors().Clear();
      messages().ShowInfoMsg("", 22423, Value(e.error().description));
      return;
    }
    if (!found) {
      nothing_found();
      return;
    }
    after_find();
  };

  f.Item("APP_Search_Button").On(ui::events::kClick, [&](ui::Event&) {
    // While a date filter is active, a date outside it is refused before searching: with a filter
    // of 1 to 31 March, 5 April only brings the message. Text that does not parse as a date passes
    // on to the search.
    if (fields.Get(ui::props::kListIndex).Int() == kSearchDate && filter_dates_active_) {
      core::Date d;
      if (core::DateParse(host::core::TrimmedBlanksBothEnds(value.Get(ui::props::kText).Text()), &d) == 0 &&
          (d < filter_choices_.from || filter_choices_.to < d)) {
        messages().ShowErrorMsg("", 22722);
        return;
      }
    }
    // Only Mark All handles events in the middle of its work, so only then does closing need the
    // question.
    processing = ticked("chkMarkAll");
    search_transactions();
    processing = false;
  });
  f.Item("APP_ShowMarked_Button").On(ui::events::kClick, [&](ui::Event&) {
    reset_search_button();
    ShowMarked();
  });
  f.Item("APP_ShowAll_Button").On(ui::events::kClick, [&](ui::Event&) {
    reset_search_button();
    LoadGrid();
    try {
      // Failure to return to the record is cleared, and the reloaded grid stays where it is.
      if (!bookmark.Text().empty()) grid().GoToBookMark(bookmark);
    } catch (const ui::UiException&) {
      errors().Clear();
    }
  });
  f.Item("APP_ClearMarked_Button").On(ui::events::kClick, [&](ui::Event&) {
    reset_search_button();
    // Set around the clearing so that closing the form meanwhile asks first.
    processing = true;
    ClearMarked();
    processing = false;
    LoadGrid();
  });
  f.Item("APP_Cancel_Button").On(ui::events::kClick, [&](ui::Event&) { f.Unload(); });
  // An idle dialog closes without a question. During marking, any answer but Yes refuses the close
  // through args[0]; Yes lets the form go and sets the flag that mark_all checks after each
  // record.
  f.On(ui::events::kQueryUnload, [&](ui::Event& e) {
    if (!processing) return;
    if (messages().AskYesNo(AppText(22721, "Are you sure you want to cancel?"),
                            f.Get(ui::props::kCaption).Text()) != ui::kAnswerYes) {
      e.args[0] = 1;
      return;
    }
    cancel_marking = true;
  });
  // The return value carries no result: it is false however the dialog was closed.
  ShowDialog(f, {});
  return false;
}

}  // namespace screens::reconciliation
