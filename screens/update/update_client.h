// The update download's HTTP client: one GET over libcurl (OpenSSL), https
// only, whose body is handed to a callback in blocks.
//
// What it guarantees:
// - Only https: an address of another scheme is refused before anything is
//   sent, and a redirect is followed only to another https address.
// - Certificates are checked against the system's store, or against the
//   bundle `ca_bundle` names; the host name must match.
// - The proxy is the system's (the environment's https_proxy / no_proxy, as
//   every program of the machine takes it).
// - No cached copy: the request asks every cache on the way for a fresh one.
// - Each block is at most `block_size` bytes; a block callback answering
//   false stops the transfer at once (Stopped).
// - An answer of status 400 or above is a failure, not a body.
// Runs on the caller's thread; nothing is shared between calls.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace screens::update {

// The agent name every request carries.
inline constexpr char kUserAgent[] = "Omvara Software";

struct HttpOptions {
  std::size_t block_size = 1000;
  std::string ca_bundle;  // empty: the system's certificate store
  long stall_seconds = 60;  // no byte for this long: broken off
};

enum class HttpOutcome {
  kDone,     // the whole body was handed over
  kStopped,  // the callback stopped it
  kFailed,   // refused, not reached, or broken off (see error)
};

struct HttpResult {
  HttpOutcome outcome = HttpOutcome::kFailed;
  int code = 0;       // the client's error number (0 when none)
  std::string error;  // what went wrong, for a message
};

// True for an address that begins "https://" (letter case ignored).
bool IsHttpsAddress(std::string_view address);

HttpResult HttpGet(const std::string& address, const HttpOptions& options,
                   const std::function<bool(std::string_view block)>& on_block);

}  // namespace screens::update
