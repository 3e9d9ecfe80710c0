#include "browse/browse_filter.h"

#include <cctype>
#include <cstring>
#include <span>
#include <string>

#include "framework/routines.h"
#include "framework/view_traits.h"
#include "views/framework/instance_access.h"

namespace qm::framework {
namespace {

using host::db::FilterField;
using host::db::SqlClause;

Status FieldInfoOf(Instance& in, std::int32_t field, FieldInfoOut* out) {
  return in.hooks().field_info != nullptr ? in.hooks().field_info(in, field, out)
                                          : VwFieldInfo(in, field, out);
}

bool SameShape(const host::core::FieldShape& a, const host::core::FieldShape& b) {
  return a.type == b.type && a.size == b.size && a.decimals == b.decimals;
}

// The field as the filter sees it: its shape from FieldInfo, and its stored
// column when it is stored in that shape.
bool Describe(Instance& in, std::int32_t field, FilterField* out) {
  FieldInfoOut info;
  if (IsError(FieldInfoOf(in, field, &info)) || !host::core::FieldTypeValid(info.type) ||
      info.size <= 0)
    return false;
  FilterField f;
  f.id = field;
  f.shape = {static_cast<host::core::FieldType>(info.type), info.size, info.decimals};
  const int pos = StoredPosition(in.def(), field);
  if (pos >= 0) {
    const host::db::FieldDef& stored = Own(in).table->def().fields[pos];
    if (SameShape(stored.shape(), f.shape)) {
      f.offset = stored.offset;
      f.column = stored.name;
    }
  }
  *out = std::move(f);
  return true;
}

void Append(SqlClause* to, const SqlClause& part) {
  if (part.text.empty()) return;
  if (!to->text.empty()) to->text += " AND ";
  to->text += "(" + part.text + ")";
  to->params.insert(to->params.end(), part.params.begin(), part.params.end());
}

// The traits row's secret field (any case, as filters name fields).
bool SecretField(const Instance& in, std::string_view name) {
  const char* secret = TraitsOf(in).secret_field;
  if (secret == nullptr || name.size() != std::strlen(secret)) return false;
  for (std::size_t i = 0; i < name.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(name[i])) != secret[i]) return false;
  return true;
}

// The exposed field a filter names, as the filter sees it.
bool LookupField(Instance& in, std::string_view name, FilterField* out) {
  const ViewDefinition& d = in.def();
  if (SecretField(in, name)) return false;
  for (std::int32_t f : d.exposed)
    if (FieldDefined(d, f) && name == FieldOf(d, f).name) return Describe(in, f, out);
  return false;
}

}  // namespace

host::db::FilterLookup ViewFilterLookup(Instance& in) {
  return [&in](std::string_view name, FilterField* out) { return LookupField(in, name, out); };
}

host::db::FilterReader RecordReader(Instance& in) {
  return [&in](const FilterField& f, std::uint8_t* out) -> Status {
    if (f.stored()) {
      std::memcpy(out, Own(in).blocks[0].current.data() + f.offset, f.shape.size);
      return 0;
    }
    const Status s = GetField(in, f.id, out, f.shape.size);
    return IsError(s) ? s : 0;
  };
}

namespace {

// Key `key`'s segments: the definition's own list when it numbers the key,
// else the numbers put into *numbered.
std::span<const int> KeySegmentsIn(const Instance& in, int key, std::vector<int>* numbered) {
  const ViewDefinition& d = in.def();
  if (key >= 0 && static_cast<std::size_t>(key) < d.keys.size()) return d.keys[key].fields;
  // A key the stored table has beyond the definition: its segments are
  // stored positions, numbered back through the per-field table.
  const auto& keys = Own(in).table->def().keys;
  if (key < 0 || static_cast<std::size_t>(key) >= keys.size()) return {};
  for (int pos : keys[key].segments) {
    int number = -1;
    for (std::size_t n = 1; n < d.fields.size() && number < 0; ++n)
      if (StoredPosition(d, static_cast<std::int32_t>(n)) == pos) number = static_cast<int>(n);
    numbered->push_back(number);
  }
  return *numbered;
}

}  // namespace

std::vector<int> KeySegments(const Instance& in, int key) {
  std::vector<int> numbered;
  const std::span<const int> segments = KeySegmentsIn(in, key, &numbered);
  return {segments.begin(), segments.end()};
}

Status FilterCompile(Instance& in, std::string_view text, host::db::Filter* out) {
  host::db::FilterError error;
  bool secret = false;
  const host::db::FilterLookup lookup = [&in, &secret](std::string_view name, FilterField* field) {
    if (SecretField(in, name)) secret = true;
    return LookupField(in, name, field);
  };
  // The lookup answers from the definition and the table alone, unless a
  // FieldInfo hook shapes the fields (it may, by the record's values): then
  // a kept shape serves only while the lookup answers its names as before.
  if (Own(in).browse.shapes == nullptr)
    Own(in).browse.shapes =
        std::make_shared<host::db::FilterShapes>(in.hooks().field_info != nullptr);
  const Status s = Own(in).browse.shapes->Compile(text, lookup, out, &error);
  if (secret)
    return FilterFail(in, host::status::kInvalidValue,
                      "the filter cannot be used: " + std::string(TraitsOf(in).secret_field) +
                          " is never compared");
  if (host::FilterSucceeded(s)) return 0;
  return FilterFail(in, s, "the filter cannot be used: " + error.message);
}

Status FilterFail(Instance& in, Status status, std::string_view what) {
  PostHostError(SessionOf(in), std::string(in.constants().source_name) + ": " + std::string(what));
  return DbHandBack(in, status);
}

void BrowseBind(Instance& in, BrowseState& b) {
  std::vector<int> numbered;
  host::db::KeyFilter::Bind(b.filter, KeySegmentsIn(in, Own(in).key, &numbered), b.ascending,
                            &b.key_filter);
  b.server_where[0] = SqlClause{};
  b.server_where[1] = SqlClause{};
  if (!Own(in).server_filter) return;
  // Parts that cannot be translated stay empty: the walk still tests every
  // record against the whole filter.
  if (b.filter.StoredOnly()) b.filter.ToSql(&b.server_where[0]);
  b.key_filter.RangeSql(&b.server_where[1]);
}

SqlClause ServerWhere(const BrowseState& b) {
  SqlClause where;
  Append(&where, b.server_where[1]);
  Append(&where, b.server_where[0]);
  return where;
}

}  // namespace qm::framework
