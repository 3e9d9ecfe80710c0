// The open steps every form of a view shares (lifecycle.cc): the template,
// the process-view form and the layer each open an instance through them.
#pragma once

#include <cstdint>

#include "framework/instance.h"

namespace qm::framework {

// The roto ID as the host's 32-bit number: the two application letters in the
// high 16 bits, the four digits as a number in the low 16 bits ("QT0403" ->
// 'Q' 'T' 403); 0 for a null or short ID.
std::int32_t RotoNumber(const char* roto);

// Takes the session and database link of the request into the instance
// (kBadHandle when either is not live).
Status OpenBindSession(Instance& in, std::int32_t session_id, std::int32_t link_handle);

// The record images and field state an instance opens with: `block_count`
// blocks of zeros (block 0 of the instance's record_length, the others of
// their block's length), every defined field's attributes as its definition
// gives them, no attribute snapshot, change mark or link position.
void OpenFieldState(Instance& in, int block_count);

// The open-time initialisation, the view's OpenHook and the initialisation
// after it, merging their statuses.
Status OpenInitSteps(Instance& in);

}  // namespace qm::framework
