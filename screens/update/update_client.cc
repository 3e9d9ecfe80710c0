/*
 * Fetches one https address with libcurl and hands the body to the caller's callback as it
 * arrives, without storing it. HttpGet sets up a handle for the single request and runs it to the
 * end. During that run libcurl calls Receive, which cuts each arrival into blocks and notes in a
 * Transfer whether the callback asked to stop. HttpGet then weighs that note with libcurl's own
 * code to choose the outcome.
 */
#include "update_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>

namespace screens::update {

namespace {

// libcurl's buffer has a floor of its own; blocks are cut to the size asked.
constexpr long kMinCurlBuffer = 1024;
constexpr long kConnectSeconds = 30;
constexpr long kMaxRedirects = 10;

struct Transfer {
  const std::function<bool(std::string_view)>* on_block;
  std::size_t block_size;
  bool stopped = false;
};

// Cuts each arrival to block_size: 2500 bytes at 1000 give 1000, 1000 and 500. A short block can
// come in mid-body, since the rest of one arrival is not joined to the next.
std::size_t Receive(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t total = size * count;
  for (std::size_t at = 0; at < total; at += t->block_size) {
    const std::size_t n = std::min(t->block_size, total - at);
    if (!(*t->on_block)(std::string_view(data + at, n))) {
      t->stopped = true;
      return 0;  // anything but `total` ends the transfer
    }
  }
  return total;
}

// libcurl's global setup must be done before the first handle is made; call_once lets several
// threads arrive here together.
void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

bool IsHttpsAddress(std::string_view address) {
  constexpr std::string_view kScheme = "https://";
  if (address.size() <= kScheme.size()) return false;
  for (std::size_t i = 0; i < kScheme.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(address[i])) != kScheme[i]) return false;
  return true;
}

HttpResult HttpGet(const std::string& address, const HttpOptions& options,
                   const std::function<bool(std::string_view)>& on_block) {
  HttpResult result;
  if (!IsHttpsAddress(address)) {
    result.error = "Only https addresses are allowed";
    return result;
  }
  GlobalInit();
  std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) {
    result.error = "The HTTP client could not start";
    return result;
  }
  curl_slist* headers = nullptr;
  headers = curl_slist_append(headers, "Cache-Control: no-cache");
  headers = curl_slist_append(headers, "Pragma: no-cache");
  // libcurl keeps only the pointer to this list, so the list must live until the transfer is over.
  std::unique_ptr<curl_slist, void (*)(curl_slist*)> header_list(headers, curl_slist_free_all);

  // A block size of 0 would keep Receive's loop from advancing, so 1 is the least.
  Transfer transfer{&on_block, std::max<std::size_t>(options.block_size, 1)};
  char error[CURL_ERROR_SIZE] = {};
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, address.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(c, CURLOPT_USERAGENT, kUserAgent);
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!options.ca_bundle.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, options.ca_bundle.c_str());
  curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, kConnectSeconds);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  // A time of 0 would switch libcurl's stall check off, hence at least one second.
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, std::max(1L, options.stall_seconds));
  curl_easy_setopt(c, CURLOPT_BUFFERSIZE,
                   std::max(kMinCurlBuffer, static_cast<long>(std::min<std::size_t>(
                                                transfer.block_size, CURL_MAX_READ_SIZE))));
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Receive);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);

  const CURLcode code = curl_easy_perform(c);
  // libcurl reports a refused block as a write error, so the flag is needed to tell the caller's
  // stop from a real failure.
  if (code == CURLE_OK) {
    result.outcome = HttpOutcome::kDone;
  } else if (transfer.stopped) {
    result.outcome = HttpOutcome::kStopped;
  } else {
    result.code = static_cast<int>(code);
    result.error = error[0] != '\0' ? error : curl_easy_strerror(code);
    // Drops closing full stops and line feeds, so the text can stand inside a longer sentence.
    while (!result.error.empty() && (result.error.back() == '\n' || result.error.back() == '.'))
      result.error.pop_back();
  }
  return result;
}

}  // namespace screens::update
