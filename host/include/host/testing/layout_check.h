// Checks a view's exported field numbers (its <LIB>/layout.h, or a module
// stand-in's header) against the view itself: the name the running view
// gives each number must be the constant's name. A layout that a renumbered
// or renamed field has left behind fails here, not in a caller.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "host/client/client.h"

namespace host::testing {

// One field constant of a layout: the view's roto ID, the constant's value
// and the constant's name (the field's name).
struct LayoutField {
  const char* roto_id;
  std::int32_t number;
  const char* name;
};

// A row of a layout table: QM_LAYOUT_FIELD(QMBANK, BANKCODE).
#define QM_LAYOUT_FIELD(layout, field) \
  ::host::testing::LayoutField { layout::kRotoId, layout::field, #field }

// Opens each view of `rows` once through `client` (after making its tables
// with Create when `create_tables`, for a company that lacks them) and asks
// it for the name of each number (FieldName). Answers one line for every row the view names
// otherwise or not at all ("QM0003 field 2: BANKNAME, the view says ..."),
// and one for every view that does not open; empty when all agree.
std::vector<std::string> LayoutMismatches(client::Client& client,
                                          std::span<const LayoutField> rows,
                                          bool create_tables = false);

}  // namespace host::testing
