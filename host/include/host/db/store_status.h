// Statuses that the table store answers beside the shared ones of
// host/core/status.h (0 and 32766 success, 119 not found, 121 end of a walk,
// 122 cursor lost, 30010 a record held by another session, 30011 the
// database stayed busy past the wait, 30020 a host failure).
#pragma once

#include <string>
#include <string_view>

#include "host/core/status.h"

namespace host::db {

// A definition block that does not fit the stored table (opening a table
// whose stored layout is smaller or different, or creating one over a table
// of another layout). The open or create fails and nothing is written.
inline constexpr Status kTableMismatch = 1;
// A table that the company database does not hold.
inline constexpr Status kTableNotFound = 1041;
// An eleventh nested transaction begin.
inline constexpr Status kTooManyTransactions = 114;
// Commit or roll back without a transaction.
inline constexpr Status kNoTransaction = 227;
// An insert or rewrite that would give a unique key a second record.
inline constexpr Status kDuplicateKey = 30030;

// A rewrite or delete of a record that another connection changed or
// deleted since this cursor read it (without holding its lock): refused, so
// that the other change is not silently overwritten.
inline constexpr Status kRecordChanged = 30031;
// Its error text: "the record of TABLE was changed by another user since it
// was read; it is not ACTION".
inline std::string RecordChangedText(std::string_view table, std::string_view action) {
  return "the record of " + std::string(table) +
         " was changed by another user since it was read; it is not " + std::string(action);
}

// Transactions nest at most this deep per database connection.
inline constexpr int kMaxTransactionDepth = 10;

}  // namespace host::db
