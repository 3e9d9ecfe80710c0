// Opening, composing and closing the views a posting run writes through.
//
// Before the first batch the run opens every view it will use as a
// stand-alone slot of the QMPOST instance (posting.h, Slot), in a fixed
// order, showing message 37953 with each view's caption on the meter, and
// composes the groups that belong together. A view no library serves is a
// failure, except the imported statement lines and their match groups
// (QM0042, QM0070): only entries generated from statement lines reach them,
// so while they are not served their slots stay empty and hold no rows.
#pragma once

#include <string>

#include "posting.h"

namespace qm::posting {

// The caption of a slot's view on the meter and in messages.
std::string SlotCaption(int slot);

// Opens the views of a run of `post_type` and composes them. 0 (or a
// warning) when all are open and composed; else the failure after its
// messages: a view that cannot be opened 1000 after 37953 and 38010 with
// its caption and the diagnostics line, every view closed; the tax
// authorities (TX0002) 1000 at once, without a message and without closing;
// a composition its status after the group's diagnostics line (38019,
// 38022, 38033 for A/R, A/P and job cost, 38070 for tax tracking), every
// view closed.
Status OpenPostingViews(Instance& in, std::int16_t post_type);

// Releases the views the opening loaded and those the G/L transfer opened
// (its G/L batch views and second set of QM G/L entry views), the Sage A/R
// and A/P views excepted (CloseSubledgerViews). In instance modes 3 and 6
// it does nothing and answers 1.
Status ClosePostingViews(Instance& in);
// Releases the Sage A/R and A/P views.
void CloseSubledgerViews(Instance& in);

}  // namespace qm::posting
