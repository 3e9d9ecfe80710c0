// The numbered-text file format of the message catalogue and the language
// libraries: one format, read by one parser.
//
// One entry a line: a number above 0, one TAB and the text up to the end of
// the line, taken byte for byte (the host's single-byte Windows-1252 text; a
// trailing CR is dropped). Blank lines and lines starting with '#' are
// comments. Texts are not interpreted here: "%s", "/n", "&" and "&&" stay as
// stored for the callers. A line that is not of this form, or a number given
// twice, fails the whole parse with status::kInvalidValue and an error that
// names the line ("line 7: ...").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/status.h"

namespace host::services {

struct CatalogueEntry {
  int line = 0;  // 1-based line of the file, for errors found later
  std::int32_t number = 0;
  std::string text;
};

// A number of the format: decimal digits only, above 0 and within 32 bits.
// *out is set only when the text is one.
bool ParseCatalogueNumber(std::string_view text, std::int32_t* out);

// The entries of `content` in file order; *out is unchanged on failure and
// `error` (may be null) gets the reason.
Status ParseCatalogueText(std::string_view content, std::vector<CatalogueEntry>* out,
                          std::string* error);

// Reads and parses one file. kHostFailure ("<path>: cannot be read") when it
// cannot be read; kInvalidValue ("<path> line 7: ...") when it is malformed.
Status ReadCatalogueFile(const std::string& path, std::vector<CatalogueEntry>* out,
                         std::string* error);

}  // namespace host::services
