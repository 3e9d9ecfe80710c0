/*
 * Sets the starting values of a new detail record. With a parent view composed in slot 0, the
 * linking fields are read from it; without one, fixed first-line values are written instead. The
 * date and the zeroed fields follow, unless reading the parent failed. Fields are looked up by
 * name once and their numbers kept in the instance's form state, with 0 for a field to skip.
 * Values go directly into the record's bytes, not through PutField.
 */
#include "framework/forms/sub_detail.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string_view>

#include "framework/routines.h"
#include "host/runtime/subview_calls.h"
#include "views/framework/instance_access.h"

namespace qm::framework {
namespace {

// The defined field with this name, or 0.
std::int32_t FieldNamed(const ViewDefinition& d, std::string_view name) {
  // Starts at 1 because 0 is the answer for no match.
  for (std::size_t f = 1; f < d.fields.size(); ++f) {
    const auto field = static_cast<std::int32_t>(f);
    if (FieldDefined(d, field) && name == FieldOf(d, field).name) return field;
  }
  return 0;
}

// `name` is looked up in this view, `parent_field` is a number in the parent, and `size` is both
// the size required here and the length read.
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

// The fields the initialisation sets, found by name once per instance (the
// definition is the library's and does not change): 0 where the view lacks
// one, and a parent field whose size differs from the parent's is left out.
struct SubDetailFields {
  bool found = false;
  std::int32_t from_parent[std::size(kFromParent)] = {};
  std::int32_t zeroed[std::size(kZeroed)] = {};
  std::int32_t uniquifier = 0, detail = 0, date = 0;
};

const SubDetailFields& FieldsOf(Instance& in) {
  SubDetailFields& known = FormStateOf<SubDetailFields>(in);
  if (known.found) return known;
  const ViewDefinition& d = in.def();
  for (std::size_t i = 0; i < std::size(kFromParent); ++i) {
    const std::int32_t own = FieldNamed(d, kFromParent[i].name);
    // SvGet writes the table's size straight into the record, so a field of another size is
    // dropped rather than overrun or partly filled.
    known.from_parent[i] = own != 0 && FieldOf(d, own).size == kFromParent[i].size ? own : 0;
  }
  for (std::size_t i = 0; i < std::size(kZeroed); ++i) known.zeroed[i] = FieldNamed(d, kZeroed[i]);
  known.uniquifier = FieldNamed(d, "UNIQUIFIER");
  // FirstLine copies a four-byte integer here. DETAILNO needs no such test because FirstLine
  // limits that copy to the field's size.
  if (known.uniquifier != 0 && FieldOf(d, known.uniquifier).size != 4) known.uniquifier = 0;
  known.detail = FieldNamed(d, "DETAILNO");
  known.date = FieldNamed(d, "DATEDOC");
  known.found = true;
  return known;
}

Status CopyFromParent(Instance& in, const SubDetailFields& known, QmViewHandle parent) {
  Status s = 0;
  for (std::size_t i = 0; i < std::size(kFromParent); ++i) {
    const std::int32_t own = known.from_parent[i];
    if (own == 0) continue;
    s = Merge(s, SvGet(parent, kFromParent[i].parent_field, in.FieldPtr(own), kFromParent[i].size));
    if (IsError(s)) return s;
  }
  return s;
}

void FirstLine(Instance& in, const SubDetailFields& known) {
  if (known.uniquifier != 0)
    std::memcpy(in.FieldPtr(known.uniquifier), &kFirstUniquifier, sizeof kFirstUniquifier);
  if (const std::int32_t f = known.detail; f != 0) {
    const FieldRecord& r = FieldOf(in.def(), f);
    host::core::FieldBlank(r.shape(), in.FieldPtr(f));
    // A 12-byte field gets the ten characters and keeps two bytes as FieldBlank left them; a
    // 6-byte field gets only 000000. The terminating null is not counted.
    const std::size_t n = std::min<std::size_t>(r.size, sizeof kFirstDetail - 1);
    std::memcpy(in.FieldPtr(f), kFirstDetail, n);
  }
}

}  // namespace

Status SubDetailRecordInit(Instance& in) {
  const ViewDefinition& d = in.def();
  const SubDetailFields& known = FieldsOf(in);
  Status s = 0;
  if (Own(in).slots[0].pair.instance != 0) {
    s = CopyFromParent(in, known, Own(in).slots[0].pair);
    // Leaves before the date and the zeroed fields are set; parent values copied so far stay in
    // the record.
    if (IsError(s)) return s;
  } else {
    FirstLine(in, known);
  }
  if (const std::int32_t f = known.date; f != 0) {
    const host::services::Session* session = SessionOf(in);
    const host::core::Clock& clock =
        session != nullptr ? session->clock() : host::core::SystemClock();
    host::core::DateWrite(clock.Today(), in.FieldPtr(f));
  }
  // Blank by type: zero numbers and the host's zero amount.
  for (const std::int32_t f : known.zeroed)
    if (f != 0) host::core::FieldBlank(FieldOf(d, f).shape(), in.FieldPtr(f));
  return s;
}

}  // namespace qm::framework
