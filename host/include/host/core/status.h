// Status codes shared by the host and the views.
//
// Every host call and every view routine answers a 16-bit status: 0 is
// success, a positive value other than 10 is an error that stops a sequence,
// 10 and negative values are warnings. Nothing is thrown across a host call
// or out of a view library.
#pragma once

#include <cstdint>

namespace host {

using Status = std::int16_t;

namespace status {
inline constexpr Status kOk = 0;
inline constexpr Status kWarning = 10;
// Table calls may also succeed with 32766, filter calls with 32764.
inline constexpr Status kDbOk = 32766;
inline constexpr Status kFilterOk = 32764;
// Table store results as the store answers them.
inline constexpr Status kNotFound = 119;
inline constexpr Status kEndOfFetch = 121;
inline constexpr Status kCursorLost = 122;
// The same two as callers of rotoEntry see them (request completion maps them).
inline constexpr Status kRecordNotFound = 1020;
inline constexpr Status kNoMoreRecords = 1021;
// General failure of a view operation.
inline constexpr Status kError = 1000;
inline constexpr Status kCancelled = 9004;
// Host value errors: a value refused rather than wrapped or truncated.
inline constexpr Status kInvalidValue = 30001;
inline constexpr Status kOverflow = 30002;
inline constexpr Status kDivideByZero = 30003;
// A named lock held by another session, or a wait for one that timed out.
inline constexpr Status kLockBusy = 30010;
inline constexpr Status kLockTimeout = 30011;
inline constexpr Status kLockNotHeld = 30012;
// A host service failed for a reason outside the caller's values (I/O, database).
inline constexpr Status kHostFailure = 30020;
}  // namespace status

// A status is an error, and ends a sequence of steps, when it is positive
// and not the warning 10.
constexpr bool IsError(Status s) { return s > 0 && s != status::kWarning; }

// A table or filter result counts as success when it is 0 or the store's own
// success code.
constexpr bool DbSucceeded(Status s) { return s == status::kOk || s == status::kDbOk; }
constexpr bool FilterSucceeded(Status s) { return s == status::kOk || s == status::kFilterOk; }

// Merge rule of a sequence: a new non-zero status replaces the current one
// only while the current one is 0, 10 or negative.
constexpr Status StatusMerge(Status current, Status next) {
  if (next == 0) return current;
  if (current == 0 || current == status::kWarning || current < 0) return next;
  return current;
}

}  // namespace host
