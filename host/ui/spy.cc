// The screen trace over the host's trace sink.
#include "host/ui/spy.h"

namespace host::ui {

// Writes a trace of nested activities to a target, between StartSpy and EndSpy; outside an active
// trace the message and indent calls write nothing. StartIndentSpy and StopIndentSpy share depth_,
// which Line turns into two spaces a level. Numbers appear in angle brackets and non-empty text in
// round ones, so "Value" with 5 reads Value<5>.
std::string SpyText(const std::string& comment, const Value& value) {
  if (!value.is_text() && value.is_numeric()) return comment + "<" + value.Text() + ">";
  if (value.is_text() && !value.Text().empty()) return comment + "(" + value.Text() + ")";
  return comment;
}

void clsSpy::Line(std::int32_t event_type, const std::string& text) {
  try {
    target_->Write("SPY " + std::to_string(event_type) + " " + std::string(2 * depth_, ' ') + text);
  } catch (...) {
    // A failing target never stops the screen.
  }
}

bool clsSpy::StartSpy(const std::string& activity) {
  if (target_ == nullptr) return false;
  try {
    // This first write also tries the target: if it throws, the trace state stays unchanged.
    target_->Write("SPY START " + activity);
  } catch (...) {
    return false;
  }
  activity_ = activity;
  depth_ = 0;
  active_ = true;
  return true;
}

void clsSpy::EndSpy() {
  if (!active_) return;
  try {
    target_->Write("SPY END " + activity_);
  } catch (...) {
  }
  active_ = false;
}

void clsSpy::StartIndentSpy(const std::string& comment, const Value& value,
                            std::int32_t event_type) {
  if (!active_) return;
  Line(event_type, SpyText(comment, value));
  // Raised after writing, so the opening line stands at the outer level, where StopIndentSpy puts
  // the closing one.
  ++depth_;
}

void clsSpy::StopIndentSpy(const std::string&, const Value&, std::int32_t event_type) {
  if (!active_) return;
  if (depth_ > 0) --depth_;
  Line(event_type, "");
}

void clsSpy::SpyMessage(const std::string& description, const Value& value,
                        std::int32_t event_type) {
  if (active_) Line(event_type, SpyText(description, value));
}

}  // namespace host::ui
