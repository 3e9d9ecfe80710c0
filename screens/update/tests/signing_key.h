// A signing key the update check's tests make afresh: its public half
// written as a PEM file for the check, its private half signing lists.
#pragma once

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

#include "screens/update/download.h"

namespace screens::update::testing {

class SigningKey {
 public:
  // `type`: "ED25519" or "EC" (P-256, signing the SHA-256 digest).
  SigningKey(const std::string& public_pem, const char* type = "ED25519") : path_(public_pem) {
    key_ = std::string_view(type) == "EC" ? EVP_EC_gen("P-256")
                                          : EVP_PKEY_Q_keygen(nullptr, nullptr, type);
    if (key_ == nullptr) throw std::runtime_error("no signing key");
    std::FILE* f = std::fopen(path_.c_str(), "w");
    if (f == nullptr) throw std::runtime_error("cannot write " + path_);
    PEM_write_PUBKEY(f, key_);
    std::fclose(f);
  }
  ~SigningKey() { EVP_PKEY_free(key_); }
  SigningKey(const SigningKey&) = delete;
  SigningKey& operator=(const SigningKey&) = delete;

  const std::string& path() const { return path_; }

  // The base64 signature of `bytes`.
  std::string Signature(std::string_view bytes) const {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    const bool ed = EVP_PKEY_get_base_id(key_) == EVP_PKEY_ED25519;
    std::size_t n = 0;
    std::string sig;
    if (EVP_DigestSignInit(ctx, nullptr, ed ? nullptr : EVP_sha256(), nullptr, key_) == 1 &&
        EVP_DigestSign(ctx, nullptr, &n, reinterpret_cast<const unsigned char*>(bytes.data()),
                       bytes.size()) == 1) {
      sig.resize(n);
      EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(sig.data()), &n,
                     reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
      sig.resize(n);
    }
    EVP_MD_CTX_free(ctx);
    std::string b64(4 * ((sig.size() + 2) / 3) + 1, '\0');
    const int len = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(b64.data()),
                                    reinterpret_cast<const unsigned char*>(sig.data()),
                                    static_cast<int>(sig.size()));
    b64.resize(static_cast<std::size_t>(len));
    return b64;
  }
  // `body` (the header and file lines, each ending in "\n") with its
  // signature line.
  std::string Signed(const std::string& body) const {
    return body + "signature\t" + Signature(body) + "\n";
  }

 private:
  std::string path_;
  EVP_PKEY* key_ = nullptr;
};

// The SHA-256 of `bytes` as lower-case hex digits.
inline std::string Sha256Hex(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &n, EVP_sha256(), nullptr);
  return HexText({reinterpret_cast<const char*>(digest), n});
}

}  // namespace screens::update::testing
