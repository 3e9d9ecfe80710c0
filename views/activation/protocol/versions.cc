// Version flags and the row count of the upgrading activations.
#include "activation/versions.h"

#include <utility>

#include "framework/routines.h"
#include "host/runtime/runtime.h"
#include "host/runtime/subview_calls.h"

namespace qm::activation {

// Turns a data version into its flag, tests the stored flags and counts a table's rows; versions
// outside 61A to 66A, such as 67A, give 0.
std::uint32_t VersionFlag(std::string_view version) {
  constexpr std::pair<std::string_view, std::uint32_t> kFlags[] = {
      {"61A", kFlag61A}, {"62A", kFlag62A}, {"63A", kFlag63A},
      {"64A", kFlag64A}, {"65A", kFlag65A}, {"66A", kFlag66A}};
  for (const auto& [v, flag] : kFlags)
    if (version == v) return flag;
  return 0;
}

bool From63AOn(const Activation& a) { return (a.state.version_flags & kFlags63AOn) != 0; }

// A failed open or count also answers 0, so callers can't tell it from an empty table.
std::int32_t TableRows(Activation& a, const char* roto_id) {
  host::runtime::ViewHandle v{};
  if (host::IsError(OpenViewBeside(a.in, roto_id, &v))) {
    framework::SessionOf(a.in)->errors().Clear();
    return 0;
  }
  std::int32_t count = 0;
  // Falls through on failure rather than returning, so the opened view is still released.
  if (host::IsError(SvFilterCount(v, "", 0, &count))) count = 0;
  host::runtime::CloseAndRelease(v);
  return count;
}

}  // namespace qm::activation
