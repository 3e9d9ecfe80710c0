// The update check: the list of updates the update service offers, fetched
// over HTTPS, verified with the product's signing key, compared with the
// installed revisions, and turned into the downloads of what is new.
//
// The list is a UTF-8 text of lines ending in LF (a CR before it is
// dropped), fields separated by TAB:
//
//   QM67A updates 1
//   file TYPE PROCESS UPDATE HOTFIX SIZE SHA256 NEWDATE DESTINATION ADDRESS
//   ...
//   signature BASE64
//
// TYPE and PROCESS are the install type and install process, UPDATE and
// HOTFIX the revisions the file belongs to, SIZE its size in bytes, SHA256
// its digest as 64 hex digits, NEWDATE the date it should carry, DESTINATION
// its place below the product folder ("Reports/qmchk.rpt": parts separated
// by "/", none empty, "." or ".."), ADDRESS its https address. The last line
// is the signature, in base64, over every byte before that line; nothing may
// follow it. The key is a PEM public key: Ed25519 and Ed448 sign the bytes
// themselves, any other key their SHA-256 digest.
//
// What is new: product updates are cumulative, so only the files of the
// highest product-update revision offered above the installed one are
// fetched (every install type but hotfix counts as part of its product
// update). Hotfixes belong to a product update: those of the revision the
// machine will have after the run, and when that is the installed one only
// those above the installed hotfix.
//
// A list that cannot be read, carries no valid signature, or names anything
// unsafe is refused whole, with the reason; nothing of it is downloaded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "download.h"
#include "update_files.h"

namespace screens::update {

inline constexpr char kListHeader[] = "QM67A updates 1";
// The list is a small text; a longer answer is refused.
inline constexpr std::size_t kMaxListSize = 1u << 20;

// One file the list offers.
struct OfferedFile {
  std::int16_t install_type = 0;
  std::int16_t install_process = 0;
  std::int32_t update_revision = 0;
  std::int32_t hotfix_revision = 0;
  std::int32_t size = 0;
  std::string sha256;  // 64 lower-case hex digits
  std::string new_file_date;
  std::string destination;  // below the product folder, "/"-separated
  std::string address;
};

// Checks the signature of `text` with the PEM public key in the file
// `key_path` and reads the files it offers. False with *why (a sentence
// without its full stop) when anything cannot be verified or read.
bool ReadUpdateList(std::string_view text, const std::string& key_path,
                    std::vector<OfferedFile>* files, std::string* why);

// The installed revisions as numbers: the digits the six-character field
// begins with (after leading blanks); none give 0.
std::int32_t RevisionNumber(std::string_view field);

// The files new against the installed revisions, in the list's order.
std::vector<OfferedFile> NewFiles(const std::vector<OfferedFile>& offered,
                                  const InstalledRevisions& installed);

// The downloads of those files into the product folder: the last flagged,
// each automatic install at the next list position.
std::vector<DownloadRequest> DownloadRequests(const std::vector<OfferedFile>& files,
                                              const std::string& product_folder);

// Where the check asks and what it trusts.
struct CheckSettings {
  std::string service;      // the list's https address; empty: no service
  std::string signing_key;  // the product's signing key (PEM public key file)
};

// Fetches and reads the list, and answers the new files; nothing when the
// list could not be fetched (the fetch showed why) or verified (shown here
// as "Cannot check for product updates. " + why + "."). Without a signing
// key nothing is fetched.
std::optional<std::vector<OfferedFile>> CheckForUpdates(const DownloadSettings& download,
                                                        const CheckSettings& check,
                                                        const InstalledRevisions& installed,
                                                        DownloadSite& site);

}  // namespace screens::update
