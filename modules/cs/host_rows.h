// The rows of a host table as a stand-in view's records: the currencies,
// rate types and rate tables that the company data keeps (the sample's
// [host:currencies], [host:ratetypes], [host:ratetables]), read when the
// view opens and walked by RowsWalker. One copy of each row, so the views
// and the host's converters cannot disagree.
#pragma once

#include <span>

#include "framework/routines.h"
#include "host/core/status.h"

namespace host::modules::cs {

// Runs `sql` (no parameters) and puts each row into a record of the
// instance's table, column i into the field named fields[i]: text columns
// blank-padded into text fields, whole numbers into 16-bit fields. The
// records become the instance's walker. A failing query posts the store's
// reason and answers the views' general error.
host::Status LoadHostRows(qm::framework::Instance& in, const char* sql,
                          std::span<const char* const> fields);

}  // namespace host::modules::cs
