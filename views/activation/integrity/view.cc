/*
 * Builds the hook table of a check view: the framework's shared functions serve open, close, get
 * and field puts, and only Process comes from the caller.
 */
#include "integrity/view.h"

#include "framework/forms/process_form.h"
#include "framework/forms/single_block.h"
#include "framework/session_block.h"
#include "framework/slots.h"

namespace qm::activation::integrity {

namespace {

// Adds no condition of its own: the answer is 0 whatever the field or value.
framework::Status NoRule(framework::Instance&, std::int32_t, const std::uint8_t*, std::int32_t) {
  return 0;
}

}  // namespace

framework::Hooks Hooks(framework::Status (*run)(framework::Instance&)) {
  framework::Hooks h;
  h.open = framework::SessionBlockOpen;
  h.close = framework::CloseWithSlots;
  h.get = framework::ProcessGet;
  h.field_changed = h.field_changed_short = framework::ShortPutFieldChanged<NoRule>;
  h.process = run;
  return h;
}

}  // namespace qm::activation::integrity
