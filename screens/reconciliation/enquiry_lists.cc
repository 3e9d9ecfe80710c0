// The working half of the Transaction Enquiry screen: the search row, the
// current and history lists (their texts and colours in enquiry_cells.cc), Include History,
// Details, Clear, the arrangement of frames and lists, and Select with its
// grid options dialog. Everything here reads; only Select writes, and only
// the one user preference the matching editor reads back.
#include <algorithm>
#include <string>
#include <vector>

#include "QMHSHD/layout.h"
#include "QMTRHD/layout.h"
#include "enquiry_columns.h"
#include "enquiry_screen.h"
#include "screens/framework/field_names.h"
#include "grid_filter.h"
#include "host/services/session.h"
#include "host/ui/field_edit.h"
#include "host/ui/names.h"
#include "reconciliation_screen.h"

namespace screens::reconciliation {

namespace ui = host::ui;
using ui::Value;
using namespace enquiry_columns;

namespace {

// The current list's view and the history's, which numbers the header's
// fields alike.
namespace trhd = qm::transactions::QMTRHD;
namespace hshd = qm::transactions::QMHSHD;

// A list column: field, caption (screen library string and fallback; 0:
// the fallback alone), width in twips, shown, alignment.
struct EnquiryColumn {
  const char* field;
  std::int32_t caption;
  const char* fallback;
  double width;
  bool shown;
  int alignment;
};
// The row order is the order in which BuildLists binds the fields. Widths and captions are then
// set by field name, so a new column needs its one row here and no index elsewhere. A caption
// number of 0 skips the library, as with the status column's plain "S".
constexpr EnquiryColumn kCurrentColumns[] = {
    {QM_FIELD(trhd, PLINREF), 2521, "Bank Reference", 1300, true, ui::kAlignLeft},
    {QM_FIELD(trhd, REFERENCE), 2000, "Ref/Chq Number", 1500, true, ui::kAlignRight},
    {QM_FIELD(trhd, DATE), 2001, "Date", 1200, true, ui::kAlignLeft},
    {QM_FIELD(trhd, TEXTDESC), 2002, "Description", 2200, true, ui::kAlignLeft},
    {QM_FIELD(trhd, BANKAMOUNT), 2003, "Amount", 1300, true, ui::kAlignRight},
    {kEnquiryStatus, 0, "S", 345, true, ui::kAlignCenter},
    {QM_FIELD(trhd, RECONAMNT), 2005, "Reconciled Amount", 1500, true, ui::kAlignRight},
    {kEnquiryVariance, 2006, "Variance", 1200, true, ui::kAlignRight},
    {QM_FIELD(trhd, COMMENTS), 2007, "Comments", 1500, false, ui::kAlignLeft},
    // What the cells and commands read, not shown.
    {QM_FIELD(trhd, SWMARKED), 0, "", 300, false, ui::kAlignLeft},
    {QM_FIELD(trhd, UNIQUIFIER), 0, "", 0, false, ui::kAlignLeft},
};
// This list has no status or variance column, and EnquiryMarkedColumn names fields for the current
// list alone. The last two rows carry no caption and no width because they are bound to be read,
// not seen.
constexpr EnquiryColumn kHistoryColumns[] = {
    {QM_FIELD(hshd, REFERENCE), 2000, "Ref/Chq Number", 1650, true, ui::kAlignRight},
    {QM_FIELD(hshd, DATE), 2001, "Date", 1500, true, ui::kAlignLeft},
    {QM_FIELD(hshd, TEXTDESC), 2002, "Description", 2250, true, ui::kAlignLeft},
    {QM_FIELD(hshd, BANKAMOUNT), 2003, "Amount", 1500, true, ui::kAlignRight},
    {QM_FIELD(hshd, RECONAMNT), 2005, "Reconciled Amount", 1650, false, ui::kAlignRight},
    {QM_FIELD(hshd, COMMENTS), 2007, "Comments", 1500, false, ui::kAlignLeft},
    {QM_FIELD(hshd, PERIOD), 0, "Period", 900, false, ui::kAlignLeft},
    {QM_FIELD(hshd, FISCYR), 0, "Fiscal Year", 1200, false, ui::kAlignLeft},
    {QM_FIELD(hshd, UNIQUIFIER), 0, "", 0, false, ui::kAlignLeft},
    {QM_FIELD(hshd, BT2GLCURSR), 0, "", 0, false, ui::kAlignLeft},
};

// The search fields by list position: field, value box width, finder
// columns (field numbers of QM0018), the finder's returned field and the
// key the finder lists in.
struct EnquirySearchRow {
  const char* field;
  double width;
  std::vector<std::int32_t> finder_columns;
  // The field number whose value the finder hands back to the search box. In each row it is also
  // the first display column, so the user sees first what will be filled in.
  std::int32_t returned;
  std::int32_t order;
};
// A row's position is its meaning: it must match the kSearch constants and the order of the
// captions that InitEnquiry splits into lSearchField ("Reference,Date,Description,Amount").
// Reordering one of the three without the others would search a different field from the one
// displayed.
const EnquirySearchRow kEnquirySearchFields[] = {
    {QM_FIELD(trhd, REFERENCE), 2000, {trhd::REFERENCE, trhd::TEXTDESC, trhd::DATE, trhd::MISCCODE, trhd::BANKAMOUNT}, trhd::REFERENCE, 0},
    {QM_FIELD(trhd, DATE), 2000, {trhd::DATE, trhd::REFERENCE, trhd::TEXTDESC, trhd::MISCCODE, trhd::BANKAMOUNT}, trhd::DATE, 2},
    {QM_FIELD(trhd, TEXTDESC), 3000, {trhd::TEXTDESC, trhd::REFERENCE, trhd::DATE, trhd::MISCCODE, trhd::BANKAMOUNT}, trhd::TEXTDESC, 3},
    {QM_FIELD(trhd, BANKAMOUNT), 2500, {trhd::BANKAMOUNT, trhd::REFERENCE, trhd::TEXTDESC, trhd::DATE, trhd::MISCCODE}, trhd::BANKAMOUNT, 4},
};
// The history finder lists the bank's history headers and gives their
// reference.
const std::vector<std::int32_t> kHistoryFinderColumns = {hshd::REFERENCE, hshd::DATE, hshd::TEXTDESC,
                                                         hshd::BANKAMOUNT};

// The column a sort marker names (null: none).
const char* EnquiryMarkedColumn(std::int16_t marker) {
  // A marker outside these cases, such as one no column stands for, gives null, and
  // SetColumnCaptions then stars no caption and leaves the current column alone.
  switch (marker) {
    case kSortReference:
      return QM_FIELD(trhd, REFERENCE);
    case kSortDate:
      return QM_FIELD(trhd, DATE);
    case kSortDescription:
      return QM_FIELD(trhd, TEXTDESC);
    case kSortAmount:
      return QM_FIELD(trhd, BANKAMOUNT);
    case kSortStatus: return kEnquiryStatus;
    case kSortReconciled:
      return QM_FIELD(trhd, RECONAMNT);
    default: return nullptr;
  }
}

// The array is taken by reference so that its length is deduced; the two tables differ in length
// and share this one function. The result keeps the table's order.
template <std::size_t N>
std::vector<std::string> EnquiryFields(const EnquiryColumn (&columns)[N]) {
  std::vector<std::string> out;
  for (const EnquiryColumn& c : columns) out.push_back(c.field);
  return out;
}

// Returns a position that is valid in kEnquirySearchFields whatever the list box holds. With
// nothing chosen (a negative index) or an index past the last row, it falls back to 0, the
// reference, so callers may index the table without a check of their own.
int EnquirySearchIndex(ui::Control& list) {
  const int index = list.Get(ui::props::kListIndex).Int();
  return index >= 0 && index < static_cast<int>(std::size(kEnquirySearchFields)) ? index : 0;
}

// The grid-locate choice, one for the process: the dialog's close box
// keeps the one before.
EnquiryGrid g_grid_choice = kGridNone;

}  // namespace

// Reads the process-wide choice, so the answer outlives the screen that set it and is kGridNone
// until a dialog has been closed with its button.
EnquiryGrid EnquiryScreen::grid_choice() { return g_grid_choice; }

// Creates both frames and lists and sets current_ and history_, so WireLists, LayoutLists and the
// list accessors work only after it. The data sources must exist already, because the lists are
// bound to them here. The positions are starting values: Build ends with LayoutLists, which
// computes them afresh.
void EnquiryScreen::BuildLists() {
  ui::Form& f = control();
  ui::Control& current = f.Add(ui::ControlKind::kFrame, "frameCurrent");
  current.Move(120, 1260, 11215, 5700);
  current_ = &f.Make<ui::ViewGrid>("avlcQMTRHD", ui::kNoIndex, &current);
  current_->Move(240, 1500, 10800, 5300);
  // The fields come from the same table that the loop below walks, so each Column lookup by name
  // finds a column that was bound.
  current_->Bind(&ds("dsQMTRHD"), EnquiryFields(kCurrentColumns));
  ui::Control& history = f.Add(ui::ControlKind::kFrame, "frameHistory");
  history.Move(120, 4250, 11120, 2790);
  history_ = &f.Make<ui::ViewGrid>("avlcQMHSHD", ui::kNoIndex, &history);
  history_->Move(240, 4490, 10700, 2400);
  history_->Bind(&ds("dsQMHSHD"), EnquiryFields(kHistoryColumns));
  for (const EnquiryColumn& c : kCurrentColumns) {
    ui::GridColumn& column = current_->Column(c.field);
    column.visible = c.shown;
    column.editable = false;
    column.width = c.width;
    column.alignment = c.alignment;
  }
  for (const EnquiryColumn& c : kHistoryColumns) {
    ui::GridColumn& column = history_->Column(c.field);
    column.visible = c.shown;
    column.editable = false;
    column.width = c.width;
    column.alignment = c.alignment;
  }
}

// Connects the lists and their data sources to the handlers. It needs the pointers that BuildLists
// sets, and Build calls it once; a second call would go through the same registrations again.
void EnquiryScreen::WireLists() {
  current_->On(ui::events::kCellText, [this](ui::Event& e) { CurrentCellText(e); });
  current_->On(ui::events::kCellFormat, [this](ui::Event& e) { CurrentCellFormat(e); });
  history_->On(ui::events::kCellText, [this](ui::Event& e) { HistoryCellText(e); });
  history_->On(ui::events::kCellFormat, [this](ui::Event& e) { HistoryCellFormat(e); });
  current_->On(ui::events::kCellControl, [this](ui::Event& e) { AmountCellControl(false, e); });
  history_->On(ui::events::kCellControl, [this](ui::Event& e) { AmountCellControl(true, e); });
  current_->On(ui::events::kDblClick, [this](ui::Event&) { ShowDetails(false); });
  // After a history row's details the current list is refreshed as well. A failure of that refresh
  // is dropped, since the details have been dealt with by then.
  history_->On(ui::events::kDblClick, [this](ui::Event&) {
    ShowDetails(true);
    try {
      current_list().Refresh();
    } catch (const ui::UiException&) {
      errors().Clear();
    }
  });
  // The lists only look: no row is added or deleted through them (the
  // Delete key included).
  for (const char* name : {"dsQMTRHD", "dsQMHSHD"}) {
    ds(name).On(ui::events::kOnRecordChanging, [](ui::Event& e) {
      // Slot 0 carries the reason and slot 1 takes the refusal, so both must be there before
      // either is touched. Changes with other reasons pass unhindered.
      if (e.args.size() < 2) return;
      const std::int32_t reason = e.args[0].Int();
      if (reason == ui::kReasonInsert || reason == ui::kReasonDelete) e.args[1] = 1;
    });
  }
  for (ui::ViewGrid* list : {current_, history_}) {
    // Setting the key code to 0 swallows Delete and Insert before the list acts on them. The
    // record handler above refuses the same two changes at the data source, so the rule holds for
    // either route.
    list->On(ui::events::kKeyPress, [](ui::Event& e) {
      if (!e.args.empty() && (e.args[0].Int() == ui::kKeyDelete || e.args[0].Int() == ui::kKeyInsert))
        e.args[0] = 0;
    });
  }
  // Select's visibility depends on the row, so it is worked out again when a record has been
  // brought in, not on other record events such as a field change.
  ds("dsQMTRHD").On(ui::events::kOnRecordChanged, [this](ui::Event& e) {
    if (!e.args.empty() && ui::RecordBroughtIn(e.args[0].Int())) TransactionRecordRead();
  });
}

// ---- The search row

void EnquiryScreen::SearchFieldChosen(bool first_column_unformatted) {
  ui::Form& f = control();
  // Fits the value box to the chosen search field: width, operators, finder, bound field and
  // decimals. The index comes from the list box through the bounded lookup, so the row reference
  // is valid even when nothing is chosen.
  const int index = EnquirySearchIndex(f.Item("lSearchField"));
  const EnquirySearchRow& row = kEnquirySearchFields[index];
  auto& value = static_cast<ui::FieldEditControl&>(f.Item("fecQMTRHD_SEARCH"));
  try {
    // What was typed for the former field must not be carried into the new one, so the text is
    // emptied before the box is bound again and once more at the end.
    value.Set(ui::props::kText, std::string());
    value.Move(value.Left(), value.Top(), row.width, value.Height());
    // "Contains" only for the text fields, always the fourth operator.
    ui::Control& ops = f.Item("lOperator");
    // Going from Description to Date with "Contains" chosen: the list has four operators, is cut
    // to three, and index 3 no longer exists, so the choice falls back to 0, "=". Going from Date
    // to Amount finds three already and changes nothing. The size checks keep "Contains" from
    // being added twice.
    const bool text_field = index == kSearchReference || index == kSearchDescription;
    if (text_field && ops.items().size() == 3) {
      ops.items().push_back(Text(2232, "Contains"));
    } else if (!text_field && ops.items().size() > 3) {
      ops.items().resize(3);
      if (ops.Get(ui::props::kListIndex).Int() > 2) {
        ops.Set(ui::props::kListIndex, 0);
        ops.Set(ui::props::kText, ops.items().front());
      }
    }
    ui::Finder& finder = value.finder();
    // Assigned afresh on each call, so the unformatted reference inserted below does not pile up.
    // With it, a reference search shows six columns instead of five; the returned field stays the
    // same.
    finder.DisplayFieldIDs = row.finder_columns;
    if (first_column_unformatted && index == kSearchReference) {
      finder.DisplayFieldIDs.insert(finder.DisplayFieldIDs.begin(), trhd::UNFMTREF);
    }
    finder.ReturnFieldIDs = {row.returned};
    finder.ViewID = trhd::kRotoId;
    value.Bind(&ds("dsQMBANKZQ_SEARCH"), row.field);
    // Amounts are typed in the bank's currency.
    if (index == kSearchAmount && ds("dsQMBANKZQ_SEARCH").active()) value.SetDecimals(bank_decimals_);
    else if (ds("dsQMBANKZQ_SEARCH").active()) value.SetDecimals(-1);
    value.Set(ui::props::kText, std::string());
  } catch (const ui::UiException&) {
    errors().Clear();
  }
}

void EnquiryScreen::FinderOpening(const char* name, ui::Event&) {
  ui::Form& f = control();
  auto& box = static_cast<ui::FieldEditControl&>(f.Item(name));
  const int index = EnquirySearchIndex(f.Item("lSearchField"));
  ui::Finder& finder = box.finder();
  // The finder is limited to the loaded bank. The filter takes the code without its padding, while
  // the key value below uses bank_code_ as it stands, padded to twelve characters by LoadBank.
  finder.Filter = ui::FilterEquals(QM_FIELD(trhd, BANKCODE), host::core::TrimmedBlanksBothEnds(bank_code_));
  finder.InitKeyType = 3;  // the list starts at the bank and the value typed
  finder.InitKeyValue = {Value(bank_code_), Value(box.Get(ui::props::kText).Text())};
  finder.Order = kEnquirySearchFields[index].order;
  // The name is turned into a string so that the text is compared, not the two pointers. The
  // history box needs its own view, columns and returned field, which replace the settings made
  // for the transaction finder.
  if (std::string(name) == "fecQMHSHD_SEARCH") {
    finder.ViewID = hshd::kRotoId;
    finder.DisplayFieldIDs = kHistoryFinderColumns;
    finder.ReturnFieldIDs = {hshd::REFERENCE};
  }
}

// The search: the bank's rows narrowed by the search row, in both lists
// when history is included.
void EnquiryScreen::Search() {
  // No bank has been loaded, so there is nothing to search within; lists and buttons stay as they
  // are.
  if (last_bank_.empty()) return;
  ui::Form& f = control();
  const int field = EnquirySearchIndex(f.Item("lSearchField"));
  // The operator is passed on as its position in the list, so the order of the operators filled in
  // by InitEnquiry must agree with the constants, kAtMost among them.
  const int op = f.Item("lOperator").Get(ui::props::kListIndex).Int();
  const std::string value = f.Item("fecQMTRHD_SEARCH").Get(ui::props::kText).Text();
  const auto filter = BuildEnquiryFilter(bank_code_, field, op, value);
  if (!filter) {
    // A date or amount that does not parse searches nothing.
    current_list().ClearRows();
    if (history_included_) history_list().ClearRows();
    SetFound(false);
    return;
  }
  // Rows are browsed upwards except for kAtMost, which browses downwards. Both lists use the same
  // direction.
  const bool ascending = op != kAtMost;
  ui::DataSource& rows = ds("dsQMTRHD");
  bool found = false;
  Value bookmark;
  try {
    rows.RecordClear();
    // A negative order means the filter asks for no particular key, and the data source keeps the
    // one it has.
    if (filter->order >= 0) rows.Set(ui::props::kOrder, filter->order);
    rows.Browse(filter->text, ascending);
    found = rows.GoTop();
    // The bookmark is taken while the first row is still the current record. The list refresh
    // below may move the record, and the bookmark then brings the list back to the first row
    // found.
    if (found) bookmark = rows.RecordBookMark();
  } catch (const ui::UiException&) {
    // A first record that cannot be read is not found: nothing would be
    // there to show details of or to select.
    errors().Clear();
    found = false;
  }
  // The current transactions alone decide the three buttons; rows found in history do not enable
  // them.
  SetFound(found);
  if (history_included_) {
    ui::DataSource& past = ds("dsQMHSHD");
    try {
      past.RecordClear();
      if (filter->order >= 0) past.Set(ui::props::kOrder, filter->order);
      past.Browse(filter->text, ascending);
      // Drawing is held back while the list fills. The catch block turns it on again too, or a
      // failed refresh would leave the list frozen.
      history_list().Set(ui::props::kRedraw, false);
      history_list().Refresh();
      history_list().Set(ui::props::kRedraw, true);
      // History takes the focus first, and the current list takes it over further down when it has
      // found something. History therefore keeps the focus only when the current search came up
      // empty.
      if (!history_list().Empty()) f.SetFocus(history_list());
    } catch (const ui::UiException&) {
      errors().Clear();
      history_list().Set(ui::props::kRedraw, true);
    }
  }
  try {
    current_list().Set(ui::props::kRedraw, false);
    if (found) {
      current_list().Refresh();
    } else {
      current_list().ClearRows();
    }
    current_list().Set(ui::props::kRedraw, true);
    if (found) {
      current_list().GoToBookMark(bookmark);
      f.SetFocus(current_list());
    }
  } catch (const ui::UiException&) {
    errors().Clear();
    current_list().Set(ui::props::kRedraw, true);
  }
}

// Select, Details and Clear are enabled together because each needs a row. Whether Select is
// visible is a separate matter, settled by BankRecordRead and TransactionRecordRead.
void EnquiryScreen::SetFound(bool found) {
  Enable("APP_Select_Button", found);
  Enable("App_Details_Button", found);
  Enable("APP_Clear_Button", found);
}

// Empties the lists and disables their buttons but keeps the bank and the search row, so Go can
// search again at once. History is skipped when not included, as SetIncludeHistory has emptied it
// on switching off.
void EnquiryScreen::ClearLists() {
  current_list().ClearRows();
  if (history_included_) history_list().ClearRows();
  SetFound(false);
}

void EnquiryScreen::SetIncludeHistory(bool included) {
  // Set before LayoutLists runs, which reads it to decide whether the two lists share the height.
  // Switching history on shows an empty list until the next search fills it; switching it off
  // empties the list, so old rows do not reappear later.
  history_included_ = included;
  if (included) {
    SetShown("frameHistory", true);
    Enable("fecQMHSHD_SEARCH", true);
  } else {
    history_list().ClearRows();
    SetShown("frameHistory", false);
    Enable("fecQMHSHD_SEARCH", false);
  }
  LayoutLists();
}

// Captions are rebuilt from the tables on each call, so a star from the former bank's marker
// disappears by itself. With kSortDate as the marker, "Date" becomes "* Date". LoadBank calls this
// after ReadSortMarker for that reason.
void EnquiryScreen::SetColumnCaptions() {
  ui::ViewGrid& list = current_list();
  const char* marked = EnquiryMarkedColumn(sort_marker_);
  for (const EnquiryColumn& c : kCurrentColumns) {
    std::string caption = c.caption != 0 ? Text(c.caption, c.fallback) : std::string(c.fallback);
    if (marked != nullptr && std::string(marked) == c.field) caption = "* " + caption;
    list.Column(c.field).caption = caption;
  }
  // The marked column is the list's current one.
  if (marked != nullptr && list.ColumnOf(marked) != 0)
    list.Set(ui::props::kCol, list.ColumnOf(marked));
  for (const EnquiryColumn& c : kHistoryColumns) {
    history_list().Column(c.field).caption =
        c.caption != 0 ? Text(c.caption, c.fallback) : std::string(c.fallback);
  }
}

// ---- Details

void EnquiryScreen::ShowDetails(bool history) {
  ui::ViewGrid& list = history ? history_list() : current_list();
  // A row number below 1 is no data row, so a double click there, or in an empty list, opens
  // nothing.
  if (list.Empty() || list.current_row() < 1) return;
  try {
    ui::DataSource& rows = ds(history ? "dsQMHSHD" : "dsQMTRHD");
    // One set of field names serves both sources, because the history view names these header
    // fields alike. The last argument tells DetailsKey which of the two kinds of transaction the
    // key is for.
    const std::string key = DetailsKey(
        bank_code_, rows.FieldValue(QM_FIELD(trhd, REFERENCE)).Text(),
        host::core::TrimmedBlanksBothEnds(rows.FieldValue(QM_FIELD(trhd, UNIQUIFIER)).Text()), history);
    std::string handle, code_base, target;
    main().LaunchUI("QM6600", key, control().window(), &handle, &code_base, &target);
  } catch (const ui::UiException&) {
    errors().Clear();
  }
}

// ---- Arrangement

void EnquiryScreen::LayoutLists() {
  // Computes all positions from the window's size and whether history is shown. The lists are
  // placed in form coordinates, not relative to their frames, hence the added Left and Top. The
  // max calls keep sizes from going negative in a very small window.
  ui::Form& f = control();
  const double w = f.Get(ui::props::kScaleWidth).Number();
  const double h = f.Get(ui::props::kScaleHeight).Number();
  ui::Control& current = f.Item("frameCurrent");
  ui::Control& history = f.Item("frameHistory");
  ui::Control& close = f.Item(framework::kCloseButton);
  ui::Control& clear = f.Item("APP_Clear_Button");
  const double current_width = std::max(0.0, w - 230);
  const double history_width = std::max(0.0, w - 325);
  // At the built height of 7680 with a button height of 360, the button row is at 7680 - 360 - 105
  // = 7215.
  const double close_top = std::max(0.0, h - close.Height() - 105);
  const double close_left = std::max(0.0, history.Left() + history_width + 80 - close.Width());
  close.Move(close_left, close_top, close.Width(), close.Height());
  clear.Move(std::max(0.0, close_left - 50 - clear.Width()), close_top, clear.Width(), clear.Height());
  const bool shown = history_included_;
  // At height 7680 with history, each frame gets (7680 - 2100) / 2 = 2790, and history starts at
  // 1260 + 2790 + 200 = 4250, ending at 7040, above the buttons. Without history the one frame
  // gets 7215 - 1450 = 5765. The minimum of 600 leaves 170 for the list inside.
  const double current_height = std::max(600.0, shown ? (h - 2100) / 2 : close_top - 1450);
  current.Move(current.Left(), current.Top(), current_width, current_height);
  const double list_height = std::max(0.0, current_height - 430);
  current_->Move(current.Left() + 120, current.Top() + 240,
                 std::max(0.0, current_width - current.Left() - 200), list_height);
  if (shown) {
    const double top = current.Top() + current_height + 200;
    history.Move(history.Left(), top, history_width, current_height);
    history_->Move(history.Left() + 120, top + 240,
                   std::max(0.0, history_width - history.Left() - 200), list_height);
  }
  // Select is moved before PlaceDetails is called, since that takes the place of Details from
  // Select's left edge and width.
  ui::Control& select = f.Item("APP_Select_Button");
  select.Move(current.Left(), close_top, select.Width(), select.Height());
  ui::Control& details = f.Item("App_Details_Button");
  details.Move(details.Left(), close_top, details.Width(), details.Height());
  PlaceDetails();
}

// ---- Selection

void EnquiryScreen::TransactionRecordRead() {
  // With no object key, or on a bank other than the one asked for, Select is left to
  // BankRecordRead. Otherwise it is shown for a row that has a reference or a bank reference, as
  // one of them is what Select hands over.
  if (ObjectKey.empty() || !OnSelectionBank()) return;
  try {
    ui::DataSource& rows = ds("dsQMTRHD");
    const bool shown =
        !host::core::TrimmedBlanksBothEnds(rows.FieldValue(QM_FIELD(trhd, REFERENCE)).Text()).empty() ||
        !host::core::TrimmedBlanksBothEnds(rows.FieldValue(QM_FIELD(trhd, PLINREF)).Text()).empty();
    SetShown("APP_Select_Button", shown);
    PlaceDetails();
  } catch (const ui::UiException&) {
    errors().Clear();
  }
}

void EnquiryScreen::Select() {
  host::desktop::UiSession* session = UISession();
  // Removes the stored selection, so that the matching editor does not pick up one from an earlier
  // enquiry. Without a session there is nothing to remove.
  auto forget = [&] {
    if (session != nullptr) session->DeleteUserPreference(kEnquirySelectionProgram, kEnquirySelectionKey);
  };
  try {
    if (!OnSelectionBank()) {
      forget();
    } else {
      const EnquiryGrid choice = ShowGridOptions();
      ui::DataSource& rows = ds("dsQMTRHD");
      const std::string bank_reference = rows.FieldValue(QM_FIELD(trhd, PLINREF)).Text();
      // Top Grid can be the choice even though its option is disabled for this row: the dialog's
      // close box keeps an earlier choice. Without a bank reference there is nothing to locate
      // there, so it counts as none.
      if (choice == kGridNone ||
          (choice == kGridTop && host::core::TrimmedBlanksBothEnds(bank_reference).empty())) {
        forget();
      } else if (session != nullptr) {
        // The top grid is located by the bank reference, the bottom grid by the transaction's own
        // reference.
        const std::string reference =
            choice == kGridTop ? bank_reference : rows.FieldValue(QM_FIELD(trhd, REFERENCE)).Text();
        session->WriteUserPreference(kEnquirySelectionProgram, kEnquirySelectionKey,
                                     EnquirySelectionValue(reference, choice));
      }
    }
  } catch (const ui::UiException&) {
    errors().Clear();
  }
  // Outside the try block, so the screen closes whether a selection was stored, removed or failed.
  CloseButton();
}

EnquiryGrid EnquiryScreen::ShowGridOptions() {
  ui::Form& f = desktop().NewForm("frmPlinGrid");
  f.Move(0, 0, 4680, 2820);
  f.Set(ui::props::kCaption, Text(2534, "Pairline Grid Options"));
  f.Set(ui::props::kTag, std::string());
  ui::Control& frame = f.Add(ui::ControlKind::kFrame, "frameLocate");
  frame.Move(240, 180, 4200, 1560);
  frame.Set(ui::props::kCaption, Text(2533, "Locate in Pairline Grid"));
  const std::pair<std::int32_t, const char*> options[] = {
      {2530, "None"}, {2531, "Top Grid"}, {2532, "Bottom Grid"}};
  // The index is the value of EnquiryGrid that the button handler casts back, so the options must
  // stand in the order of that type. "None" is preselected on each opening, whatever was chosen
  // before. The tops are 480, 840 and 1200.
  for (int i = 0; i < 3; ++i) {
    ui::Control& option = f.Add(ui::ControlKind::kOptionButton, "optGrid", i, &frame);
    option.Move(480, 480 + i * 360, 3000, 300);
    option.Set(ui::props::kCaption, Text(options[i].first, options[i].second));
    option.Set(ui::props::kValue, i == 0);
  }
  std::string bank_reference;
  try {
    bank_reference = ds("dsQMTRHD").FieldValue(QM_FIELD(trhd, PLINREF)).Text();
  } catch (const ui::UiException&) {
    errors().Clear();
  }
  // If the bank reference could not be read it is still empty, and the option is disabled just as
  // for a row without one.
  f.Item("optGrid", kGridTop)
      .Set(ui::props::kEnabled, !host::core::TrimmedBlanksBothEnds(bank_reference).empty());
  ui::Control& close = f.Add(ui::ControlKind::kCommandButton, "APP_Close_Button");
  close.Move(3180, 1920, 1260, 360);
  const auto t = template_resources();
  const std::string caption = t != nullptr ? t->GetResString(1009) : std::string();
  close.Set(ui::props::kCaption, caption.empty() ? std::string("&Close") : caption);
  // Capturing the form by reference holds because it is destroyed only after Show has returned.
  // Hiding the form, not destroying it, ends the dialog while this handler is still running on it.
  close.On(ui::events::kClick, [&f](ui::Event&) {
    for (int i = 0; i < 3; ++i) {
      if (f.Item("optGrid", i).Get(ui::props::kValue).Bool()) g_grid_choice = static_cast<EnquiryGrid>(i);
    }
    f.Hide();
  });
  // The window's close box takes no choice: the previous one stands.
  f.On(ui::events::kQueryUnload, [&f](ui::Event& e) {
    // Setting slot 0 refuses the unload, so the form is merely hidden and still exists when
    // DestroyForm is called below. Other reasons for unloading go through.
    if (e.args.size() > 1 && e.args[1].Int() == ui::kUnloadCloseBox) {
      e.args[0] = 1;
      f.Hide();
    }
  });
  f.Show(true, &control());
  desktop().DestroyForm(f);
  return g_grid_choice;
}

}  // namespace screens::reconciliation
