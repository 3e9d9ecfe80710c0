// The per-view validation routines.
#include "framework/perview/perview_validators.h"

#include <algorithm>
#include <string_view>

#include "framework/message_posting.h"

namespace qm::framework {
namespace {

constexpr int kValidatedCodeSize = 12;
constexpr int kReasonSize = 60;
constexpr std::int32_t kMsgCodeBlank = 37315;
constexpr std::int32_t kStringCode = 5352;
constexpr std::int32_t kMsgReasonBlank = 38202;

// Zero bytes count as blank, so a field that was zeroed and never filled in is treated like one
// holding spaces.
bool Blank(const std::uint8_t* value, int size) {
  return std::all_of(value, value + size, [](std::uint8_t c) { return c == ' ' || c == 0; });
}

std::string_view Text(const std::uint8_t* value, int size) {
  return {reinterpret_cast<const char*>(value), static_cast<std::size_t>(size)};
}

}  // namespace

// Answers 1 for valid and 0 for blank, without posting a message or looking at the instance mode.
// The size is fixed here, so `value` must have 12 readable bytes.
int ValidCodeNotBlank(Instance&, std::int32_t, const std::uint8_t* value) {
  return !Blank(value, kValidatedCodeSize);
}

int ValidCodeNotBlankPosted(Instance& in, std::int32_t, const std::uint8_t* value) {
  // Modes 3 and 6 fill records the view itself builds: nothing is checked.
  if (in.InMode(kModeNoValidation) || in.InMode(kModeNoChecks) ||
      !Blank(value, kValidatedCodeSize))
    return 1;
  // The message takes the rejected value first and the field's caption, as a catalogue string
  // number, second.
  ErrPost(in, kMsgCodeBlank, MessageArg::Text(Text(value, kValidatedCodeSize)),
          MessageArg::String(kStringCode));
  return 0;
}

int ValidReason(Instance& in, std::int32_t, const std::uint8_t* value) {
  // While a reversal is running a blank reason passes; otherwise one character that is neither
  // blank nor zero within the 60 is enough.
  if (FormStateOf<ReversalState>(in).running || !Blank(value, kReasonSize)) return 1;
  ErrPost(in, kMsgReasonBlank);
  return 0;
}

}  // namespace qm::framework
