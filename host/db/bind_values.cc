/*
 * Binds each value to the next parameter by the type it holds: three values with first = 2 take
 * parameters 2, 3 and 4.
 */
#include "bind_values.h"

namespace host::db {

void BindValues(engine::Statement* stmt, int first, std::span<const SqlValue> values) {
  int index = first;
  for (const SqlValue& v : values) {
    if (const auto* b = std::get_if<std::vector<std::uint8_t>>(&v))
      stmt->BindBlob(index, b->data(), b->size());
    else if (const auto* i = std::get_if<std::int64_t>(&v))
      stmt->BindInt64(index, *i);
    else
      stmt->BindDouble(index, std::get<double>(v));
    ++index;
  }
}

}  // namespace host::db
