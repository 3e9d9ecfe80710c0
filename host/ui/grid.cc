// Grids, the period picker, tree and list views and the date picker.
#include "host/ui/grid.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>

#include "host/core/decimal.h"
#include "host/services/session.h"
#include "host/ui/field_edit.h"
#include "host/ui/form.h"

namespace host::ui {

ViewGrid::ViewGrid(Form* form, std::string name, int index, Control* container, ControlKind kind)
    : Control(form, kind, std::move(name), index, container) {
  if (kind == ControlKind::kOptionalFieldGrid) Bind(nullptr, {"OPTFIELD", "VALUE"});
}

ViewGrid::~ViewGrid() {
  if (data_source_ != nullptr) data_source_->RemoveBound(this);
}

void ViewGrid::Bind(DataSource* data_source, std::vector<std::string> columns) {
  if (data_source_ != nullptr) data_source_->RemoveBound(this);
  data_source_ = data_source;
  if (!columns.empty() || kind() != ControlKind::kOptionalFieldGrid) {
    columns_.clear();
    for (std::string& f : columns) {
      GridColumn c;
      c.caption = f;
      c.field = std::move(f);
      columns_.push_back(std::move(c));
    }
  }
  if (data_source_ != nullptr) data_source_->AddBound(this);
}

std::vector<std::string> ViewGrid::columns() const {
  std::vector<std::string> fields;
  for (const GridColumn& c : columns_) fields.push_back(c.field);
  return fields;
}

int ViewGrid::ColumnOf(std::string_view field) const {
  // Asked for every cell a screen computes: the name as written first, then
  // in any case, compared in place without a copy of either name.
  const auto same = [](char a, char b) {
    return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
  };
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    if (columns_[i].field == field) return static_cast<int>(i) + 1;
  }
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    const std::string& name = columns_[i].field;
    if (name.size() == field.size() && std::equal(name.begin(), name.end(), field.begin(), same))
      return static_cast<int>(i) + 1;
  }
  return 0;
}

GridColumn& ViewGrid::Column(std::string_view field) {
  const int col = ColumnOf(field);
  if (col == 0) Raise(kErrNoSuchItem, name(), "no column " + std::string(field));
  return columns_[col - 1];
}

void ViewGrid::FilterOn(const std::string& field, const std::string& value) {
  if (data_source_ == nullptr) return;
  data_source_->Browse(FilterEquals(field, value), true);
  Refresh();
}

int ViewGrid::RowCount() const { return Records() + (Get(props::kAllowAdd).Bool() ? 1 : 0); }

int ViewGrid::blank_row() const { return Get(props::kAllowAdd).Bool() ? Records() + 1 : 0; }

bool ViewGrid::IsBlankRow(int row) const {
  // A row read is a record's: the blank row follows them all, and asking
  // for it does not count the browse while rows read are shown.
  return row > LastRead() && row == blank_row();
}

bool ViewGrid::HasRow(int row) const {
  return row >= 1 && (IsRead(row) || row <= RowCount());
}

int ViewGrid::KnownRows() const {
  return counting() ? LastRead() : RowCount();
}

int ViewGrid::KnownBlankRow() const { return counting() ? 0 : blank_row(); }

void ViewGrid::Count() const {
  if (!counting()) return;
  counted_ = true;
  if (from_end_) {
    // The last page, numbered from 1 while the count was to come: the count
    // numbers it (never fewer than the rows read, should another user have
    // removed records since they were read).
    from_end_ = false;
    if (data_source_ == nullptr || !data_source_->active()) return;
    const int rows = static_cast<int>(rows_.size());
    records_ = std::max(rows, static_cast<int>(data_source_->FilterCount(
                                  data_source_->Get(props::kBrowseFilter).Text(),
                                  data_source_->Get(props::kOrder).Int())));
    // The grid's numbering is the state the count completes, as the count
    // itself is: the rows, the place and the cells move together.
    const_cast<ViewGrid*>(this)->Renumber(records_ - LastRead());
    return;
  }
  records_ = 0;
  if (data_source_ == nullptr || !data_source_->active()) return;
  // The count is of the browse as it is now; rows read since the refresh
  // stay as they were read.
  records_ = data_source_->FilterCount(data_source_->Get(props::kBrowseFilter).Text(),
                                       data_source_->Get(props::kOrder).Int());
  // A view whose count is not that of the records it fetches (more read
  // than counted) has no count to show: its browse is read whole.
  if (more_ && LastRead() > records_) LoadTo(INT_MAX);
}

bool ViewGrid::CountPending() {
  // While Redraw is off the grid shows what it last drew: its rows are to
  // be read again (a list being loaded), and the count waits for them.
  if (!counting() || !Get(props::kRedraw).Bool()) return false;
  Count();
  Counted();
  return true;
}

bool ViewGrid::Computed(std::string_view property_upper, Value* value) const {
  if (property_upper != "ROWS") return false;
  if (value != nullptr) *value = RowCount();
  return true;
}

void ViewGrid::Counted() {
  top_ = std::clamp(top_, 1, std::max(1, KnownRows()));
  SetQuietly(props::kRow, row_);
  SetQuietly(props::kTopRow, top_);
  SetQuietly(props::kCol, col_);
}

void ViewGrid::Renumber(int by) {
  if (by == 0) return;
  first_ += by;
  for (int* row : {&row_, &top_, &new_row_, &edit_row_, &typed_row_, &cell_control_.row_}) {
    if (*row != 0) *row += by;
  }
  renumbered_ += by;
  renumbered_revision_ = 0;
  Counted();
}

