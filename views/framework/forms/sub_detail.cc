#include "framework/forms/sub_detail.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "framework/routines.h"
#include "host/runtime/subview_calls.h"

namespace qm::framework {
namespace {

// The defined field with this name, or 0.
std::int32_t FieldNamed(const ViewDefinition& d, std::string_view name) {
  for (std::size_t f = 1; f < d.fields.size(); ++f) {
    const auto field = static_cast<std::int32_t>(f);
    if (FieldDefined(d, field) && name == FieldOf(d, field).name) return field;
  }
  return 0;
}

struct ParentField {
  const char* name;
  std::int32_t parent_field;
  std::int32_t size;
};
constexpr ParentField kFromParent[] = {
    {"BANKCODE", 1, 12}, {"REFERENCE", 2, 12}, {"UNIQUIFIER", 3, 4}, {"DETAILNO", 4, 10}};
constexpr const char* kZeroed[] = {"PAYNUMBER", "DOCTYPE",  "SWJOB",
                                   "APPLAMOUNT", "DISCOUNT", "ADJAMOUNT"};
constexpr std::int32_t kFirstUniquifier = 1;
constexpr char kFirstDetail[] = "0000000200";

Status CopyFromParent(Instance& in, QmViewHandle parent) {
  Status s = 0;
  for (const ParentField& p : kFromParent) {
    const std::int32_t own = FieldNamed(in.def(), p.name);
    if (own == 0 || FieldOf(in.def(), own).size != p.size) continue;
    s = Merge(s, SvGet(parent, p.parent_field, in.FieldPtr(own), p.size));
    if (IsError(s)) return s;
  }
  return s;
}

void FirstLine(Instance& in) {
  const ViewDefinition& d = in.def();
  if (const std::int32_t f = FieldNamed(d, "UNIQUIFIER"); f != 0 && FieldOf(d, f).size == 4)
    std::memcpy(in.FieldPtr(f), &kFirstUniquifier, sizeof kFirstUniquifier);
  if (const std::int32_t f = FieldNamed(d, "DETAILNO"); f != 0) {
    const FieldRecord& r = FieldOf(d, f);
    host::core::FieldBlank(r.shape(), in.FieldPtr(f));
    const std::size_t n = std::min<std::size_t>(r.size, sizeof kFirstDetail - 1);
    std::memcpy(in.FieldPtr(f), kFirstDetail, n);
  }
}

}  // namespace

Status SubDetailRecordInit(Instance& in) {
  const ViewDefinition& d = in.def();
  Status s = 0;
  if (in.slots[0].pair.instance != 0) {
    s = CopyFromParent(in, in.slots[0].pair);
    if (IsError(s)) return s;
  } else {
    FirstLine(in);
  }
  if (const std::int32_t f = FieldNamed(d, "DATEDOC"); f != 0) {
    const host::services::Session* session = SessionOf(in);
    const host::core::Clock& clock =
        session != nullptr ? session->clock() : host::core::SystemClock();
    host::core::DateWrite(clock.Today(), in.FieldPtr(f));
  }
  // Blank by type: zero numbers and the host's zero amount.
  for (const char* name : kZeroed)
    if (const std::int32_t f = FieldNamed(d, name); f != 0)
      host::core::FieldBlank(FieldOf(d, f).shape(), in.FieldPtr(f));
  return s;
}

}  // namespace qm::framework
