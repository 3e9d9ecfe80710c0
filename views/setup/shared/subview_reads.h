// The framework's slot helpers (framework/slots.h) by their old names here,
// for the views that still take them from setup. Nothing else lives here:
// a view reads another view's values through framework::ViewRecord.
#pragma once

#include "framework/slots.h"

namespace qm::setup {

using framework::CloseWithSlots;
using framework::HeldDeletesEvent;
using framework::OpenSlotView;
using framework::SlotView;
using framework::ViewServed;

}  // namespace qm::setup