int ViewGrid::RowNow(int row, std::uint64_t revision) const {
  // A snapshot before the first that showed the new numbers showed the old.
  const bool before = renumbered_revision_ == 0 || revision < renumbered_revision_;
  return revision != 0 && renumbered_ != 0 && before ? row + renumbered_ : row;
}

void ViewGrid::Published(std::uint64_t revision) {
  if (renumbered_ != 0 && renumbered_revision_ == 0) renumbered_revision_ = revision;
}

void ViewGrid::Refresh() { Reload(Opening::kTop); }

void ViewGrid::RefreshAtEnd() { Reload(Opening::kEnd); }

void ViewGrid::RefreshAtEndCountedLater() { Reload(Opening::kEndCountedLater); }

void ViewGrid::Reload(Opening opening) {
  if (!Get(props::kRedraw).Bool()) {
    refresh_pending_ = true;
    refresh_opening_ = opening;
    return;
  }
  const bool at_end = opening != Opening::kTop;
  refresh_pending_ = false;
  refresh_opening_ = Opening::kTop;
  rows_.clear();
  bookmarks_.clear();
  first_ = 1;
  more_ = false;
  from_end_ = false;
  renumbered_ = 0;
  renumbered_revision_ = 0;
  selected_mark_ = Value();
  records_ = 0;
  row_ = 0;
  new_row_ = 0;
  edit_row_ = edit_col_ = typed_row_ = typed_col_ = 0;
  cell_control_.Reset();
  if (data_source_ == nullptr || !data_source_->active()) {
    Counted();
    return;
  }
  // The rows are read without events: they are the grid's view of the
  // browse, not a move the screen asked for. Each keeps its record's
  // bookmark, so reaching it later is one keyed read. The first page is
  // read; the rest is read as it is asked for (LoadTo), and the browse is
  // counted once the count is first needed (RowCount, Rows) or the desktop
  // is idle after showing the page (CountPending): opening costs the rows
  // it shows, whatever the browse holds. A view without keys cannot count,
  // and a key that may repeat its values gives no place to read on from:
  // such a browse is read whole.
  const std::int32_t order = data_source_->Get(props::kOrder).Int();
  const bool paged = data_source_->KeyCount() > 0 && data_source_->KeyIsUnique(order);
  more_ = true;
  counted_ = !paged;
  records_ = 0;
  try {
    if (at_end && paged) {
      ReadLastPage(opening == Opening::kEnd);
    } else {
      LoadTo(paged ? kMaxSnapshotRows : INT_MAX, true, 0);
    }
  } catch (const UiException&) {
    Counted();
    throw;
  }
  Counted();
  // The last row read is the browse's last (not counted when its count
  // comes later).
  if (at_end && LastRead() >= 1) SelectRow(LastRead());
}

void ViewGrid::ReadLastPage(bool count_now) const {
  // The rows' numbers come from the count; the rows themselves are the
  // last record's page, read the other way from the end, whatever the
  // browse holds before them.
  const std::int32_t count =
      count_now ? data_source_->FilterCount(data_source_->Get(props::kBrowseFilter).Text(),
                                            data_source_->Get(props::kOrder).Int())
                : 0;
  const DataSource::LineReader line = LineReader();
  const auto read = [&] {
    Value mark;
    rows_.push_front(line.Read(&mark));
    bookmarks_.push_front(std::move(mark));
  };
  try {
    const DataSource::QuietReads quiet(*data_source_);
    if (data_source_->GoBottom()) {
      read();
      data_source_->ReadBackFrom(bookmarks_.front(), kMaxSnapshotRows - 1, [&] {
        read();
        return true;
      });
    }
  } catch (const UiException&) {
    more_ = false;
    throw;
  }
  // A page cut short by the top of the browse is every record there is;
  // otherwise the count numbers it (never fewer than the rows read, should
  // another user have added records since the count).
  const int rows = static_cast<int>(rows_.size());
  more_ = false;
  if (rows == kMaxSnapshotRows && !count_now) {
    // Numbered from 1 until the count numbers them (Count).
    records_ = rows;
    first_ = 1;
    from_end_ = true;
    counted_ = false;
    return;
  }
  records_ = rows < kMaxSnapshotRows ? rows : std::max(static_cast<int>(count), rows);
  first_ = records_ - rows + 1;
  counted_ = true;
}

