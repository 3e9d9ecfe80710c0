#include "optional_field_text.h"

#include "framework/status_rules.h"
#include "host/db/filter.h"
#include "host/runtime/subview_calls.h"
#include "modules/cs_layout.h"
#include "subview_reads.h"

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
  if (IsError(SvPutText(cs0011, CS0011::OPTFIELD, code, kOptFieldSize)) ||
      IsError(SvRead(cs0011)))
    return unchanged;
  const std::int16_t type = SvGetInt16(cs0011, CS0011::TYPE);
  if (IsError(SvPutInt16(cs0012, CS0012::TYPE, type)) ||
      IsError(SvPutInt16(cs0012, CS0012::LENGTH, SvGetInt16(cs0011, CS0011::LENGTH))) ||
      IsError(SvPutInt16(cs0012, CS0012::DECIMALS, SvGetInt16(cs0011, CS0011::DECIMALS))) ||
      IsError(SvPutText(cs0012, CS0012::VALIN, value, kOptValueSize)))
    return unchanged;
  return optional::DisplayedValue(type, SvGetText(cs0012, CS0012::VALUE, kOptValueSize));
}

}  // namespace qm::setup
