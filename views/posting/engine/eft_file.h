// EFT payment file as a file: its name, the folder it may go to, the
// temporary file it is written into, the end-of-file treatment, the
// signature and the delivery under its final name.
//
// A payment file appears whole or not at all. It is written into a new
// temporary file in the target folder (created exclusively, readable by its
// owner only), finished and signed there, and renamed to its final name only
// after the posting run commits (the re-creation renames at its close). A
// run that rolls back removes its temporaries; an earlier file of the same
// name stays as it was until the rename replaces it in one step.
//
// Signature (SECUREFMT 3): HMAC-SHA256 over the finished file's bytes, keyed
// with the first 32 characters of the bank's seed; written as 64 lower-case
// hexadecimal digits, without a record end, into the sidecar file
// "<file name>.sig" beside the file, which is renamed into place just before
// the file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "eft_render.h"
#include "host/core/date_time.h"
#include "host/services/files.h"

namespace qm::posting::eft {

// What the file name is built from (the EFT bank's texts, the batch, dates).
struct NameParts {
  std::string bank_format, bank_code, batch_id;
  std::string text_desc, option2, option3, sort_code, extension;
  Date session_date;
  host::core::Time now;
  std::int32_t sequence = 0;  // the batch's POSTSEQ, else the options' NPSTSEQN
};
// The name by the format's naming rule, 26 characters at most.
std::string FileName(const NameParts& parts);
// A name that is one plain file name: not blank, no "/", "\", control byte
// or ":"; not "." or "..".
bool PlainFileName(std::string_view name);

// The folder the file may go to, resolved (symbolic links followed): a
// non-blank folder that is no drive-letter path and exists as a directory.
// False otherwise.
bool ResolveFolder(std::string_view folder, std::string* resolved);
// The web-output folder of the host (QM_EFT_WEB_FOLDER; none by default):
// `folder` must resolve inside it. False when none is configured or the
// folder lies outside.
bool InsideWebFolder(std::string_view folder);

// A file waiting for its rename.
struct Pending {
  std::string temporary, final_path;
  int group = 0;  // a file and its signature: one group, delivered together
};

// Makes a new temporary file beside `final_path` (exclusive, mode 0600);
// its path in *temporary. The TextFile is left open on it.
Status CreateTemporary(const std::string& final_path, host::services::files::TextKind kind,
                       host::services::files::TextFile* file, std::string* temporary);

// The end-of-file treatment of a closed file whose last byte is the 26 the
// text file service appended: SECUREFMT 3 makes it a blank; otherwise it is
// cut (with CLOSEFILE 3 together with the record end before it), and with
// SECUREFMT 6 the file total goes at byte offset 37 as 15 digits.
Status FinishFile(const std::string& path, const FormatHeader& format, Int128 file_total);

// HMAC-SHA256 of `data` under `key`, as 64 lower-case hexadecimal digits;
// false when it cannot be computed.
bool HmacSha256Hex(std::string_view key, std::string_view data, std::string* hex);
// Signs the file at `path`: the sidecar's temporary is made beside
// `final_sig` and its path returned. The key is not kept.
Status SignFile(const std::string& path, std::string_view key, const std::string& final_sig,
                std::string* temporary);

// Renames each pending file into place, in order (after flushing it). A
// failure skips the rest of its group (a file whose signature could not be
// placed is not delivered); those not delivered go to *failed with their
// temporaries left. Answers the first failure.
Status Deliver(const std::vector<Pending>& pending, std::vector<Pending>* failed);
// Removes every temporary.
void Discard(const std::vector<Pending>& pending);

}  // namespace qm::posting::eft
