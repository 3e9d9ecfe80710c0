// The read-only tax grids of a tax form: the entry's tax, one row per
// authority (its description, tax base, tax amount and tax reporting
// amount), and a detail line's tax (authority, class, included, base, tax,
// reporting amount). A record names its authorities TAXAUTH1..5 and their
// amounts BASETAXn, AMTTAXn, TXAMTnRC; a header describes them in
// TXAUnDESC, a detail gives TAXCLASSn and SWTAXINCLn. One set of routines
// for every screen's tax form, whichever view the record comes from.
//
// A grid is a frame holding control arrays, index 0 a heading row and 1 to
// 5 the rows: one label array per column ("lbl" + the grid's name + the
// column's key), so that a screen and its tests read a cell by name. The
// cells of an editable column are field edit controls of their own ("fec" +
// the grid's name + the key, rows 1 to 5, bound to no record): what is
// typed there, and a click on a cell of another column, reach the screen
// through OnEdit and OnClick; the screen puts the value and refills.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "host/ui/data_source.h"
#include "host/ui/field_edit.h"
#include "host/ui/form.h"

namespace screens::framework {

inline constexpr int kTaxAuthorities = 5;

// One row of a tax grid, every cell as shown.
struct TaxGridRow {
  std::string authority, tax_class, included, base, tax, reporting;
  bool operator==(const TaxGridRow&) const = default;
};

// The record's amount field formatted in `currency` (the record's own text
// when it cannot be formatted).
std::string FormatTaxAmount(host::ui::DataSource& record, const std::string& field,
                            const std::string& currency);

// The filter of a tax class finder (TX0001): the classes of an authority
// and a class type on class axis 1.
std::string TaxClassFinderFilter(std::string_view authority, std::int64_t class_type);
// The entry tax rows of a header record: authorities 1 to 5 up to the first
// blank one, with the entry's class of each (where the record has one). Amounts in `currency`, the reporting amounts in
// `reporting_currency`.
std::vector<TaxGridRow> EntryTaxRows(host::ui::DataSource& header, const std::string& currency,
                                     const std::string& reporting_currency);
// The detail tax rows of a detail record with the authorities' descriptions
// of its header ("Yes"/"No" for the included switch).
std::vector<TaxGridRow> DetailTaxRows(host::ui::DataSource& detail, host::ui::DataSource& header,
                                      const std::string& currency,
                                      const std::string& reporting_currency, const std::string& yes,
                                      const std::string& no);

// The tab control "tabDetail" of a tax form `width` by `height` with its
// margin, and a frame over it for each tab (names and captions, in order).
host::ui::Control& AddTaxTabs(host::ui::Form& form, double margin, double width, double height,
                              const std::vector<const char*>& frames,
                              const std::vector<std::string>& captions);
// The tabs offered (their captions, the first ones of the frames'), the
// first selected: a frame shows while its tab is selected, enabled with it
// unless the form is `locked`.
void ShowTaxTabs(host::ui::Form& form, host::ui::Control& tabs,
                 const std::vector<std::string>& offered, const std::vector<const char*>& frames,
                 bool locked);

// A grid's columns: the key that names its label array and its heading.
struct TaxGridColumn {
  const char* key;  // "Authority", "Class", "Included", "Base", "Tax", "Reporting"
  std::string heading;
  double width;
  bool editable = false;  // typed into (a field edit control a row)
};
class TaxGrid {
 public:
  // Makes the frame `name` at (left, top) inside `container` with the
  // heading row and five empty rows.
  TaxGrid(host::ui::Form& form, host::ui::Control* container, std::string name,
          std::vector<TaxGridColumn> columns, double left, double top);
  // Fills rows 1..n with `rows` (the rest emptied and hidden); the
  // reporting column shown or not.
  void Fill(const std::vector<TaxGridRow>& rows, bool reporting);
  // How many rows the grid shows.
  int row_count() const { return rows_; }
  // A cell as shown (rows from 1).
  std::string CellText(const std::string& key, int row) const;
  // The field edit control of a cell of an editable column.
  host::ui::FieldEditControl& EditCell(const std::string& key, int row);
  // Whether the cells of an editable column take typing.
  void EnableColumn(const std::string& key, bool enabled);
  // Typing into an editable cell (the column's key, the row, the text).
  using Edited = std::function<void(const std::string&, int, const std::string&)>;
  void OnEdit(Edited edited) { edited_ = std::move(edited); }
  // A click on a cell of a column that is not editable.
  using Clicked = std::function<void(const std::string&, int)>;
  void OnClick(Clicked clicked) { clicked_ = std::move(clicked); }
  host::ui::Control& frame() { return *frame_; }

 private:
  bool Editable(const std::string& key) const;

  host::ui::Form& form_;
  host::ui::Control* frame_ = nullptr;
  std::string name_;
  std::vector<TaxGridColumn> columns_;
  int rows_ = 0;
  Edited edited_;
  Clicked clicked_;
};

}  // namespace screens::framework
