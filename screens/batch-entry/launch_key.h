// The object keys Batch Entry is opened with, parsed as data.
//
// After a leading "P_" (any letter case) the markers are looked for in the
// order of the table, anywhere in the rest and in any letter case:
//
// | Marker     | Kind        | Batch                                 | Entry            |
// |------------|-------------|---------------------------------------|------------------|
// | QMBCTL     | kBatch      | the rest without every "QMBCTL"       | none             |
// |  and _NEW  | kNewBatch   | the rest without every "QMBCTL_NEW"   | none (new entry) |
// | QMBANKZQ   | kBankZq     | first 6 of the rest without the marker| its last 5       |
// | SAGEDRLL   | kSageDrill  | as above                              | as above         |
// | QMPLIN     | kMatching   | as above                              | as above         |
//
// Any other key beginning "P_" opens nothing (kNothing); a key that does
// not begin "P_" shows batch "000000" (kNoBatchKey).
#pragma once

#include <string>
#include <string_view>

namespace screens::batch_entry {

enum class LaunchKind { kNoBatchKey, kNothing, kBatch, kNewBatch, kBankZq, kSageDrill, kMatching };

struct LaunchKey {
  LaunchKind kind = LaunchKind::kNoBatchKey;
  std::string batch;
  std::string entry;
  bool operator==(const LaunchKey&) const = default;
};

LaunchKey ParseLaunchKey(std::string_view key);

// The text in capitals (single-byte letters).
std::string Upper(std::string_view text);

// The key carries one entry (drill-down and statement-matching keys).
inline bool ForEntry(LaunchKind k) {
  return k == LaunchKind::kBankZq || k == LaunchKind::kSageDrill || k == LaunchKind::kMatching;
}

}  // namespace screens::batch_entry