void ViewGrid::LoadTo(int row, bool keep_current, int ahead) const {
  // Nothing is read while a new record is being typed: the data source's
  // record is that one (InsertRow reads every row first).
  if (data_source_ == nullptr || !data_source_->active() || new_row_ != 0 || row < 1) return;
  if (row < first_) {
    // Rows before those read (read from a bookmark on): a few pages back
    // are read back from the first row's key (and a cell holding refused
    // typing keeps its row so); further back, or where the records before
    // are fewer than their numbers (another user removed some), the rows
    // are read again from the top.
    if ((first_ - row <= kLoadedAhead || typed_row_ != 0) &&
        ReadBack(std::max(1, row - ahead), keep_current)) {
      return;
    }
    if (!more_) {
      records_ = LastRead();
      counted_ = true;
    }
    if (IsRead(row_)) selected_mark_ = Mark(row_);
    rows_.clear();
    bookmarks_.clear();
    first_ = 1;
    more_ = true;
  }
  if (!more_ || row <= LastRead()) return;
  // On from the last row read, by its key: one seek, wherever the data
  // source stands since (a selected row is a keyed read). The rows read
  // are the browse as it is now, so a record another user added or
  // removed beyond the rows read shows as the rows go on.
  const long long upto = static_cast<long long>(row) + ahead;
  try {
    const DataSource::QuietReads quiet(*data_source_);
    const int read = LastRead();
    const DataSource::LineReader line = LineReader();
    bool more = rows_.empty() ? data_source_->GoTop()
                              : data_source_->GoPastBookMark(bookmarks_.back(), read);
    while (more) {
      Value mark;
      rows_.push_back(line.Read(&mark));
      bookmarks_.push_back(std::move(mark));
      if (static_cast<long long>(LastRead()) >= upto) break;
      more = data_source_->GoNext();
    }
    if (!more) more_ = false;
    // The selected row's record stays the data source's current one, also
    // where its row is no longer among the rows read (a scroll from the
    // last page to the top): what the screen acts on is the row selected.
    if (keep_current && IsRead(row_) && row_ <= read) {
      data_source_->GoToBookMark(Mark(row_));
    } else if (keep_current && row_ != 0 && !selected_mark_.empty()) {
      data_source_->GoToBookMark(selected_mark_);
    }
  } catch (const UiException&) {
    more_ = false;
    throw;
  }
}

bool ViewGrid::ReadBack(int row, bool keep_current) const {
  if (row >= first_) return true;
  if (rows_.empty()) return false;
  const DataSource::QuietReads quiet(*data_source_);
  const DataSource::LineReader line = LineReader();
  data_source_->ReadBackFrom(bookmarks_.front(), first_ - row, [&] {
    Value mark;
    rows_.push_front(line.Read(&mark));
    bookmarks_.push_front(std::move(mark));
    --first_;
    return first_ > 1;
  });
  if (keep_current && IsRead(row_)) data_source_->GoToBookMark(Mark(row_));
  return first_ <= row;
}

void ViewGrid::LoadPage(int top) const {
  LoadTo(top);
  LoadTo(top + kMaxSnapshotRows - 1);
}

void ViewGrid::Changed(std::string_view property_upper) {
  if (property_upper == "REDRAW") {
    if (Get(props::kRedraw).Bool() && refresh_pending_) Reload(refresh_opening_);
  } else if (property_upper == "TOPROW") {
    const int top = Get(props::kTopRow).Int();
    if (top < 1 || top > std::max(1, RowCount())) {
      SetQuietly(props::kTopRow, top_);
      Raise(380, name());
    }
    top_ = top;
  } else if (property_upper == "ALLOWADD") {
    Counted();
  } else if (property_upper == "COL") {
    // The current column; its cell in the current row goes into editing.
    const int col = Get(props::kCol).Int();
    if (col < 1 || col > static_cast<int>(columns_.size())) {
      SetQuietly(props::kCol, col_);
      Raise(380, name());
    }
    col_ = col;
    if (row_ != 0) StartEditing(row_, col_);
  }
}

const std::string& ViewGrid::FieldText(int row, int col) const {
  // A row read answers at once (the screens' cell texts ask for every cell).
  if (IsRead(row) && col >= 1 && col <= static_cast<int>(columns_.size())) {
    return Line(row)[col - 1];
  }
  if (!HasRow(row) || col < 1 || col > static_cast<int>(columns_.size())) {
    Raise(kErrInvalidCall, name());
  }
  static const std::string kBlank;
  LoadTo(row);
  if (!IsRead(row)) return kBlank;
  return Line(row)[col - 1];
}

namespace {

// An amount's text with `decimals` places, rounded half away from zero; a
// text that is no amount stays as it is.
std::string WithDecimals(const std::string& text, int decimals) {
  core::Decimal amount, shown;
  if (decimals < 0 || text.empty() || core::Decimal::Parse(text, &amount) != 0 ||
      amount.Rescale(decimals, &shown) != 0) {
    return text;
  }
  return shown.ToString();
}

}  // namespace

std::string ViewGrid::CellText(int row, int col) {
  ++draw_;
  PreparedEvent text_event = Prepare(events::kCellText);
  return CellText(row, col, text_event);
}

std::string ViewGrid::CellText(int row, int col, PreparedEvent& text_event) {
  const std::string& stored = FieldText(row, col);
  if (row == typed_row_ && col == typed_col_) return stored;
  GridColumn& column = columns_[col - 1];
  const bool blank = IsBlankRow(row);
  std::string text = blank || column.decimals < 0 ? stored : WithDecimals(stored, column.decimals);
  if (blank || column.computed) {
    return text_event.handled() ? text_event.Fire(row, col, text, column.field).args[2].Text()
                                : text;
  }
  if (text_event.handled()) {
    // The screen's handler gave the cell its own text.
    std::string shown = text_event.Fire(row, col, text, column.field).args[2].Text();
    if (shown != text) return shown;
  }
  // A number of the field's value list shows as its caption.
  if (text.empty()) return text;
  if (!column.list_read && data_source_ != nullptr && data_source_->active()) {
    column.list_read = true;
    try {
      column.list = data_source_->Presentation(column.field).list;
    } catch (const UiException&) {
      // A field without a presentation shows its value.
    }
  }
  if (column.list.empty()) return text;
  const Value v(text);
  if (!v.is_numeric()) return text;
  for (const auto& [number, caption] : column.list)
    if (v.Number() == number) return caption;
  return text;
}

CellFormat ViewGrid::Format(int row, int col) {
  FieldText(row, col);
  PreparedEvent format_event = Prepare(events::kCellFormat);
  return Format(row, col, format_event);
}

