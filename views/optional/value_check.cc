// The value check of the optional-field value views (ReadCSOPTFD), reached
// through the SubviewLoadHook of the CS0012 key link.
#include "value_check.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "descriptions.h"
#include "framework/slots.h"
#include "framework/compose/compose_routines.h"
#include "framework/routines.h"
#include "host/runtime/subview_calls.h"
#include "location_cache.h"
#include "modules/cs_layout.h"
#include "optional_values.h"
#include "optional_values_checks.h"
#include "value_conversion.h"

namespace qm::optional {
namespace {

using framework::Instance;
using framework::IsError;
using framework::MessageArg;

bool FieldBlankAs(Instance& in, std::int32_t field) {
  const framework::FieldRecord& f = framework::FieldOf(in.def(), field);
  std::vector<std::uint8_t> blank(f.size);
  host::core::FieldBlank(f.shape(), blank.data());
  return host::core::FieldCompare(f.shape(), blank.data(), in.FieldPtr(field)) == 0;
}

// The value check (ReadCSOPTFD): 0 accepted, else the status to report.
Status ReadCSOPTFD(Instance& in) {
  const ViewParams& p = ParamsOf(in);
  const FieldNumbers n = NumbersOf(p);
  host::services::Session* session = framework::SessionOf(in);
  if (in.InMode(framework::kModeSystemWriter) || BlankBytes(in.FieldPtr(n.opt_field), kCodeSize))
    return 0;
  if (p.generation == Generation::kA) {
    const std::int16_t sw_set = FieldInt16(in, n.sw_set);
    if (sw_set == kSwSetThird) return 0;
    if (sw_set == 0) {
      framework::PostMessage(session, 39025, LocationArg(in), MessageArg::Text(CodeOf(in)));
      return framework::vs::kGeneral;
    }
  }
  if (FieldInt16(in, n.validate) == 0) return 0;
  const std::int16_t type = FieldInt16(in, n.type);
  const bool empty = type == kTypeText   ? BlankBytes(in.FieldPtr(n.value), kValueSize)
                     : type == kTypeDate ? FieldBlankAs(in, kValIfDate)
                                         : false;
  if (FieldInt16(in, n.allow_null) != 0) {
    if (type != kTypeText && type != kTypeDate) {
      InternalError(in, __LINE__,
                    std::string(p.table) + ": ReadCSOPTFD allow null set on unexpected field type.");
      return framework::vs::kGeneral;
    }
    if (empty) return 0;
  } else if (empty) {
    framework::PostMessage(session, type == kTypeText ? 39006 : 39016, MessageArg::Text(CodeOf(in)),
                           LocationArg(in));
    return framework::vs::kGeneral;
  }
  const std::string value(reinterpret_cast<const char*>(in.FieldPtr(n.value)), kValueSize);
  if (LocationCacheLoad(in) == 0 && CachedValueDescription(in, CodeOf(in), value) != nullptr) return 0;
  if (Status s = PutValueKey(in, false); IsError(s)) return s;
  const QmViewHandle pair = framework::ComposedPair(in, kSlotValues);
  if (Status s = SvRead(pair); IsError(s)) {
    framework::PostMessage(session, 39007, MessageArg::Text(DisplayedValue(type, value)),
                           LocationArg(in), MessageArg::Text(CodeOf(in)));
    return s;
  }
  std::string description(kValueSize, ' ');
  if (Status s = SvGet(pair, host::modules::CS0012::VDESC, description.data(), kValueSize);
      IsError(s))
    return s;
  if (CacheValueDescription(in, CodeOf(in), value, description) != 0) return framework::vs::kGeneral;
  return 0;
}

}  // namespace

int ValueCheckLoad(Instance& in, int slot, int key) {
  if (slot != kSlotValues) return framework::SubviewLoadExists(in, slot, key);
  // A put reaches the check only for VALUE (not OPTFIELD, whose own check
  // is OptFieldValid), and not in instance mode 1; verification always.
  const InstanceState& state = StateOf(in);
  if (!Verifying(in) && (!state.value_put || in.InMode(framework::kModeValuesAsGiven)))
    return 1;
  const Status s = ReadCSOPTFD(in);
  if (s == 0) return 1;
  // A verification fails with the check's status; a put of VALUE is
  // refused with 1120 (the template's answer for a refused key link).
  if (Verifying(in)) framework::PendingOf(in) = s;
  return 0;
}


}  // namespace qm::optional
