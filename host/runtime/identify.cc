// Identification queries through a library's identifyEntry.
#include <cstring>

#include "host/runtime/runtime.h"
#include "library_table.h"

namespace host::runtime {
namespace {

// Asks for three characters (and, when `date` is given, a 5-byte date): the
// offer stays unless the library answers 0.
Status QueryVersion(LibraryHandle library, std::int32_t selector, std::int32_t session,
                    char version[3], std::uint8_t date[5]) {
  if (version == nullptr) return status::kInvalidValue;
  char v[3];
  std::uint8_t d[5] = {};
  // The library works on these local copies, so what it writes before failing never reaches the
  // caller. d is passed even when date is null and starts as zeros, so the block's last pointer
  // always has five writable bytes behind it.
  std::memcpy(v, version, sizeof v);
  if (date) std::memcpy(d, date, sizeof d);
  QmIdentify block{selector, session, static_cast<std::int32_t>(sizeof v), v, d};
  const Status s = Identify(library, &block);
  if (s != status::kOk) return s;
  std::memcpy(version, v, sizeof v);
  if (date) std::memcpy(date, d, sizeof d);
  return s;
}

}  // namespace

Status Identify(LibraryHandle library, QmIdentify* block) {
  if (block == nullptr) return status::kInvalidValue;
  std::shared_ptr<LoadedLibrary> loaded;
  // The shared pointer keeps the LoadedLibrary object alive through the call even if another
  // thread releases the handle meanwhile. The table's lock is free again by the time the library
  // runs.
  if (Status s = AcquireLibrary(library, &loaded)) return s;
  try {
    return loaded->identify_entry(block);
  } catch (...) {
    // An exception leaving the library's entry ends here as a status, so callers have only return
    // codes to handle.
    return status::kError;
  }
}

Status VersionQuery(LibraryHandle library, std::int32_t session, char version[3],
                    std::uint8_t date[5]) {
  return QueryVersion(library, 1, session, version, date);
}

Status ProtocolVersion(LibraryHandle library, std::int32_t session, char version[3]) {
  return QueryVersion(library, 2, session, version, nullptr);
}

Status TableCount(LibraryHandle library, std::int32_t session, std::int16_t* count) {
  if (count == nullptr) return status::kInvalidValue;
  std::int16_t answer = 0;
  QmIdentify block{5, session, 0, nullptr, &answer};
  const Status s = Identify(library, &block);
  if (s == status::kOk) *count = answer;
  return s;
}

Status TableNames(LibraryHandle library, std::int32_t session, char* buffer, std::int32_t size) {
  // A null buffer is accepted only with size 0. The library writes straight into the caller's
  // buffer, without the local copy the other queries use.
  if (size < 0 || (buffer == nullptr && size > 0)) return status::kInvalidValue;
  QmIdentify block{6, session, size, buffer, nullptr};
  return Identify(library, &block);
}

}  // namespace host::runtime
