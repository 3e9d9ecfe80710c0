#include "optional_field_text.h"

#include "framework/message_posting.h"
#include "framework/status_rules.h"
#include "framework/subview_calls.h"
#include "host/db/filter.h"
#include "subview_reads.h"

namespace qm::setup {

using framework::IsError;
using framework::MessageArg;

namespace {
// Fields of the Common Services views.
constexpr std::int32_t kCsOptField = 1, kCsType = 3, kCsLength = 4, kCsDecimals = 5;
constexpr std::int32_t kCsValue = 2, kCsValueType = 5, kCsValueLength = 6, kCsValueDecimals = 7,
                       kCsTextIn = 20;
}  // namespace

void InternalError(const framework::Instance& in, std::string_view text, int line) {
  framework::ErrPost(in, 39021, MessageArg::Text(text), MessageArg::Number(line),
                     MessageArg::Text(in.constants().source_name));
}

std::string FieldEquals(std::string_view field, std::string_view value) {
  return std::string(field) + " = " + host::db::FilterQuote(value);
}

std::string ValueDisplayText(QmViewHandle cs0011, QmViewHandle cs0012, std::string_view code,
                             std::string_view value) {
  const std::string unchanged(value);
  if (IsError(SvPutText(cs0011, kCsOptField, code, kOptFieldSize)) ||
      IsError(framework::SvRead(cs0011)))
    return unchanged;
  const std::int16_t type = SvGetInt16(cs0011, kCsType);
  if (IsError(SvPutInt16(cs0012, kCsValueType, type)) ||
      IsError(SvPutInt16(cs0012, kCsValueLength, SvGetInt16(cs0011, kCsLength))) ||
      IsError(SvPutInt16(cs0012, kCsValueDecimals, SvGetInt16(cs0011, kCsDecimals))) ||
      IsError(SvPutText(cs0012, kCsTextIn, value, kOptValueSize)))
    return unchanged;
  const std::string canonical = SvGetText(cs0012, kCsValue, kOptValueSize);
  if (type == kTypeDate && canonical.size() == 8)
    return canonical.substr(0, 4) + "-" + canonical.substr(4, 2) + "-" + canonical.substr(6, 2);
  if (type == kTypeTime && canonical.size() == 8)
    return canonical.substr(0, 2) + ":" + canonical.substr(2, 2) + ":" + canonical.substr(4, 2);
  return canonical;
}

}  // namespace qm::setup