CellFormat ViewGrid::Format(int row, int col, PreparedEvent& format_event) {
  const CellFormat f;
  if (!format_event.handled()) return f;
  const Event& e = format_event.Fire(row, col, f.bold, f.fore, f.back);
  return {e.args[2].Bool(), e.args[3].Int(), e.args[4].Int()};
}

const std::vector<std::vector<std::string>>& ViewGrid::ShownCells() {
  if (!Get(props::kRedraw).Bool()) return shown_;
  shown_.clear();
  shown_formats_.clear();
  // The rows shown are read first: the browse may have given fewer than it
  // counted, and the rows and top row follow what it gave.
  const int known = KnownRows();
  LoadPage(top_);
  if (KnownRows() != known) Counted();
  const int last = std::min(KnownRows(), top_ + kMaxSnapshotRows - 1);
  // The cell events' handlers are found once for the cells drawn.
  ++draw_;
  PreparedEvent text_event = Prepare(events::kCellText);
  PreparedEvent format_event = Prepare(events::kCellFormat);
  for (int r = top_; r <= last; ++r) {
    std::vector<std::string>& line = shown_.emplace_back();
    std::vector<CellFormat>& formats = shown_formats_.emplace_back();
    line.reserve(columns_.size());
    formats.reserve(columns_.size());
    for (int col = 1; col <= static_cast<int>(columns_.size()); ++col) {
      // A hidden column's cells are not drawn: nothing to work out.
      if (!columns_[col - 1].visible) {
        line.emplace_back();
        formats.emplace_back();
        continue;
      }
      line.push_back(CellText(r, col, text_event));
      formats.push_back(Format(r, col, format_event));
    }
  }
  MakeCellControl();
  return shown_;
}

void ViewGrid::ClearRows() {
  rows_.clear();
  bookmarks_.clear();
  first_ = 1;
  more_ = false;
  from_end_ = false;
  counted_ = true;
  renumbered_ = 0;
  renumbered_revision_ = 0;
  selected_mark_ = Value();
  records_ = 0;
  row_ = 0;
  new_row_ = 0;
  edit_row_ = edit_col_ = typed_row_ = typed_col_ = 0;
  cell_control_.Reset();
  refresh_pending_ = false;
  refresh_opening_ = Opening::kTop;
  Counted();
}

bool ViewGrid::GoToBookMark(const Value& bookmark) {
  // The rows hold their bookmarks: finding one reads nothing; selecting
  // its row is the one keyed read.
  const std::string wanted = bookmark.Text();
  const auto find = [&] {
    for (std::size_t i = 0; i < bookmarks_.size(); ++i) {
      if (!bookmarks_[i].empty() && bookmarks_[i].Text() == wanted) {
        return first_ + static_cast<int>(i);
      }
    }
    return 0;
  };
  if (const int row = find(); row != 0) return SelectRow(row);
  // A record beyond the rows read: its number in the browse is one count.
  // A few pages on, the rows are read on to it; further, the rows read
  // give way to its page, read back and on from its key, unless a new
  // row or refused typing is in the grid.
  if (data_source_ == nullptr || !data_source_->active() || rows_.empty()) return false;
  const int number = data_source_->CountToBookMark(bookmark);
  if (number < 1 || IsRead(number)) return false;
  if (number > LastRead() && !more_) return false;
  const bool near = (number > LastRead() && number - LastRead() <= kLoadedAhead) ||
                    (number < first_ && first_ - number <= kLoadedAhead);
  if (!near && new_row_ == 0 && typed_row_ == 0) {
    bool found = false;
    {
      const DataSource::QuietReads quiet(*data_source_);
      found = data_source_->GoToBookMark(bookmark);
      if (found) {
        Value mark;
        rows_.assign(1, LineReader().Read(&mark));
        bookmarks_.assign(1, std::move(mark));
        first_ = number;
        more_ = true;
      }
    }
    if (!found) return false;
    row_ = 0;
    LoadTo(number - kMaxSnapshotRows + 1, false, 0);
    LoadTo(number + 1, false, kMaxSnapshotRows - 1);
  } else {
    LoadTo(number);
  }
  if (const int row = find(); row != 0) return SelectRow(row);
  return false;
}

void ViewGrid::SetColumnDecimals(int col, int decimals) {
  if (col < 1 || col > static_cast<int>(columns_.size()) || decimals < -1) {
    Raise(kErrInvalidCall, name());
  }
  // Only an amount column takes decimals: a code of digits stays as typed.
  if (decimals >= 0 && (data_source_ == nullptr ||
                        data_source_->Field(Field(col)).type != core::FieldType::kDecimal)) {
    Raise(kErrInvalidCall, name(), "column " + Field(col) + " shows no amount");
  }
  columns_[col - 1].decimals = decimals;
}

void ViewGrid::SetCellButton(int col, std::string picture, std::int32_t style) {
  if (col < 1 || col > static_cast<int>(columns_.size())) Raise(kErrInvalidCall, name());
  GridColumn& column = columns_[col - 1];
  column.button = true;
  column.button_picture = std::move(picture);
  column.button_style = style;
}

bool ViewGrid::TakesTyping(int row, int col) {
  if (row < 1 || row > RowCount() || col < 1 || col > static_cast<int>(columns_.size())) {
    return false;
  }
  const GridColumn& column = columns_[col - 1];
  if (data_source_ == nullptr || !column.visible || !column.editable || column.computed ||
      Get(props::kReadOnly).Bool()) {
    return false;
  }
  return !Fire(events::kCanEdit, {row, col, false, column.field}).args[2].Bool();
}

