// What the activations that upgrade older data (QMINIT, QMYPINIT) share:
// one version flag for each older data version an upgrade starts from, and
// the count of a table's rows that an upgrade needs empty.
#pragma once

#include <cstdint>
#include <string_view>

#include "activation/activation.h"

namespace qm::activation {

// Version flags (ActivationState::version_flags); "56A" to "60A" set none
// (the oldest path).
inline constexpr std::uint32_t kFlag61A = 1u << 0;
inline constexpr std::uint32_t kFlag62A = 1u << 1;
inline constexpr std::uint32_t kFlag63A = 1u << 2;
inline constexpr std::uint32_t kFlag64A = 1u << 3;
inline constexpr std::uint32_t kFlag65A = 1u << 4;
inline constexpr std::uint32_t kFlag66A = 1u << 5;
inline constexpr std::uint32_t kFlag67A = 1u << 6;
inline constexpr std::uint32_t kFlags63AOn = kFlag63A | kFlag64A | kFlag65A | kFlag66A | kFlag67A;
inline constexpr std::uint32_t kAllVersionFlags = kFlag61A | kFlag62A | kFlags63AOn;

// The flag of a stored version older than "67A".
std::uint32_t VersionFlag(std::string_view version);

// True when one of the flags 63A to 67A is set.
bool From63AOn(const Activation& a);

// The rows of the table of view `roto_id`, opened on the activation's
// session; a table that does not open counts as empty.
std::int32_t TableRows(Activation& a, const char* roto_id);

}  // namespace qm::activation
