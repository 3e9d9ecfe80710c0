// The host's value types and routines the G/L entry writers and the
// transfer use, by their names here. Values of other views go through
// framework::ViewRecord (framework/view_record.h).
#pragma once

#include "host/core/date_time.h"
#include "host/core/decimal.h"
#include "host/core/status.h"
#include "host/core/text.h"
#include "host/runtime/subview_calls.h"

namespace qm::glentries {

using host::Status;
using host::core::Date;
using host::core::Decimal;

using host::core::DifferenceOf;
using host::core::Fixed;
using host::core::SumOf;
using host::core::Trimmed;

}  // namespace qm::glentries
