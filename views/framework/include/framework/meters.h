// Progress meters of long view runs (posting, clearing, reversal, batch
// generation, matching, integrity checks).
//
// The meter is the instance's (SupportState::meter), made by its session
// (Session::NewMeter); a view has at most one open. A run opens it after its
// parameters were validated and before its first database work, sets a text
// for each bank, batch or record it works on and closes it when the run ends,
// whatever the outcome. Captions and texts are application strings of the
// application QM cut to 80 characters; a string the catalogue lacks gives an
// empty part and the meter still works.
//
// Cancel: a run whose meter opened with a first flag of 1 stops when a
// refresh answers 1, rolls back its transaction, closes the meter and
// answers 9004; runs opened with 0 do not look at the answer.
//
// Calls made while no meter is open change nothing and answer 0. Nothing
// here posts a message: a meter that fails to open is reported by the
// caller (the reversal view posts 37343).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/instance.h"
#include "framework/view_traits.h"

namespace qm::framework {

inline constexpr int kMeterStringSize = 80;
inline constexpr int kMeterTextSize = 199;

// Opens the instance's meter with application string `caption`: non-zero
// when it is open, 0 when the session has no meters or the meter refused.
// Without flags the view's own (its traits row's meter, view_traits.h; 0
// and 0 for a view whose row has none).
int MeterOpen(Instance& in, std::int32_t caption);
int MeterOpen(Instance& in, std::int32_t caption, std::uint16_t flag1, std::uint16_t flag2);
// The same with a title of the caller's (a string of another application).
int MeterOpenTitled(Instance& in, const std::string& title, std::uint16_t flag1,
                    std::uint16_t flag2);
// Sets the text to the application string, a line break and `detail` (at
// most 199 characters in all), refreshes and answers the refresh: 1 when
// the user asked to cancel.
int MeterText(Instance& in, std::int32_t string, std::string_view detail);
// The same with the application string alone.
int MeterMsg(Instance& in, std::int32_t string);
// The same with a text of the caller's (cut to 199 characters).
int MeterLine(Instance& in, std::string text);
// Sets the position (percent), refreshes and answers the refresh.
int MeterPos(Instance& in, int position);
// Closes the meter; nothing when none is open.
void MeterClose(Instance& in);

}  // namespace qm::framework
