// What the setup views share: the hooks of a single-block table view and the
// routines that set a new record's defaults.
//
// Defaults are set during RecordInitHook. The template has already blanked
// the record (texts blank, numbers and amounts zero, dates empty), so a view
// writes only the defaults that differ from blank.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "framework/forms/single_block.h"
#include "framework/instance.h"
#include "framework/routines.h"
#include "framework/standalone_slots.h"
#include "host/core/bytes.h"
#include "host/core/date_time.h"
#include "framework/slots.h"  // CloseWithSlots, for views that open stand-alone slots

namespace qm::setup {

using framework::Instance;

// A field-changed rule for views that have none: the short Put alone.
inline framework::Status NoChangeRule(Instance&, std::int32_t, const std::uint8_t*, std::int32_t) {
  return 0;
}

// The hooks of a single-block table view whose own behaviour is its record
// defaults: the short Put and `record_init`.
inline framework::Hooks SingleBlockHooks(framework::Status (*record_init)(Instance&)) {
  framework::Hooks h;
  h.field_changed = framework::ShortPutFieldChanged<NoChangeRule>;
  h.record_init = record_init;
  return h;
}

// Instance modes in which a setup view checks no value: the two that switch
// validation off and the system writers'.
inline bool ChecksOff(const Instance& in) {
  return in.InMode(framework::kModeNoValidation) || in.InMode(framework::kModeNoChecks) ||
         in.InMode(framework::kModeSystemWriter);
}

}  // namespace qm::setup
