// The value check (ReadCSOPTFD) of the optional-field value views: the
// SubviewLoadHook for slot 1 (CS0012), other slots the template's
// SubviewLoadExists.
//
// It runs in every record verification (Insert, Update, Verify) and for a
// Put of VALUE with verification outside instance mode 1; instance mode 10
// and a blank OPTFIELD accept. Generation A: SWSET 99 accepts, SWSET 0 is
// 39025. Then VALIDATE 0 accepts; an empty text or date is accepted with
// ALLOWNULL, else 39006 or 39016; a (code, value) pair already described
// in the location cache accepts; otherwise CS0012 must have the value (39007
// and the read's status) and its description is cached.
//
// Answers 1 accepted, 0 refused: in a verification the check's status goes
// into the pending status; a refused Put answers 1120.
#pragma once

#include "framework/instance.h"

namespace qm::optional {

// The set switch of a generation A value that the value check leaves alone,
// and that Insert turns back to 0.
inline constexpr std::int16_t kSwSetThird = 99;

int ValueCheckLoad(framework::Instance& in, int slot, int key);

}  // namespace qm::optional
