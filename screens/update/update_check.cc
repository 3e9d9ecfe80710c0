/*
 * Finds out which product files an installation still needs and turns them into download requests.
 * CheckForUpdates fetches the list of updates, has ReadUpdateList check its signature and parse
 * it, and passes the result with the installed revisions to NewFiles. DownloadRequests is a
 * separate step for the caller, run on the files chosen. The functions share no state: a failed
 * step returns false or nothing, and the reason reaches the user through the DownloadSite. The
 * order matters, since the "file" lines are parsed only after the signature over their exact bytes
 * has matched.
 */
#include "update_check.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <limits>
#include <memory>

#include "update_client.h"

namespace screens::update {

namespace {

constexpr std::string_view kFileTag = "file";
constexpr std::string_view kSignatureTag = "signature";
// Counts the "file" tag itself, so the values are fields 1 to 9.
constexpr std::size_t kFileFields = 10;
// A public key file is small; a larger one is no key.
constexpr std::uintmax_t kMaxKeyFile = 64 * 1024;

// Returns at least one part, even for empty text, so callers may read element 0 unchecked. Empty
// parts are kept: "a//b" gives "a", "" and "b". The parts are views into the caller's text and
// must not outlive it.
std::vector<std::string_view> Split(std::string_view line, char separator) {
  std::vector<std::string_view> out;
  for (;;) {
    const std::size_t at = line.find(separator);
    out.push_back(line.substr(0, at));
    if (at == std::string_view::npos) return out;
    line.remove_prefix(at + 1);
  }
}

// The whole text must be the number: from_chars takes no leading space or "+", and the end check
// refuses "12x". A value too big for T fails as well, such as "40000" for an int16_t. On failure
// *out is left alone.
template <typename T>
bool Number(std::string_view text, T min, T* out) {
  if (text.empty()) return false;
  T value{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < min) return false;
  *out = value;
  return true;
}

// 64 hex digits are the 32 bytes of a SHA-256 digest. Either case passes; ReadFileLine lowers it.
bool HexDigest(std::string_view text) {
  return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
         });
}

// The cast keeps bytes from 0x80 up, as in UTF-8 names, from counting as negative and so as
// control characters.
bool PrintableText(std::string_view text) {
  return std::none_of(text.begin(), text.end(),
                      [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

// A place below the product folder: parts separated by "/", none empty,
// "." or "..", and no "\" (which a desktop of another system reads as a
// separator).
bool SafeDestination(std::string_view path) {
  // A leading "/" gives an empty first part and is refused with the rest. That matters in
  // DownloadRequests, where joining an absolute path would replace the product folder instead of
  // extending it.
  if (path.empty() || !PrintableText(path) || path.find('\\') != std::string_view::npos)
    return false;
  for (std::string_view part : Split(path, '/'))
    if (part.empty() || part == "." || part == "..") return false;
  return true;
}

struct KeyDeleter {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyDeleter>;

Key ReadKey(const std::string& path) {
  // With an error code a missing file ends in a null key, not an exception.
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec || size > kMaxKeyFile) return nullptr;
  std::unique_ptr<BIO, int (*)(BIO*)> bio(BIO_new_file(path.c_str(), "r"), BIO_free);
  if (!bio) return nullptr;
  return Key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
}

// Four characters make three bytes, less one for each "=" at the end: "QUI=" decodes to three
// bytes and is cut to the two of "AB". Without the cut the signature would carry extra zero bytes
// and fail to match.
bool DecodeBase64(std::string_view text, std::string* out) {
  if (text.empty() || text.size() % 4 != 0 || text.size() > 4096) return false;
  std::string bytes(text.size() / 4 * 3, '\0');
  const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                                reinterpret_cast<const unsigned char*>(text.data()),
                                static_cast<int>(text.size()));
  if (n < 0) return false;
  std::size_t size = static_cast<std::size_t>(n);
  // EVP_DecodeBlock counts the padding as zero bytes.
  if (text.back() == '=') --size;
  if (text.size() >= 2 && text[text.size() - 2] == '=') --size;
  bytes.resize(size);
  *out = std::move(bytes);
  return true;
}

bool Verify(EVP_PKEY* key, std::string_view signed_bytes, const std::string& signature) {
  std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!ctx) return false;
  const int type = EVP_PKEY_get_base_id(key);
  // Ed25519 and Ed448 sign the message itself; other keys its digest.
  const EVP_MD* md = type == EVP_PKEY_ED25519 || type == EVP_PKEY_ED448 ? nullptr : EVP_sha256();
  if (EVP_DigestVerifyInit(ctx.get(), nullptr, md, nullptr, key) != 1) return false;
  // The one-shot call is needed because Ed25519 and Ed448 cannot take the message in pieces. Only
  // 1 means a match; 0 and negative results both count as failure.
  return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                          signature.size(),
                          reinterpret_cast<const unsigned char*>(signed_bytes.data()),
                          signed_bytes.size()) == 1;
}