std::string ViewGrid::StoredText(const GridColumn& column) const {
  return column.computed ? std::string() : data_source_->FieldValue(column.field).Text();
}

DataSource::LineReader ViewGrid::LineReader() const {
  std::vector<std::string> names;
  for (const GridColumn& c : columns_) names.push_back(c.computed ? std::string() : c.field);
  return data_source_->Reader(names);
}

bool ViewGrid::StartEditing(int row, int col) {
  if (!TakesTyping(row, col)) return false;
  edit_row_ = row;
  edit_col_ = col;
  ++edit_count_;
  return true;
}

void ViewGrid::KeepInView(int row) {
  if (row < top_) top_ = row;
  if (row > top_ + kMaxSnapshotRows - 1) top_ = row - kMaxSnapshotRows + 1;
}

bool ViewGrid::ScrollTo(int top) {
  if (top < 1 || top > RowCount()) return false;
  // The page is read now, so the rows counted are the rows there are.
  LoadPage(top);
  top_ = top;
  Counted();
  return true;
}

bool ViewGrid::SelectRow(int row) {
  if (data_source_ == nullptr || !HasRow(row)) return false;
  if (row == row_) return true;
  if (new_row_ != 0 && row != new_row_) {
    // Leaving the new record's row inserts it; the rows are read again, so
    // the blank row is asked for again by its new number.
    const bool to_blank = row == blank_row();
    bool saved = false;
    try {
      saved = SaveNewRow();
    } catch (const UiException& e) {
      // The view refused the record: its message stays on the session's
      // error list for the screen, as for a refused put, and the row stays.
      if (form() != nullptr) form()->errors().Set(e.error());
      Fire(events::kError);
      return false;
    }
    if (!saved) return false;
    if (to_blank) row = blank_row();
    if (row > RowCount()) return false;
  }
  // The row's record is read next: the current one need not be read again.
  LoadTo(row, false);
  if (!IsRead(row) && row != blank_row() && row != new_row_) {
    // The browse gave fewer records than it counted: the rows are read again.
    Refresh();
    return false;
  }
  if (row != new_row_ && !IsBlankRow(row)) {
    if (!data_source_->GoToBookMark(Mark(row))) {
      // Another user deleted the record: the rows are read again.
      Refresh();
      return false;
    }
  }
  row_ = row;
  selected_mark_ = Value();  // the row is read: its own bookmark serves
  KeepInView(row);
  Counted();
  Fire(events::kRowChanged, {row});
  return true;
}

void ViewGrid::ReadRow(int row) {
  if (data_source_ == nullptr || !data_source_->active() || !IsRead(row)) return;
  Line(row) = LineReader().Read(&Mark(row));
  if (cell_control_.row() == row) cell_control_.Reset();
}

bool ViewGrid::SaveNewRow() {
  if (new_row_ == 0 || data_source_ == nullptr) return false;
  if (!data_source_->Insert()) return false;  // a handler kept it new
  new_row_ = 0;
  Refresh();
  return true;
}

void ViewGrid::EditCell(int row, int col, const std::string& text) { PutCell(row, col, text); }

std::string ViewGrid::Refuses(int col, const std::string& text) {
  if (data_source_ == nullptr || col < 1 || col > static_cast<int>(columns_.size()) ||
      columns_[col - 1].computed) {
    return {};
  }
  const GridColumn& column = columns_[col - 1];
  const DSField& field = data_source_->Field(column.field);
  // The column's heading names the field; a heading never set is the
  // field's name, so the field's description stands for it then.
  std::string caption = column.caption;
  if (caption.empty() || caption == column.field) caption = field.description;
  if (caption.empty()) caption = column.field;
  int decimals = field.decimals;
  if (field.type == core::FieldType::kDecimal && column.decimals >= 0) {
    decimals = std::min(decimals, column.decimals);
  }
  return FieldRefuses(caption, {field.type, field.size, decimals}, text);
}

bool ViewGrid::PutCell(int row, int col, const std::string& text) {
  FieldText(row, col);
  const GridColumn& column = columns_[col - 1];
  if (edit_row_ == row && edit_col_ == col) edit_row_ = edit_col_ = 0;
  if (!TakesTyping(row, col)) return false;
  const Event changing = Fire(events::kValueChanging, {row, col, column.field, text, false});
  if (changing.args[4].Bool()) return false;
  const std::string value = changing.args[3].Text();
  // A value the field cannot hold is refused here in the screen's words,
  // before the view is asked (which would name the data source and field).
  if (const std::string why = Refuses(col, value); !why.empty()) {
    if (IsRead(row)) {
      Line(row)[col - 1] = value;
      typed_row_ = row;
      typed_col_ = col;
    }
    ReportRefused(*data_source_, form(), name(), why);
    Fire(events::kError);
    return false;
  }
  if (row == blank_row()) {
    InsertRow();
    row = new_row_;
  } else if (row != new_row_ && !SelectRow(row)) {
    return false;
  }
  row = std::min(row, LastRead());
  bool done = false;
  try {
    done = data_source_->Put(column.field, value, true);
  } catch (const UiException& e) {
    // The view's message stays on the session's error list for the screen.
    if (form() != nullptr) form()->errors().Set(e.error());
  }
  if (!done) {
    // The cell keeps what was typed, as the field edit control's text does.
    Line(row)[col - 1] = value;
    typed_row_ = row;
    typed_col_ = col;
    Fire(events::kError);
    return false;
  }
  if (typed_row_ == row && typed_col_ == col) typed_row_ = typed_col_ = 0;
  const std::string stored = data_source_->FieldValue(column.field).Text();
  Line(row)[col - 1] = stored;
  if (cell_control_.row() == row) cell_control_.Reset();
  if (row != new_row_) {
    try {
      data_source_->Update();
    } catch (const UiException& e) {
      // A row the view refuses to save: as a refused put, its message on
      // the session's error list for the screen.
      if (form() != nullptr) form()->errors().Set(e.error());
      Fire(events::kError);
      return false;
    }
  }
  Fire(events::kCellEdited, {row, col, column.field, stored});
  return true;
}

