/*
 * Validates a tax class in two stages: a range test that needs no view, then a keyed read of
 * TX0001 for the authority, class type, axis and class. The slot is left open on return.
 */
#include "tax_class_check.h"

#include "framework/slots.h"
#include "framework/message_posting.h"
#include "framework/standalone_slots.h"
#include "framework/status_rules.h"
#include "modules/tx_layout.h"
#include "framework/view_record.h"
#include "host/runtime/subview_calls.h"

namespace qm::setup {

using namespace framework;

int CheckTaxClass(Instance& in, int tx0001_slot, std::string_view authority,
                  std::int16_t class_type, std::int16_t tax_class, std::int16_t axis,
                  bool report) {
  // Class 11 is refused here with 37387 even when report is false; that flag silences only the
  // missing-row message 37386.
  if (tax_class < 1 || tax_class > 10) {
    ErrPost(in, 37387, MessageArg::Number(tax_class));
    framework::PendingOf(in) = Merge(framework::PendingOf(in), vs::kGeneral);
    return 0;
  }
  QmViewHandle v;
  if (!standalone::SubviewNeed(in, tx0001_slot, &v, "TX0001")) return 0;
  // All four values must be in the record before SvRead; a refused put skips the read and counts
  // as not found.
  const bool found =
      !IsError(framework::ViewRecord(v).PutText(host::modules::TX0001::AUTHORITY, authority)) &&
      !IsError(framework::ViewRecord(v).PutI16(host::modules::TX0001::CLASSTYPE, class_type)) &&
      !IsError(framework::ViewRecord(v).PutI16(host::modules::TX0001::CLASSAXIS, axis)) &&
      !IsError(framework::ViewRecord(v).PutI16(host::modules::TX0001::CLASS, tax_class)) &&
      !IsError(SvRead(v));
  if (found) return 1;
  if (report) ErrPost(in, 37386, MessageArg::Number(tax_class), MessageArg::Text(authority));
  return 0;
}

}  // namespace qm::setup
