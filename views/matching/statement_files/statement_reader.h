// Reads a bank statement file into statement lines by a statement import
// format (docs/statement_files.md). One engine for the five file kinds:
// single layout (fixed width or delimited), typed records, BAI2, OFX and
// MT940; each kind's own rules sit in kinds/.
//
// A file is read whole before any line is handed out: a file that is
// refused (too large, not a regular file, holding a zero byte, cut short
// by its kind's structure, an OFX or MT940 transaction whose amount does not
// read, header lines missing) yields the error and no line at all. Items of
// a record that cannot be read take their defaults (the session date, a zero
// amount, the code "OTHER", an empty reference) and never fail the file.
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
  std::string bank_in_file;     // BANKINFILE: replaces the format's BANKACCT when not blank
  bool format79_variant = false;  // the variant flag of format 79 (the format check sets it)
  std::uint64_t size_limit = kDefaultSizeLimit;
};

struct ReadResult {
  bool ok = false;
  std::string error;  // why the file was refused
  std::vector<StatementLine> lines;
  StatementFormat format_after;  // the run's format copy as the run left it
};

// `rows` are the format's record-type rows in key order (CNTBANK).
ReadResult ReadStatement(ByteSource& source, const StatementFormat& format,
                         const std::vector<RecordTypeRow>& rows, const ReadOptions& options);

// The same on a file (OpenFileSource's refusals come back as errors).
ReadResult ReadStatementFile(const std::string& path, const StatementFormat& format,
                             const std::vector<RecordTypeRow>& rows, const ReadOptions& options);

}  // namespace qm::matching::statements
