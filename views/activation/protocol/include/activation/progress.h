// Progress and log lines of an activation run.
//
// With an activation block, values and log lines go to its callback (when
// it has one) and no meter is opened; without one, a host progress meter
// of the view's instance shows them. The progress value is the session's
// (ActivationState::progress): the upgrade ladders set it directly between
// steps and Step raises it by one.
#pragma once

#include <cstdint>
#include <string_view>

#include "activation/activation.h"

namespace qm::activation {

// Message texts are cut as the utility shows them.
inline constexpr int kTitleSize = 80;
inline constexpr int kLogMessageSize = 100;
inline constexpr int kFormattedSize = 200;

// Opens progress with the text of message `title`.
void ProgressOpen(Activation& a, std::int32_t title);
// Shows `value` (and makes it the session's progress value): a trace line,
// then the meter, else the block's callback.
void ProgressShow(Activation& a, int value);
// Sets the progress value without showing it.
void ProgressSet(Activation& a, int value);
// Lowers the value to the library's step ceiling, raises it by one and
// shows it: from the ceiling or above, a step always shows ceiling + 1.
void ProgressStep(Activation& a);
// A log line: the text of message `number` and `line` on the meter, or
// `line` alone to the callback with the value kLogLineValue.
void LogLine(Activation& a, std::int32_t number, std::string_view line);
// Message `number` formatted with up to three texts, as a log line.
void UpgradeMessage(Activation& a, std::int32_t number, std::string_view arg1 = {},
                    std::string_view arg2 = {}, std::string_view arg3 = {});
// Closes the meter when one is open.
void ProgressClose(Activation& a);

// The text of message `number` formatted with up to three texts, cut to
// `size` characters and without trailing blanks.
std::string FormatMessage(Activation& a, std::int32_t number, int size,
                          std::string_view arg1 = {}, std::string_view arg2 = {},
                          std::string_view arg3 = {});

}  // namespace qm::activation
