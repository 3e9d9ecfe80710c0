/*
 * Turns the text key into a kind, a batch and an entry without touching any shared state.
 * ParseLaunchKey tests the prefix, then the batch marker, then the entry markers in table order,
 * and the first hit decides. Searching is done on a copy in capitals, while the results are cut
 * from the key as it was given.
 */
#include "launch_key.h"

#include <cctype>

namespace screens::batch_entry {

// The cast to unsigned char is needed because toupper is undefined for negative values.
std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

namespace {

// `text` without every occurrence of `marker` (letter case ignored).
std::string Without(std::string_view text, std::string_view marker) {
  // The copy has the same length as the text, so a position found in one is valid in the other.
  // The marker itself must be in capitals.
  const std::string upper = Upper(text);
  std::string out;
  std::size_t at = 0;
  for (std::size_t hit; (hit = upper.find(marker, at)) != std::string::npos; at = hit + marker.size()) {
    out.append(text.substr(at, hit - at));
  }
  out.append(text.substr(at));
  return out;
}

}  // namespace

LaunchKey ParseLaunchKey(std::string_view key) {
  if (key.size() < 2 || Upper(key.substr(0, 2)) != "P_") return {LaunchKind::kNoBatchKey, "000000", {}};
  const std::string_view rest = key.substr(2);
  const std::string upper = Upper(rest);
  if (upper.find("QMBCTL") != std::string::npos) {
    if (upper.find("_NEW") != std::string::npos) {
      return {LaunchKind::kNewBatch, Without(rest, "QMBCTL_NEW"), {}};
    }
    return {LaunchKind::kBatch, Without(rest, "QMBCTL"), {}};
  }
  struct EntryMarker {
    const char* marker;
    LaunchKind kind;
  };
  static constexpr EntryMarker kEntryMarkers[] = {{"QMBANKZQ", LaunchKind::kBankZq},
                                                  {"SAGEDRLL", LaunchKind::kSageDrill},
                                                  {"QMPLIN", LaunchKind::kMatching}};
  for (const EntryMarker& m : kEntryMarkers) {
    if (upper.find(m.marker) == std::string::npos) continue;
    const std::string text = Without(rest, m.marker);
    // "000012QMBANKZQ00003" leaves "00001200003", giving batch "000012" and entry "00003". With
    // five characters or fewer, batch and entry are both the whole text.
    const std::string entry = text.size() > 5 ? text.substr(text.size() - 5) : text;
    return {m.kind, text.substr(0, 6), entry};
  }
  return {LaunchKind::kNothing, {}, {}};
}

}  // namespace screens::batch_entry
