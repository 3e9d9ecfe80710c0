/*
 * Answers lookups on a view's field tables and builds the database layer's table definition from
 * them, turning the field numbers in keys and indexes into stored positions.
 */
#include "framework/definition.h"

#include <cstring>

namespace qm::framework {

int BlockOf(const ViewDefinition& d, std::int32_t n) { return d.fields[n].block; }

// -1 stands for an undefined field or one outside block 0.
int StoredPosition(const ViewDefinition& d, std::int32_t n) {
  if (!FieldDefined(d, n) || d.fields[n].block != 0) return -1;
  return d.fields[n].index;
}

int ExposedCount(const ViewDefinition& d) { return static_cast<int>(d.exposed.size()); }

host::db::TableDef TableDefOf(const ViewDefinition& d) {
  host::db::TableDef def;
  def.name = d.stored.table_name;
  def.record_length = d.stored.length;
  for (const FieldRecord& f : d.stored.fields) {
    host::db::FieldDef fd;
    fd.name = f.name;
    fd.offset = f.offset;
    fd.size = f.size;
    fd.type = f.type;
    fd.decimals = f.decimals;
    def.fields.push_back(fd);
  }
  for (const KeyEntry& k : d.keys) {
    host::db::KeyDef kd;
    kd.flags = k.flags;
    for (std::int32_t n : k.fields) kd.segments.push_back(StoredPosition(d, n));
    def.keys.push_back(kd);
  }
  for (std::span<const std::int32_t> index : d.indexes) {
    std::vector<int>& positions = def.indexes.emplace_back();
    for (std::int32_t n : index) positions.push_back(StoredPosition(d, n));
  }
  return def;
}

// Writes exactly size characters with no terminator: AB in 4 becomes AB and two blanks, a longer
// name is cut, and a null name gives blanks only.
void CopyPadded(const char* name, char* out, int size) {
  int n = 0;
  if (name != nullptr) {
    while (n < size && name[n] != '\0') ++n;
    std::memcpy(out, name, n);
  }
  std::memset(out + n, ' ', size - n);
}

}  // namespace qm::framework
