// The setup helpers by which the transaction and posting views still read
// other views: the framework's slot helpers (framework/slots.h) by their old
// names, and four value helpers. New code reads and writes other views
// through framework::ViewRecord; this header goes once those views do.
//
// Texts go to and come from the other view blank-padded to the size the
// caller names (the size of the other view's field); they are passed as the
// record holds them (Windows-1252). Every call answers the other view's
// status after the host's hand-back and changes nothing of the caller.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/instance.h"
#include "framework/slots.h"
#include "host/runtime/subview_calls.h"

namespace qm::setup {

// The views on the slots, from the framework (slots.h), by their names here
// until the setup views use the framework's.
using framework::CloseWithSlots;
using framework::HeldDeletesEvent;
using framework::OpenSlotView;
using framework::SlotView;
using framework::ViewServed;

host::Status SvPutText(QmViewHandle view, std::int32_t field, std::string_view text, int size);
host::Status SvPutInt16(QmViewHandle view, std::int32_t field, std::int16_t value);
// The field's text without trailing blanks; empty when the Get fails.
std::string SvGetText(QmViewHandle view, std::int32_t field, int size);
// A 16-bit integer or boolean field; 0 when the Get fails.
std::int16_t SvGetInt16(QmViewHandle view, std::int32_t field);

}  // namespace qm::setup