// Fills *out only when every field has passed. The count is checked first, since the later tests
// index up to f[9]. Revisions may be 0, but a size must be at least 1.
bool ReadFileLine(const std::vector<std::string_view>& f, OfferedFile* out) {
  if (f.size() != kFileFields) return false;
  OfferedFile file;
  if (!Number<std::int16_t>(f[1], 0, &file.install_type) ||
      !Number<std::int16_t>(f[2], 0, &file.install_process) ||
      !Number<std::int32_t>(f[3], 0, &file.update_revision) ||
      !Number<std::int32_t>(f[4], 0, &file.hotfix_revision) ||
      !Number<std::int32_t>(f[5], 1, &file.size) || !HexDigest(f[6]) || !PrintableText(f[7]) ||
      !SafeDestination(f[8]) || !IsHttpsAddress(f[9]) || !PrintableText(f[9])) {
    return false;
  }
  file.sha256.assign(f[6]);
  std::transform(file.sha256.begin(), file.sha256.end(), file.sha256.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  file.new_file_date.assign(f[7]);
  file.destination.assign(f[8]);
  file.address.assign(f[9]);
  *out = std::move(file);
  return true;
}

std::string_view WithoutCr(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

}  // namespace

// The text is a header line, "file" lines and a last line holding the tag "signature", a tab and
// the base64 signature. On false, *files is empty and *why holds the reason without a final full
// stop.
bool ReadUpdateList(std::string_view text, const std::string& key_path,
                    std::vector<OfferedFile>* files, std::string* why) {
  files->clear();
  const Key key = ReadKey(key_path);
  if (!key) {
    *why = "The product's signing key cannot be read";
    return false;
  }
  // The signature line is the last: nothing but one line end may follow it.
  std::string_view rest = text;
  if (!rest.empty() && rest.back() == '\n') rest.remove_suffix(1);
  const std::size_t last = rest.rfind('\n');
  const std::string_view signature_line =
      WithoutCr(last == std::string_view::npos ? rest : rest.substr(last + 1));
  const std::vector<std::string_view> sig = Split(signature_line, '\t');
  // A text of one line has nothing before the signature to sign; refusing it here also keeps
  // "last" a valid position for the cuts below.
  if (last == std::string_view::npos || sig.size() != 2 || sig[0] != kSignatureTag) {
    *why = "The list of updates carries no signature";
    return false;
  }
  // Taken from the raw text, with the "\n" before the signature line and any "\r" kept, because
  // the signature covers these exact bytes.
  const std::string_view signed_bytes = text.substr(0, last + 1);
  std::string signature;
  if (!DecodeBase64(sig[1], &signature) || !Verify(key.get(), signed_bytes, signature)) {
    *why = "The signature of the list of updates does not match the product's signing key";
    return false;
  }
  // Only a verified list is read.
  const std::vector<std::string_view> lines = Split(signed_bytes.substr(0, last), '\n');
  if (lines.empty() || WithoutCr(lines[0]) != kListHeader) {
    *why = "The answer is not a list of updates of this product";
    return false;
  }
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string_view line = WithoutCr(lines[i]);
    if (line.empty()) continue;
    const std::vector<std::string_view> fields = Split(line, '\t');
    OfferedFile file;
    // One unreadable line refuses the whole list, and files already read are dropped, so no caller
    // sees part of an update.
    if (fields[0] != kFileTag || !ReadFileLine(fields, &file)) {
      files->clear();
      *why = "Line " + std::to_string(i + 1) + " of the list of updates cannot be read";
      return false;
    }
    files->push_back(std::move(file));
  }
  return true;
}

