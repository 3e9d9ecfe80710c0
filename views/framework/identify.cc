// identifyEntry: what a library answers about itself without an instance.
#include <cstring>
#include <new>
#include <string>

#include "framework/messages.h"
#include "framework/status_rules.h"
#include "framework/view_library.h"
#include "host/core/date_time.h"
#include "host/services/session.h"

namespace qm::framework {
namespace {

constexpr int kVersionSize = 3;

// Writes exactly three characters without a terminator, so a caller that wants a string must add
// its own. With `with_date` the date goes to `second`; a null `second` is found only after the
// version has been written to `buffer`.
Status Version(const ViewLibrary& library, QmIdentify& b, bool with_date) {
  if (b.buffer == nullptr || b.size < kVersionSize) return vs::kBufferSize;
  std::memcpy(b.buffer, library.constants.version, kVersionSize);
  if (!with_date) return 0;
  if (b.second == nullptr) return vs::kBufferSize;
  return host::core::DateWrite(library.constants.version_date, static_cast<std::uint8_t*>(b.second)) == 0
             ? 0
             : vs::kGeneral;
}

Status Description(const ViewLibrary& library, QmIdentify& b) {
  if (b.buffer == nullptr || b.size <= 0) return vs::kBufferSize;
  // There is no instance to supply a session here, so it is looked up by the ID in the block.
  LoadAppString(host::services::Session::Find(b.session), library.constants.description_string,
                static_cast<char*>(b.buffer), b.size);
  return 0;
}

// The view's one table, as an 8-character blank-padded name.
Status TableNames(const ViewLibrary& library, QmIdentify& b) {
  // Eight bytes are enough because no terminator is written: a six-character name is followed by
  // two blanks.
  if (b.buffer == nullptr || b.size < kTableNameSize) return vs::kBufferSize;
  CopyPadded(library.definition.stored.table_name, static_cast<char*>(b.buffer), kTableNameSize);
  return 0;
}

Status Answer(const ViewLibrary& library, QmIdentify& b) {
  switch (b.selector) {
    case 1:
      return Version(library, b, true);
    case 2:
      return Version(library, b, false);
    case 4:
      return Description(library, b);
    case 5: {
      if (b.second == nullptr) return vs::kBufferSize;
      // Selector 5 answers through `second`, not `buffer`: two bytes holding 1, copied with memcpy
      // so that the caller's pointer needs no particular alignment.
      const std::int16_t one = 1;
      std::memcpy(b.second, &one, sizeof one);
      return 0;
    }
    case 6:
      return TableNames(library, b);
    // Selector 3 ends here too, like any number without a case.
    default:
      return vs::kUnsupported;
  }
}

}  // namespace

// Turns exceptions into statuses so that none leaves through this call; memory shortage keeps a
// status of its own. Answer's status is narrowed to 16 bits on return.
std::int16_t Identify(const ViewLibrary& library, QmIdentify* block) {
  if (block == nullptr) return vs::kGeneral;
  try {
    return Answer(library, *block);
  } catch (const std::bad_alloc&) {
    return vs::kNoMemory;
  } catch (...) {
    return vs::kGeneral;
  }
}

}  // namespace qm::framework
