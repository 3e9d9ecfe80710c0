// Posting diagnostics and the small helpers the posting routines share.
//
// Every posting routine reports a failed view operation through Diagnostics,
// which replaces the text of the run's process-log entry, so that the log
// names the last routine, table, batch and entry that failed. The
// diagnostics post no message of their own (the failing routine posts its
// own) and cannot fail the run: the log's answer is only kept
// (RunState::log_status).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "host/core/date_time.h"
#include "host/core/decimal.h"
#include "posting.h"

namespace qm::posting {

// The message every diagnostic is formatted with: the status text, the
// routine's text and the last message of the session's error list.
inline constexpr std::int32_t kDiagnosticMessage = 37388;
// The entry number of the posting-sequence form of a diagnostic.
inline constexpr std::string_view kSequenceEntry = "SEQER";
// The width the routine text is cut to when the status is not 0.
inline constexpr std::size_t kRoutineWidthOnError = 40;

// The failed status as the log shows it: right-aligned in 4 characters.
std::string StatusText(Status s);
// The second argument of the diagnostic message: the routine's text (cut to
// 40 characters unless the status is 0), then " Posting Sequence: " and 9
// characters of `batch` when `entry` is "SEQER", else " Batch:", the batch,
// "-" and the entry unless the batch is six blanks.
std::string DiagnosticText(std::string_view routine, Status s, std::string_view batch,
                           std::string_view entry);

// Writes the diagnostic of `routine` (e.g. "TrnsHdrUpdate - Update QMTRHD")
// with status `s` for the run's current batch and entry into the run's
// process-log entry. Answers the log's status.
Status Diagnostics(Instance& in, std::string_view routine, Status s);
// The same for the posting sequence `sequence` (entry "SEQER").
Status DiagnosticsSequence(Instance& in, std::string_view routine, Status s,
                           std::int32_t sequence);
// Formats message `number` into the run's log text and replaces the entry's
// text with it.
Status LogMessage(Instance& in, std::int32_t number, std::string_view text1 = {},
                  std::string_view text2 = {}, std::string_view text3 = {});

// ---- Text helpers of the EFT writer and the meter ----

// |amount| with `decimals` decimals, its digits only (no separators, no
// point), right-aligned in `width` (at most 20), leading positions "0".
std::string AmountDigits(const host::core::Decimal& amount, int decimals, int width);
// `base` plus every amount of `list`.
host::core::Decimal DecimalSum(const host::core::Decimal& base,
                               std::span<const host::core::Decimal> list);
// Four 16-bit parts as eight digits, two each, zero-filled.
std::string TimeDigits(std::int16_t a, std::int16_t b, std::int16_t c, std::int16_t d);
// DDMMYYYY (YYYYMMDD is host::core::DateDigits).
std::string DayFirstDateDigits(host::core::Date date);
// "JAN" to "DEC"; empty outside 1 to 12.
std::string_view MonthName(int month);
// A count as a six-character right-aligned text (the summary's form).
std::string CountText(long long n);

}  // namespace qm::posting
