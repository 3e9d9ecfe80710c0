/*
 * Checks a value's length, decimals and null switch against its type, and turns values and
 * descriptions into text for messages and the trace. A check that fails posts its own message
 * through Refuse or RefuseWithType and returns 0, so the caller needs only the result. Nothing is
 * stored here: the description lists belong to the caller and are searched from front to back.
 */
#include "optional_fields.h"

#include "framework/message_posting.h"
#include "framework/messages.h"
#include "framework/routines.h"
#include "host/core/text.h"

namespace qm::optional {
namespace {

using framework::Instance;
using framework::MessageArg;

// Refuses with `number` and the type's name, or, for a type outside the
// list, with the internal error of `check`.
int RefuseWithType(const Instance& in, std::int16_t type, std::int32_t number, const char* check) {
  const int i = TypePosition(type);
  // Callers that pass message number 0 have already found the type outside the list, so they end
  // in this branch and the 0 is never posted.
  if (i < 0)
    InternalError(in, __LINE__,
                  std::string(check) + " type field not found in presentation list.");
  else
    framework::ErrPost(in, number, MessageArg::String(kTypeListStrings[i]));
  // Returned on both paths so that a check can hand it straight on as its verdict.
  return 0;
}

int Refuse(const Instance& in, std::int32_t number, const char* limit) {
  framework::ErrPost(in, number, MessageArg::Text(limit));
  return 0;
}

}  // namespace

// RefuseWithType passes its own line, the same for each check, so the check's name in the text is
// what tells them apart.
void InternalError(const Instance& in, int line, std::string_view text) {
  framework::ErrPost(in, 39021, MessageArg::Text(text), MessageArg::Number(line),
                     MessageArg::Text(in.constants().source_name));
}

void TraceError(const Instance& in, int line, std::string_view text) {
  if (host::services::Session* s = framework::SessionOf(in))
    s->Trace(std::string(in.constants().source_name) + "(" + std::to_string(line) + ") " +
             std::string(text) + "   LOG ERROR!");
}

void PostNoMemory(const Instance& in) { framework::ErrPost(in, 39020); }

int LengthValidFor(const Instance& in, std::int16_t type, std::int16_t length) {
  if (type == kTypeText) return length >= 1 && length <= kValueSize ? 1 : Refuse(in, 39011, "60");
  // Tested before the length; otherwise an unknown type with length 0 would pass as valid.
  if (TypePosition(type) < 0) return RefuseWithType(in, type, 0, "LengthValid");
  return length == 0 ? 1 : RefuseWithType(in, type, 39012, "LengthValid");
}

int DecimalsValidFor(const Instance& in, std::int16_t type, std::int16_t decimals) {
  if (type == kTypeNumber) return decimals >= 0 && decimals <= 9 ? 1 : Refuse(in, 39008, "9");
  // FieldChanged sets 3 decimals when TYPE becomes an amount, so a freshly chosen type passes this
  // check.
  if (type == kTypeAmount) return decimals == 3 ? 1 : Refuse(in, 39009, "3");
  if (TypePosition(type) < 0) return RefuseWithType(in, type, 0, "DecimalsValid");
  return decimals == 0 ? 1 : RefuseWithType(in, type, 39010, "DecimalsValid");
}

int AllowNullValidFor(const Instance& in, std::int32_t field, std::int16_t type,
                      std::int16_t allow_null) {
  if (allow_null != 0 && allow_null != 1) {
    framework::PostViewMessage(in, framework::msg::kNotInList,
                               MessageArg::String(in.def().fields[field].description));
    return 0;
  }
  // A switch of 0 is accepted without looking at the type, even one outside the list; such a type
  // meets the internal error only with a switch of 1.
  if (allow_null == 0 || type == kTypeText || type == kTypeDate) return 1;
  return RefuseWithType(in, type, 39018, "AllowNullValid");
}

std::string DisplayedValue(std::int16_t type, std::string_view canonical) {
  // Trimmed first because the size tests below must count the real characters, not the padding.
  const std::string text(host::core::TrimTrailingBlanksAndNuls(canonical));
  // "20240315" becomes "2024-03-15"; a blank date has size 0 and stays empty.
  if (type == kTypeDate && text.size() == 8)
    return text.substr(0, 4) + "-" + text.substr(4, 2) + "-" + text.substr(6, 2);
  // Characters after the sixth are dropped: "13450700" becomes "13:45:07".
  if (type == kTypeTime && text.size() >= 6)
    return text.substr(0, 2) + ":" + text.substr(2, 2) + ":" + text.substr(4, 2);
  return text;
}

// The match is exact, padding included. The pointer leads into `values` and may dangle once
// SetValue appends.
const std::string* FieldDescriptions::ValueOf(std::string_view value) const {
  for (const auto& [v, d] : values)
    if (v == value) return &d;
  return nullptr;
}

void FieldDescriptions::SetValue(const std::string& value, const std::string& description) {
  for (auto& [v, d] : values)
    if (v == value) {
      // Overwriting in place keeps one entry a value and the order in which values were met.
      d = description;
      return;
    }
  values.emplace_back(value, description);
}

// The entry returned lies inside the caller's vector, so it must not be held across an insertion
// there.
FieldDescriptions* FindDescriptions(std::vector<FieldDescriptions>& list, std::string_view code) {
  for (FieldDescriptions& d : list)
    if (d.code == code) return &d;
  return nullptr;
}

void TraceDescriptions(const Instance& in, const std::string& title,
                       std::span<const FieldDescriptions> list) {
  host::services::Session* session = framework::SessionOf(in);
  if (session == nullptr) return;
  session->Trace(title);
  for (const FieldDescriptions& d : list) {
    session->Trace("    *** OPTFIELD = '" + d.code + "', FDESC = '" +
                   (d.field ? *d.field : std::string("*** NOT SET ***")) + "'");
    for (const auto& [value, description] : d.values)
      session->Trace("        VALUE = '" + value + "', VDESC = '" + description + "'");
  }
}

}  // namespace qm::optional
