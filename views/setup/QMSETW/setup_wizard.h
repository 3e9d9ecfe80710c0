// QM0097 setup wizard (process view QMSETW): what its two source files
// share. setup_wizard.cc holds the record, the Process steps around the
// meter, the standard source codes and the default tax group;
// wizard_banks.cc the banks from Bank Services with their form locations.
//
// The wizard writes only through other views (stand-alone slots, below), so
// that their checks and defaults apply; every status it answers is the
// failing view's, after the message the wizard posts for it.
#pragma once

#include <string>

#include "framework/instance.h"
#include "host/runtime/subview_calls.h"

namespace qm::setup::wizard {

using framework::Instance;
using framework::Status;

// Subview slots, in the order of the subview list.
enum Slot : int {
  kQM0001, kQM0003, kQM0004, kQM0038, kBK0001, kBK0008, kTX0003,
};

// The meter strings: the title, and the texts of the two steps.
inline constexpr std::int32_t kMeterTitle = 9652;
inline constexpr std::int32_t kMeterSourceCode = 9653;
inline constexpr std::int32_t kMeterBank = 9654;

// Opens `slot` and gives its pair; false after posting 37755 with `name`.
bool NeedSlot(Instance& in, int slot, const char* name, QmViewHandle* out);

// PROCESSCMD 1: a cash book bank for every Bank Services bank, created with
// its receipt and cheque form locations or refreshed from Bank Services.
// Stops at the first failed write of a bank (37752) and answers its status;
// a bank whose form locations fail stays uncounted and the next is tried.
// Ends with message 37753 (37754 for one refreshed bank) and both counts.
Status BanksStep(Instance& in);

}  // namespace qm::setup::wizard
