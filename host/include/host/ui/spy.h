// A screen's diagnostic trace (`clsSpy`): lines to the host's trace sink
// when a trace target is configured, else inactive, so a screen runs the
// same with or without one.
//
// Lines: "SPY START activity", "SPY END activity", and for each message
// "SPY <event type> " + two blanks per open indented block + the composed
// text. The composed text: when the value is numeric, the comment, "<",
// the value, ">"; a text that is not empty: the comment, "(", the value,
// ")"; otherwise the comment alone. Nothing a member does reaches its
// caller as a failure.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/services/trace.h"
#include "host/ui/value.h"

namespace host::ui {

inline constexpr std::int32_t kSpyMessage = 4;     // the framework's lines (TraceMsg)
inline constexpr std::int32_t kSpyCloseBlock = 8;  // the framework closes its blocks with 8

// The composed text of a comment and a value.
std::string SpyText(const std::string& comment, const Value& value);

class clsSpy {
 public:
  // `target`: the configured trace target; null when none is configured.
  explicit clsSpy(std::shared_ptr<services::TraceSink> target) : target_(std::move(target)) {}

  bool StartSpy(const std::string& activity);
  void EndSpy();
  void StartIndentSpy(const std::string& comment, const Value& value, std::int32_t event_type);
  void StopIndentSpy(const std::string& comment, const Value& value, std::int32_t event_type);
  void SpyMessage(const std::string& description, const Value& value, std::int32_t event_type);
  bool active() const { return active_; }

 private:
  void Line(std::int32_t event_type, const std::string& text);

  std::shared_ptr<services::TraceSink> target_;
  bool active_ = false;
  std::string activity_;
  int depth_ = 0;
};

}  // namespace host::ui
