/*
 * Looks a source code up by key in the caller's slot and turns the outcome into 1 or 0, posting a
 * message when the lookup fails. The slot is open only between SlotView and SubviewClose.
 */
#include "source_code_check.h"

#include "QMSRCE/layout.h"
#include "framework/message_posting.h"
#include "framework/standalone_slots.h"
#include "framework/status_rules.h"
#include "framework/view_record.h"
#include "host/runtime/subview_calls.h"
#include "framework/slots.h"

namespace qm::setup {

int SourceCodeCheck(framework::Instance& in, int slot, std::string_view code,
                    std::string* description) {
  using framework::IsError;
  if (in.InMode(framework::kModeNoChecks)) return 1;
  QmViewHandle codes;
  if (!framework::SlotView(in, slot, &codes)) return 0;
  const bool found = !IsError(framework::ViewRecord(codes).PutText(QMSRCE::SRCECODE, code)) &&
                     !IsError(SvRead(codes));
  // The description is copied out before the close below, while the view still holds the row.
  if (found && description != nullptr)
    *description = framework::ViewRecord(codes).Text(QMSRCE::SRCEDESC);
  framework::standalone::SubviewClose(in, slot);
  if (found) return 1;
  framework::ErrPost(in, kMsgSourceCodeMissing, framework::MessageArg::Text(code));
  return 0;
}

}  // namespace qm::setup
