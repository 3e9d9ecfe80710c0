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
// column's key), so that a screen and its tests read a cell by name.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "host/ui/data_source.h"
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
// The entry tax rows of a header record: authorities 1 to 5 up to the first
// blank one. Amounts in `currency`, the reporting amounts in
// `reporting_currency`.
std::vector<TaxGridRow> EntryTaxRows(host::ui::DataSource& header, const std::string& currency,
                                     const std::string& reporting_currency);
// The detail tax rows of a detail record with the authorities' descriptions
// of its header ("Yes"/"No" for the included switch).
std::vector<TaxGridRow> DetailTaxRows(host::ui::DataSource& detail, host::ui::DataSource& header,
                                      const std::string& currency,
                                      const std::string& reporting_currency, const std::string& yes,
                                      const std::string& no);

// A grid's columns: the key that names its label array and its heading.
struct TaxGridColumn {
  const char* key;  // "Authority", "Class", "Included", "Base", "Tax", "Reporting"
  std::string heading;
  double width;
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
  host::ui::Control& frame() { return *frame_; }

 private:
  host::ui::Form& form_;
  host::ui::Control* frame_ = nullptr;
  std::string name_;
  std::vector<TaxGridColumn> columns_;
  int rows_ = 0;
};

}  // namespace screens::framework
