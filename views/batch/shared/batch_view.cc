#include "batch_view.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "framework/message_posting.h"
#include "host/core/bytes.h"
#include "host/services/security.h"
#include "subview_reads.h"

namespace qm::batch {

using namespace framework;

void ErrorMirrorSet(Instance& in, const ErrorMirror& mirror, Status status,
                    std::string_view routine, std::int32_t message,
                    std::initializer_list<std::string_view> texts) {
  std::string_view t[3];
  int i = 0;
  for (std::string_view text : texts)
    if (i < 3) t[i++] = text;
  const int size = FieldOf(in.def(), mirror.description).size;
  std::vector<char> formatted(size, ' ');
  MessageFormat(in, message, t[0], t[1], t[2], formatted.data(), size);
  std::memcpy(in.FieldPtr(mirror.description), formatted.data(), size);
  SetText(in, mirror.function, routine);
  SetInt32(in, mirror.number, static_cast<std::int32_t>(status));
}

int Refuse(Instance& in, const ErrorMirror* mirror, Status status, std::string_view routine,
           std::int32_t message, std::initializer_list<std::string_view> texts) {
  MessageArg args[3];
  int i = 0;
  for (std::string_view text : texts)
    if (i < 3) args[i++] = MessageArg::Text(text);
  ErrPost(in, message, args[0], args[1], args[2]);
  if (mirror != nullptr) ErrorMirrorSet(in, *mirror, status, routine, message, texts);
  return 0;
}

bool ChecksOff(const Instance& in) {
  return in.InMode(kModeNoValidation) || in.InMode(kModeNoChecks) ||
         in.InMode(kModeSystemWriter);
}

void SetText(Instance& in, std::int32_t field, std::string_view text) {
  const int size = FieldOf(in.def(), field).size;
  std::uint8_t* p = in.FieldPtr(field);
  std::memset(p, ' ', size);
  std::memcpy(p, text.data(), std::min<std::size_t>(text.size(), size));
}

void SetInt16(Instance& in, std::int32_t field, std::int16_t value) {
  host::core::StoreAt(value, in.FieldPtr(field));
}

void SetInt32(Instance& in, std::int32_t field, std::int32_t value) {
  host::core::StoreAt(value, in.FieldPtr(field));
}

bool ZeroKey(Instance& in, std::int32_t field) {
  const std::uint8_t* p = in.FieldPtr(field);
  return std::all_of(p, p + FieldOf(in.def(), field).size, [](std::uint8_t c) { return c == '0'; });
}

std::string Digits(std::int64_t n, int digits) {
  std::string text = std::to_string(n < 0 ? 0 : n);
  if (static_cast<int>(text.size()) < digits) text.insert(0, digits - text.size(), '0');
  return text;
}

Status AddOptionalDefaults(QmViewHandle values, QmViewHandle setup, const char* filter,
                           const std::function<Status(const std::string& field)>& put_key,
                           std::int32_t value_field) {
  // The setup row's code and default value (QM0500).
  constexpr std::int32_t kOptField = 2, kDefVal = 3;
  constexpr int kOptFieldSize = 12, kValueSize = 60;
  Status s = SvBrowse(setup, filter, 1);
  while (!IsError(s) && SvFetch(setup) == 0) {
    const std::string field = setup::SvGetText(setup, kOptField, kOptFieldSize);
    s = put_key(field);
    if (!IsError(s) && SvRead(values) == 0) continue;  // the record has it already
    s = SvInit(values);
    if (!IsError(s)) s = put_key(field);
    const std::string value = setup::SvGetText(setup, kDefVal, kValueSize);
    if (!IsError(s) && !value.empty()) s = setup::SvPutText(values, value_field, value, kValueSize);
    if (!IsError(s)) s = SvInsert(values);
  }
  return IsError(s) ? s : 0;
}

std::string SessionUser(const Instance& in) {
  const host::services::Session* s = SessionOf(in);
  return s != nullptr ? s->user_id() : std::string();
}

bool UserHasRight(const Instance& in, std::string_view resource) {
  const host::services::Session* s = SessionOf(in);
  bool granted = false;
  return s != nullptr && host::services::HasRight(*s, resource, &granted) == 0 && granted;
}

}  // namespace qm::batch
