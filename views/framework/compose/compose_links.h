// The parts of composition that field and record operations call: the parent
// link and the key links of subview slot 1.
#pragma once

#include "framework/instance.h"

namespace qm::framework {

// In key 0 of a view whose key begins with its composed parent's key but
// that keeps no parent link (Composition::header_fields): gets that key from
// the parent into the record, for a browse to walk the parent's records. 0
// and nothing changes otherwise; the first error stops.
Status HeaderKeyRead(Instance& in);
// True when the field is one of the parent-link segments (key 0 but its last).
bool IsParentLinkField(const Instance& in, std::int32_t field);
// The key-link check of a Put (after the field's own check, before the value
// is stored) for a segment of slot 1's key links: with the new value in
// place, SubviewLoadHook runs for every link key whose last filled segment is
// this field. Answers 1120 when one refuses; the record is left as it was in
// every case (the Put stores the value itself).
Status SubviewLinkPut(Instance& in, std::int32_t field, const std::uint8_t* value);
// Pushes the field's value into the subview field linked to it in slot 1,
// when that slot is open (no verification there); 0 for a field without a
// link.
Status SubviewPushField(Instance& in, std::int32_t field);
// Whether SubviewPushField would put the field into the subview now.
bool SubviewPushesField(const Instance& in, std::int32_t field);
// The end of the verification tail: slot 1 is closed when its entry says
// "open on first use and close after use" (flag 2) and it is open.
void SubviewCloseAfterUse(Instance& in);

}  // namespace qm::framework
