// Get and Put of the pseudo fields 999999992 to 999999999 (definition.h):
// the audit stamp, the revision-cache switch, the instance word and mode, and
// the stored bytes beyond the definition's record.
//
// A buffer smaller than the pseudo field's width answers 1081 (for the audit
// stamp, any size other than 30 also posts message 32718 with "ETAG"). An
// audit stamp whose date or time digits are not a date or time answers 1140
// with message 32716 and changes nothing.
#pragma once

#include "framework/instance.h"

namespace qm::framework {

// Inline: every Get and Put asks it first.
inline bool IsPseudoField(std::int32_t field) {
  return field >= kFieldEtag && field <= kFieldRecordTail && field != kFieldViewName;
}
Status PseudoGet(Instance& in, std::int32_t field, void* buffer, std::int32_t size);
Status PseudoPut(Instance& in, std::int32_t field, const void* buffer, std::int32_t size);

// The instance modes switch a view's field checks off (1, 3, 6, 10) or
// select behaviour meant for the views' own calls (9008, the bank security
// view's verifier). A view sets them around its calls to another view; a
// caller outside the view libraries (a script, a screen) may set a mode
// other than 0 only while its session's user is ADMIN. A refused mode posts
// a message naming it and answers 1060; the mode stays as it was.
Status ModePutCheck(Instance& in, const void* buffer, std::int32_t size);

}  // namespace qm::framework
