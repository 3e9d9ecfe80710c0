// Values kept apart from their records, encrypted at rest: the EFT banks'
// signing seeds, the card numbers of bank entries.
//
// A sealed value never sits in its record: the record holds a mask (or
// blanks) and the value is sealed with AES-256-GCM (a fresh 96-bit nonce per
// write, the row's key as associated data, so a sealed value moved to
// another row does not open) in a company table of its own (Table), one row
// per key, written through the same connection and so inside the caller's
// transaction.
//
// The key is 32 random bytes in the company's key file, KeyFilePath of the
// database: beside the database, never in it. It is created on the first
// Store (mode 0600, whole or not at all: written to a temporary file
// beside it, synced, then linked to its name, so two sessions never make two
// keys and a kill leaves no partial key); a key file that is missing when a
// value must be opened, or that is not 32 bytes (an empty one included),
// answers kHostFailure, names the file in the database's last_error, and
// nothing is changed. Losing the key file
// loses the sealed values (they must then be typed again), never the rest.
#pragma once

#include <string>
#include <string_view>

#include "host/core/status.h"
#include "host/db/database.h"

namespace qm::setup::sealed {

// A table of sealed values: its name, its key field (text, 1 to 255
// characters) and the largest value it seals (1 to 255 bytes).
struct Table {
  std::string_view name;
  std::string_view key_name;
  int key_size;
  int value_size;
};

// "<database path>.key".
std::string KeyFilePath(std::string_view database_path);

// Seals `value` (trailing blanks already removed) under `row_key` and
// stores it, replacing any value the key had; an empty value removes it. 0,
// kInvalidValue for a longer value, kHostFailure when the key cannot be had
// or the store refuses (nothing stored then).
host::Status Store(host::db::Database& db, const Table& table, std::string_view row_key,
                   std::string_view value);

// Removes the key's value (0 also when it had none).
host::Status Remove(host::db::Database& db, const Table& table, std::string_view row_key);

// The key's value in the clear. 0; kNotFound when the key has none;
// kHostFailure when the key file is missing or wrong or the sealed value
// does not open (tampered, other key).
host::Status Reveal(host::db::Database& db, const Table& table, std::string_view row_key,
                    std::string* out);

}  // namespace qm::setup::sealed
