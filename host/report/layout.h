// A report's layout, read from its definition file (docs/reports.md), and
// the print of it: the rows its query selects laid out on PDF pages.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "host/db/filter.h"
#include "host/report/formula.h"
#include "pdf_document.h"

namespace host::db {
class Database;
}

namespace host::report {

// One thing drawn in a band.
struct LayoutItem {
  enum Kind { kField, kParameter, kText, kTotal, kRunning, kPage, kGroup, kSum } kind = kText;
  // "TABLE.FIELD", a parameter's name or the literal text (kGroup: the text
  // shown before the current group's value; kTotal: a total's name or field;
  // kSum: terms joined by "+" and "-", each a total's name or a parameter)
  std::string value;
  double x = 0, width = 0;
  double y = 0;  // points below the band's top: a band of several lines
  Align align = Align::kLeft;
  std::string font = "Helvetica";
  double size = 9;
  bool wrap = false;  // long texts continue on further lines inside the width
  bool underline = false;  // a line under each line of its text
  bool money = false;   // a parameter holding a number shows as an amount
  bool negate = false;  // an amount shows with its sign turned
  int sign = 0;  // 1: an amount shows only above zero, -1: only below; 0: always
  // A field's names by value: value n shows names[n]; a value outside the
  // list shows as it is.
  std::vector<std::string> names;
  // A column of a report whose columns a parameter counts (Layout::columns):
  // the item is drawn only while that parameter holds a whole number of at
  // least `column`; 0 for an item of no such column.
  int column = 0;
};

struct LayoutBand {
  std::vector<LayoutItem> items;
  double height = 12;
  std::string when;  // a parameter: the band prints only when it is "1"
};

// A table joined to the row by key fields (its field = the row's field).
struct LayoutJoin {
  std::string table;
  std::vector<std::pair<std::string, std::string>> on;  // own field, "TABLE.FIELD"
};

struct ChildSection {
  LayoutJoin table;               // its rows: those matching the main row
  std::vector<std::string> sort;  // own fields
  LayoutBand band;
  std::string omit_zero;  // "TABLE.FIELD" of its own: a row where it is zero is left out
};

// A sum of `totals`: a field's, or only its positive or negative amounts
// under a name of its own.
struct LayoutTotal {
  std::string name;   // what items call it: the field, or the name given
  std::string field;  // "TABLE.FIELD"
  int sign = 0;       // 1: only amounts above zero; -1: only those below; 0: all
};

// Rows left out while a parameter holds a value: `formula` (the selection
// language) must then hold too.
struct LayoutFilter {
  std::string parameter, value, formula;
};

// A group inside the groups before it (the outermost is Layout::group_*):
// a fixed field, or the field whose caption the parameter names (none when
// it names none: the group is left out), with its own header and footer.
struct LayoutGroup {
  std::string field, parameter;
  std::map<std::string, std::string> choices;  // caption: field
  LayoutBand header, footer;
};

struct Layout {
  std::string title;
  std::vector<std::string> parameters;
  std::string table;  // the main table: one detail band per row
  std::vector<LayoutJoin> joins;
  std::string bank_field;  // "TABLE.FIELD" the bank security applies to
  std::vector<LayoutFilter> filters;
  std::vector<std::string> sort;
  // The group: a fixed field, or the field whose caption the parameter names.
  std::string group_field, group_parameter;
  std::map<std::string, std::string> group_choices;  // caption: field
  std::vector<LayoutTotal> totals;                   // summed per group and in all
  std::string running_field, running_start;          // field, parameter of its opening value
  std::string columns;  // the parameter that counts the columns shown (LayoutItem::column)
  double page_width = 612, page_height = 792, margin = 36;
  LayoutBand page_header, group_header, detail, group_footer, report_footer;
  // Drawn in place of the rows when the selection holds none.
  LayoutBand no_rows;
  // Groups nested inside the first, outermost first: each has its own
  // sums of `totals`, shown by a total in its footer.
  std::vector<LayoutGroup> inner_groups;
  std::vector<ChildSection> children;
};

// Reads a definition; false and *error naming the file and line.
bool ParseLayout(std::string_view text, std::string_view file, Layout* out, std::string* error);

// What a print reads: the company, the formula compiled, the bank list.
struct LayoutInput {
  db::Database* db = nullptr;
  std::string formula;
  bool bank_restricted = false;
  std::vector<std::string> banks;  // the banks shown when restricted
  std::map<std::string, std::string> parameters;  // names in capitals
  std::function<bool(int page)> on_page;            // after each page; false stops
};

// Checks every table and field the layout names against the company's
// dictionary; false and *error naming the first it lacks.
bool CheckLayout(const Layout& layout, db::Database& db, std::string* error);
// The formula's field lookup over the layout's tables.
FieldLookup LayoutLookup(const Layout& layout, db::Database& db);

// Lays the report out; false and *error when the query or the drawing
// failed. *selection_error says the formula was refused.
bool PrintLayout(const Layout& layout, const LayoutInput& input, PdfDocument& pdf,
                 std::string* error, bool* selection_error = nullptr);

}  // namespace host::report
