// QM0058 links of history headers to statement lines (table QMHSZQ): the
// transaction links' fields 1 to 27 (QMTRZQ/layout.h) without the three
// matching fields.
#pragma once

#include "QMTRZQ/layout.h"

namespace qm::matching::QMHSZQ {

using namespace statement_link_fields;
inline constexpr const char* kRotoId = "QM0058";
inline constexpr const char* kTable = "QMHSZQ";

}  // namespace qm::matching::QMHSZQ