bool ViewGrid::EditAt(int row, int col) {
  if (SelectRow(row)) {
    col_ = col;
    SetQuietly(props::kCol, col_);
    if (StartEditing(row_, col)) return true;
  }
  edit_row_ = edit_col_ = 0;
  ++edit_count_;
  return false;
}

void ViewGrid::EditFromKeyboard(CellAction action, int row, int col) {
  const int cols = static_cast<int>(columns_.size());
  if (action == CellAction::kEdit) {
    EditAt(row, col);
    return;
  }
  // Enter goes down a column of stored rows; on the line being added it
  // goes across as Tab does, so a new line is typed to its end before
  // leaving it saves it.
  if (action == CellAction::kEditDown && row != new_row_ && row != blank_row()) {
    // The same column of the next row (the blank row after the last).
    if (row + 1 <= RowCount() && TakesTyping(row + 1, col)) {
      EditAt(row + 1, col);
      return;
    }
  } else {
    // The next cell across that takes typing, then the next row's first;
    // a row and the one after it are looked at, no further.
    for (int r = row, c = col + 1; r <= std::min(row + 1, RowCount()); ++r, c = 1) {
      for (; c <= cols; ++c) {
        if (TakesTyping(r, c)) {
          EditAt(r, c);
          return;
        }
      }
    }
  }
  EditAt(0, 0);
}

void ViewGrid::InsertRow() {
  if (data_source_ == nullptr) return;
  if (new_row_ != 0 && !SaveNewRow()) return;
  // The new row follows every record's.
  LoadTo(INT_MAX);
  data_source_->Init();
  rows_.emplace_back(columns_.size());
  bookmarks_.emplace_back();
  new_row_ = LastRead();
  row_ = new_row_;
  KeepInView(row_);
  Counted();
}

void ViewGrid::DeleteRow(int row) {
  LoadTo(row);
  if (!IsRead(row)) return;
  if (row == new_row_) {
    // The new record was never inserted: its row goes, and the rows are
    // read again, so the data source lets go of what was typed into it (a
    // save that follows would otherwise write it over a stored line).
    Refresh();
    return;
  }
  if (!SelectRow(row)) return;
  if (!data_source_->Delete()) return;  // a handler kept the record
  Refresh();
}

bool ViewGrid::ShowFinder(int col) {
  if (col < 1 || col > static_cast<int>(columns_.size()) || data_source_ == nullptr ||
      data_source_->client() == nullptr || form() == nullptr || row_ == 0) {
    return false;
  }
  GridColumn& column = columns_[col - 1];
  if (!column.visible || !column.editable) return false;
  const std::string view = column.finder.ViewID, filter = column.finder.Filter;
  const Event e = Fire(events::kBeforeFinder, {col, view, filter, false, column.field});
  if (e.args[3].Bool()) return false;
  // The arguments win where the handler changed them; what it set on the
  // column's finder directly stays otherwise.
  if (e.args[1].Text() != view) column.finder.ViewID = e.args[1].Text();
  if (e.args[2].Text() != filter) column.finder.Filter = e.args[2].Text();
  if (column.finder.ReturnFieldIDs.empty()) {
    column.finder.ReturnFieldIDs = {data_source_->Field(column.field).id};
  }
  // The finder is titled by the column's heading unless it has its own.
  const bool titled = column.finder.Caption.empty();
  if (titled) column.finder.Caption = column.caption;
  const bool picked = column.finder.Show(form()->desktop(), *data_source_->client(),
                                         data_source_->Get(props::kViewID).Text());
  if (titled) column.finder.Caption.clear();
  if (!picked || column.finder.returned().empty()) return false;
  EditCell(row_, col, column.finder.returned().front());
  return true;
}

void ViewGrid::Key(int key_code, int shift) {
  Control::Key(key_code, shift);
  const std::string field =
      col_ >= 1 && col_ <= static_cast<int>(columns_.size()) ? Field(col_) : std::string();
  const int key = Fire(events::kKeyPress, {key_code, shift, col_, field}).args[0].Int();
  if (key == kKeyInsert && Get(props::kAllowAdd).Bool()) {
    InsertRow();
  } else if (key == kKeyDelete && row_ != 0 && !Get(props::kReadOnly).Bool()) {
    // A read-only list deletes no record: it is there to be looked at.
    DeleteRow(row_);
  } else if (key == kKeySpace && IsRead(row_) &&
             !field.empty()) {
    // A space no handler swallowed acts as a click on the current cell: a
    // screen toggles its check columns in CellClick once for both.
    Cell(CellAction::kClick, row_, col_, {});
  }
}

void ViewGrid::Button(std::int32_t kind) {
  if (kind != kButtonFinder) Raise(kErrInvalidCall, name());
  ShowFinder(col_);
}

