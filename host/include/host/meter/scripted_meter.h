// Scripted progress meter for tests.
//
// A MeterScript, shared between a test and the meters made from it, says how
// the meters answer (refuse to open; ask to cancel from the n-th Refresh on)
// and records what a run did with them: every open with its caption and
// flags, every text, every position and every close, in order, also calls
// made on a meter that is not open (so that a test sees them). Refreshes are
// counted over all meters of the script. Once the cancel is asked it stays
// asked, as a user's click on Cancel does.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/meter/meter.h"

namespace host::meter {

struct MeterEvent {
  enum class Kind { kOpen, kText, kPosition, kClose };
  Kind kind = Kind::kOpen;
  std::string text = {};  // caption (kOpen) or text (kText)
  int position = 0;  // as the run passed it (kPosition)
  std::uint16_t flag1 = 0;
  std::uint16_t flag2 = 0;
  bool operator==(const MeterEvent&) const = default;
};

struct MeterScript {
  bool refuse_open = false;
  int cancel_on_refresh = 0;  // 0: never; n: the n-th Refresh and later answer 1

  std::vector<MeterEvent> events;
  int refreshes = 0;
};

class ScriptedMeter : public Meter {
 public:
  explicit ScriptedMeter(std::shared_ptr<MeterScript> script);

  bool Open(std::string_view caption, std::uint16_t flag1, std::uint16_t flag2) override;
  void Close() override;
  void SetPosition(int position) override;
  void SetText(std::string_view text) override;
  int Refresh() override;

 private:
  std::shared_ptr<MeterScript> script_;
};

// Makes ScriptedMeters that share `script`.
MeterFactory ScriptedMeterFactory(std::shared_ptr<MeterScript> script);

}  // namespace host::meter
