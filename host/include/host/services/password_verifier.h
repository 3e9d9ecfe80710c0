// Bank password verifiers: what a bank security row keeps in place of a
// user's bank password.
//
// A verifier is 64 bytes: a 4-byte tag ("\x01PK1"), the PBKDF2 iteration
// count (32-bit, little-endian), a 16-byte random salt and the 32-byte
// PBKDF2-HMAC-SHA256 hash of the upper-cased password (passwords are typed
// in any case and compared without it), then zero bytes. The password itself
// is never kept, logged or handed back; the count is kept in the verifier so
// that a later, slower setting still checks the verifiers written before it.
//
// Older data may hold a password that is not in verifier form. Such a value
// never matches (the user's password must be set again): comparing it as
// clear text would keep honouring a password stored in the clear.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace host::services {

inline constexpr int kVerifierSize = 64;
using Verifier = std::array<std::uint8_t, kVerifierSize>;

// The iteration count of new verifiers.
inline constexpr std::uint32_t kPasswordIterations = 600000;

// True when the bytes are blank: all blanks or all zero bytes (what a Get
// of the field answers, so putting it back changes nothing).
bool VerifierBlank(const std::uint8_t* value, int size);
// True when the bytes carry the verifier tag.
bool InVerifierForm(const std::uint8_t* value, int size);
// A new verifier of `password` (trailing blanks and zero bytes dropped,
// upper-cased) with a fresh salt; false when the system's random source or
// the hash fails (nothing is written then).
bool MakeVerifier(std::string_view password, Verifier* out,
                  std::uint32_t iterations = kPasswordIterations);
// True when `password` matches the verifier (compared in constant time);
// false for anything not in verifier form.
bool VerifierMatches(const std::uint8_t* verifier, int size, std::string_view password);

}  // namespace host::services
