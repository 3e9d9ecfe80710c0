// What the setup views share: the single-block hooks and the checks-off
// modes, from the framework, by their names in setup.
//
// A view's defaults are set during RecordInitHook. The template has already blanked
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

using framework::ChecksOff;
using framework::SingleBlockHooks;

}  // namespace qm::setup
