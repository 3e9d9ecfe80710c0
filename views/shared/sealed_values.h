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
// database: beside a company file, never in it. A company on a server lies
// in no folder and is shared by several machines: its key file is
// QM_KEY_FOLDER/HOST-PORT-DBNAME.key (the folder by default qm/keys in the
// user's configuration folder, $XDG_CONFIG_HOME or ~/.config; the name from
// the URI, never its password), and every machine must hold the same key,
// copied there by the administrator (docs/host.md). The company keeps a
// check row (QMSEALKY: a known text sealed with the key its first value was
// sealed with), so a machine whose key file is missing is refused by the
// file's name rather than making a key of its own, and one that holds
// another key is refused likewise. A key file is created on the first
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

// "<database path>.key" for a company file; for a server company (a URI)
// the file in the key folder named by CompanyServerName; empty when no key
// folder can be had (neither QM_KEY_FOLDER, XDG_CONFIG_HOME nor HOME set).
std::string KeyFilePath(std::string_view company);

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
// does not open (tampered, other key), the key file named in last_error.
host::Status Reveal(host::db::Database& db, const Table& table, std::string_view row_key,
                    std::string* out);

}  // namespace qm::setup::sealed