void ViewGrid::Cell(CellAction action, int row, int col, std::string_view text) {
  FieldText(row, col);
  const std::string field = Field(col);
  switch (action) {
    case CellAction::kClick:
      if (SelectRow(row)) col_ = col;
      Fire(events::kCellClick, {row, col, field});
      break;
    case CellAction::kDblClick:
      // The grid's event comes first; only then may the cell go into
      // editing (the screen may have changed the row or refused it).
      if (SelectRow(row)) col_ = col;
      Fire(events::kDblClick, {row, col, field});
      if (row <= RowCount()) StartEditing(row, col);
      break;
    case CellAction::kZoom:
      Fire(events::kZoom, {row, col});
      break;
    case CellAction::kType:
      col_ = col;
      EditCell(row, col, std::string(text));
      break;
    case CellAction::kTypeAcross:
    case CellAction::kTypeDown: {
      col_ = col;
      // A new line's number goes when its row is saved: the move is made
      // from the cell's place, found again after the put.
      const int before = RowCount();
      const bool blank = row == blank_row();
      if (!PutCell(row, col, std::string(text))) {
        // A refused value keeps its cell in editing with the typed text.
        EditAt(blank && new_row_ != 0 ? new_row_ : std::min(row, RowCount()), col);
        break;
      }
      if (blank && RowCount() != before) row = new_row_ != 0 ? new_row_ : row;
      EditFromKeyboard(action == CellAction::kTypeDown ? CellAction::kEditDown
                                                       : CellAction::kEditAcross,
                       row, col);
      break;
    }
    case CellAction::kEdit:
    case CellAction::kEditAcross:
    case CellAction::kEditDown:
      EditFromKeyboard(action, row, col);
      break;
    case CellAction::kRestore:
      // What a refused value left in the cell gives way to the record's.
      if (edit_row_ == row && edit_col_ == col) edit_row_ = edit_col_ = 0;
      if (typed_row_ == row && typed_col_ == col) typed_row_ = typed_col_ = 0;
      if (row == row_ && IsRead(row) && data_source_ != nullptr && data_source_->active()) {
        Line(row)[col - 1] = StoredText(columns_[col - 1]);
      }
      break;
    case CellAction::kButton:
      if (!columns_[col - 1].button) Raise(kErrInvalidCall, name(), "no cell button");
      if (SelectRow(row)) col_ = col;
      Fire(events::kCellButtonClick, {row, col, field});
      break;
    case CellAction::kRightClick:
      if (SelectRow(row)) col_ = col;
      Fire(events::kMouseDown, {2, 0, col, row});
      break;
  }
}

void ViewGrid::MakeCellControl() {
  const int cols = static_cast<int>(columns_.size());
  // A current row read is a record's row: drawing it counts nothing.
  if (data_source_ == nullptr || !HasRow(row_) || col_ < 1 || col_ > cols ||
      IsBlankRow(row_) || !columns_[col_ - 1].visible ||
      (row_ == typed_row_ && col_ == typed_col_)) {
    cell_control_.Reset();
    return;
  }
  if (cell_control_.row() == row_ && cell_control_.col() == col_) return;
  const int row = row_, col = col_;
  cell_control_.Make(row, col, columns_[col - 1], CellText(row, col));
  Fire(events::kCellControl, {row, col, columns_[col - 1].field});
}

void CellControl::Make(int row, int col, const GridColumn& column, std::string text) {
  row_ = row;
  col_ = col;
  // A computed column has no field: its value is the screen's.
  own_value_ = column.computed;
  field_ = column.computed ? std::string() : column.field;
  value_.clear();
  currency_.clear();
  column_decimals_ = decimals_ = column.decimals;
  text_ = std::move(text);
  refreshed_ = false;
}

void CellControl::Bind(std::string field) {
  field_ = std::move(field);
  own_value_ = false;
  value_.clear();
}

void CellControl::SetAmount(std::string value) {
  field_.clear();
  own_value_ = true;
  value_ = std::move(value);
}

void CellControl::Refresh() {
  DataSource* ds = grid_->data_source();
  if (row_ == 0 || ds == nullptr) Raise(kErrInvalidCall, grid_->name(), "no current cell");
  std::string value = value_;
  bool amount = own_value_;
  if (!own_value_) {
    amount = ds->Field(field_).type == core::FieldType::kDecimal;
    // A column's field as the row holds it; another field of the row from
    // its record, the data source's current one.
    const int col = grid_->ColumnOf(field_);
    value = col != 0 ? grid_->FieldText(row_, col) : ds->FieldValue(field_).Text();
  }
  int decimals = column_decimals_;
  if (!currency_.empty()) {
    if (!amount) Raise(kErrInvalidCall, grid_->name(), field_ + " holds no amount");
    services::Currency found;
    if (ds->session() == nullptr || ds->session()->data().FindCurrency(currency_, &found) != 0) {
      Raise(kErrInvalidCall, grid_->name(), "no currency " + currency_);
    }
    decimals = found.decimals;
  }
  text_ = amount ? WithDecimals(value, decimals) : value;
  decimals_ = decimals;
  refreshed_ = true;
}

PeriodPicker::PeriodPicker(Form* form, std::string name, int index, Control* container)
    : Control(form, ControlKind::kPeriodPicker, std::move(name), index, container) {}

void PeriodPicker::SetPeriod(std::int32_t year, std::int32_t period) {
  if (year < 1 || year > 9999 || period < 1 || period > 13) Raise(380, name());
  SetQuietly("Year", year);
  SetQuietly("Period", period);
  char text[16];
  std::snprintf(text, sizeof text, "%04d - %02d", year, period);
  SetQuietly(props::kText, text);
  Fire(events::kChange);
}

