// What the statement line's details form and the matching editor's grid
// share of a line's finders and selection: the editor's line filter for a
// typed reference, and the finders of the miscellaneous code and of the
// line's defaults.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/ui/data_source.h"
#include "host/ui/field_edit.h"

namespace screens::matching {

// The line filter of the editor's selection for a typed reference (empty:
// none), each text through FilterQuote.
std::string DetailsLineFilter(std::string_view bank, std::string_view reference, int option,
                              std::string_view category);

// The miscellaneous code's finder by entry type (0 the cash book's codes,
// 1 vendors, 2 customers); another type leaves it as it is.
void MiscCodeFinder(std::int32_t entry_type, host::ui::Finder& finder);
// Sets up the finder of a statement line's default (view, filter, columns,
// start and return) from the line: CATEGORY, SRCECODE, ACCTID, DISTCODE,
// MISCCODE, TAXGROUP, TAXCLASS1; false for another field.
bool LineDefaultsFinder(std::string_view field, host::ui::DataSource& line,
                        std::string_view rules_template, bool general_ledger,
                        host::ui::Finder& finder);

}  // namespace screens::matching