// Reads the space-padded text of InstalledRevisions. from_chars does not skip spaces, so they are
// removed first, and it stops at the next one: "12 3  " gives 12. Blank, negative or overflowing
// text gives 0.
std::int32_t RevisionNumber(std::string_view field) {
  const std::size_t start = field.find_first_not_of(' ');
  if (start == std::string_view::npos) return 0;
  field.remove_prefix(start);
  std::int32_t value = 0;
  std::from_chars(field.data(), field.data() + field.size(), value);
  return std::max(value, 0);
}

// The target is the highest product update offered, or the installed one if none is higher. With
// update 12 and hotfix 3 installed and updates 13 and 14 offered, only files of 14 are taken. With
// nothing above 12, a hotfix 4 for update 12 is taken and hotfix 3 is not.
std::vector<OfferedFile> NewFiles(const std::vector<OfferedFile>& offered,
                                  const InstalledRevisions& installed) {
  constexpr std::int16_t kHotfix = 2;
  const std::int32_t update = RevisionNumber(installed.product_update);
  const std::int32_t hotfix = RevisionNumber(installed.hotfix);
  std::int32_t target = update;
  // Hotfixes do not raise the target, so one made for an update neither installed nor offered is
  // left out.
  for (const OfferedFile& f : offered)
    if (f.install_type != kHotfix) target = std::max(target, f.update_revision);
  std::vector<OfferedFile> out;
  for (const OfferedFile& f : offered) {
    // When the target is a new update, its hotfixes are taken whatever their number, because the
    // installed hotfix number belongs to the old update.
    const bool wanted =
        f.install_type != kHotfix
            ? target > update && f.update_revision == target
            : f.update_revision == target && (target > update || f.hotfix_revision > hotfix);
    if (wanted) out.push_back(f);
  }
  return out;
}

std::vector<DownloadRequest> DownloadRequests(const std::vector<OfferedFile>& files,
                                              const std::string& product_folder) {
  std::vector<DownloadRequest> out;
  std::int16_t position = 0;
  for (const OfferedFile& f : files) {
    DownloadRequest r;
    r.address = f.address;
    r.destination = (std::filesystem::path(product_folder) / f.destination).string();
    r.file_name = std::filesystem::path(f.destination).filename().string();
    r.install_type = f.install_type;
    r.install_process = f.install_process;
    // Only files with process 2 are numbered: processes 2, 1, 2 get 0, the default and 1. The
    // limit keeps the counter from overflowing.
    if (f.install_process == 2 && position < std::numeric_limits<std::int16_t>::max())
      r.list_position = position++;
    r.update_revision = f.update_revision;
    r.hotfix_revision = f.hotfix_revision;
    r.expected_size = f.size;
    r.new_file_date = f.new_file_date;
    r.sha256 = f.sha256;
    out.push_back(std::move(r));
  }
  if (!out.empty()) out.back().last_file = true;
  return out;
}

// An empty vector means that nothing newer is offered; nullopt means that the check itself failed.
std::optional<std::vector<OfferedFile>> CheckForUpdates(const DownloadSettings& download,
                                                        const CheckSettings& check,
                                                        const InstalledRevisions& installed,
                                                        DownloadSite& site) {
  // Without the key nothing could be verified: nothing is asked.
  if (check.signing_key.empty()) {
    site.ShowError("Cannot check for product updates. The product's signing key is not configured.");
    return std::nullopt;
  }
  bool fetched = false;
  const std::string text =
      FetchUrlText(download, check.service, /*show_errors=*/true, site, kMaxListSize, &fetched);
  // No message is added here, as FetchUrlText was told to show its own errors.
  if (!fetched) return std::nullopt;
  std::vector<OfferedFile> offered;
  std::string why;
  if (!ReadUpdateList(text, check.signing_key, &offered, &why)) {
    site.ShowError("Cannot check for product updates. " + why + ".");
    return std::nullopt;
  }
  return NewFiles(offered, installed);
}

}  // namespace screens::update
