// Roll-ups of a composed child's fields into its parent's totals.
//
// The roll-up buffer holds the roll-up fields as they were at the last read,
// fetch, insert, update or initialisation, one after another in pair order;
// it exists only while a parent is linked. Insert adds the new value, delete
// subtracts the old one, update does both.
//
// The undo of a failed record step (RollupBack) takes back exactly the pairs
// that the step's RollupAll applied: when the second of two pairs is refused
// by the parent, only the first is subtracted again, so that the parent's
// totals end as they were.
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "compose/compose_links.h"
#include "framework/routines.h"
#include "framework/view_traits.h"
#include "host/core/field_type.h"
#include "host/runtime/subview_calls.h"
#include "instance_access.h"

namespace qm::framework {
namespace {

constexpr std::size_t kAllPairs = std::numeric_limits<std::size_t>::max();

// Calls the roll-up hook for the first `limit` pairs (by index); `back`
// exchanges old and new. Answers the merged status; *done receives the
// number of pairs before the first that failed.
Status ForEachPair(Instance& in, std::int32_t op, bool back, std::size_t limit,
                   std::size_t* done) {
  const ViewDefinition& d = in.def();
  Status s = 0;
  std::size_t at = 0;
  std::size_t i = 0;
  for (; i < d.rollups.size() && i < limit; ++i) {
    const RollupPair& pair = d.rollups[i];
    if (!FieldDefined(d, pair.own)) continue;
    const int size = FieldOf(d, pair.own).size;
    const std::uint8_t* saved = Own(in).rollup_buffer.data() + at;
    at += size;
    if (Own(in).attributes[pair.own] & kAttrSuppressed) continue;
    const std::uint8_t* current = in.FieldPtr(pair.own);
    const std::uint8_t* old_value = back ? current : saved;
    const std::uint8_t* new_value = back ? saved : current;
    const Status r = in.hooks().rollup != nullptr
                         ? in.hooks().rollup(in, pair.parent, op, pair.own, old_value, new_value)
                         : VwRollup(in, pair.parent, op, pair.own, old_value, new_value);
    s = Merge(s, HandBack(op, r));
    if (IsError(s)) break;
  }
  if (done != nullptr) *done = i;
  return s;
}

// The first-generation record steps (kRecordsWithoutRollups) roll nothing
// up and keep no snapshot, even under a composed parent.
bool HasBuffer(const Instance& in) {
  return ParentLinked(in) && !Own(in).rollup_buffer.empty() &&
         !TraitsOf(in).Uses(Variant::kRecordsWithoutRollups);
}

}  // namespace

// Adds to the parent's total before subtracting, so that fields that hold
// no negative values (texts of digits) never pass through one.
Status VwRollup(Instance& in, std::int32_t parent_field, std::int32_t operation,
                std::int32_t own_field, const std::uint8_t* old_value,
                const std::uint8_t* new_value) {
  const FieldRecord& f = FieldOf(in.def(), own_field);
  const host::core::FieldShape shape = f.shape();
  const bool unchanged = operation == QM_OP_INSERT   ? host::core::FieldIsZero(shape, new_value)
                         : operation == QM_OP_DELETE ? host::core::FieldIsZero(shape, old_value)
                                                     : host::core::FieldCompare(shape, old_value, new_value) == 0;
  if (unchanged) return 0;
  const QmViewHandle parent = Own(in).slots[0].pair;
  std::vector<std::uint8_t> total(f.size);
  Status s = SvGet(parent, parent_field, total.data(), f.size);
  if (IsError(s)) return s;
  const std::vector<std::uint8_t> before = total;
  if ((operation != QM_OP_DELETE && host::core::FieldAdd(shape, total.data(), new_value) != 0) ||
      (operation != QM_OP_INSERT && host::core::FieldSub(shape, total.data(), old_value) != 0))
    return vs::kInvalidValue;  // a total the parent's field cannot hold
  const Status put = SvPut(parent, parent_field, total.data(), f.size, 1);
  // A refused put counts as not rolled up, so the total must be as it was:
  // the parent undoes a put it refuses itself, but not one that a listener
  // of the parent refused after the value had changed.
  if (IsError(put)) SvPut(parent, parent_field, before.data(), f.size, 0);
  return Merge(s, put);
}

Status RollupAll(Instance& in, std::int32_t operation) {
  Own(in).composition.rollup_done = 0;
  if (!HasBuffer(in)) return 0;
  return ForEachPair(in, operation, false, kAllPairs, &Own(in).composition.rollup_done);
}

Status RollupBack(Instance& in, std::int32_t operation) {
  const std::size_t limit = std::exchange(Own(in).composition.rollup_done, kAllPairs);
  if (!HasBuffer(in)) return 0;
  return ForEachPair(in, operation, true, limit, nullptr);
}

bool RollupsApply(const Instance& in) { return HasBuffer(in) && !in.def().rollups.empty(); }

void RollupSave(Instance& in) {
  if (!HasBuffer(in)) return;
  const ViewDefinition& d = in.def();
  std::size_t at = 0;
  for (const RollupPair& pair : d.rollups) {
    if (!FieldDefined(d, pair.own)) continue;
    const int size = FieldOf(d, pair.own).size;
    std::memcpy(Own(in).rollup_buffer.data() + at, in.FieldPtr(pair.own), size);
    at += size;
  }
}

}  // namespace qm::framework
