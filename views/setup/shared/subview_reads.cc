/*
 * Wraps the raw SvPut and SvGet calls for text and 16-bit fields, passing each value through a
 * local buffer; the puts return the status, the gets drop it.
 */
#include "subview_reads.h"

#include <vector>

#include "framework/standalone_slots.h"
#include "framework/status_rules.h"
#include "host/core/text.h"
#include "host/runtime/registry.h"
#include "host/runtime/request.h"

namespace qm::setup {

using framework::IsError;

host::Status SvPutText(QmViewHandle view, std::int32_t field, std::string_view text, int size) {
  std::vector<std::uint8_t> padded(size);
  // With size 4, "AB" goes out as "AB" and two blanks.
  host::core::TextPut(text, padded.data(), size);
  return SvPut(view, field, padded.data(), size, 0);
}

host::Status SvPutInt16(QmViewHandle view, std::int32_t field, std::int16_t value) {
  return SvPut(view, field, &value, sizeof value, 0);
}

std::string SvGetText(QmViewHandle view, std::int32_t field, int size) {
  std::vector<std::uint8_t> buffer(size, ' ');
  // A nonzero status that IsError does not count as an error still yields the text.
  if (IsError(SvGet(view, field, buffer.data(), size))) return {};
  return host::core::TextGet(buffer.data(), size);
}

std::int16_t SvGetInt16(QmViewHandle view, std::int32_t field) {
  std::int16_t value = 0;
  // A caller cannot tell this 0 from a stored 0.
  if (IsError(SvGet(view, field, &value, sizeof value))) return 0;
  return value;
}

}  // namespace qm::setup
