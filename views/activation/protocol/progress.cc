// Progress values and log lines of an activation run.
#include "activation/progress.h"

#include <algorithm>
#include <string>
#include <vector>

#include "framework/message_posting.h"
#include "framework/meters.h"
#include "framework/routines.h"
#include "framework/session_lines.h"
#include "host/core/text.h"

namespace qm::activation {
namespace {

void Callback(Activation& a, std::int32_t value, const char* text) {
  // With no block and a meter that did not open, this drops the value or line: a progress value
  // then appears only in the trace, a log line nowhere.
  if (a.block != nullptr && a.block->progress != nullptr)
    a.block->progress(a.block->context, value, text);
}

std::string WithoutTrailingBlanks(std::string text) {
  // For an all-blank text the search gives npos, and npos + 1 wraps to 0, so the whole text goes.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

}  // namespace

std::string FormatMessage(Activation& a, std::int32_t number, int size, std::string_view arg1,
                          std::string_view arg2, std::string_view arg3) {
  // Starts as `size` blanks; without a session nothing overwrites them and the answer is empty.
  std::string out(size, ' ');
  if (a.library.log_app == nullptr) {
    framework::MessageFormat(a.in, number, arg1, arg2, arg3, out.data(), size);
  } else if (const host::services::Session* session = framework::SessionOf(a.in)) {
    const std::string text = session->errors().Format(a.library.log_app, number, {arg1, arg2, arg3});
    // Both counts come to the shorter length, so `out` keeps its size: with size 80, a
    // 120-character text gives its first 80.
    out.replace(0, std::min<std::size_t>(text.size(), out.size()), text, 0, out.size());
  }
  return WithoutTrailingBlanks(std::move(out));
}

void ProgressOpen(Activation& a, std::int32_t title) {
  a.state.meter_open = false;
  if (a.block != nullptr) return;  // the utility shows progress through the callback
  a.state.meter_open = framework::MeterOpen(a.in, title) != 0;
}

void ProgressSet(Activation& a, int value) { a.state.progress = value; }

void ProgressShow(Activation& a, int value) {
  a.state.progress = value;
  framework::SessionTrace(a.in, "Progress " + std::to_string(value));
  if (a.state.meter_open)
    framework::MeterPos(a.in, value);
  else
    Callback(a, value, nullptr);
}

void ProgressStep(Activation& a) {
  // With a ceiling of 40, a value of 12 shows 13, while 40 and 55 both show 41.
  ProgressShow(a, std::min(a.state.progress, a.library.step_ceiling) + 1);
}

void LogLine(Activation& a, std::int32_t number, std::string_view line) {
  if (a.state.meter_open) {
    framework::MeterText(a.in, number, line);
    return;
  }
  // A string_view need not end in a null, which the callback's C string needs; this copy lasts
  // only until the callback returns.
  const std::string text(line);
  Callback(a, kLogLineValue, text.c_str());
}

void UpgradeMessage(Activation& a, std::int32_t number, std::string_view arg1,
                    std::string_view arg2, std::string_view arg3) {
  LogLine(a, number, FormatMessage(a, number, kFormattedSize, arg1, arg2, arg3));
}

void ProgressClose(Activation& a) {
  if (a.state.meter_open) framework::MeterClose(a.in);
  // Later values then go to the callback, and a second close does nothing.
  a.state.meter_open = false;
}

}  // namespace qm::activation
