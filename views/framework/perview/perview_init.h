// The per-view forms of record initialisation (view_traits.h) and the
// last-key-segment routine of the views that number their lines.
//
// RecordInit (routines.h) hands a view whose roto ID has its own
// initialisation form to PerViewRecordInit; the forms share the template's
// blanking, list defaults and RecordInitHook and its closing steps (event
// 30, clean record, no position). A hook error stops a form and is
// answered; the record keeps what was done up to it.
#pragma once

#include <cstdint>

#include "framework/instance.h"
#include "framework/view_traits.h"

namespace qm::framework {

// True for the forms PerViewRecordInit runs; RecordInit keeps the template
// steps for the others, and ends the subview-reset header form with
// SubviewResetAfterInit (perview_routines.h).
bool HasOwnInit(InitForm form);

// Record initialisation with mode `mode` in the view's form (HasOwnInit):
// - kWithoutCalcFields, kSubviewResetHistory: a mode whose bits 0x30 are
//   0x20 does nothing; status 0 is handed back in place of CalcFieldsHook; no
//   roll-up save. The history form then runs SubviewResetAfterInit.
// - kLineNumbered: as kWithoutCalcFields; besides, in key order 0, mode low
//   bits 2 keep the last key-0 segment's value across the blanking and low
//   bits 3 give it a new number (with revisions, the next after the last line
//   of the key prefix in the record cache; without, LastKeySegInit); when one
//   of the two applies and mode bits 2-3 hold 1 (mode 6), the record is then
//   inserted at once and the insert's status answered.
Status PerViewRecordInit(Instance& in, int mode, InitForm form);

// The value `value` (1 unless a view numbers from another start) in a
// field's type: a text becomes zeros with the digits at its right end
// ("0000000001"), a one-byte byte field the byte, a longer one the digit
// text, a real, packed decimal, 16-bit or 32-bit integer the number. False,
// and the field unchanged, for the other types (date, time, boolean) and for
// a value the field cannot hold.
bool FieldSetNumber(const FieldRecord& f, std::int64_t value, std::uint8_t* p);

// In key order 0: the last segment of key 0 becomes `value` in its type
// (FieldSetNumber). In any other order, or without key 0, nothing. Answers 0.
Status LastKeySegInit(Instance& in, std::int64_t value = 1);

// LastKeySegStart (routines.h) is LastKeySegInit with the view's own start
// value.

}  // namespace qm::framework
