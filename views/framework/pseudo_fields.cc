/*
 * Moves pseudo field values between a caller's buffer and the instance: its record block 0 or its
 * own words. PseudoGet and PseudoPut choose by field number and leave the width checks of the
 * words to GetWord and PutWord. The audit stamp is put together by EtagOf and taken apart by
 * EtagPut, both of which find its four fields through AuditOf. A new mode must pass ModePutCheck
 * before it is stored, and storing the mode or the revision cache is followed by
 * RevisionSwitchApply.
 */
#include "pseudo_fields.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "framework/routines.h"
#include "host/core/date_time.h"
#include "host/core/text.h"
#include "host/runtime/call_context.h"
#include "instance_access.h"
#include "perview/perview_routines.h"
#include "revisions/revisions.h"

namespace qm::framework {
namespace {

// Eight characters each for date, time and user and six for org: 8 + 8 + 8 + 6 = 30.
constexpr int kEtagPseudoSize = 30;

// The audit fields of the stored block, in stamp order.
struct AuditFields {
  const FieldRecord* date = nullptr;
  const FieldRecord* time = nullptr;
  const FieldRecord* user = nullptr;
  const FieldRecord* org = nullptr;

  bool complete() const { return date && time && user && org; }
};

// The pointers lead into the definition and must not outlive it; a field that is not found stays
// null.
AuditFields AuditOf(const ViewDefinition& d) {
  AuditFields a;
  for (const FieldRecord& f : d.stored.fields) {
    const std::string name = f.name;
    if (name == "AUDTDATE") a.date = &f;
    if (name == "AUDTTIME") a.time = &f;
    if (name == "AUDTUSER") a.user = &f;
    if (name == "AUDTORG") a.org = &f;
  }
  return a;
}

std::string EtagOf(Instance& in) {
  std::string etag(kEtagPseudoSize, ' ');
  const AuditFields a = AuditOf(in.def());
  // A view lacking any one of the four fields gives 30 blanks, not a partial stamp.
  if (!a.complete()) return etag;
  const std::uint8_t* rec = Own(in).blocks[0].current.data();
  host::core::Date date;
  host::core::Time time;
  // Bytes that do not read as a date or time are replaced by the default value, so a get does not
  // fail over them.
  if (host::core::DateRead(rec + a.date->offset, &date) != 0) date = {};
  if (host::core::TimeRead(rec + a.time->offset, &time) != 0) time = {};
  etag.replace(0, 8, host::core::DateDigits(date));
  etag.replace(8, 8, host::core::TimeDigits(time));
  // A record field shorter than its share leaves the initial blanks behind it: a 5-byte user fills
  // positions 16 to 20, and 21 to 23 stay blank.
  std::memcpy(etag.data() + 16, rec + a.user->offset, std::min<int>(8, a.user->size));
  std::memcpy(etag.data() + 24, rec + a.org->offset, std::min<int>(6, a.org->size));
  return etag;
}

Status EtagSizeRefused(Instance& in) {
  PostViewMessage(in, msg::kBufferSize, MessageArg::Text("ETAG"));
  return vs::kBufferSize;
}

Status EtagPut(Instance& in, const char* text) {
  const AuditFields a = AuditOf(in.def());
  // Without all four fields the put is accepted and ignored, matching the blank stamp EtagOf
  // gives.
  if (!a.complete()) return 0;
  host::core::Date date;
  host::core::Time time;
  // Both parts are parsed before the record is touched, so a bad time cannot leave a new date
  // behind.
  if (host::core::DateParse({text, 8}, &date) != 0 ||
      host::core::TimeParse({text + 8, 8}, &time) != 0) {
    PostViewMessage(in, msg::kInvalidValue, MessageArg::Text("ETAG"));
    return vs::kInvalidValue;
  }
  std::uint8_t date_bytes[host::core::kDateTimeSize], time_bytes[host::core::kDateTimeSize];
  host::core::DateWrite(date, date_bytes);
  host::core::TimeWrite(time, time_bytes);
  const auto* user = reinterpret_cast<const std::uint8_t*>(text + 16);
  const auto* org = reinterpret_cast<const std::uint8_t*>(text + 24);
  struct StampField {
    const FieldRecord* field;
    const std::uint8_t* bytes;
    int size;
  };
  const StampField parts[] = {{a.date, date_bytes, 5}, {a.time, time_bytes, 5}, {a.user, user, 8},
                        {a.org, org, 6}};
  std::uint8_t* rec = Own(in).blocks[0].current.data();
  // Comparing first means that putting back the stamp the record already holds does not mark it
  // dirty; one differing part rewrites all four.
  bool equal = true;
  for (const StampField& p : parts)
    equal = equal && std::memcmp(rec + p.field->offset, p.bytes,
                                 std::min<int>(p.size, p.field->size)) == 0;
  if (equal) return 0;
  for (const StampField& p : parts)
    std::memcpy(rec + p.field->offset, p.bytes, std::min<int>(p.size, p.field->size));
  Own(in).dirty = true;
  return 0;
}

// The stored bytes beyond the definition's record.
int TailLength(const Instance& in) {
  return std::max(0, Own(in).record_length - static_cast<int>(in.def().stored.length));
}

template <typename T>
Status GetWord(T value, void* buffer, std::int32_t size) {
  if (size < static_cast<std::int32_t>(sizeof(T))) return vs::kBufferSize;
  // The copy serves a buffer of any alignment and writes only sizeof(T) bytes, so the rest of a
  // larger buffer stays as it was.
  std::memcpy(buffer, &value, sizeof(T));
  return 0;
}

template <typename T>
Status PutWord(T* word, const void* buffer, std::int32_t size) {
  if (size < static_cast<std::int32_t>(sizeof(T))) return vs::kBufferSize;
  std::memcpy(word, buffer, sizeof(T));
  return 0;
}

}  // namespace

Status ModePutCheck(Instance& in, const void* buffer, std::int32_t size) {
  std::int16_t mode = 0;
  // A buffer too short for a mode passes here because PutWord then answers kBufferSize for it.
  if (buffer == nullptr || size < static_cast<std::int32_t>(sizeof mode)) return 0;
  std::memcpy(&mode, buffer, sizeof mode);
  if (mode == 0 || host::runtime::CalledByView() ||
      host::core::TextCompare(Own(in).user_id, "ADMIN") == 0)
    return 0;
  PostHostError(SessionOf(in), "instance mode " + std::to_string(mode) +
                                   " is kept for the views' own calls and for ADMIN");
  return vs::kNotPermitted;
}

Status PseudoGet(Instance& in, std::int32_t field, void* buffer, std::int32_t size) {
  switch (field) {
    case kFieldEtag: {
      if (size != kEtagPseudoSize) return EtagSizeRefused(in);
      std::memcpy(buffer, EtagOf(in).data(), kEtagPseudoSize);
      return 0;
    }
    case kFieldRevisionCache:
      return GetWord(Own(in).revision_cache, buffer, size);
    case kFieldInstanceWord:
      return GetWord(Own(in).instance_word, buffer, size);
    case kFieldAlwaysOne:
      return GetWord(std::int16_t{1}, buffer, size);
    case kFieldRevisionDirty:
      // Without revisions nothing is ever pending.
      return GetWord(static_cast<std::int16_t>(RevisionsPending(in, 2)), buffer, size);
    case kFieldMode:
      return GetWord(Own(in).mode, buffer, size);
    default: {  // kFieldRecordTail
      // A view without a stored record has no bytes beyond it.
      if (WithoutStoredBlock(in)) return 0;
      // A short buffer gets the leading part: 20 tail bytes asked with a size of 8 give 8, with
      // status 0.
      const int n = std::min(TailLength(in), size);
      if (n > 0) std::memcpy(buffer, Own(in).blocks[0].current.data() + in.def().stored.length, n);
      return 0;
    }
  }
}

Status PseudoPut(Instance& in, std::int32_t field, const void* buffer, std::int32_t size) {
  switch (field) {
    case kFieldEtag:
      if (size != kEtagPseudoSize) return EtagSizeRefused(in);
      return EtagPut(in, static_cast<const char*>(buffer));
    case kFieldRevisionCache:
    case kFieldMode: {
      if (field == kFieldMode)
        if (Status refused = ModePutCheck(in, buffer, size)) return refused;
      // Both switch the record cache (revisions.h).
      const std::int16_t mode = Own(in).mode;
      // The mode was read above, before this write can replace it, because RevisionSwitchApply is
      // given the earlier value.
      const Status s =
          PutWord(field == kFieldMode ? &Own(in).mode : &Own(in).revision_cache, buffer, size);
      // A refused size leaves both words as they were, so there is no switch to apply.
      if (s == 0) RevisionSwitchApply(in, field, mode);
      return s;
    }
    case kFieldInstanceWord:
      return PutWord(&Own(in).instance_word, buffer, size);
    case kFieldRecordTail: {
      // Clipped to the tail, so a longer buffer cannot write past the instance's record length.
      const int n = std::min(TailLength(in), size);
      if (n > 0) std::memcpy(Own(in).blocks[0].current.data() + in.def().stored.length, buffer, n);
      return 0;
    }
    default:  // 999999995 and 999999996 take no value
      return 0;
  }
}

}  // namespace qm::framework
