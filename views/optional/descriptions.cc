// FDESC and VDESC of the optional-field value views.
#include "descriptions.h"

#include <cstring>

#include "framework/slots.h"
#include "framework/compose/compose_routines.h"
#include "framework/routines.h"
#include "host/runtime/subview_calls.h"
#include "location_cache.h"
#include "modules/cs_layout.h"
#include "optional_values.h"
#include "value_conversion.h"

namespace qm::optional {
namespace {

using framework::Instance;
using framework::IsError;

using host::status::kRecordNotFound;

// Copies exactly `size` bytes, trailing blanks and NULs included, because FindSetupRow compares
// all kCodeSize bytes of the code it is given.
std::string Padded(const std::uint8_t* p, int size) {
  return std::string(reinterpret_cast<const char*>(p), size);
}

// Whatever `s` was, the caller gets kGeneral; the original status survives only in the brackets
// that end the trace line.
host::Status Traced(Instance& in, int line, const char* what, host::Status s) {
  TraceError(in, line, std::string(ParamsOf(in).table) + ": " + what + " [" + std::to_string(s) +
                           "].");
  return framework::vs::kGeneral;
}

// The length 2 is needed: without it the string would end at the NUL and hold only the blank. An
// empty string counts as blank too.
bool BlankText(const std::string& s) { return s.find_first_not_of(std::string(" \0", 2)) == std::string::npos; }

}  // namespace

// PutTypeCSOPTFD comes first because it supplies the handle that the later puts go to. The first
// error ends the sequence and is returned untraced, so ValueDescription adds the trace line.
host::Status PutValueKey(Instance& in, bool verify) {
  const FieldNumbers n = NumbersOf(ParamsOf(in));
  QmViewHandle pair{};
  host::Status s = PutTypeCSOPTFD(in, &pair);
  if (IsError(s)) return s;
  if (s = SvPut(pair, host::modules::CS0012::OPTFIELD, in.FieldPtr(n.opt_field), kCodeSize,
                verify);
      IsError(s))
    return s;
  return PutTypedKey(in, FieldsOf(in), pair, verify);
}

const std::string* CachedValueDescription(Instance& in, const std::string& code,
                                          const std::string& value) {
  LocationCache& c = CacheOf(in);
  const int row = FindSetupRow(c, reinterpret_cast<const std::uint8_t*>(code.data()));
  if (row < 0) return nullptr;
  return c.descriptions[row].ValueOf(value);
}

host::Status CacheValueDescription(Instance& in, const std::string& code, const std::string& value,
                                   const std::string& description) {
  LocationCache& c = CacheOf(in);
  const int row = FindSetupRow(c, reinterpret_cast<const std::uint8_t*>(code.data()));
  // ValueDescription returns earlier for a code without a setup row, so a miss here means that a
  // caller skipped that check.
  if (row < 0) {
    InternalError(in, __LINE__,
                  std::string(ParamsOf(in).table) +
                      ": _CacheOptionalValueDesc Optional field setup record not found.");
    return framework::vs::kGeneral;
  }
  return WithMemory(in, [&] {
    c.descriptions[row].SetValue(value, description);
    return host::Status{0};
  });
}

host::Status FieldDescription(Instance& in, std::string* out) {
  const FieldNumbers n = NumbersOf(ParamsOf(in));
  const std::string code = Padded(in.FieldPtr(n.opt_field), kCodeSize);
  // Blanks are set before the first test, so the early returns below, with 0 or with an error,
  // leave a full-width blank text.
  out->assign(kValueSize, ' ');
  if (BlankText(code)) return 0;
  if (host::Status s = LocationCacheLoad(in); IsError(s)) return s;
  LocationCache& c = CacheOf(in);
  const int row = FindSetupRow(c, in.FieldPtr(n.opt_field));
  if (row < 0) return 0;
  FieldDescriptions& d = c.descriptions[row];
  // `field` is an optional: unset means not read yet, set and blank means read and not found. A
  // failed open, put, read or get leaves it unset, so the next call tries again.
  if (!d.field) {
    if (host::Status s = framework::SubviewEnsureOpen(in, kSlotHeaders); IsError(s))
      return Traced(in, __LINE__, "viewOpen Error", s);
    const QmViewHandle pair = framework::ComposedPair(in, kSlotHeaders);
    if (host::Status s = SvPut(pair, host::modules::CS0011::OPTFIELD, code.data(), kCodeSize, 0);
        IsError(s))
      return Traced(in, __LINE__, "viewPut Error", s);
    std::string text(kValueSize, ' ');
    const host::Status read = SvRead(pair);
    if (read == kRecordNotFound) {
      // Not known to Common Services: blank, and kept blank.
    } else if (IsError(read)) {
      return Traced(in, __LINE__, "viewRead error", read);
    } else if (host::Status s = SvGet(pair, host::modules::CS0011::FDESC, text.data(), kValueSize);
               IsError(s)) {
      return Traced(in, __LINE__, "viewGet error", s);
    }
    d.field = text;
  }
  *out = *d.field;
  return 0;
}

host::Status ValueDescription(Instance& in, std::string* out) {
  const ViewParams& p = ParamsOf(in);
  const FieldNumbers n = NumbersOf(p);
  const std::string code = Padded(in.FieldPtr(n.opt_field), kCodeSize);
  const std::string value = Padded(in.FieldPtr(n.value), kValueSize);
  out->assign(kValueSize, ' ');
  const std::int16_t type = FieldInt16(in, n.type);
  // Three cases have nothing to describe: no code, a generation A row whose SWSET is 0, and a text
  // or date value that is blank. With another type, a blank value still goes on to the lookup.
  if (BlankText(code) || (p.generation == Generation::kA && FieldInt16(in, n.sw_set) == 0) ||
      ((type == kTypeText || type == kTypeDate) && BlankText(value)))
    return 0;
  if (host::Status s = LocationCacheLoad(in); IsError(s)) return s;
  // Without this test an unlisted code would be looked up in CS0012 and then end in
  // CacheValueDescription's internal error instead of giving blanks.
  if (FindSetupRow(CacheOf(in), in.FieldPtr(n.opt_field)) < 0) return 0;
  if (const std::string* known = CachedValueDescription(in, code, value)) {
    *out = *known;
    return 0;
  }
  if (host::Status s = PutValueKey(in, false); IsError(s))
    return Traced(in, __LINE__, "_PutCmpKeyCSOPTFD error", s);
  const QmViewHandle pair = framework::ComposedPair(in, kSlotValues);
  std::string text(kValueSize, ' ');
  const host::Status read = SvRead(pair);
  // A missing record skips the get and keeps `text` blank; that blank is cached below like a found
  // description, so the same value is not read again.
  if (read != kRecordNotFound) {
    if (IsError(read)) return Traced(in, __LINE__, "viewRead error", read);
    if (host::Status s = SvGet(pair, host::modules::CS0012::VDESC, text.data(), kValueSize);
        IsError(s))
      return Traced(in, __LINE__, "viewGet error", s);
  }
  if (host::Status s = CacheValueDescription(in, code, value, text); IsError(s)) return s;
  *out = text;
  return 0;
}

}  // namespace qm::optional
