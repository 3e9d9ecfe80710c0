// Loading, looking up and dumping the location cache.
#include "location_cache.h"

#include <cstring>
#include <memory>

#include "framework/routines.h"
#include "host/core/bytes.h"
#include "host/db/cursor.h"
#include "views/optional/shared/optional_field_tables.h"
#include "optional_values.h"

namespace qm::optional {
namespace {

using framework::Instance;

// The stored layouts the value views read straight from the tables
// (optional_field_tables.h).
constexpr char kHeaderTable[] = "QMOFH";
constexpr char kSetupTable[] = "QMOFD";
constexpr int kHeaderValuesAt = OffsetOf(kLocationsStored, "VALUES");
constexpr int kSetupCodeAt = OffsetOf(kSetupStored, "OPTFIELD"),
              kSetupDefvalAt = OffsetOf(kSetupStored, "DEFVAL"),
              kSetupTypeAt = OffsetOf(kSetupStored, "TYPE"),
              kSetupLengthAt = OffsetOf(kSetupStored, "LENGTH"),
              kSetupDecimalsAt = OffsetOf(kSetupStored, "DECIMALS"),
              kSetupAllowNullAt = OffsetOf(kSetupStored, "ALLOWNULL"),
              kSetupValidateAt = OffsetOf(kSetupStored, "VALIDATE"),
              kSetupSwSetAt = OffsetOf(kSetupStored, "SWSET");

std::int16_t Int16At(const std::vector<std::uint8_t>& r, int at) {
  return host::core::LoadAt<std::int16_t>(r.data() + at);
}

// The first row of key 0 whose LOCATION is the view's, then the next ones
// while they keep it: `each` gets every row; 0, or the store's status.
template <typename Each>
host::Status WalkLocation(Instance& in, const char* table_name, std::size_t limit, Each each) {
  // Declared ahead of the cursor so that it is destroyed after it; the cursor works on this table.
  std::unique_ptr<host::db::Table> table;
  if (host::Status s = DatabaseOf(in)->OpenTable(table_name, &table); s != 0) return s;
  host::db::Cursor cursor(*table);
  std::vector<std::uint8_t> record(table->def().record_length);
  const std::int16_t location = ParamsOf(in).location;
  // The record doubles as the search key: zero-filled, with the location at offset 0.
  host::core::StoreAt(location, record.data());
  host::Status s = cursor.First(0, 1, record.data());
  // Next runs after every row handed over, even the last one allowed, and its status counts. With
  // limit 1 and a single row, `each` gets the row, Next answers end of fetch and the walk returns
  // 0; a different error there fails the walk.
  for (std::size_t n = 0; s == 0 && n < limit; ++n) {
    if (Int16At(record, 0) != location) break;
    each(record);
    s = cursor.Next(record.data());
  }
  // A location without rows also gives 0, so a caller that must know needs its own flag, as Load
  // has in `header`.
  return s == host::status::kEndOfFetch ? 0 : s;
}

}  // namespace

InstanceState& StateOf(Instance& in) { return framework::ViewStateOf<InstanceState>(in); }

LocationCache& CacheOf(Instance& in) { return StateOf(in).cache; }

// Only the cache is replaced; `verify`, `value_put` and `conversions` keep their values.
void CacheReset(Instance& in) { CacheOf(in) = LocationCache{}; }

void CacheClose(Instance& in) {
  LocationCache& c = CacheOf(in);
  if (!c.company.empty())
    TraceDescriptions(in, "*** Optional field cache dump for ORGID=" + c.company + " ***",
                      c.descriptions);
  c = LocationCache{};
}

namespace {

// Reads the location's header and setup rows into the instance's cache.
host::Status Load(Instance& in) {
  std::int32_t values = 0;
  bool header = false;
  host::Status s = WalkLocation(in, kHeaderTable, 1, [&](const std::vector<std::uint8_t>& r) {
    header = true;
    values = host::core::LoadAt<std::int32_t>(r.data() + kHeaderValuesAt);
  });
  if (s != 0) return framework::vs::kGeneral;
  // Everything is gathered in a local and moved in at the end, so a failed walk leaves the
  // instance's cache as empty as LocationCacheLoad made it.
  LocationCache loaded;
  loaded.company = OrgIdOf(in);
  loaded.header_values = header ? values : 0;
  // VALUES caps the walk: 3 with five setup rows loads the first three in key order, 3 with two
  // rows loads two. Zero or less must not reach the cast to size_t, where a negative count would
  // become a huge limit.
  if (loaded.header_values > 0) {
    s = WalkLocation(in, kSetupTable, static_cast<std::size_t>(loaded.header_values),
                     [&](const std::vector<std::uint8_t>& r) {
                       SetupRow row;
                       row.code.assign(reinterpret_cast<const char*>(r.data()) + kSetupCodeAt, kCodeSize);
                       row.defval.assign(reinterpret_cast<const char*>(r.data()) + kSetupDefvalAt,
                                         kValueSize);
                       row.type = Int16At(r, kSetupTypeAt);
                       row.length = Int16At(r, kSetupLengthAt);
                       row.decimals = Int16At(r, kSetupDecimalsAt);
                       row.allow_null = Int16At(r, kSetupAllowNullAt);
                       row.validate = Int16At(r, kSetupValidateAt);
                       row.sw_set = Int16At(r, kSetupSwSetAt);
                       loaded.rows.push_back(std::move(row));
                     });
    if (s != 0) return framework::vs::kGeneral;
  }
  // An index from FindSetupRow is used on both vectors, so every row gets a description entry at
  // its own position, empty until the first lookup.
  for (const SetupRow& row : loaded.rows) loaded.descriptions.push_back({row.code, {}, {}});
  CacheOf(in) = std::move(loaded);
  return 0;
}

}  // namespace

host::Status LocationCacheLoad(Instance& in) {
  LocationCache& c = CacheOf(in);
  if (!c.company.empty() && c.company == OrgIdOf(in)) return 0;
  // Another company's rows are dropped before the steps that can fail, so an error does not leave
  // them behind.
  c = LocationCache{};
  if (DatabaseOf(in) == nullptr) return framework::vs::kGeneral;
  // A cache that cannot have its memory stays empty (39020).
  return WithMemory(in, [&] { return Load(in); });
}

// `code` must point at kCodeSize bytes, padded as the stored code is, since nothing is trimmed.
// The first match wins.
int FindSetupRow(const LocationCache& cache, const std::uint8_t* code) {
  for (std::size_t i = 0; i < cache.rows.size(); ++i)
    if (std::memcmp(cache.rows[i].code.data(), code, kCodeSize) == 0) return static_cast<int>(i);
  return -1;
}

}  // namespace qm::optional
