// Progress meter: how a long run shows its progress and hears a cancel.
//
// A session makes meters through its MeterFactory; a run opens one with a
// caption and two flags, sets its position and text as it works, asks
// Refresh whether the user wants to stop, and closes it whatever the outcome.
// Captions and texts arrive as the views hold them (single-byte
// Windows-1252; a text may hold a line break between its two parts); a meter
// that shows them converts at its own edge.
//
// Flags: a first flag of 1 marks a run that stops when Refresh answers 1;
// with 0 the run does not look at the answer, so a meter never offers a
// cancel for it. The second flag is passed through and changes nothing here.
//
// A meter belongs to one session and is used by one thread at a time. Calls
// on a meter that is not open change nothing a user sees, and its Refresh
// answers 0 (the scripted meter records them all the same).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

namespace host::meter {

class Meter {
 public:
  virtual ~Meter();

  // True when the meter opened; false when it could not (the caller reports
  // that as a failure of its run). Opening an open meter starts it afresh.
  virtual bool Open(std::string_view caption, std::uint16_t flag1, std::uint16_t flag2) = 0;
  virtual void Close() = 0;
  // Position in percent; values outside 0..100 are shown as the nearer end.
  virtual void SetPosition(int position) = 0;
  virtual void SetText(std::string_view text) = 0;
  // Shows what was set and answers 1 when the user asked to cancel, else 0.
  virtual int Refresh() = 0;
};

// Makes a new, closed meter each time it is called; a session holds one.
using MeterFactory = std::function<std::unique_ptr<Meter>()>;

// `position` limited to 0..100.
int ClampPosition(int position);

}  // namespace host::meter
