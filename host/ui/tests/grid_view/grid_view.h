// A test table view for the grids (library QMUIGRID, roto ID QT0230): rows
// a test makes by the thousand, and a count of how often each record was
// loaded (fetched or read), kept in the session so a test reads it without
// reaching an instance. Registered in the test registry
// only; it never ships.
//
// Table QTUIGR: key 0 CODE (text 8); NAME (text 20) and FLAG (whole number);
// key 1 FLAG and CODE, key 2 FLAG alone (values that repeat).
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace host::ui::gridview {

inline constexpr char kRotoId[] = "QT0230";
inline constexpr char kLogOwner[] = "QMUIGRID";

struct LoadLog {
  std::map<std::string, int> loads;  // by CODE, without trailing blanks
};

}  // namespace host::ui::gridview
