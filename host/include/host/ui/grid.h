// The host's grids: the view list and the generic grid bound to a data
// source (the optional-field grid is one with the columns OPTFIELD and
// VALUE), the period picker, tree and list views with check boxes and the
// date picker.
//
// A grid's rows are the records of its data source's browse in key order,
// one column a field. Row and column numbers count from 1. Each row keeps
// its record's bookmark (the record's key) from the load, so selecting a
// row is one keyed read (reason 13) wherever it stands; a row whose record
// another user deleted answers the view's not-found and the grid reads its
// rows again. The rows are read as they are shown: a refresh counts the
// browse and reads its first pages, and each page further on is read on
// from the key of the last row read (one seek), so opening and scrolling
// cost the rows shown, and rows another user added or removed further on
// show when their page is read. Typing into a cell puts the column's field (reason 7) and
// saves the row (Update). With AllowAdd on, a blank row follows the last:
// typing into it (or the Insert key) starts a new record (Init, reason 0),
// inserted (reason 1) when the user leaves the row or the screen calls
// SaveNewRow. The Delete key deletes the current row's record (reason 2; a
// record-changing handler may cancel it and the row stays). A put the view
// refuses (or a handler cancels) keeps the typed text in the cell and
// raises Error; the view's message stays on the session's error list. So
// does an insert the view refuses when the user leaves the new row: the
// row stays new and current.
//
// Columns are found by field name (Column): caption, visible, editable,
// width and the column's own finder. TopRow is the first row shown (the
// snapshot carries kMaxSnapshotRows rows from it); selecting a row keeps it
// in view. With Redraw off the grid raises no cell events and reads no
// rows: one Refresh runs when it is switched on again.
//
// A list may be read-only as a whole (ReadOnly): it takes no typing, the
// model refuses a typed cell, and the Delete key deletes no row. A double click raises DblClick and then,
// where the cell takes typing (column editable and shown, list not
// read-only, CanEdit not refusing), puts the cell into editing: the
// snapshot names it and the page opens its editor there. Setting Col does
// the same for the current row's cell. A column may carry a cell button
// (SetCellButton); pressing it raises CellButtonClick. A right-button press
// on a row cell selects the row and raises MouseDown (button 2, shift 0,
// col, row). Decimals on a column show its amounts rounded to that many
// places. GoToBookMark reaches the row of a bookmark the data source gave
// with one keyed read; ClearRows empties the list without reading.
//
// Events, each raised on the UI thread (the field is the column's field
// name):
//   CellText (row, col, text by reference, field): the text a cell shows;
//   CellFormat (row, col, bold, fore colour, back colour by reference);
//   CellClick (row, col, field); DblClick (row, col, field); Zoom (row, col);
//   RowChanged (row); LostFocus;
//   CanEdit (row, col, cancel by reference, field): True refuses the typing;
//   ValueChanging (row, col, field, text by reference, cancel by
//     reference) before the put: the text put is the one the handler
//     leaves; True cancels (nothing put, the cell as it was);
//   CellEdited (row, col, field, value) after a put the view took;
//   CellButtonClick (row, col, field);
//   CellControl (row, col, field) when the current cell's control is made
//     (cell_control()): the handler may give it a field or value, a
//     currency and a Refresh;
//   KeyPress (key by reference, shift, col, field) on the current cell,
//     before the grid's own keys (Insert 45, Delete 46): a key set to 0 is
//     swallowed;
//   BeforeFinder (col, view by reference, filter by reference, cancel by
//     reference, field) before the column's finder shows; the handler may
//     set the rest of the column's finder (display and return fields,
//     initial key type and value, order) through Column(field).finder.
// A filter the grid builds from a value goes through FilterQuote.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "host/core/date_time.h"
#include "host/ui/data_source.h"
#include "host/ui/field_edit.h"

