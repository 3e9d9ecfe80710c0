// The small field validation routines some views carry (view_traits.h
// names which): a 12-character code that must not be blank, and the
// reversal views' REASON.
//
// Each is a Validator (definition.h): it answers 1 (valid) or 0 (invalid)
// and posts its message on the instance's session; none changes the record.
#pragma once

#include <cstdint>

#include "framework/instance.h"

namespace qm::framework {

// A 12-character code: blank (blanks or zero bytes) fails, without a message.
int ValidCodeNotBlank(Instance& in, std::int32_t field, const std::uint8_t* value);
// The same, but a blank value posts message 37315 with the value and
// application string 5352; in instance modes 3 and 6 every value passes.
int ValidCodeNotBlankPosted(Instance& in, std::int32_t field, const std::uint8_t* value);
// REASON (60 characters): blank posts message 38202 and fails, except while
// the view's own reversal run is under way (ReversalRun), when every value
// passes.
int ValidReason(Instance& in, std::int32_t field, const std::uint8_t* value);

// What the per-view validators keep of an instance: set while the view's
// own reversal run is under way; its REASON validator then accepts every
// value.
struct ReversalState {
  bool running = false;
};

// Marks the view's reversal run for the life of the object: the switch is
// set on construction and cleared on every way out of the run.
class ReversalRun {
 public:
  explicit ReversalRun(Instance& in) : in_(in) { FormStateOf<ReversalState>(in_).running = true; }
  ~ReversalRun() { FormStateOf<ReversalState>(in_).running = false; }
  ReversalRun(const ReversalRun&) = delete;
  ReversalRun& operator=(const ReversalRun&) = delete;

 private:
  Instance& in_;
};

}  // namespace qm::framework
