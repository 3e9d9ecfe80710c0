// The location cache of an optional-field value view instance: the setup
// rows of the view's location (QMOFD rows under the location's QMOFH row)
// and the descriptions of the optional fields and values met so far.
//
// The cache belongs to one instance: emptied at Open, filled by the first
// operation that needs the setup, dumped to the trace and freed at Close.
// Changes to the location's setup made while the instance is open are not
// seen until it is opened again. It is the instance's view state, never a
// static.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "framework/instance.h"
#include "views/optional/shared/optional_fields.h"
#include "views/optional/shared/value_round_trip.h"

namespace qm::optional {

// One QMOFD row as the value views use it (texts blank-padded).
struct SetupRow {
  std::string code;    // 12
  std::string defval;  // 60
  std::int16_t type = 0, length = 0, decimals = 0, allow_null = 0, validate = 0, sw_set = 0;
};

struct LocationCache {
  std::string company;  // empty: not loaded
  std::int32_t header_values = 0;  // VALUES of the location's QMOFH row
  std::vector<SetupRow> rows;      // in the table's key order
  std::vector<FieldDescriptions> descriptions;  // same positions and codes as rows
};

// What an instance keeps beyond the framework: its cache, the verify
// argument of the Put being served (the field-changed rules depend on it),
// and the value conversions CS0012 has made for it.
struct InstanceState {
  LocationCache cache;
  bool verify = false;
  bool value_put = false;  // a Put of VALUE is running: its value check applies
  KnownConversions conversions;  // what CS0012 made of the values met so far
};

// The instance's state (its view state, made empty on first use).
InstanceState& StateOf(framework::Instance& in);
LocationCache& CacheOf(framework::Instance& in);
// Empties it (OpenHook).
void CacheReset(framework::Instance& in);
// Writes the dump to the trace when a company is loaded and empties the
// cache (CloseHook).
void CacheClose(framework::Instance& in);

// Fills the cache unless it holds the instance's company: 0, or 1000 when
// the location's tables cannot be read (the cache is then left empty).
host::Status LocationCacheLoad(framework::Instance& in);
// The position of a code among the setup rows, or -1.
int FindSetupRow(const LocationCache& cache, const std::uint8_t* code);

}  // namespace qm::optional
