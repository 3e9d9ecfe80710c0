// The built-in queries of the query view (CS0120): set-based reads that a
// view asks for by name, with its values as parameters.
//
// Only the queries of this list can run. A caller names one and passes its
// parameters as texts; the SQL text is fixed here, and every parameter is
// converted by its declared kind and bound, so nothing a caller passes can
// change what the SQL does. Parameters: a code is bound as the store keeps
// text fields (a BLOB of the field's full blank-padded width, so it compares
// equal to the column), a date "YYYYMMDD" (or "YYYY-MM-DD", blank for none)
// as its number, an integer (decimal digits, a leading minus) as itself.
// Columns come back as their text and, when numeric, as a
// decimal: amounts with 3 decimals (the store keeps them unscaled), integers
// with none.
//
// Statuses: 0; status::kNotFound for a name the list does not hold;
// status::kInvalidValue for a wrong number of parameters or a text that is
// no value of its kind (nothing runs); what the store answers when the query
// cannot run (a table that does not exist), with the reason in the
// database's last_error(). *rows is untouched on failure.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/decimal.h"
#include "host/core/status.h"
#include "host/db/filter.h"

namespace host::db {
class Database;
}

namespace host::modules::cs {

inline constexpr int kQueryNameSize = 12;
inline constexpr int kMaxQueryParams = 8;
inline constexpr int kMaxQueryColumns = 8;

enum class ParamKind { kCode, kDate, kInteger };
enum class ColumnKind { kText, kAmount, kInteger, kDate };

struct QueryParam {
  ParamKind kind;
  int width = 0;  // kCode: the width of the field it is compared with
};

struct NamedQuery {
  std::string_view name;
  std::string_view sql;
  std::span<const QueryParam> params;
  std::span<const ColumnKind> columns;
  // An UPDATE of a set of rows (host::db::UpdateRows), run in the caller's
  // transaction when it has one: its one result row holds the number of
  // rows changed.
  bool update = false;
};

// The query of that name (compared without trailing blanks), or null.
const NamedQuery* FindNamedQuery(std::string_view name);

struct QueryRow {
  std::vector<std::string> text;        // one per column
  std::vector<host::core::Decimal> number;  // numeric columns; 0 for the others
};

host::Status RunNamedQuery(host::db::Database& db, std::string_view name,
                           std::span<const std::string> params, std::vector<QueryRow>* rows);

// The parameters bound as RunNamedQuery binds them (for the tests of the list).
host::Status BindParams(const NamedQuery& query, std::span<const std::string> params,
                        std::vector<host::db::SqlValue>* out);

}  // namespace host::modules::cs
