/*
 * Makes and checks password verifiers, byte records that hold a tag, an iteration count, a random
 * salt and a PBKDF2-HMAC-SHA256 hash. Making and checking share the same normalising and hashing
 * steps; the check takes salt and count from the record, so records with different counts can live
 * side by side.
 */
#include "host/services/password_verifier.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "host/core/text.h"

namespace host::services {
namespace {

// Record layout: tag in bytes 0 to 3, count in 4 to 7, salt in 8 to 23, hash in 24 to 55.
constexpr std::uint8_t kTag[4] = {0x01, 'P', 'K', '1'};
constexpr int kCountAt = 4;
constexpr int kSaltAt = 8;
constexpr int kSaltSize = 16;
constexpr int kHashAt = kSaltAt + kSaltSize;
constexpr int kHashSize = 32;
// Far above any count we write; a larger one is damage, not a setting, and
// would make a check hang.
constexpr std::uint32_t kMaxIterations = 10000000;

// "secret  " and "SECRET" give the same hash. Changing this rule would make existing verifiers
// stop matching.
std::string Normalised(std::string_view password) {
  std::size_t end = password.size();
  while (end > 0 && (password[end - 1] == ' ' || password[end - 1] == '\0')) --end;
  std::string s(password.substr(0, end));
  for (char& c : s) c = static_cast<char>(host::core::UpperCase1252(static_cast<std::uint8_t>(c)));
  return s;
}

bool Hash(const std::string& password, const std::uint8_t* salt, std::uint32_t iterations,
          std::uint8_t* out) {
  return PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt, kSaltSize,
                           static_cast<int>(iterations), EVP_sha256(), kHashSize, out) == 1;
}

// Lowest byte first, as MakeVerifier writes it: the hex bytes 10 27 00 00 give 10000.
std::uint32_t CountOf(const std::uint8_t* v) {
  std::uint32_t count = 0;
  for (int i = 3; i >= 0; --i) count = count << 8 | v[kCountAt + i];
  return count;
}

}  // namespace

bool VerifierBlank(const std::uint8_t* value, int size) {
  return std::all_of(value, value + size, [](std::uint8_t c) { return c == ' ' || c == 0; });
}

bool InVerifierForm(const std::uint8_t* value, int size) {
  return size >= kVerifierSize && std::memcmp(value, kTag, sizeof kTag) == 0;
}

bool MakeVerifier(std::string_view password, Verifier* out, std::uint32_t iterations) {
  Verifier v{};
  std::memcpy(v.data(), kTag, sizeof kTag);
  for (int i = 0; i < 4; ++i) v[kCountAt + i] = static_cast<std::uint8_t>(iterations >> (8 * i));
  if (RAND_bytes(v.data() + kSaltAt, kSaltSize) != 1) return false;
  std::string clear = Normalised(password);
  const bool hashed = Hash(clear, v.data() + kSaltAt, iterations, v.data() + kHashAt);
  // A plain memset of memory that is not read again may be optimised away; OPENSSL_cleanse is not.
  OPENSSL_cleanse(clear.data(), clear.size());
  if (hashed) *out = v;
  return hashed;
}

bool VerifierMatches(const std::uint8_t* verifier, int size, std::string_view password) {
  if (!InVerifierForm(verifier, size)) return false;
  const std::uint32_t count = CountOf(verifier);
  // The upper limit also keeps the count within int, which Hash converts it to.
  if (count == 0 || count > kMaxIterations) return false;
  std::uint8_t hash[kHashSize];
  std::string clear = Normalised(password);
  const bool hashed = Hash(clear, verifier + kSaltAt, count, hash);
  OPENSSL_cleanse(clear.data(), clear.size());
  if (!hashed) return false;
  // Takes the same time wherever the first difference lies, unlike memcmp.
  const bool same = CRYPTO_memcmp(hash, verifier + kHashAt, kHashSize) == 0;
  OPENSSL_cleanse(hash, sizeof hash);
  return same;
}

}  // namespace host::services
