#include "optional_field_text.h"

#include "framework/status_rules.h"
#include "host/db/filter.h"
#include "host/runtime/subview_calls.h"
#include "subview_reads.h"

namespace qm::setup {

using framework::IsError;

namespace {
// Fields of the Common Services views.
constexpr std::int32_t kCsOptField = 1, kCsType = 3, kCsLength = 4, kCsDecimals = 5;
constexpr std::int32_t kCsValue = 2, kCsValueType = 5, kCsValueLength = 6, kCsValueDecimals = 7,
                       kCsTextIn = 20;
}  // namespace

std::string FieldEquals(std::string_view field, std::string_view value) {
  return std::string(field) + " = " + host::db::FilterQuote(value);
}

std::string ValueDisplayText(QmViewHandle cs0011, QmViewHandle cs0012, std::string_view code,
                             std::string_view value) {
  const std::string unchanged(value);
  if (IsError(SvPutText(cs0011, kCsOptField, code, kOptFieldSize)) ||
      IsError(SvRead(cs0011)))
    return unchanged;
  const std::int16_t type = SvGetInt16(cs0011, kCsType);
  if (IsError(SvPutInt16(cs0012, kCsValueType, type)) ||
      IsError(SvPutInt16(cs0012, kCsValueLength, SvGetInt16(cs0011, kCsLength))) ||
      IsError(SvPutInt16(cs0012, kCsValueDecimals, SvGetInt16(cs0011, kCsDecimals))) ||
      IsError(SvPutText(cs0012, kCsTextIn, value, kOptValueSize)))
    return unchanged;
  return optional::DisplayedValue(type, SvGetText(cs0012, kCsValue, kOptValueSize));
}

}  // namespace qm::setup
