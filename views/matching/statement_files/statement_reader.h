// Reads a bank statement file into statement lines by a statement import
// format (docs/statement_files.md). One engine for the five file kinds:
// single layout (fixed width or delimited), typed records, BAI2, OFX and
// MT940; each kind's own rules sit in kinds/.
//
// A file is read whole before any line is handed out: a file that is
// refused (too large, not a regular file, holding a zero byte, cut short
// by its kind's structure, an MT940 statement line that does not fit its
// grammar, an OFX or MT940 transaction whose amount does not read, header
// lines missing, no record of a type the format reads) yields the error and
// no line at all; the error names the file, the line and the record's text.
// Items of a record that cannot be read take their defaults (the session
// date, a zero amount, the code "OTHER", an empty reference) and never fail
// the file; a date that does not read and a BAI2 account that does not add
// up are reported beside the lines (ReadResult::notices).
//
// Everything a run changes (the format copy, the rotated date mask, the
// one-time date-format detection) belongs to that call alone: two reads, in
// one session or in two, never see each other's changes. Thread-compatible.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "byte_source.h"
#include "host/core/date_time.h"
#include "host/core/decimal.h"
#include "statement_format.h"

namespace qm::matching::statements {

// The largest statement file read (bytes). A month's statement of a busy
// account is a few megabytes; anything near this is not a statement.
inline constexpr std::uint64_t kDefaultSizeLimit = 64ull << 20;

// Decimals of AMOUNT.
inline constexpr int kAmountDecimals = 3;

struct StatementLine {
  std::string reference;    // REFERENCE, at most 60
  std::string import_desc;  // IMPORTDESC, at most 60
  std::string transcode;    // TRANSCODE, at most 30
  host::core::Date date;
  host::core::Decimal amount;  // kAmountDecimals decimals
  std::int32_t stmtno = 0;
  friend bool operator==(const StatementLine&, const StatementLine&) = default;
};

struct ReadOptions {
  host::core::Date session_date;
  std::string file_name;        // named in errors and notices (ReadStatementFile: the path)
  std::string bank_in_file;     // BANKINFILE: replaces the format's BANKACCT when not blank
  bool format79_variant = false;  // the variant flag of format 79 (the format check sets it)
  std::uint64_t size_limit = kDefaultSizeLimit;
};

// The text of a record as errors and notices show it: at most this many
// characters (then "..."), control characters shown as blanks.
inline constexpr std::size_t kRecordShown = 80;

// Something found in a file that was still read, for the import to show the
// user beside the lines.
struct ReadNotice {
  enum class Kind {
    kUnreadableDate,  // the line takes the session date
    kTrailerDiffers,  // a BAI2 account trailer (49) disagrees with its records
  };
  Kind kind = Kind::kUnreadableDate;
  int line = 0;        // the file's line number of the record (1: the first)
  std::string record;  // its text (kRecordShown)
  std::string message;
  // kTrailerDiffers: the trailer's control total and record count, and those
  // of the records read.
  std::int64_t stated_total = 0, read_total = 0, stated_count = 0, read_count = 0;
};

struct ReadResult {
  bool ok = false;
  // Why the file was refused, as shown to the user: the file, the line and
  // the record's text beside the reason.
  std::string error;
  std::string reason;        // the reason alone
  int error_line = 0;        // the line of the record refused; 0: the file as a whole
  std::string error_record;  // that record's text (kRecordShown)
  std::vector<StatementLine> lines;
  std::vector<ReadNotice> notices;  // in file order
  StatementFormat format_after;  // the run's format copy as the run left it
};

// `rows` are the format's record-type rows in key order (CNTBANK).
ReadResult ReadStatement(ByteSource& source, const StatementFormat& format,
                         const std::vector<RecordTypeRow>& rows, const ReadOptions& options);

// The same on a file (OpenFileSource's refusals come back as errors).
ReadResult ReadStatementFile(const std::string& path, const StatementFormat& format,
                             const std::vector<RecordTypeRow>& rows, const ReadOptions& options);

// Whether a file fits its format before it is imported: the text the
// format's check names (CHKFMT*) read by the same scanner and date reading
// as the import. For format 79 a file that fits also tells whether the
// seventh item after the checked one begins "000000" (the variant the
// import then reads, ReadOptions::format79_variant).
struct FormatCheck {
  bool fits = false;
  bool format79_variant = false;
  std::string error;  // a file that could not be read: why
};
FormatCheck CheckStatementFormat(ByteSource& source, const StatementFormat& format,
                                 const ReadOptions& options);
FormatCheck CheckStatementFile(const std::string& path, const StatementFormat& format,
                               const ReadOptions& options);

}  // namespace qm::matching::statements
