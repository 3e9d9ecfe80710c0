#include "key_compare.h"

#include <cstring>
#include <vector>

#include "host/core/field_type.h"

namespace host::db {

namespace {

// Texts and byte strings as BLOBs order them; numbers by the field type's
// own rule, which is by value (a packed field of zero bytes as zero).
int CompareField(const FieldDef& f, const std::uint8_t* a, const std::uint8_t* b) {
  a += f.offset;
  b += f.offset;
  if (f.type == core::FieldType::kText || f.type == core::FieldType::kBytes)
    return std::memcmp(a, b, f.size);
  return core::FieldCompare(f.shape(), a, b);
}

}  // namespace

int CompareKeyValues(const TableDef& def, int key, const std::uint8_t* a, const std::uint8_t* b) {
  for (int s : def.keys[key].segments)
    if (const int c = CompareField(def.fields[s], a, b); c != 0) return c < 0 ? -1 : 1;
  return 0;
}

int CompareKeyPrefix(const TableDef& def, int key, int segments, const std::uint8_t* a,
                     const std::uint8_t* b) {
  const std::vector<int>& all = def.keys[key].segments;
  for (int i = 0; i < segments && i < static_cast<int>(all.size()); ++i)
    if (const int c = CompareField(def.fields[all[i]], a, b); c != 0) return c < 0 ? -1 : 1;
  return 0;
}

}  // namespace host::db
