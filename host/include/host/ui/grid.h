// The host's grids: the view list and the generic grid bound to a data
// source (the optional-field grid is one with the columns OPTFIELD and
// VALUE), the period picker, tree and list views with check boxes and the
// date picker.
//
// A grid's rows are the records of its data source's browse in key order,
// one column a field. Row numbers count from 1. Selecting a row moves the
// data source to it (reason 13); typing into a cell puts the column's field
// (reason 7) and saves the row (Update, or Insert for a new row); a new row
// is an Init (reason 0) until it is saved. Events, each raised on the UI
// thread:
//   CellText (row, col, text by reference): the text a cell shows;
//   CellFormat (row, col, bold, fore colour, back colour by reference);
//   CellClick (row, col); Zoom (row, col); RowChanged (row); LostFocus.
// A filter the grid builds from a value goes through FilterQuote.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/core/date_time.h"
#include "host/ui/data_source.h"

namespace host::ui {

struct CellFormat {
  bool bold = false;
  std::int32_t fore = 0;         // black
  std::int32_t back = 0xFFFFFF;  // white
};

class ViewGrid : public Control, public DataSource::Bound {
 public:
  ViewGrid(Form* form, std::string name, int index, Control* container,
           ControlKind kind = ControlKind::kGrid);
  ~ViewGrid() override;

  void Bind(DataSource* data_source, std::vector<std::string> columns);
  DataSource* data_source() const { return data_source_; }
  const std::vector<std::string>& columns() const { return columns_; }

  // Shows only the records whose `field` equals `value` (quoted).
  void FilterOn(const std::string& field, const std::string& value);
  // Reads the rows again from the data source's browse.
  void Refresh();
  int RowCount() const { return static_cast<int>(rows_.size()); }
  int current_row() const { return row_; }
  // The field values of a row as stored (1-based row, 1-based column).
  const std::string& FieldText(int row, int col) const;
  // What a cell shows, after the CellText event.
  std::string CellText(int row, int col);
  CellFormat Format(int row, int col);

  bool SelectRow(int row);
  void EditCell(int row, int col, const std::string& text);
  void InsertRow();
  void DeleteRow(int row);

  void Cell(CellAction action, int row, int col, std::string_view text) override;
  void RecordShown() override {}
  void DataSourceGone() override { data_source_ = nullptr; }

 private:
  void SaveRow();

  DataSource* data_source_ = nullptr;
  std::vector<std::string> columns_;
  std::vector<std::vector<std::string>> rows_;
  int row_ = 0;
  bool new_row_ = false;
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
class ItemView : public Control {
 public:
  struct Item {
    std::string key, text, parent;
    bool checked = false;
    std::string tag;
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

 private:
  std::vector<Item> items_;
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