namespace host::ui {

inline constexpr int kKeySpace = 32;
inline constexpr int kKeyInsert = 45;
inline constexpr int kKeyDelete = 46;

// A grid column: the field it shows, its heading (the field's name until
// the screen sets one), whether it shows and takes typing, its width in
// twips (0: the renderer's own) and its own finder.
inline constexpr int kAlignLeft = 0, kAlignRight = 1, kAlignCenter = 2;

struct GridColumn {
  std::string field;
  std::string caption;
  bool visible = true;
  bool editable = true;
  double width = 0;
  Finder finder;
  // Decimals an amount shows with; -1: as the field gives it.
  int decimals = -1;
  // How the column's heading and cells are aligned: kAlignLeft,
  // kAlignRight or kAlignCenter.
  int alignment = 0;
  // A cell button in each of the column's cells: its picture (empty: none)
  // and style.
  bool button = false;
  std::string button_picture;
  std::int32_t button_style = 0;
  // A computed column: no field of the view stands behind it (its name is
  // the screen's own, e.g. "customSRCEDESC"); its cells are stored empty
  // and show what CellText gives, and it takes no typing.
  bool computed = false;
  // The field's value list (its numbers' captions), read once when a cell
  // is first shown: a cell shows the caption of its number.
  bool list_read = false;
  std::vector<std::pair<std::int16_t, std::string>> list;
};

class ViewGrid;

// The control a list's current cell is shown in, as a field edit control
// shows a field: the list makes it for the row's record when it draws the
// current cell (another cell made current, or the rows read again, makes a
// new one) and raises CellControl (row, col, field) with it. It holds the
// cell's text until the handler gives it a field of the row (Bind), or a
// value of its own for a column the screen computes (SetAmount), and a
// currency, and refreshes it: an amount then shows with the currency's
// decimals ("-1234.57", rounded half away from zero), without one with the
// column's. The snapshot carries a control that was refreshed: the page
// draws it in its cell (read-only where the cell takes no typing), and a
// cell going into editing starts from its text. A blank row's cell, a
// hidden column's and one holding refused typing get none.
class CellControl {
 public:
  explicit CellControl(ViewGrid& grid) : grid_(&grid) {}

  // The cell (from 1; 0 when there is none).
  int row() const { return row_; }
  int col() const { return col_; }
  // The field it shows; empty for a value of its own.
  const std::string& field() const { return field_; }
  // Shows the row's `field`, a field of the list's data source.
  void Bind(std::string field);
  // Shows `value`, an amount the screen computed for the row.
  void SetAmount(std::string value);
  // The currency whose decimals an amount shows with; empty: the column's.
  const std::string& currency() const { return currency_; }
  void set_currency(std::string code) { currency_ = std::move(code); }
  // The decimals an amount shows with (-1: as the field gives it), the
  // currency's once refreshed with one.
  int decimals() const { return decimals_; }
  // Reads the field (or takes the value) and shows it. No cell, a field the
  // data source lacks, a currency on a field that holds no amount, or a
  // currency the company lacks raise kErrInvalidCall; the text stays.
  void Refresh();
  const std::string& text() const { return text_; }
  // Whether Refresh ran since the control was made.
  bool refreshed() const { return refreshed_; }

 private:
  friend class ViewGrid;
  void Make(int row, int col, const GridColumn& column, std::string text);
  void Reset() { Make(0, 0, GridColumn{}, {}); }

  ViewGrid* grid_;
  int row_ = 0, col_ = 0;
  std::string field_;
  bool own_value_ = false;
  std::string value_;
  std::string currency_;
  int column_decimals_ = -1;  // the column's, shown without a currency
  int decimals_ = -1;
  std::string text_;
  bool refreshed_ = false;
};

class ViewGrid : public Control, public DataSource::Bound {
 public:
  ViewGrid(Form* form, std::string name, int index, Control* container,
           ControlKind kind = ControlKind::kGrid);
  ~ViewGrid() override;

  void Bind(DataSource* data_source, std::vector<std::string> columns);
  DataSource* data_source() const { return data_source_; }
  // The columns' field names, in order.
  std::vector<std::string> columns() const;
  const std::vector<GridColumn>& column_list() const { return columns_; }
  // The column of a field (letter case ignored); no such column raises
  // kErrNoSuchItem.
  GridColumn& Column(std::string_view field);
  // The column's number (from 1); 0 when no column shows the field.
  int ColumnOf(std::string_view field) const;

