// Any bytes as a program file: the version reader never crashes or reads
// past the end, and answers a version or one of its fixed texts.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tools/qmsetup/pe_version.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string v =
      qmsetup::ProductVersion(std::string_view(reinterpret_cast<const char*>(data), size));
  if (v.empty()) {
    // An empty version is reported as kNoVersionInfo, never as nothing.
    std::abort();
  }
  return 0;
}
