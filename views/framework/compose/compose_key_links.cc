// Key links of subview slot 1: own fields matched in order with the
// subview's key, so that a code put into the view can be looked up in the
// subview, and the values the view reads travel on into it.
#include <array>
#include <cstring>
#include <vector>

#include "compose/compose_links.h"
#include "compose/compose_slots.h"
#include "framework/compose/compose_routines.h"
#include "framework/routines.h"
#include "host/core/field_type.h"
#include "host/runtime/subview_calls.h"
#include "views/framework/instance_access.h"

namespace qm::framework {
namespace {

using msg::kComposeFailed;
constexpr int kLinkSegmentRoom = 32;

// Blank depends on the field's type, so the reference value comes from FieldBlank and the test
// goes through FieldCompare, not a byte test against zero.
bool SegmentBlank(Instance& in, std::int32_t field) {
  const FieldRecord& f = FieldOf(in.def(), field);
  std::vector<std::uint8_t> blank(f.size);
  host::core::FieldBlank(f.shape(), blank.data());
  return host::core::FieldCompare(f.shape(), in.FieldPtr(field), blank.data()) == 0;
}

// True when `field` is a segment of the link key and every later segment is
// still blank: this put fills the key as far as it goes.
bool LastFilledSegment(Instance& in, const KeyLink& link, std::int32_t field) {
  // With link fields 4, 7, 9, a put of 7 answers true while 9 is blank and false once 9 is filled;
  // a put of 9 answers true either way. Earlier segments are not looked at.
  bool found = false;
  for (std::int32_t f : link.own_fields) {
    if (found && FieldDefined(in.def(), f) && !SegmentBlank(in, f)) return false;
    found = found || f == field;
  }
  return found;
}

// A view without the hook accepts every link key: 1 means valid to SubviewLinkPut.
int SubviewLoad(Instance& in, int key) {
  return in.hooks().subview_load != nullptr ? in.hooks().subview_load(in, 1, key) : 1;
}

}  // namespace

// Runs from FinishOpen once slot 1 holds an open pair; SubviewEnsureOpen has by then made sure of
// the list entry. On an error FinishOpen closes the slot again.
Status MapKeyLinks(Instance& in) {
  const QmViewHandle pair = Own(in).slots[1].pair;
  const SubviewEntry* e = EntryOf(in, 1);
  const auto key = static_cast<std::int32_t>(e->key);
  Status s = SvOrder(pair, key);
  if (IsError(s)) return s;
  std::int16_t count = 0;
  std::array<std::int32_t, kLinkSegmentRoom> fields{};
  s = Merge(s, SvKeyInfo(pair, key, nullptr, &count, fields.data()));
  if (IsError(s)) return s;
  const ViewDefinition& d = in.def();
  // Segments are paired by position, so every link needs exactly as many fields as the subview key
  // has: two against three is refused.
  for (const KeyLink& link : d.slot1_links) {
    if (link.own_fields.size() != static_cast<std::size_t>(count)) {
      PostViewMessage(in, kComposeFailed, OperationArg(Own(in).request.operation),
                      MessageArg::Text(e->roto_id));
      return vs::kGeneral;
    }
  }
  for (int i = 0; i < count && !IsError(s); ++i) {
    std::array<std::int16_t, 4> info{};
    s = Merge(s, SvFieldInfo(pair, fields[i], info.data()));
  }
  if (IsError(s)) return s;
  // Filled only after every check has passed; indexed by own field number, 0 for no link. Own
  // fields 4, 7 against subview key fields 1, 2 give entry 4 = 1 and entry 7 = 2.
  Own(in).composition.subview_field.assign(d.fields.size(), 0);
  for (const KeyLink& link : d.slot1_links)
    for (std::size_t i = 0; i < link.own_fields.size(); ++i)
      if (FieldDefined(d, link.own_fields[i]))
        Own(in).composition.subview_field[link.own_fields[i]] = fields[i];
  return s;
}

Status SubviewLinkPut(Instance& in, std::int32_t field, const std::uint8_t* value) {
  const FieldRecord& f = FieldOf(in.def(), field);
  std::uint8_t* p = in.FieldPtr(field);
  // The hook is given no value, so the new one must stand in the record while it runs;
  // VwSubviewKeyPut reads it from there. An error ends the loop through its condition, not by a
  // return, so the old bytes are still put back.
  const std::vector<std::uint8_t> old(p, p + f.size);
  std::memcpy(p, value, f.size);
  Status s = 0;
  for (std::size_t k = 0; k < in.def().slot1_links.size() && !IsError(s); ++k) {
    if (!LastFilledSegment(in, in.def().slot1_links[k], field)) continue;
    const bool valid = SubviewLoad(in, static_cast<int>(k)) != 0;
    // A refusal answers the error the hook reported, else 1120.
    s = TakePending(in, s);
    if (!valid) s = Merge(s, vs::kSubviewKey);
  }
  std::memcpy(p, old.data(), f.size);
  return s;
}

// SubviewClose empties the slot but not the map, so the open pair is tested first. The size test
// covers a map that MapKeyLinks has not filled, as it is not run for a stub.
bool SubviewPushesField(const Instance& in, std::int32_t field) {
  const auto& linked = Own(in).composition.subview_field;
  return Own(in).slots[1].pair.instance != 0 && field >= 0 &&
         static_cast<std::size_t>(field) < linked.size() && linked[field] != 0;
}

Status SubviewPushField(Instance& in, std::int32_t field) {
  if (!SubviewPushesField(in, field)) return 0;
  return SvPut(Own(in).slots[1].pair, Own(in).composition.subview_field[field], in.FieldPtr(field),
               FieldOf(in.def(), field).size, 0);
}

Status VwSubviewKeyPut(Instance& in, int slot, int key, bool verify) {
  const ViewDefinition& d = in.def();
  // The field map belongs to slot 1 alone, and key is an index into slot1_links, not the subview's
  // key number.
  if (slot != 1 || key < 0 || static_cast<std::size_t>(key) >= d.slot1_links.size())
    return vs::kGeneral;
  Status s = SubviewEnsureOpen(in, slot);
  const QmViewHandle pair = Own(in).slots[slot].pair;
  for (std::int32_t f : d.slot1_links[key].own_fields) {
    if (IsError(s)) break;
    if (!FieldDefined(d, f) ||
        static_cast<std::size_t>(f) >= Own(in).composition.subview_field.size())
      continue;
    const std::int32_t linked = Own(in).composition.subview_field[f];
    if (linked != 0) s = Merge(s, SvPut(pair, linked, in.FieldPtr(f), FieldOf(d, f).size, verify));
  }
  return s;
}

Status SubviewKeyPut(Instance& in, int slot, int key, bool verify) {
  return in.hooks().subview_key_put != nullptr ? in.hooks().subview_key_put(in, slot, key, verify)
                                               : VwSubviewKeyPut(in, slot, key, verify);
}

// The int answer has no room for a status, so errors go into request.pending and 0 is returned;
// SubviewLinkPut then collects them with TakePending.
int SubviewLoadExists(Instance& in, int slot, int key) {
  Status s = SubviewKeyPut(in, slot, key, false);
  if (IsError(s)) {
    Own(in).request.pending = Merge(Own(in).request.pending, s);
    return 0;
  }
  // A generated stub holds no records to look a code up in.
  if (Own(in).slots[slot].stub) return 1;
  std::int32_t exists = 0;
  s = SvExists(Own(in).slots[slot].pair, &exists);
  if (IsError(s)) {
    Own(in).request.pending = Merge(Own(in).request.pending, s);
    return 0;
  }
  return exists != 0 ? 1 : 0;
}

}  // namespace qm::framework
