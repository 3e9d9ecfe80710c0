/*
 * Finds a field's index by exact name, first match winning; -1 if none.
 */
#include "host/db/table_def.h"

namespace host::db {

int TableDef::FieldIndex(const std::string& field_name) const {
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (fields[i].name == field_name) return static_cast<int>(i);
  return -1;
}

}  // namespace host::db
