// Presentation (27), the presentation hook's default and list defaults.
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <string>

#include "field_checks.h"
#include "field_value.h"
#include "framework/operations.h"
#include "framework/routines.h"

namespace qm::framework {
namespace {

// The text of list entry i: an application string (kind L) or the i-th of
// the library's packed zero-terminated texts (kind I).
std::string EntryText(const Instance& in, const Presentation& p, std::int32_t i) {
  // An L entry without a string table or a session gives an empty text, which Summary and ListInto
  // still count as one byte for its terminator. The index must be below p.count.
  if (p.kind == 'L') {
    std::string text;
    host::services::Session* session = SessionOf(in);
    if (p.strings != nullptr && session != nullptr) session->AppString("QM", p.strings[i], &text);
    return text;
  }
  const char* t = p.texts;
  if (t == nullptr) return {};
  // Steps over i texts with their terminators: for Yes and No, entry 1 starts 3 + 1 = 4 bytes in.
  for (std::int32_t k = 0; k < i; ++k) t += std::strlen(t) + 1;
  return t;
}

std::string MaskText(const Instance& in, const Presentation& p) { return MaskTextOf(in, p); }

// The summary: kind (I reported as L), 16-bit entry count, 16-bit total text
// length with terminators; a single blank without a descriptor.
Status Summary(const Instance& in, const Presentation* p, char* text, std::int32_t size) {
  if (text == nullptr || size < 1) return vs::kBufferSize;
  if (p == nullptr) {
    text[0] = ' ';
    return 0;
  }
  // One byte of kind and two 16-bit numbers make 5; the blank answer above needs only 1.
  if (size < 5) return vs::kBufferSize;
  std::int16_t count = 0, length = 0;
  if (p->kind == 'M') {
    length = static_cast<std::int16_t>(MaskText(in, *p).size() + 1);
  } else {
    // Entries Yes and No give a count of 2 and a length of 4 + 3 = 7, which is the buffer size
    // ListInto needs for the whole list.
    count = static_cast<std::int16_t>(p->count);
    for (std::int32_t i = 0; i < p->count; ++i)
      length = static_cast<std::int16_t>(length + EntryText(in, *p, i).size() + 1);
  }
  text[0] = p->kind == 'I' ? 'L' : p->kind;
  std::memcpy(text + 1, &count, 2);
  std::memcpy(text + 3, &length, 2);
  return 0;
}

Status ListInto(const Instance& in, const Presentation& p, std::int16_t* values,
                std::int16_t* count, char* text, std::int32_t size) {
  std::int16_t n = 0;
  std::int32_t used = 0;
  for (std::int32_t i = 0; i < p.count; ++i) {
    const std::string t = EntryText(in, p, i);
    const auto need = static_cast<std::int32_t>(t.size() + 1);
    // Only whole entries go out. With 6 bytes for Yes and No, the second would end at 7, so the
    // list stops after one entry with status 0, and the count tells the caller.
    if (text == nullptr || used + need > size) break;
    std::memcpy(text + used, t.c_str(), need);
    used += need;
    values[n++] = p.values != nullptr ? p.values[i] : 0;
  }
  if (count != nullptr) *count = n;
  return 0;
}

}  // namespace

Status OpPresentation(Call& c) {
  Instance& in = c.in();
  const QmRequest& r = c.request;
  const std::int32_t field = r.word2;
  if (!FieldDefined(in.def(), field)) return BadField(in, field, vs::kBadField);
  if (Status a = AccessCheck(in, field, false)) return a;
  Status s = TakePending(in, 0);
  if (IsError(s)) return s;
  const Presentation* p = PresentationOf(in, field);
  s = TakePending(in, s);
  if (IsError(s)) return s;
  auto* mask = static_cast<char*>(r.ptr[0]);
  auto* values = static_cast<std::int16_t*>(r.ptr[1]);
  auto* count = static_cast<std::int16_t*>(r.ptr[2]);
  auto* text = static_cast<char*>(r.ptr[3]);
  const std::int32_t size = r.word3;
  // The buffers given choose the answer: neither mask nor values asks for the summary, from which
  // a caller can size its list buffer.
  if (mask == nullptr && values == nullptr) return Merge(s, Summary(in, p, text, size));
  if (p == nullptr) return s;
  if (p->kind == 'M' && mask != nullptr) {
    if (size <= 0) return vs::kBufferSize;
    const std::string text = MaskTextOf(in, *p);
    // Leaves room for a terminator, so a long mask is cut: a size of 4 keeps 3 characters. The
    // memset supplies the zero bytes after them.
    const std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
    std::memset(mask, 0, size);
    std::memcpy(mask, text.data(), n);
    return s;
  }
  if ((p->kind == 'L' || p->kind == 'I') && values != nullptr)
    return Merge(s, ListInto(in, *p, values, count, text, size));
  // The kind and the buffers do not match, for example a list field asked with a mask buffer only.
  return vs::kGeneral;
}

std::string MaskTextOf(const Instance& in, const Presentation& p) {
  std::string text;
  if (p.mask_string == 0) return p.texts != nullptr ? std::string(p.texts) : text;
  host::services::Session* session = SessionOf(in);
  if (session != nullptr) session->AppString("QM", p.mask_string, &text);
  return text;
}

// The text and the descriptor belong to the thread and are reused, so a result holds only until
// the next call on that thread. A length of 12 gives %-12c.
const Presentation* TextLengthMask(int length) {
  thread_local char text[16];
  thread_local Presentation mask{'M', 0, 0, text, nullptr, nullptr};
  std::snprintf(text, sizeof text, "%%-%dc", length);
  return &mask;
}

}  // namespace qm::framework