  // Shows only the records whose `field` equals `value` (quoted).
  void FilterOn(const std::string& field, const std::string& value);
  // Reads the rows again from the data source's browse (once Redraw is on
  // again when it is off).
  void Refresh();
  // Reads the rows again as Refresh does, opening on the browse's last
  // record (a list that opens on its newest): the browse counted by one
  // count, its last page read back from the end and the last row selected
  // (RowChanged). Under a key that may repeat its values the browse is read
  // whole, as Refresh reads it, and its last row selected.
  void RefreshAtEnd();
  // RefreshAtEnd without the count: the last page is read from the end and
  // shown before the browse is counted, so opening costs that page whatever
  // the browse holds. Until the count comes (when the desktop is idle, or
  // when code asks for the row count) the page's rows are numbered from 1;
  // the count then numbers them as they are, the place and the current row
  // going with their records, and a row a client aimed at in a snapshot
  // from before the count is taken by its new number (RowNow).
  void RefreshAtEndCountedLater();
  // The number now of a row numbered `row` in the snapshot of `revision`
  // (0: the latest): a count that numbered the rows from the end moves
  // them on by the rows before them.
  int RowNow(int row, std::uint64_t revision) const;
  // The desktop's snapshot of `revision` shows the grid's rows as they are
  // numbered now.
  void Published(std::uint64_t revision);
  // The rows shown: the records, the new row being typed and, with
  // AllowAdd on, the blank row.
  int RowCount() const;
  int current_row() const { return row_; }
  int current_col() const { return col_; }
  int top_row() const { return top_; }
  // The blank row's number; 0 when AllowAdd is off.
  int blank_row() const;
  // Whether a row is the blank row; a row read is a record's, so asking
  // for it counts nothing (a screen's cell text asks for every cell).
  bool IsBlankRow(int row) const;
  // The rows as far as they are known without counting the browse: the
  // row count once it is counted (or the browse read to its end), else the
  // rows read so far; counting() says the count is still to come.
  int KnownRows() const;
  // The blank row as far as it is known without counting: 0 while the
  // count is to come (the blank row follows rows not yet counted, so none
  // of the rows a snapshot shows is it), else blank_row().
  int KnownBlankRow() const;
  bool counting() const { return (more_ || from_end_) && !counted_; }
  // Counts the browse when its count is still to come (the desktop asks
  // when it is idle, after the first page is shown; not while Redraw is
  // off, when the rows are to be read again); true when it counted.
  bool CountPending();
  // The row of the new record being typed; 0 when there is none.
  int new_row() const { return new_row_; }
  // The field values of a row as stored (1-based row, 1-based column); an
  // empty text in the blank row.
  const std::string& FieldText(int row, int col) const;
  // What a cell shows, after the CellText event.
  std::string CellText(int row, int col);
  // The draw the CellText events now raised belong to: each drawing of the
  // rows shown, and each cell's text asked alone, is a draw of its own. A
  // screen's handler may keep what it read for the cells of one draw (no
  // input comes between them).
  std::uint64_t draw() const { return draw_; }
  CellFormat Format(int row, int col);
  // The cells of kMaxSnapshotRows rows from TopRow as they show (the last
  // ones drawn while Redraw is off), and their formats; drawing them makes
  // the current cell's control. A hidden column's cells are empty, in the
  // default format (no CellText or CellFormat event for them).
  const std::vector<std::vector<std::string>>& ShownCells();
  const std::vector<std::vector<CellFormat>>& ShownFormats() const { return shown_formats_; }
  // True when the list has no rows (the blank row not counted).
  bool Empty() const { return rows_.empty(); }
  // Empties the list without reading the data source (Refresh reads again).
  void ClearRows();
  // Selects the row of a record the data source's RecordBookMark gave: one
  // keyed read. False when no row holds it (nothing changes) or the record
  // is gone (the rows are read again).
  bool GoToBookMark(const Value& bookmark);
  // Shows the column's amounts with `decimals` places (-1: the field's); a
  // column whose field is no amount (or no bound data source) raises
  // kErrInvalidCall.
  void SetColumnDecimals(int col, int decimals);
  // A cell button on the column (kErrInvalidCall for a column out of range).
  void SetCellButton(int col, std::string picture, std::int32_t style);
  // The current cell's control, as ShownCells last made it (row() 0: none).
  CellControl& cell_control() { return cell_control_; }
  const CellControl& cell_control() const { return cell_control_; }
  // The cell in editing (from 1; 0 when none) and how many times editing
  // began: the page opens its editor once per start.
  int edit_row() const { return edit_row_; }
  int edit_col() const { return edit_col_; }
  int edit_count() const { return edit_count_; }
  // The keyboard's editing (CellAction::kEdit and the moves): the cell, or
  // the next one across (the rest of the row, then the next row) or down
  // (the next row's; across on the line being added), goes into editing
  // where it takes typing.
  // A request that finds no such cell still counts (edit_count grows with
  // no cell named), so the page knows it was answered.
  void EditFromKeyboard(CellAction action, int row, int col);

