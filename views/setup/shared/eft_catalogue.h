// The built-in EFT format catalogue: the bank formats (QM0106) and their
// lines (QM0107) that the seeding copies into a company's tables.
//
// The catalogue is a data file, not code, so that an installer can add the
// layouts of further banks without a rebuild: resources/eft/catalogue.tsv,
// copied beside the programs at build time (build/eft/catalogue.tsv, found
// from the directory of the view library that reads it). The environment
// variable QM_EFT_CATALOGUE names another file; without a copy beside the
// libraries the source tree's file is read.
//
// File layout (UTF-8, one row a line, cells separated by TAB; blank lines
// and lines starting with "#" are ignored):
//   F TAB 28 cells   a format: cells 0 to 27 as the format header takes them
//   L TAB 15 cells   a line: cells 0 to 14 as the format line takes them
// A row with fewer cells is padded with empty cells; a row with more, or of
// another kind, makes the whole file refused (nothing is seeded from a file
// that was not understood). Cell texts are converted to Windows-1252.
// Lines belong to the format whose code equals their cell 0 on the first 12
// characters, ignoring case; within a format and group they are written in
// file order.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace qm::setup::eft {

inline constexpr int kFormatCells = 28;
inline constexpr int kLineCells = 15;
inline constexpr int kCodeSize = 12;

struct Catalogue {
  std::vector<std::array<std::string, kFormatCells>> formats;
  std::vector<std::array<std::string, kLineCells>> lines;
};

// Parses catalogue text. False with `error` ("line N: reason") when a row
// is not understood; `out` is then left empty.
bool CatalogueParse(std::string_view text, Catalogue* out, std::string* error);

// The file the seeding reads (see above).
std::string CataloguePath();

// Reads and parses CataloguePath(). False with `error` when the file cannot
// be read or parsed.
bool CatalogueLoad(Catalogue* out, std::string* error);

// A format code as stored: its first 12 characters, trailing blanks cut.
std::string StoredCode(std::string_view code);
// True when two codes are the same format: equal on their first 12
// characters, ignoring case and trailing blanks.
bool SameCode(std::string_view a, std::string_view b);

// A numeric cell as a 16-bit integer: its leading decimal digits (with an
// optional sign); 0 when it has none.
short CellNumber(std::string_view cell);

}  // namespace qm::setup::eft