void PeriodPicker::Type(std::string_view text) {
  int a = 0, b = 0;
  char tail = 0;
  const std::string t(text);
  if (std::sscanf(t.c_str(), "%d - %d%c", &a, &b, &tail) == 2 ||
      std::sscanf(t.c_str(), "%d-%d%c", &a, &b, &tail) == 2) {
    const int year = a > 13 ? a : b;
    const int period = a > 13 ? b : a;
    if (year >= 1 && year <= 9999 && period >= 1 && period <= 13) {
      SetPeriod(year, period);
      return;
    }
  }
  Fire(events::kError);
}

ItemView::ItemView(Form* form, std::string name, int index, Control* container, ControlKind kind)
    : Control(form, kind, std::move(name), index, container) {}

ItemView::Item& ItemView::AddItem(std::string key, std::string text, std::string parent) {
  if (FindItem(key) != nullptr) Raise(kErrKeyInUse, name());
  if (!parent.empty() && FindItem(parent) == nullptr) Raise(kErrInvalidCall, name());
  auto at = items_.end();
  if (Get(props::kSorted).Bool()) {
    const std::string upper = Upper(text);
    at = std::find_if(items_.begin(), items_.end(),
                      [&](const Item& i) { return Upper(i.text) > upper; });
  }
  if (selected_ >= 0 && at - items_.begin() <= selected_) ++selected_;
  return *items_.insert(at, {std::move(key), std::move(text), std::move(parent), false, {}, {}});
}

bool ItemView::RemoveItem(const std::string& key) {
  if (FindItem(key) == nullptr) return false;
  // The item and, level by level, the items whose parent has gone.
  std::vector<std::string> gone{key};
  for (std::size_t n = 0; n < gone.size(); ++n) {
    for (const Item& i : items_) {
      if (i.parent == gone[n]) gone.push_back(i.key);
    }
  }
  std::erase_if(items_, [&](const Item& i) {
    return std::find(gone.begin(), gone.end(), i.key) != gone.end();
  });
  selected_ = -1;
  return true;
}

void ItemView::Clear() {
  items_.clear();
  selected_ = -1;
  SetQuietly(props::kText, std::string());
}

std::string ItemView::ColumnText(int row, int col) const {
  if (row < 0 || row >= static_cast<int>(items_.size()) || col < 1) return {};
  const Item& item = items_[static_cast<std::size_t>(row)];
  if (col == 1) return item.text;
  const auto sub = static_cast<std::size_t>(col - 2);
  return sub < item.sub_items.size() ? item.sub_items[sub] : std::string();
}

void ItemView::SortBy(int col, bool descending) {
  const std::string key = selected_ >= 0 ? items_[static_cast<std::size_t>(selected_)].key : "";
  std::vector<std::pair<std::string, Item>> keyed;
  keyed.reserve(items_.size());
  for (std::size_t i = 0; i < items_.size(); ++i)
    keyed.emplace_back(Upper(ColumnText(static_cast<int>(i), col)), std::move(items_[i]));
  std::stable_sort(keyed.begin(), keyed.end(), [descending](const auto& a, const auto& b) {
    return descending ? a.first > b.first : a.first < b.first;
  });
  items_.clear();
  for (auto& k : keyed) items_.push_back(std::move(k.second));
  selected_ = -1;
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (!key.empty() && items_[i].key == key) selected_ = static_cast<int>(i);
}

ItemView::Item* ItemView::FindItem(const std::string& key) {
  for (Item& i : items_) {
    if (i.key == key) return &i;
  }
  return nullptr;
}

void ItemView::Cell(CellAction action, int row, int col, std::string_view) {
  if (row == -1 && !headers_.empty()) {
    if (col < 1 || col > static_cast<int>(headers_.size())) Raise(kErrInvalidCall, name());
    Fire("ColumnClick", {col});
    return;
  }
  if (row < 0 || row >= static_cast<int>(items_.size())) Raise(kErrInvalidCall, name());
  selected_ = row;
  Item& item = items_[static_cast<std::size_t>(row)];
  const bool tree = kind() == ControlKind::kTreeView;
  if (action == CellAction::kClick && Get(props::kCheckboxes).Bool()) {
    item.checked = !item.checked;
    Fire(tree ? "NodeCheck" : "ItemCheck", {item.key});
  }
  SetQuietly(props::kText, item.text);
  Fire(tree ? "NodeClick" : "ItemClick", {item.key});
}

DatePicker::DatePicker(Form* form, std::string name, int index, Control* container)
    : Control(form, ControlKind::kDatePicker, std::move(name), index, container) {
  SetQuietly("MinDate", "1900-01-31");
  SetQuietly("MaxDate", "9999-12-31");
}

namespace {
core::Date ParseIsoDate(const std::string& text) {
  int y = 0, m = 0, d = 0;
  char tail = 0;
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) != 3) return {};
  const core::Date date{y * 10000 + m * 100 + d};
  return core::DateValid(date) ? date : core::Date{};
}
}  // namespace

core::Date DatePicker::date() const { return ParseIsoDate(Get(props::kValue).Text()); }

void DatePicker::Type(std::string_view text) {
  const core::Date d = ParseIsoDate(std::string(text));
  if (d.IsEmpty() || d < ParseIsoDate(Get("MinDate").Text()) ||
      ParseIsoDate(Get("MaxDate").Text()) < d) {
    Fire(events::kError);
    return;
  }
  SetQuietly(props::kValue, std::string(text));
  Fire(events::kChange);
}

}  // namespace host::ui
