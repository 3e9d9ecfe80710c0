// frmQMPrAutoQuery: after a run of cheques or receipts on continuous forms
// the user says which forms came out right: all, none, or the good ones up
// to one number and the spoiled ones up to another. The answer becomes one
// numbering command of the posting view: the numbers up to the last
// accepted one are documents, the rest up to the last number are void.
// Leaving the dialog without an answer (Cancel, or the close box) is only
// for a holder of "QMCHKRUN", and writes nothing.
#pragma once

#include <cstdint>
#include <limits>

#include "host/ui/form.h"
#include "screens/framework/screen_services.h"

namespace screens::batch_processing {

// The numbers of a run: from the location's next number (0 counts as 1)
// for the documents counted (0 counts as 1).
struct RunNumbers {
  std::int32_t first = 1, last = 1;
  bool operator==(const RunNumbers&) const = default;
};
RunNumbers NumbersOfRun(std::int32_t next_number, std::int32_t documents);

enum class RunAnswerMode : std::int32_t { kAcceptAll = 0, kRejectAll = 1, kPartial = 2 };
inline constexpr std::int32_t kEveryNumber = std::numeric_limits<std::int32_t>::max();

// The answer: the mode, the last accepted number and the last number.
struct RunAnswer {
  RunAnswerMode mode = RunAnswerMode::kPartial;
  std::int32_t last_accepted = 0, last = 0;
  bool operator==(const RunAnswer&) const = default;
};

// The two boxes as they are left: accept-until inside the run, reject-until
// not past the last number and never below accept-until.
void ClampUntil(const RunNumbers& run, std::int32_t* accept_until, std::int32_t* reject_until);

// The numbering command an answer sends: nothing when the last number is
// below the first (a cancelled run); else CHKSTATUS 0 (all void) when no
// number is accepted, 2 otherwise, from the first number.
struct NumberingCall {
  bool send = false;
  std::int16_t status = 0;
  std::int32_t start = 0, end = 0, last_value = 0;
  bool operator==(const NumberingCall&) const = default;
};
NumberingCall CallOfAnswer(const RunAnswer& answer, std::int32_t first);

// Shows the dialog modally over `owner` for a run that printed (`printed`)
// or was cancelled, of receipts or cheques, and answers what the user
// chose. Cancel (and the close box) is enabled only with `may_cancel` and
// asks 23707 first; confirmed, it answers the partial mode with 0 and 0.
RunAnswer AskAcceptReject(const framework::ScreenServices& services, bool receipts, bool printed,
                          const RunNumbers& run, bool may_cancel, host::ui::Form* owner = nullptr);

}  // namespace screens::batch_processing
