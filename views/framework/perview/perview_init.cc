// The per-view record initialisation forms and LastKeySegInit.
#include "perview/perview_init.h"

#include <cstring>
#include <string>
#include <vector>

#include "framework/routines.h"
#include "host/core/decimal.h"
#include "perview/perview_routines.h"
#include "views/framework/instance_access.h"

namespace qm::framework {
namespace {

// The digits of `value` right-aligned in `size` characters of zeros; false
// when they do not fit (a wrapped line number would collide with line 1).
bool DigitsRight(std::int64_t value, int size, std::uint8_t* p) {
  const std::string digits = std::to_string(value);
  if (value < 0 || static_cast<int>(digits.size()) > size) return false;
  std::memset(p, '0', size);
  std::memcpy(p + size - digits.size(), digits.data(), digits.size());
  return true;
}

template <typename T>
bool StoreInt(std::int64_t value, std::uint8_t* p) {
  const T v = static_cast<T>(value);
  if (v != value) return false;
  std::memcpy(p, &v, sizeof v);
  return true;
}

// The last segment of key 0, or 0 without one.
std::int32_t LastKeySegment(const Instance& in) {
  const ViewDefinition& d = in.def();
  if (d.keys.empty() || d.keys[0].fields.empty()) return 0;
  const std::int32_t field = d.keys[0].fields.back();
  return FieldDefined(d, field) ? field : 0;
}

// A new number for the last key-0 segment: with revisions on, the last
// line under the key prefix in the record cache (pending lines included)
// plus one, or one when there is none; without revisions LastKeySegInit.
Status NextNumber(Instance& in) {
  Status s = 0;
  return NumberFromCache(in, 1, &s) ? s : LastKeySegStart(in);
}

// A mode whose bits 0x30 are 0x20 does nothing in these forms.
bool Skipped(int mode) { return (mode & 0x30) == 0x20; }

// The forms without CalcFieldsHook: status 0 is handed back where the hook
// would run, and no roll-up is saved. `after_blank` runs once the record is
// blank and RecordInitHook has run; an error from it stops.
template <typename Step>
Status InitWithoutCalcFields(Instance& in, int mode, Step after_blank) {
  if (Skipped(mode)) return 0;
  Own(in).init_mode = mode;
  Status s = RecordInitBlank(in);
  if (IsError(s)) return s;
  s = Merge(s, after_blank());
  if (IsError(s)) return s;
  s = Merge(s, HandBack(Own(in).request.operation, 0));
  return RecordInitFinish(in, s);
}

Status LineNumberedInit(Instance& in, int mode) {
  const std::int32_t field = Own(in).key == 0 ? LastKeySegment(in) : 0;
  const bool keep = field != 0 && (mode & 3) == 2;
  const bool renumber = field != 0 && (mode & 3) == 3;
  std::vector<std::uint8_t> kept;
  if (keep) {
    const std::uint8_t* p = in.FieldPtr(field);
    kept.assign(p, p + FieldOf(in.def(), field).size);
  }
  const Status s = InitWithoutCalcFields(in, mode, [&]() -> Status {
    if (keep) std::memcpy(in.FieldPtr(field), kept.data(), kept.size());
    return renumber ? DbHandBack(in, NextNumber(in)) : 0;
  });
  if (IsError(s) || Skipped(mode) || !(keep || renumber) || (mode & 0xC) != 4) return s;
  return Merge(s, in.hooks().insert != nullptr ? in.hooks().insert(in) : VwInsert(in));
}

// The history form: as the forms without CalcFieldsHook, then the subview
// reset of the header form (perview_routines.h).
Status HistoryInit(Instance& in, int mode) {
  const Status s = InitWithoutCalcFields(in, mode, [] { return Status{0}; });
  if (IsError(s) || Skipped(mode)) return s;
  return Merge(s, SubviewResetAfterInit(in));
}

}  // namespace

bool FieldSetNumber(const FieldRecord& f, std::int64_t value, std::uint8_t* p) {
  using host::core::FieldType;
  switch (f.type) {
    case FieldType::kText:
      return DigitsRight(value, f.size, p);
    case FieldType::kBytes:
      return f.size == 1 ? StoreInt<std::uint8_t>(value, p) : DigitsRight(value, f.size, p);
    case FieldType::kReal: {
      if (f.size != sizeof(double)) return false;
      const double v = static_cast<double>(value);
      std::memcpy(p, &v, sizeof v);
      return true;
    }
    case FieldType::kDecimal: {
      host::core::Int128 unscaled = value;
      for (int i = 0; i < f.decimals; ++i) unscaled *= 10;
      return host::core::PackedWriteUnscaled(unscaled, f.size, p) == 0;
    }
    case FieldType::kInt16:
      return f.size == 2 && StoreInt<std::int16_t>(value, p);
    case FieldType::kInt32:
      return f.size == 4 && StoreInt<std::int32_t>(value, p);
    default:
      return false;
  }
}

Status LastKeySegInit(Instance& in, std::int64_t value) {
  if (Own(in).key != 0) return 0;
  if (const std::int32_t field = LastKeySegment(in))
    FieldSetNumber(FieldOf(in.def(), field), value, in.FieldPtr(field));
  return 0;
}

Status LastKeySegStart(Instance& in) { return LastKeySegInit(in, TraitsOf(in).key_start); }

bool HasOwnInit(InitForm form) {
  return form == InitForm::kWithoutCalcFields || form == InitForm::kSubviewResetHistory ||
         form == InitForm::kLineNumbered;
}

Status PerViewRecordInit(Instance& in, int mode, InitForm form) {
  if (form == InitForm::kLineNumbered) return LineNumberedInit(in, mode);
  if (form == InitForm::kSubviewResetHistory) return HistoryInit(in, mode);
  return InitWithoutCalcFields(in, mode, [] { return Status{0}; });
}

}  // namespace qm::framework
