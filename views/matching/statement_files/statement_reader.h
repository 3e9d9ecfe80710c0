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
// A line whose date or amount does not read by the format (or that the
// file gives none) refuses the file too: the read goes on to the end so
// that every such line is named (ReadResult::refused_lines), and no line of
// the file is taken. Other items of a record that cannot be read take their
// defaults (the code "OTHER", an empty reference); a BAI2 account that does
// not add up is reported beside the lines (ReadResult::notices).
//
// The lines are handed out at the end of a read that was not refused, or,
// given a LineSink, each as it is read: a caller that stores them as they
// come undoes what it stored when the read ends refused (the import does
// all of it in one transaction), and memory stays flat in the file's lines.
//
// Everything a run changes (the format copy, the rotated date mask, the
// one-time date-format detection) belongs to that call alone: two reads, in
// one session or in two, never see each other's changes. Thread-compatible.
#pragma once

#include <cstdint>
#include <functional>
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
    kUnreadableLine,  // a line whose date or amount does not read: refused
    kTrailerDiffers,  // a BAI2 account trailer (49) disagrees with its records
  };
  Kind kind = Kind::kUnreadableLine;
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
  std::vector<StatementLine> lines;  // none when a LineSink took them
  std::vector<ReadNotice> notices;  // in file order, the first kKeptReports
  int notice_count = 0;             // all of them
  // The lines refused for a date or an amount that does not read, in file
  // order (the first kKeptReports), and how many there were: the first is
  // the file's error.
  std::vector<ReadNotice> refused_lines;
  int refused_count = 0;
  // The lines read: handed out, or (a refused file) that would have been.
  int lines_read = 0;
  // A LineSink answered false: the read stopped there (no error of its own).
  bool stopped = false;
  StatementFormat format_after;  // the run's format copy as the run left it
};

// Reports kept of each kind: the counts go on beyond them.
inline constexpr std::size_t kKeptReports = 100;

// Takes each line as it is read; false stops the read.
using LineSink = std::function<bool(const StatementLine&)>;

// `rows` are the format's record-type rows in key order (CNTBANK).
// With a `sink`, each line goes to it as it is read (ReadResult::lines stays
// empty), until the first line refused.
ReadResult ReadStatement(ByteSource& source, const StatementFormat& format,
                         const std::vector<RecordTypeRow>& rows, const ReadOptions& options,
                         const LineSink& sink = nullptr);

// The same on a file (OpenFileSource's refusals come back as errors).
ReadResult ReadStatementFile(const std::string& path, const StatementFormat& format,
                             const std::vector<RecordTypeRow>& rows, const ReadOptions& options,
                             const LineSink& sink = nullptr);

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
