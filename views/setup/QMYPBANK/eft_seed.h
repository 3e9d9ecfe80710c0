// The signing seeds of the EFT banks (SEEDNO of QM0101), encrypted at rest.
//
// A seed never sits in the bank's record: the record's SEEDNO holds kSeedMask
// while the bank has a seed and blanks otherwise, so every Get, fetch, query
// or copy of the table sees the mask. The seed itself is sealed with
// AES-256-GCM (a fresh 96-bit nonce per write, the bank code as associated
// data, so a sealed seed moved to another bank does not open) and kept in
// the company table QMYPSEED, one row per bank, written through the same
// connection and so inside the caller's transaction.
//
// The key is 32 random bytes in the company's key file, KeyFilePath of the
// database: beside the database, never in it. It is created on the first
// Store (mode 0600, whole or not at all: written to a temporary file
// beside it, synced, then linked to its name, so two sessions never make two
// keys and a kill leaves no partial key); a key file that is missing when a
// seed must be opened, or that is not 32 bytes (an empty one included),
// answers kHostFailure, names the file in the database's last_error, and
// nothing is changed. Losing the key file
// loses the seeds (they must then be typed again), never the rest.
//
// Who sees the clear seed: only code linked with this file that calls
// Reveal, i.e. the payment-file writer, in-process. No view operation,
// field, pseudo field or message hands it out.
#pragma once

#include <string>
#include <string_view>

#include "host/core/status.h"
#include "host/db/database.h"

namespace qm::setup::eft_seed {

// What the record's SEEDNO holds while a seed is stored; its length says
// nothing about the seed's.
inline constexpr std::string_view kSeedMask = "********";
inline constexpr int kSeedSize = 50;

// "<database path>.key".
std::string KeyFilePath(std::string_view database_path);

// Seals `seed` (up to 50 bytes, trailing blanks already removed) for the
// bank and stores it, replacing any seed the bank had; an empty seed removes
// it. 0, kInvalidValue for a longer seed, kHostFailure when the key cannot be
// had or the store refuses (nothing stored then).
host::Status Store(host::db::Database& db, std::string_view bank_code, std::string_view seed);

// Removes the bank's seed (0 also when it had none).
host::Status Remove(host::db::Database& db, std::string_view bank_code);

// For the payment-file writer only: the bank's seed in the clear. 0;
// kNotFound when the bank has no seed; kHostFailure when the key file is
// missing or wrong or the sealed seed does not open (tampered, other key).
host::Status Reveal(host::db::Database& db, std::string_view bank_code, std::string* out);

}  // namespace qm::setup::eft_seed
