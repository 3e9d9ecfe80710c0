/*
 * Checks a table definition on its own, and checks whether it fits the layout a table is stored
 * with. ValidateTableDef stops at the first broken rule and answers kInvalidValue. CheckFit
 * answers kTableMismatch, asking either for full equality through SameLayout or only that the
 * definition match the leading part of a larger stored layout. Both put the reason in *why when
 * the caller passes one, and leave it untouched on success.
 */
#include "layout.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <array>
#include <vector>

#include "host/core/decimal.h"
#include "host/core/field_type.h"
#include "host/db/store_status.h"

namespace host::db {

namespace {

using core::FieldType;

// A digit may come first. The lambda takes unsigned char because isalnum is undefined for a
// negative char, which a byte above 127 can be.
bool NameOk(const std::string& name, std::size_t max) {
  if (name.empty() || name.size() > max) return false;
  return std::all_of(name.begin(), name.end(),
                     [](unsigned char c) { return std::isalnum(c) || c == '_'; });
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Decimals are looked at for kDecimal alone. A packed field holds two digits a byte less the
// sign's half byte, so size 3 has 5 digits and allows at most 5 decimals, or kMaxScale if that is
// lower.
bool SizeOk(const FieldDef& f) {
  switch (f.type) {
    case FieldType::kText:
    case FieldType::kBytes:
      return f.size >= 1;
    case FieldType::kDate:
    case FieldType::kTime:
      return f.size == 5;
    case FieldType::kReal:
      return f.size == 8;
    case FieldType::kDecimal:
      return f.size >= 1 && f.size <= core::kMaxPackedSize && f.decimals >= 0 &&
             f.decimals <= std::min(core::kMaxScale, 2 * f.size - 1);
    case FieldType::kInt16:
    case FieldType::kBool:
      return f.size == 2;
    case FieldType::kInt32:
      return f.size == 4;
  }
  return false;
}

Status RefuseLayout(std::string* why, std::string text) {
  if (why) *why = std::move(text);
  return status::kInvalidValue;
}

bool SameField(const FieldDef& a, const FieldDef& b) {
  return a.name == b.name && a.offset == b.offset && a.size == b.size && a.type == b.type &&
         a.decimals == b.decimals;
}

// Segments are field positions, so equal lists mean the same columns only if the fields match too;
// SameLayout and CheckFit both compare the fields first. The order of the segments counts.
bool SameKey(const KeyDef& a, const KeyDef& b) {
  return a.unique() == b.unique() && a.segments == b.segments;
}

Status Misfit(std::string* why, std::string text) {
  if (why) *why = std::move(text);
  return kTableMismatch;
}

// The position of the first field whose name (without case) repeats an
// earlier field's, or fields.size() when none does. Names are compared by
// their first 10 characters, all a valid name has: a longer one is refused
// at its own position, before any repeat it seems to make.
std::size_t FirstRepeatedName(const std::vector<FieldDef>& fields) {
  struct Lowered {
    std::array<char, 11> name;
    std::size_t position;
  };
  std::vector<Lowered> sorted;
  sorted.reserve(fields.size());
  for (std::size_t i = 0; i < fields.size(); ++i) {
    // The zeroed array pads short names, so whole arrays can be compared and "ab" stays different
    // from "abc".
    Lowered l{{}, i};
    const std::string& n = fields[i].name;
    for (std::size_t c = 0; c < n.size() && c < 10; ++c)
      l.name[c] = static_cast<char>(std::tolower(static_cast<unsigned char>(n[c])));
    sorted.push_back(l);
  }
  std::sort(sorted.begin(), sorted.end(), [](const Lowered& a, const Lowered& b) {
    return a.name != b.name ? a.name < b.name : a.position < b.position;
  });
  // Equal names are now neighbours in field order, so each one after the first of its run is a
  // repeat. The runs stand in name order, hence the minimum: for A, B, b, a the repeats are at 3
  // and 2, and 2 is returned.
  std::size_t first = fields.size();
  for (std::size_t i = 1; i < sorted.size(); ++i)
    if (sorted[i].name == sorted[i - 1].name) first = std::min(first, sorted[i].position);
  return first;
}

bool ReservedColumn(const std::string& name) {
  // These are SQLite's own names for the row id, and a column so named would hide it. The length
  // test spares other names the lowered copy.
  if (name.size() != 3 && name.size() != 5 && name.size() != 7) return false;
  const std::string lower = Lower(name);
  return lower == "rowid" || lower == "oid" || lower == "_rowid_";
}

}  // namespace

Status ValidateTableDef(const TableDef& def, std::string* why) {
  // Searching back from position 0 tests the start of the name only. SQLite reserves names
  // beginning with "sqlite_"; this refuses more, such as "SQLite1".
  if (!NameOk(def.name, 8) || Lower(def.name).rfind("sqlite", 0) == 0)
    return RefuseLayout(why, "table name \"" + def.name + "\" is not 1 to 8 letters, digits or _");
  if (def.record_length < 1 || def.record_length > 65535)
    return RefuseLayout(why, def.name + ": record length " + std::to_string(def.record_length) +
                           " is outside 1 to 65535");
  if (def.fields.empty()) return RefuseLayout(why, def.name + ": no fields");
  // Each field's checks in this order, the first field that fails any of
  // them named: its name, a repeat of an earlier name, its type and size,
  // its place in the record. Repeats are found for all fields at once, by
  // sorting the names, not by a set grown field by field (a new table's
  // definition is checked at each create).
  const std::size_t repeated = FirstRepeatedName(def.fields);
  for (std::size_t i = 0; i < def.fields.size(); ++i) {
    const FieldDef& f = def.fields[i];
    auto where = [&] { return def.name + "." + f.name + ": "; };
    if (!NameOk(f.name, 10) || ReservedColumn(f.name))
      return RefuseLayout(why, where() + "field name is not 1 to 10 letters, digits or _");
    if (i == repeated) return RefuseLayout(why, where() + "field name repeated");
    if (!core::FieldTypeValid(static_cast<int>(f.type)) || !SizeOk(f))
      return RefuseLayout(why, where() + "type " + std::to_string(static_cast<int>(f.type)) +
                             " cannot have size " + std::to_string(f.size) + " and " +
                             std::to_string(f.decimals) + " decimals");
    // The sum is taken in 64 bits so that a huge offset or size cannot overflow int. With a record
    // of 100 bytes, offset 96 takes size 4 but not size 5.
    if (f.offset < 0 || std::int64_t{f.offset} + f.size > def.record_length)
      return RefuseLayout(why, where() + "field lies outside the record");
  }
  if (def.keys.empty()) return RefuseLayout(why, def.name + ": no keys");
  // A key's segments, or a storage index's fields.
  const auto check = [&](const std::vector<int>& positions, const std::string& what) {
    if (positions.empty()) return RefuseLayout(why, def.name + ": " + what + " has no segments");
    // CompareKeyValues and CompareKeyPrefix index def.fields with these positions directly, so
    // each must exist. Positions count from 0.
    for (int s : positions)
      if (s < 0 || s >= static_cast<int>(def.fields.size()))
        return RefuseLayout(why, def.name + ": " + what + " names field position " +
                                     std::to_string(s) + ", which does not exist");
    return status::kOk;
  };
  for (std::size_t k = 0; k < def.keys.size(); ++k)
    if (Status s = check(def.keys[k].segments, "key " + std::to_string(k)); s != status::kOk)
      return s;
  for (std::size_t i = 0; i < def.indexes.size(); ++i)
    if (Status s = check(def.indexes[i], "storage index " + std::to_string(i));
        s != status::kOk)
      return s;
  return status::kOk;
}

// Table names and storage indexes take no part. The four-iterator std::equal also fails when the
// lists differ in length.
bool SameLayout(const TableDef& a, const TableDef& b) {
  return a.record_length == b.record_length &&
         std::equal(a.fields.begin(), a.fields.end(), b.fields.begin(), b.fields.end(),
                    SameField) &&
         std::equal(a.keys.begin(), a.keys.end(), b.keys.begin(), b.keys.end(), SameKey);
}

// Without `exact`, the stored table may have a longer record and more fields and keys, but only
// after those of the definition: 2 defined fields fit 3 stored ones if the first 2 are the same.
Status CheckFit(const TableDef& def, const TableDef& stored, bool exact, std::string* why) {
  const std::string table = "table " + stored.name + ": ";
  if (def.name != stored.name) return Misfit(why, table + "the definition names " + def.name);
  if (exact) {
    if (!SameLayout(def, stored))
      return Misfit(why, table + "the stored layout differs from the definition");
    return status::kOk;
  }
  if (stored.record_length < def.record_length || stored.fields.size() < def.fields.size() ||
      stored.keys.size() < def.keys.size())
    return Misfit(why, table + "the stored record (" + std::to_string(stored.record_length) +
                           " bytes, " + std::to_string(stored.fields.size()) + " fields, " +
                           std::to_string(stored.keys.size()) +
                           " keys) is smaller than the definition (" +
                           std::to_string(def.record_length) + " bytes, " +
                           std::to_string(def.fields.size()) + " fields, " +
                           std::to_string(def.keys.size()) + " keys)");
  // The size test above makes stored.keys at least as long as def.keys, so once def.keys is known
  // not to be empty, both have a key 0 to read.
  if (def.keys.empty() || def.keys[0].segments.size() != stored.keys[0].segments.size())
    return Misfit(why, table + "key 0 has another number of segments");
  for (std::size_t i = 0; i < def.fields.size(); ++i)
    if (!SameField(def.fields[i], stored.fields[i]))
      return Misfit(why, table + "field " + std::to_string(i + 1) + " (" + def.fields[i].name +
                             ") is stored differently");
  for (std::size_t k = 0; k < def.keys.size(); ++k)
    if (!SameKey(def.keys[k], stored.keys[k]))
      return Misfit(why, table + "key " + std::to_string(k) + " is stored differently");
  return status::kOk;
}

}  // namespace host::db
