// A test view shaped like the optional-field values of a batch detail line:
// a stored block of 15 fields (129 bytes, audit fields included), a computed
// block of ten fields numbered from 20, two keys, value lists and a mask, a
// parent slot and one roll-up pair. Built as the TEST library QMFWTEST
// (roto ID QT0403, table QMFWTDO) and linked into the framework's tests.
//
// Hooks that tests steer through values:
// - VDESC (29): a put of "STATUS n" flags the field and answers n from the
//   field-changed hook (a warning, an error that makes the Put restore).
// - Verify runs a nested Put of VDESC = "NESTED" on its own instance when
//   VDESC holds "NEST", then the template verification.
// - LENGTH (7) is checked by a validation routine: 0 to 60 is valid; 999 is
//   invalid and also puts 1000 into the pending status.
// - FDESC (28) is computed by CalcFieldsHook: "LONG" when LENGTH is above
//   10, else "SHORT".
// - VALIFTIME (27) is suppressed (0x200) by the open hook; VALINDEX (20) is
//   not editable.
#pragma once

#include "framework/view_library.h"

namespace qm::framework::testview {

inline constexpr const char* kRotoId = "QT0403";
inline constexpr const char* kTable = "QMFWTDO";

enum Field : std::int32_t {
  kBatchId = 1,
  kEntryNo = 2,
  kDetailNo = 3,
  kOptField = 4,
  kValue = 5,
  kType = 6,
  kLength = 7,
  kDecimals = 8,
  kAllowNull = 9,
  kValidate = 10,
  kSwSet = 11,
  kValIndex = 20,
  kValIfText = 21,
  kValIfMoney = 22,
  kValIfNum = 23,
  kValIfLong = 24,
  kValIfBool = 25,
  kValIfDate = 26,
  kValIfTime = 27,
  kFDesc = 28,
  kVDesc = 29,
};

extern const ViewLibrary kLibrary;
// The tables, for the revisioned builds of the same view
// (revisioned_view/revisioned_view.h).
const ViewDefinition& Definition();
const LibraryConstants& Constants();

}  // namespace qm::framework::testview
