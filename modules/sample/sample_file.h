// The sample company's data file (modules/sample/sample.tsv), read into
// sections before anything is made from it.
//
// The file is UTF-8 text, one line a record:
//   - a line starting with '#' is a comment; blank lines are skipped;
//   - "[ROTOID]" starts a view section and "[host:NAME]" a section of the
//     host's company data (sample_host.h);
//   - the first line after the section line that is no comment names the
//     columns, TAB-separated (field names or numbers of the view; the host
//     section's column names);
//   - every further line up to the next section line is one row, its values
//     TAB-separated in the text forms of `qm run` (host/core/field_text.h). A row may
//     have fewer values than there are columns (the missing ones are empty),
//     never more.
// A carriage return before the line end is ignored.
//
// Parsing checks only the file's shape (sections, headers, row widths); the
// values are checked by whoever takes the rows. Errors read
// "PATH:LINE: reason", one per line that is wrong.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct SampleRow {
  int line = 0;  // 1-based line in the file
  std::vector<std::string> values;  // one per column; empty text for a missing value
};

struct SampleSection {
  int line = 0;         // the "[...]" line
  bool host = false;    // "[host:NAME]"
  std::string name;     // the roto ID, or the host section's NAME
  int header_line = 0;  // 0 when the section ended before its column line
  std::vector<std::string> columns;
  std::vector<SampleRow> rows;
};

struct SampleFile {
  std::string path;  // as given, for messages
  std::vector<SampleSection> sections;  // in file order

  std::size_t RowCount() const;
};

// Reads `text` as the file at `path`. False with every fault in *errors;
// *out is complete only when the answer is true.
bool ParseSampleFile(const std::string& path, std::string_view text, SampleFile* out,
                     std::vector<std::string>* errors);

// Reads the file at `path`; false with one error when it cannot be read.
bool ReadSampleFile(const std::string& path, SampleFile* out, std::vector<std::string>* errors);
