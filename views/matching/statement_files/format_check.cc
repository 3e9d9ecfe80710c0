// The format check of a statement file (CHKFMT* of its format).
#include <algorithm>
#include <string>

#include "reader_run.h"
#include "statement_reader.h"

namespace qm::matching::statements {

namespace {

using detail::Run;

// Bounds the compared text: a CHKFMTLEN of 250 is used as 100, a negative one as 0.
constexpr int kLongestCheck = 100;

// The next item: a field of a delimited file, else a line. False at the
// end of the file or on a refused input.
bool NextItem(Run& r, std::string* item, bool first_field) {
  if (r.Delimited()) {
    const bool read = r.scanner.ReadField(item, first_field);
    return read && r.scanner.Failed().empty();
  }
  r.scanner.ReadLine(item, false);
  // The end is tested after the read, so an item counts only if the scanner is not yet at its end.
  return !r.scanner.AtEnd() && r.scanner.Failed().empty();
}

// Reads forward only and leaves the scanner behind the item it checked, which CheckStatementFormat
// relies on.
bool Fits(Run& r) {
  const StatementFormat& f = r.fmt;
  std::string text;
  // The skip counts lines in delimited files too; running out of lines means the format does not
  // fit.
  for (int i = 0; i < f.chkfmtskip; ++i) {
    r.scanner.ReadLine(&text, false);
    if (r.scanner.AtEnd() || !r.scanner.Failed().empty()) return false;
  }
  const int length = std::clamp<int>(f.chkfmtlen, 0, kLongestCheck);
  if (f.chkfmttype == 2) {
    // Type 2 searches every remaining line for the value and ignores the offset. With length 3,
    // "ABCDEF" is looked for as "ABC"; with length 0 the wanted text is empty and the first line
    // read matches.
    const std::string wanted = f.chkfmtvald.substr(0, static_cast<std::size_t>(length));
    for (;;) {
      r.scanner.ReadLine(&text, false);
      if (r.scanner.AtEnd() || !r.scanner.Failed().empty()) return false;
      if (text.find(wanted) != std::string::npos) return true;
    }
  }
  std::string item;
  if (r.Delimited()) {
    // The offset counts whole fields here: 2 reads two fields away and checks the third. Only the
    // first read is flagged as the first field.
    for (int i = 0; i < f.chkfmtofst; ++i)
      if (!NextItem(r, &item, i == 0)) return false;
    if (!NextItem(r, &item, f.chkfmtofst <= 0)) return false;
    text = item.substr(0, static_cast<std::size_t>(length));
  } else {
    if (!NextItem(r, &item, true)) return false;
    // For line files the offset is a zero-based character position. One at or past the line's end
    // gives an empty text, padded, where substr could throw.
    text = detail::Padded(
        f.chkfmtofst >= 0 && static_cast<std::size_t>(f.chkfmtofst) < item.size()
            ? item.substr(static_cast<std::size_t>(f.chkfmtofst))
            : std::string(),
        length);
  }
  switch (f.chkfmttype) {
    case 0:
      return detail::Padded(text, length) == detail::Padded(f.chkfmtvald, length);
    case 1:
      return r.ReadDate(text, length);
    default:
      return false;
  }
}

}  // namespace

FormatCheck CheckStatementFormat(ByteSource& source, const StatementFormat& format,
                                 const ReadOptions& options) {
  Run r(source, format, {}, options);
  FormatCheck check;
  check.fits = Fits(r);
  if (check.fits && format.bankno == 79) {
    std::string item;
    // Goes on from where Fits stopped. In a delimited file with no skip and offset 0, field 1 is
    // consumed, fields 2 to 6 are passed over and field 7 decides. Failures in these five reads
    // are ignored; the sixth read must succeed.
    for (int i = 0; i < 5; ++i) NextItem(r, &item, false);
    check.format79_variant = NextItem(r, &item, false) && item.substr(0, 6) == "000000";
  }
  return check;
}

FormatCheck CheckStatementFile(const std::string& path, const StatementFormat& format,
                               const ReadOptions& options) {
  std::string error;
  const auto source = OpenFileSource(path, options.size_limit, &error);
  if (!source) return {false, false, error};
  return CheckStatementFormat(*source, format, options);
}

}  // namespace qm::matching::statements
