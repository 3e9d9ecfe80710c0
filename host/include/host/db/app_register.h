// The application register of a company: one entry per activated
// application (selector "00", program = the application) and per
// sub-application entry (selector "11": the program works as a
// sub-application of the application app_id, e.g. "BK" for "QM").
//
// Codes are compared without trailing blanks, so a caller may pass its
// blank-padded record fields. A failed call changes nothing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/core/status.h"

namespace host::db {

class Database;

struct RegisterEntry {
  std::string app_id;      // 2 characters
  std::string selector;    // "00" or "11"
  std::string program_id;  // 2 characters
  std::string version;     // data version, 3 characters ("67A")
  bool active = false;
};

// status::kNotFound when there is no entry with that key.
Status RegisterFind(Database& db, std::string_view app_id, std::string_view selector,
                    std::string_view program_id, RegisterEntry* out);
// kDuplicateKey when an entry with the key exists.
Status RegisterAdd(Database& db, const RegisterEntry& entry);
// status::kNotFound when there is no entry with that key.
Status RegisterRemove(Database& db, std::string_view app_id, std::string_view selector,
                      std::string_view program_id);
// Every entry in key order (application, selector, program).
Status RegisterList(Database& db, std::vector<RegisterEntry>* out);

}  // namespace host::db
