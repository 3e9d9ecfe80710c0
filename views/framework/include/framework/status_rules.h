// The two status merge rules of the template.
//
// View statuses: a new status that is not 0 replaces the current one only
// while the current one is 0, 10 or negative (host::StatusMerge); a status is
// an error, and ends a sequence of steps, when it is positive and not 10.
// Host database results: a new result replaces the current one only while the
// current one is 0 or 32766; a result is an error when it is neither.
#pragma once

#include "host/core/status.h"

namespace qm::framework {

using host::Status;

using host::IsError;
constexpr Status Merge(Status current, Status next) { return host::StatusMerge(current, next); }

constexpr bool DbIsError(Status s) { return !host::DbSucceeded(s); }
constexpr Status DbMerge(Status current, Status next) {
  return host::DbSucceeded(current) && next != 0 ? next : current;
}

// View statuses the template produces.
namespace vs {
inline constexpr Status kSubviewLoad = 100;
inline constexpr Status kUnsupported = 103;
inline constexpr Status kRevisionMemory = 107;
inline constexpr Status kNoRevision = 109;
inline constexpr Status kTooManyTransactions = 114;
inline constexpr Status kNotFound = 119;
inline constexpr Status kEndOfFetch = 121;
inline constexpr Status kNoTransaction = 227;
inline constexpr Status kGeneral = 1000;
inline constexpr Status kVerifyFailed = 1024;
inline constexpr Status kNotPermitted = 1060;
inline constexpr Status kNoMemory = 1080;
inline constexpr Status kBufferSize = 1081;
inline constexpr Status kSubviewKey = 1120;
inline constexpr Status kBadKey = 1121;
inline constexpr Status kInvalidValue = 1140;
inline constexpr Status kBadIndex = 1141;
inline constexpr Status kBadField = 1142;
inline constexpr Status kNotAccessible = 1143;
inline constexpr Status kNotEditable = 1144;
}  // namespace vs

}  // namespace qm::framework
