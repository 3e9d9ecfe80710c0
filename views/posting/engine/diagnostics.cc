// QM0095 posting: the diagnostics line of the process log and the text
// helpers of the posting routines.
#include "diagnostics.h"

#include <array>
#include <cstdio>

#include "framework/forms/process_support.h"
#include "framework/message_posting.h"
#include "framework/routines.h"
#include "host/services/process_log.h"
#include "host/services/session.h"

namespace qm::posting {

using namespace framework;

namespace {

// Builds the text of a run's process-log entry and formats amounts, dates and counts as fixed
// text. Diagnostics and DiagnosticsSequence both compose their routine text through DiagnosticText
// and end in LogMessage, which keeps the formatted message in the RunState and then replaces the
// text of the log entry. The remaining helpers depend on their arguments alone and touch neither
// the run nor the session.
constexpr std::size_t kLastMessageWidth = 100;

// The last message of the session's error list, 100 characters at most.
std::string LastMessage(const Instance& in) {
  host::services::Session* s = SessionOf(in);
  if (s == nullptr || s->errors().empty()) return {};
  return s->errors().messages().back().text.substr(0, kLastMessageWidth);
}

}  // namespace

std::string StatusText(Status s) {
  char text[16];
  std::snprintf(text, sizeof text, "%4d", static_cast<int>(s));
  return text;
}

std::string DiagnosticText(std::string_view routine, Status s, std::string_view batch,
                           std::string_view entry) {
  // Only the routine's own text is cut, before the batch part is appended, so a failure with a
  // 50-character routine text keeps 40 of them and still shows its whole batch and entry.
  std::string text(s != 0 ? routine.substr(0, kRoutineWidthOnError) : routine);
  if (entry == kSequenceEntry) {
    text += " Posting Sequence: ";
    std::string sequence(batch.substr(0, 9));
    sequence.resize(9, ' ');
    text += sequence;
  } else if (batch != std::string_view("      ")) {
    text += " Batch:";
    text += batch;
    text += "-";
    text += entry;
  }
  return text;
}

Status LogMessage(Instance& in, std::int32_t number, std::string_view text1,
                  std::string_view text2, std::string_view text3) {
  RunState& st = RunStateOf(in);
  host::services::ProcessLogRecord record;
  ErrTextBuild(in, st.log_key.substr(0, 6), st.program, number, text1, text2, text3, &record);
  // The text is kept before the entry is checked, so the run holds its latest message even without
  // a session or log entry; the earlier log status is then answered unchanged.
  st.log_text = record.text;
  host::services::Session* s = SessionOf(in);
  if (s == nullptr || st.log_entry == 0) return st.log_status;
  st.log_status = s->process_log().UpdateText(st.log_entry, st.log_text);
  return st.log_status;
}

Status Diagnostics(Instance& in, std::string_view routine, Status s) {
  RunState& st = RunStateOf(in);
  const std::string text = DiagnosticText(routine, s, st.batch, st.entry);
  // The session's last message is added only on failure, because with status 0 it would belong to
  // something else.
  return LogMessage(in, kDiagnosticMessage, StatusText(s), text,
                    s != 0 ? LastMessage(in) : std::string());
}

Status DiagnosticsSequence(Instance& in, std::string_view routine, Status s,
                           std::int32_t sequence) {
  const std::string text = DiagnosticText(routine, s, std::to_string(sequence), kSequenceEntry);
  return LogMessage(in, kDiagnosticMessage, StatusText(s), text, {});
}

std::string AmountDigits(const host::core::Decimal& amount, int decimals, int width) {
  // The width must lie within 0 to 20 before it is used as an unsigned size below; a negative one
  // gives an empty text.
  if (width > 20) width = 20;
  if (width < 0) width = 0;
  host::core::Decimal rounded;
  if (amount.Abs().Rescale(decimals < 0 ? 0 : decimals, &rounded) != 0) rounded = {};
  std::string digits;
  // Keeping digits alone drops the point: 12.50 becomes "1250", and at width 8 "00001250".
  for (char c : rounded.ToString())
    if (c >= '0' && c <= '9') digits += c;
  if (digits.size() > static_cast<std::size_t>(width))
    digits = digits.substr(digits.size() - width);
  return std::string(width - digits.size(), '0') + digits;
}

host::core::Decimal DecimalSum(const host::core::Decimal& base,
                               std::span<const host::core::Decimal> list) {
  host::core::Decimal sum = base;
  for (const host::core::Decimal& d : list) sum.Add(d, &sum);
  return sum;
}

std::string TimeDigits(std::int16_t a, std::int16_t b, std::int16_t c, std::int16_t d) {
  char text[32];
  // The remainder holds a part to two digits, so 2024 gives "24".
  std::snprintf(text, sizeof text, "%02d%02d%02d%02d", a % 100, b % 100, c % 100, d % 100);
  return text;
}

std::string DayFirstDateDigits(host::core::Date date) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d%02d%04d", date.day(), date.month(), date.year());
  return text;
}

std::string_view MonthName(int month) {
  static constexpr std::array<std::string_view, 12> kNames = {
      "JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  return month >= 1 && month <= 12 ? kNames[month - 1] : std::string_view();
}

std::string CountText(long long n) {
  char text[32];
  // Six is a minimum width: 42 gets four leading blanks, while 1234567 keeps all seven digits.
  std::snprintf(text, sizeof text, "%6lld", n);
  return text;
}

}  // namespace qm::posting
