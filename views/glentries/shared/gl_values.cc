// Field values to and from other views (gl_values.h).
#include "gl_values.h"

#include <cstring>
#include <vector>

#include "framework/status_rules.h"
#include "host/core/bytes.h"
#include "host/core/text.h"

namespace qm::glentries {

using framework::IsError;

// The view is handed a buffer of exactly `size` bytes, so `size` has to be the field's own length.
// `verify` becomes the last argument of SvPut; the date and decimal writers below pass 0 there.
Status PutText(QmViewHandle view, std::int32_t field, std::string_view text, int size,
               bool verify) {
  std::vector<std::uint8_t> buffer(size);
  host::core::TextPut(text, buffer.data(), size);
  return SvPut(view, field, buffer.data(), size, verify ? 1 : 0);
}

Status PutInt16(QmViewHandle view, std::int32_t field, std::int16_t value, bool verify) {
  return SvPut(view, field, &value, sizeof value, verify ? 1 : 0);
}

Status PutInt32(QmViewHandle view, std::int32_t field, std::int32_t value, bool verify) {
  return SvPut(view, field, &value, sizeof value, verify ? 1 : 0);
}

Status PutDate(QmViewHandle view, std::int32_t field, Date value) {
  std::uint8_t buffer[5] = {};
  host::core::DateWrite(value, buffer);
  return SvPut(view, field, buffer, sizeof buffer, 0);
}

// `size` and `decimals` describe the packed field. A value that PackedWrite refuses is answered
// with its status and does not reach the view, so the field keeps what it had.
Status PutDecimal(QmViewHandle view, std::int32_t field, const Decimal& value, int size,
                  int decimals) {
  std::vector<std::uint8_t> buffer(size);
  const Status s = host::core::PackedWrite(value, size, decimals, buffer.data());
  if (IsError(s)) return s;
  return SvPut(view, field, buffer.data(), size, 0);
}

// A failed get answers an empty string, so a caller cannot tell it from a blank field. The numeric
// getters below answer 0 and GetDate a default date in the same way.
std::string GetText(QmViewHandle view, std::int32_t field, int size) {
  std::vector<std::uint8_t> buffer(size, ' ');
  if (IsError(SvGet(view, field, buffer.data(), size))) return {};
  return host::core::TextGet(buffer.data(), size);
}

std::int16_t GetInt16(QmViewHandle view, std::int32_t field) {
  std::int16_t v = 0;
  return IsError(SvGet(view, field, &v, sizeof v)) ? 0 : v;
}

std::int32_t GetInt32(QmViewHandle view, std::int32_t field) {
  std::int32_t v = 0;
  return IsError(SvGet(view, field, &v, sizeof v)) ? 0 : v;
}

Date GetDate(QmViewHandle view, std::int32_t field) {
  std::uint8_t buffer[5] = {};
  Date d{};
  if (IsError(SvGet(view, field, buffer, sizeof buffer))) return d;
  host::core::DateRead(buffer, &d);
  return d;
}

Decimal GetDecimal(QmViewHandle view, std::int32_t field, int size, int decimals) {
  std::vector<std::uint8_t> buffer(size);
  Decimal d;
  if (IsError(SvGet(view, field, buffer.data(), size))) return d;
  host::core::PackedRead(buffer.data(), size, decimals, &d);
  return d;
}

}  // namespace qm::glentries

namespace qm::glentries {

// Finds a field number by walking the view's fields, whose index starts at 1. At most 10
// characters of each name are compared, trimmed and case-sensitive. 0 means not found or no field
// count; a field that cannot be read is passed over.
std::int32_t FieldByName(QmViewHandle view, std::string_view name) {
  std::int32_t count = 0;
  if (framework::IsError(SvFieldCount(view, &count))) return 0;
  for (std::int32_t i = 1; i <= count; ++i) {
    char text[16] = {};
    std::int32_t id = 0;
    if (framework::IsError(SvFieldByIndex(view, i, text, &id))) continue;
    if (Trimmed(std::string_view(text, strnlen(text, 10))) == name) return id;
  }
  return 0;
}

}  // namespace qm::glentries
