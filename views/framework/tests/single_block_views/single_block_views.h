// Two test libraries of the single-block table form: a table view (QT0118,
// library QMFWSBLK, table QTSBLK: CODE, the key, and NAME) whose cascaded
// subview (slot 1) is a process view (QT0119, library QMFWCASC) that records
// the revision events it receives. Both keep what the tests look at in the
// session (FormsLog), so a test reads it without reaching an instance.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "host/core/status.h"

namespace qm::framework::singleblock {

inline constexpr char kRotoId[] = "QT0118";
inline constexpr char kChildRotoId[] = "QT0119";
inline constexpr char kLogOwner[] = "QMFWFORMS";
inline constexpr std::int32_t kCode = 1, kName = 2;

struct FormsLog {
  std::vector<std::pair<std::int32_t, std::int32_t>> revisions;  // operation, level
  host::Status refuse_post = 0;  // what the child answers RevisionPost
  int changes = 0;               // field-changed runs of the table view
};

}  // namespace qm::framework::singleblock
