#include "optional_field_text.h"

#include "framework/status_rules.h"
#include "host/db/filter.h"
#include "host/runtime/subview_calls.h"
#include "modules/cs_layout.h"
#include "framework/view_record.h"

namespace qm::setup {

using framework::IsError;

namespace {
namespace CS0011 = host::modules::CS0011;
namespace CS0012 = host::modules::CS0012;
}  // namespace

std::string FieldEquals(std::string_view field, std::string_view value) {
  return std::string(field) + " = " + host::db::FilterQuote(value);
}

std::string ValueDisplayText(QmViewHandle cs0011, QmViewHandle cs0012, std::string_view code,
                             std::string_view value) {
  const std::string unchanged(value);
  if (IsError(framework::ViewRecord(cs0011).PutText(CS0011::OPTFIELD, code)) ||
      IsError(SvRead(cs0011)))
    return unchanged;
  const std::int16_t type = framework::ViewRecord(cs0011).I16(CS0011::TYPE);
  if (IsError(framework::ViewRecord(cs0012).PutI16(CS0012::TYPE, type)) ||
      IsError(framework::ViewRecord(cs0012).PutI16(
          CS0012::LENGTH, framework::ViewRecord(cs0011).I16(CS0011::LENGTH))) ||
      IsError(framework::ViewRecord(cs0012).PutI16(
          CS0012::DECIMALS, framework::ViewRecord(cs0011).I16(CS0011::DECIMALS))) ||
      IsError(framework::ViewRecord(cs0012).PutText(CS0012::VALIN, value)))
    return unchanged;
  return optional::DisplayedValue(type, framework::ViewRecord(cs0012).Text(CS0012::VALUE));
}

}  // namespace qm::setup