  bool SelectRow(int row);
  // Reads `row` again from the data source's current record (no events):
  // what the view changed besides a typed cell shows. The record must be
  // the row's (SelectRow).
  void ReadRow(int row);
  void EditCell(int row, int col, const std::string& text);
  // A value the cell's field cannot take, in the column's caption and
  // words ("Payment Amount: 0.00250 has more than 2 decimals"); empty when
  // the field takes it. An amount column takes no more decimals than it
  // shows.
  std::string Refuses(int col, const std::string& text);
  // Starts a new record in a row of its own (Init, reason 0).
  void InsertRow();
  void DeleteRow(int row);
  // Inserts the new record being typed (reason 1); false when there is
  // none or a handler cancelled.
  bool SaveNewRow();
  // Makes `top` the first row shown; false (nothing changes) outside
  // 1..RowCount.
  bool ScrollTo(int top);
  // The column's finder: BeforeFinder, then the finder over the column's
  // view; the picked value is typed into the current row's cell. False when
  // cancelled or nothing was picked.
  bool ShowFinder(int col);

  void Cell(CellAction action, int row, int col, std::string_view text) override;
  void Key(int key_code, int shift) override;
  // The finder button (kButtonFinder) opens the current column's finder.
  void Button(std::int32_t kind) override;
  void RecordShown() override {}
  void DataSourceGone() override { data_source_ = nullptr; }

 protected:
  void Changed(std::string_view property_upper) override;
  // Rows: the row count (the browse counted when it is first asked for).
  bool Computed(std::string_view property_upper, Value* value) const override;

 private:
  void Counted();
  // CellText and Format with the events' handlers found once (ShownCells).
  std::string CellText(int row, int col, PreparedEvent& text_event);
  CellFormat Format(int row, int col, PreparedEvent& format_event);
  // How a refresh opens: on the first page, or on the last page numbered
  // by the count first or once the count comes.
  enum class Opening { kTop, kEnd, kEndCountedLater };
  void Reload(Opening opening);
  // The last page of a browse read from its end under a unique key: the
  // last record (one fetch the other way) and the page before it read back
  // from its key, numbered by the browse's count (now when `count`, else
  // from 1 until Count numbers it).
  void ReadLastPage(bool count) const;
  // Moves the rows' numbers on by `by` rows, with the place, the current
  // row and the cells in editing (a count numbering a last page).
  void Renumber(int by);
  // The browse's count, taken once after a refresh.
  void Count() const;
  // Whether the row is a row of the grid (counting only beyond the rows
  // read).
  bool HasRow(int row) const;
  void KeepInView(int row);
  // Puts the cell into editing when it takes typing; false when not.
  bool StartEditing(int row, int col);
  bool TakesTyping(int row, int col);
  // Makes the current cell's control, unless it is that cell's already,
  // and raises CellControl.
  void MakeCellControl();
  // EditCell; false when the value was refused (or a handler cancelled it).
  bool PutCell(int row, int col, const std::string& text);
  // Selects the row and puts the cell into editing; a refusal still counts.
  bool EditAt(int row, int col);
  // A column's field of the data source's current record ("" for a
  // computed column).
  std::string StoredText(const GridColumn& column) const;
  // Reads rows: every column's stored text of the data source's current
  // record (and its bookmark), the columns' fields found once.
  DataSource::LineReader LineReader() const;
  const std::string& Field(int col) const { return columns_[col - 1].field; }

  // The records' rows are read from the browse as they are asked for: a
  // refresh reads the first page (the count is taken when first needed,
  // Count); a row further on
  // reads on from the last row's key to it and `ahead` rows beyond (LoadTo;
  // by default its page and two more),
  // the data source put back on the selected row's record unless
  // `keep_current` is false (the caller reads a row next). The records are
  // the count (or the rows read, where more were read), and the rows read
  // once the browse has given its last.
  static constexpr int kLoadedAhead = 3 * kMaxSnapshotRows;
  // A row before the rows read (after a bookmark's page was read, see
  // GoToBookMark) is read back from the first row's key, `ahead` rows
  // before it too; further back than kLoadedAhead the rows are read again
  // from the top.
  void LoadTo(int row, bool keep_current = true, int ahead = kLoadedAhead) const;
  // Reads back from the first row read to `row`; false when the records
  // before it ended first.
  bool ReadBack(int row, bool keep_current) const;
  // The rows of the page from `top`.
  void LoadPage(int top) const;
  // The rows read are rows first_ to LastRead() (none: LastRead() is
  // first_ - 1).
  int LastRead() const { return first_ + static_cast<int>(rows_.size()) - 1; }
  bool IsRead(int row) const { return row >= first_ && row <= LastRead(); }
  std::vector<std::string>& Line(int row) const { return rows_[row - first_]; }
  Value& Mark(int row) const { return bookmarks_[row - first_]; }
  int Records() const {
    Count();
    return more_ ? std::max(records_, LastRead()) : LastRead();
  }

