/*
 * Records the calls made on a meter in a script shared with whoever made it, and plays that
 * script's refusal and cancel back to the caller.
 */
#include "host/meter/scripted_meter.h"

#include <utility>

namespace host::meter {

using Kind = MeterEvent::Kind;

ScriptedMeter::ScriptedMeter(std::shared_ptr<MeterScript> script) : script_(std::move(script)) {}

bool ScriptedMeter::Open(std::string_view caption, std::uint16_t flag1, std::uint16_t flag2) {
  script_->events.push_back({Kind::kOpen, std::string(caption), 0, flag1, flag2});
  return !script_->refuse_open;
}

void ScriptedMeter::Close() { script_->events.push_back({Kind::kClose}); }

void ScriptedMeter::SetPosition(int position) {
  script_->events.push_back({Kind::kPosition, {}, position});
}

void ScriptedMeter::SetText(std::string_view text) {
  script_->events.push_back({Kind::kText, std::string(text)});
}

int ScriptedMeter::Refresh() {
  // Refreshes are counted but not logged as events. Once the count reaches a positive
  // cancel_on_refresh, later refreshes answer 1 as well.
  int n = ++script_->refreshes;
  return script_->cancel_on_refresh > 0 && n >= script_->cancel_on_refresh ? 1 : 0;
}

MeterFactory ScriptedMeterFactory(std::shared_ptr<MeterScript> script) {
  return [script]() -> std::unique_ptr<Meter> { return std::make_unique<ScriptedMeter>(script); };
}

}  // namespace host::meter
