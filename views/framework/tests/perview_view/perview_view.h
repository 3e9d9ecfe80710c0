// A test view that numbers its lines: built as the TEST library QMFWLNUM
// under roto ID QM0062, so that the per-view form tables give it their
// line-numbered initialisation (forms are chosen by roto ID). Registered in
// the test registry only; it never ships.
//
// Table QMFWLN: key 0 BATCHID (text 6) + LINENO (text 8), key 1 CODE +
// BATCHID + LINENO. CODE (text 12) is checked by ValidCodeNotBlankPosted,
// REASON (text 60) by ValidReason. RecordInitHook sets CODE and REASON to
// "DEFAULT", so a record initialised and inserted at once passes both;
// CalcFieldsHook counts its calls in the instance word (999999994). The
// library is revisioned (one level): opened with flag 0x80 it writes
// straight to its table.
#pragma once

#include "framework/view_library.h"

namespace qm::framework::perviewview {

inline constexpr const char* kRotoId = "QM0062";

enum Field : std::int32_t { kBatchId = 1, kLineNo = 2, kCode = 3, kReason = 4 };

extern const ViewLibrary kLibrary;

}  // namespace qm::framework::perviewview
