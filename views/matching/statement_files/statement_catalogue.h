// The built-in statement catalogue: the import formats (QM0049), their
// record-type rows (QM0062) and the banks' transaction codes (QM0050) that
// the seeding copies into a company's tables, and that the readers' tests,
// fuzz targets and benchmarks read files by.
//
// The catalogue is a data file, not code, so that an installer can add the
// layouts of further banks without a rebuild: resources/statements/
// catalogue.tsv, copied beside the programs at build time (build/statements/
// catalogue.tsv). The environment variable QM_STATEMENT_CATALOGUE names
// another file. docs/statement_files.md describes the layout:
//   F TAB BANKNO TAB NAME=value ...     a format
//   R TAB BANKNO TAB NAME=value ...     a record-type row of the format
//   C TAB BANKNO TAB CODE TAB DESC TAB CATEGORY   a transaction code
// Blank lines and lines starting with "#" are ignored. A row of another
// kind, an unknown field name, a value that does not fit its field, a
// format number out of 0-32767, a format given twice or a row of a format
// that the file does not define refuses the whole file: nothing is seeded
// from a file that was not understood. Cell texts are UTF-8, converted to
// Windows-1252.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "statement_format.h"

namespace qm::matching::statements {

// A row's named cells as given (Windows-1252); fields not named are blank
// or zero.
using CatalogueCells = std::map<std::string, std::string, std::less<>>;

struct CatalogueFormat {
  std::int16_t bankno = 0;
  CatalogueCells cells;
};
struct CatalogueRow {
  std::int16_t bankno = 0;
  CatalogueCells cells;
};
struct CatalogueCode {
  std::int16_t bankno = 0;
  std::string code;         // 30
  std::string description;  // 120
  std::int16_t category = 0;
};

struct StatementCatalogue {
  std::vector<CatalogueFormat> formats;  // ascending BANKNO
  std::vector<CatalogueRow> rows;        // ascending BANKNO, file order within a format
  std::vector<CatalogueCode> codes;      // ascending BANKNO, file order within a format
};

// Parses catalogue text. False with `error` ("line N: reason") when a row
// is not understood; `out` is then left empty.
bool StatementCatalogueParse(std::string_view text, StatementCatalogue* out, std::string* error);
// The file the seeding reads (see above).
std::string StatementCataloguePath();
// Reads and parses StatementCataloguePath().
bool StatementCatalogueLoad(StatementCatalogue* out, std::string* error);

// A cell's value: text, a number (0 when absent) or a flag ("TRUE").
std::string CellText(const CatalogueCells& cells, std::string_view name);
std::int16_t CellNumber(const CatalogueCells& cells, std::string_view name);
bool CellFlag(const CatalogueCells& cells, std::string_view name);

// The readers' view of catalogue rows.
StatementFormat FormatFromCells(std::int16_t bankno, const CatalogueCells& cells);
RecordTypeRow RowFromCells(std::int16_t bankno, std::int32_t cntbank, const CatalogueCells& cells);

// A format and its rows (numbered 10, 20, ... in file order) from a
// catalogue; false when the catalogue has no such format.
bool CatalogueFormatRows(const StatementCatalogue& catalogue, std::int16_t bankno,
                         StatementFormat* format, std::vector<RecordTypeRow>* rows);

// Field names and kinds of the two row kinds, in record order.
enum class CellKind { kText, kNumber, kFlag };
struct CellField {
  const char* name;
  CellKind kind;
  int size;  // texts: the field's size
};
const std::vector<CellField>& FormatCellFields();
const std::vector<CellField>& RowCellFields();

}  // namespace qm::matching::statements
