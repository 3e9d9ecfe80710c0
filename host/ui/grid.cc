// Grids, the period picker, tree and list views and the date picker.
#include "host/ui/grid.h"

#include <algorithm>

#include <cstdio>

#include "host/ui/field_edit.h"
#include "host/ui/form.h"

namespace host::ui {

ViewGrid::ViewGrid(Form* form, std::string name, int index, Control* container, ControlKind kind)
    : Control(form, kind, std::move(name), index, container) {
  if (kind == ControlKind::kOptionalFieldGrid) columns_ = {"OPTFIELD", "VALUE"};
}

ViewGrid::~ViewGrid() {
  if (data_source_ != nullptr) data_source_->RemoveBound(this);
}

void ViewGrid::Bind(DataSource* data_source, std::vector<std::string> columns) {
  if (data_source_ != nullptr) data_source_->RemoveBound(this);
  data_source_ = data_source;
  if (!columns.empty() || kind() != ControlKind::kOptionalFieldGrid) columns_ = std::move(columns);
  if (data_source_ != nullptr) data_source_->AddBound(this);
}

void ViewGrid::FilterOn(const std::string& field, const std::string& value) {
  if (data_source_ == nullptr) return;
  data_source_->Browse(FilterEquals(field, value), true);
  Refresh();
}

void ViewGrid::Refresh() {
  rows_.clear();
  row_ = 0;
  new_row_ = false;
  if (data_source_ == nullptr || !data_source_->active()) return;
  // The rows are read without events: they are the grid's view of the
  // browse, not a move the screen asked for.
  data_source_->SetFireEvents(false);
  try {
    for (bool more = data_source_->GoTop(); more; more = data_source_->GoNext()) {
      std::vector<std::string> row;
      for (const auto& c : columns_) row.push_back(data_source_->FieldValue(c).Text());
      rows_.push_back(std::move(row));
    }
  } catch (const UiException&) {
    data_source_->SetFireEvents(true);
    throw;
  }
  data_source_->SetFireEvents(true);
  SetQuietly("Rows", RowCount());
  SetQuietly("Row", 0);
}

const std::string& ViewGrid::FieldText(int row, int col) const {
  if (row < 1 || row > RowCount() || col < 1 || col > static_cast<int>(columns_.size())) {
    Raise(kErrInvalidCall, name());
  }
  return rows_[row - 1][col - 1];
}

std::string ViewGrid::CellText(int row, int col) {
  return Fire(events::kCellText, {row, col, FieldText(row, col)}).args[2].Text();
}

CellFormat ViewGrid::Format(int row, int col) {
  FieldText(row, col);
  const CellFormat f;
  const Event e = Fire(events::kCellFormat, {row, col, f.bold, f.fore, f.back});
  return {e.args[2].Bool(), e.args[3].Int(), e.args[4].Int()};
}

bool ViewGrid::SelectRow(int row) {
  if (data_source_ == nullptr || row < 1 || row > RowCount()) return false;
  if (row == row_) return true;
  if (new_row_) SaveRow();
  if (!data_source_->GoToRecordNumber(row)) return false;
  row_ = row;
  SetQuietly("Row", row);
  Fire(events::kRowChanged, {row});
  return true;
}

void ViewGrid::SaveRow() {
  if (new_row_) {
    data_source_->Insert();
    new_row_ = false;
    Refresh();
  } else {
    data_source_->Update();
  }
}

void ViewGrid::EditCell(int row, int col, const std::string& text) {
  FieldText(row, col);
  if (!new_row_ && !SelectRow(row)) return;
  if (!data_source_->Put(columns_[col - 1], text, true)) return;
  rows_[row - 1][col - 1] = data_source_->FieldValue(columns_[col - 1]).Text();
  if (!new_row_) SaveRow();
}

void ViewGrid::InsertRow() {
  if (data_source_ == nullptr) return;
  data_source_->Init();
  rows_.emplace_back(columns_.size());
  row_ = RowCount();
  new_row_ = true;
  SetQuietly("Rows", RowCount());
  SetQuietly("Row", row_);
}

void ViewGrid::DeleteRow(int row) {
  if (!SelectRow(row)) return;
  data_source_->Delete();
  Refresh();
}

void ViewGrid::Cell(CellAction action, int row, int col, std::string_view text) {
  FieldText(row, col);
  switch (action) {
    case CellAction::kClick:
      SelectRow(row);
      Fire(events::kCellClick, {row, col});
      break;
    case CellAction::kZoom:
      Fire(events::kZoom, {row, col});
      break;
    case CellAction::kType:
      EditCell(row, col, std::string(text));
      break;
  }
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
  return *items_.insert(at, {std::move(key), std::move(text), std::move(parent), false, {}});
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
  return true;
}

void ItemView::Clear() {
  items_.clear();
  SetQuietly(props::kText, std::string());
}

ItemView::Item* ItemView::FindItem(const std::string& key) {
  for (Item& i : items_) {
    if (i.key == key) return &i;
  }
  return nullptr;
}

void ItemView::Cell(CellAction action, int row, int, std::string_view) {
  if (row < 0 || row >= static_cast<int>(items_.size())) Raise(kErrInvalidCall, name());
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