  DataSource* data_source_ = nullptr;
  std::vector<GridColumn> columns_;
  mutable std::deque<std::vector<std::string>> rows_;
  mutable std::deque<Value> bookmarks_;  // each row's record, from its load
  mutable int first_ = 1;  // the row number of rows_.front()
  mutable bool more_ = false;  // the browse may hold records not read yet
  mutable bool counted_ = true;  // records_ holds the browse's count
  mutable int records_ = 0;
  // The rows read are the browse's last, numbered from 1 until counted.
  mutable bool from_end_ = false;
  // Rows the count moved the rows' numbers on by since the refresh, and
  // the first snapshot that showed them so (0: none yet).
  int renumbered_ = 0;
  std::uint64_t renumbered_revision_ = 0;
  // The selected row's record once its row gave way to rows read again
  // from the top: the data source is put back on it after each read.
  mutable Value selected_mark_;
  std::vector<std::vector<std::string>> shown_;  // the cells last drawn
  std::uint64_t draw_ = 0;
  std::vector<std::vector<CellFormat>> shown_formats_;
  int edit_row_ = 0;
  int edit_col_ = 0;
  // The cell holding typing its field refused: shown as typed, not in the
  // column's format, until it is put, restored or the rows are read again.
  int typed_row_ = 0;
  int typed_col_ = 0;
  int edit_count_ = 0;
  int row_ = 0;
  int col_ = 0;
  int top_ = 1;
  int new_row_ = 0;
  bool refresh_pending_ = false;
  Opening refresh_opening_ = Opening::kTop;  // how the pending refresh opens
  CellControl cell_control_{*this};
};

// The period picker: a fiscal year and period (1 to 13); typing "YYYY-PP"
// (or "PP-YYYY") sets both and raises Change; anything else raises Error
// and changes nothing.
class PeriodPicker : public Control {
 public:
  PeriodPicker(Form* form, std::string name, int index, Control* container);
  void Type(std::string_view text) override;
  void SetPeriod(std::int32_t year, std::int32_t period);
};

// A tree view or a list view: items with a key, a text, a tag, a parent
// (tree only) and a check box. Clicking an item's cell toggles its check box
// when Checkboxes is on and raises NodeCheck (tree) or ItemCheck (list)
// with the item's key, then NodeClick / ItemClick. With Sorted on, an item
// is added at its place in the order of the texts (letter case ignored;
// equal texts keep the order added), else at the end.
//
// A list view with column headers (AddColumn) is a report view: each item
// shows its text under the first header and its sub-items under the
// others. A click on a header (row -1, col from 1) raises ColumnClick with
// the column's number; a click on an item selects it (selected()).
class ItemView : public Control {
 public:
  struct Item {
    std::string key, text, parent;
    bool checked = false;
    std::string tag;
    std::vector<std::string> sub_items;  // a report view's further columns
  };
  ItemView(Form* form, std::string name, int index, Control* container, ControlKind kind);
  Item& AddItem(std::string key, std::string text, std::string parent = {});
  const std::vector<Item>& item_list() const { return items_; }
  Item* FindItem(const std::string& key);
  // Removes the item and, in a tree, every item below it; false when no
  // item has the key.
  bool RemoveItem(const std::string& key);
  // Removes every item.
  void Clear();
  void Cell(CellAction action, int row, int col, std::string_view text) override;

  // Report view: the column headers, in order.
  void AddColumn(std::string caption) { headers_.push_back(std::move(caption)); }
  const std::vector<std::string>& headers() const { return headers_; }
  // What item `row` (from 0) shows under column `col` (from 1): its text,
  // then its sub-items; empty past its last sub-item.
  std::string ColumnText(int row, int col) const;
  // Orders the items by the text of column `col` (from 1), letter case
  // ignored, equal texts keeping their order; the selection follows its
  // item.
  void SortBy(int col, bool descending);
  // The selected item (from 0); -1 when none.
  int selected() const { return selected_; }

 private:
  std::vector<Item> items_;
  std::vector<std::string> headers_;
  int selected_ = -1;
};

// The date picker: Value is a date "YYYY-MM-DD" between MinDate and
// MaxDate; typing another text raises Error and keeps the value.
class DatePicker : public Control {
 public:
  DatePicker(Form* form, std::string name, int index, Control* container);
  void Type(std::string_view text) override;
  core::Date date() const;
};

}  // namespace host::ui
