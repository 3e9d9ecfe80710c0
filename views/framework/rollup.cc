// Roll-ups of a composed child's fields into its parent's totals.
//
// The roll-up buffer holds the roll-up fields as they were at the last read,
// fetch, insert, update or initialisation, one after another in pair order;
// it exists only while a parent is composed. Insert adds the new value,
// delete subtracts the old one, update does both.
#include <cstring>
#include <vector>

#include "framework/compose_links.h"
#include "framework/routines.h"
#include "host/core/field_type.h"
#include "host/runtime/runtime.h"

namespace qm::framework {
namespace {

// Runs Get or Put of one field on the composed parent.
Status ParentField(Instance& in, std::int32_t op, std::int32_t field, std::uint8_t* value,
                   int size) {
  QmRequest r{};
  r.operation = op;
  r.word2 = field;
  r.word3 = size;
  r.word4 = 1;  // Put with verification
  r.ptr[0] = value;
  const Slot& parent = in.slots[0];
  return HandBack(op, host::runtime::Run(parent.pair, &r));
}

// Calls the roll-up hook for every pair; `back` exchanges old and new.
Status ForEachPair(Instance& in, std::int32_t op, bool back) {
  if (in.rollup_buffer.empty()) return 0;
  const ViewDefinition& d = in.def();
  Status s = 0;
  std::size_t at = 0;
  for (const RollupPair& pair : d.rollups) {
    if (!FieldDefined(d, pair.own)) continue;
    const int size = FieldOf(d, pair.own).size;
    const std::uint8_t* saved = in.rollup_buffer.data() + at;
    at += size;
    if (in.attributes[pair.own] & kAttrSuppressed) continue;
    const std::uint8_t* current = in.FieldPtr(pair.own);
    const std::uint8_t* old_value = back ? current : saved;
    const std::uint8_t* new_value = back ? saved : current;
    const Status r = in.hooks().rollup != nullptr
                         ? in.hooks().rollup(in, pair.parent, op, pair.own, old_value, new_value)
                         : VwRollup(in, pair.parent, op, pair.own, old_value, new_value);
    s = Merge(s, HandBack(op, r));
    if (IsError(s)) break;
  }
  return s;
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
  std::vector<std::uint8_t> total(f.size);
  Status s = ParentField(in, QM_OP_GET, parent_field, total.data(), f.size);
  if (IsError(s)) return s;
  if ((operation != QM_OP_DELETE && host::core::FieldAdd(shape, total.data(), new_value) != 0) ||
      (operation != QM_OP_INSERT && host::core::FieldSub(shape, total.data(), old_value) != 0))
    return vs::kInvalidValue;  // a total the parent's field cannot hold
  return Merge(s, ParentField(in, QM_OP_PUT, parent_field, total.data(), f.size));
}

Status RollupAll(Instance& in, std::int32_t operation) {
  return ParentLinked(in) ? ForEachPair(in, operation, false) : 0;
}

Status RollupBack(Instance& in, std::int32_t operation) {
  return ParentLinked(in) ? ForEachPair(in, operation, true) : 0;
}

void RollupSave(Instance& in) {
  if (in.rollup_buffer.empty()) return;
  const ViewDefinition& d = in.def();
  std::size_t at = 0;
  for (const RollupPair& pair : d.rollups) {
    if (!FieldDefined(d, pair.own)) continue;
    const int size = FieldOf(d, pair.own).size;
    std::memcpy(in.rollup_buffer.data() + at, in.FieldPtr(pair.own), size);
    at += size;
  }
}

}  // namespace qm::framework
