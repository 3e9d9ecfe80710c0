// What the matching editor's changes by hand share (matching_by_hand.cc, the
// statement lines' gestures, single matching, the match groups and the
// balances): the stop that rolls a change back, a decimal as the views take
// it, and the texts more than one of them shows.
#pragma once

#include <cstdint>
#include <string>

namespace screens::matching {

// A change stopped inside InLink: its transaction is rolled back and `text`
// shown after the change's error text.
struct ChangeStopped {
  std::string text;
};

// Ten-thousandths as a view takes a decimal: plain digits and a point.
std::string PlainUnits(std::int64_t units);

// The batch of a line no batch has taken yet.
inline constexpr char kNoBatch[] = "000000";
inline constexpr char kLineGroupError[] =
    "Error selecting Multiple Match status in import statement. ";

}  // namespace screens::matching
