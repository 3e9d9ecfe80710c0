// Record initialisation: Init, RecordClear, RecordInitEx and the open and
// key-change initialisations.
#include <algorithm>

#include "compose/compose_links.h"
#include "field_value.h"
#include "framework/operations.h"
#include "framework/routines.h"
#include "framework/view_traits.h"
#include "perview/perview_init.h"
#include "perview/perview_routines.h"

namespace qm::framework {
namespace {

// Leading key-0 fields that initialisation leaves alone: the parent link
// while a parent is linked in primary order.
int InitKeepCount(const Instance& in) {
  return ParentLinked(in) && in.key == 0 ? in.parent_link_segments : 0;
}

bool IsKept(const Instance& in, std::int32_t field, int keep) {
  const auto& key0 = in.def().keys[0].fields;
  return std::find(key0.begin(), key0.begin() + keep, field) != key0.begin() + keep;
}

void BlankRecord(Instance& in, int keep) {
  const ViewDefinition& d = in.def();
  // The stored block by the stored layout, so that fields the table has
  // beyond the definition are blanked too; a view without a table (the
  // process-view form) by its definition.
  const auto blank_stored = [&](const auto& stored) {
    std::vector<bool> kept(stored.size(), false);
    for (int i = 0; i < keep; ++i) {
      const int pos = StoredPosition(d, d.keys[0].fields[i]);
      if (pos >= 0) kept[pos] = true;
    }
    for (std::size_t i = 0; i < stored.size(); ++i)
      if (!kept[i]) host::core::FieldBlank(stored[i].shape(), in.blocks[0].current.data() + stored[i].offset);
  };
  if (in.table != nullptr)
    blank_stored(in.table->def().fields);
  else
    blank_stored(d.stored.fields);
  if (BlockCount(d) > 1)
    for (const FieldRecord& f : d.computed.fields)
      host::core::FieldBlank(f.shape(), in.blocks[1].current.data() + f.offset);
  for (std::int32_t f : d.exposed) {
    if ((in.attributes[f] & kAttrSuppressed) || (keep > 0 && IsKept(in, f, keep))) continue;
    const Presentation* p = PresentationOf(in, f);
    if (IsList(p) && p->count > 0 && p->values != nullptr)
      ListValueStore(FieldOf(d, f), p->values[0], in.FieldPtr(f));
  }
}

Status RunHook(Instance& in, Status (*hook)(Instance&)) {
  return hook != nullptr ? HandBack(in.request.operation, hook(in)) : 0;
}

}  // namespace

void CleanRecord(Instance& in) {
  in.dirty = false;
  for (std::int32_t f : in.def().exposed) in.attributes[f] &= ~kAttrChanged;
}

Status RecordInitBlank(Instance& in) {
  BlankRecord(in, InitKeepCount(in));
  return RunHook(in, in.hooks().record_init);
}

Status RecordInitFinish(Instance& in, Status s) {
  s = Merge(s, RaiseEvent(in, kEventRecordInit, in.request.operation, 0));
  CleanRecord(in);
  in.exists = in.positioned = in.verified = in.record_loaded = false;
  in.browse.positioned = false;
  in.browse.restart = true;
  return s;
}

Status RecordInit(Instance& in, int mode) {
  // A view with its own initialisation form (view_traits.h) runs that.
  const InitForm form = TraitsOf(in).init;
  if (HasOwnInit(form)) return PerViewRecordInit(in, mode, form);
  if ((mode & 0x30) == 0x10) return 0;
  in.init_mode = mode;
  Status s = RecordInitBlank(in);
  if (IsError(s)) return s;
  s = Merge(s, RunHook(in, in.hooks().calc_fields));
  if (IsError(s)) return s;
  RollupSave(in);
  s = RecordInitFinish(in, s);
  // The header form then resets its detail views (perview_routines.h).
  if (form == InitForm::kSubviewResetHeader && !IsError(s)) s = Merge(s, SubviewResetAfterInit(in));
  return s;
}

Status OpInit(Call& c) { return RecordInit(c.in(), 1); }

Status OpRecordClear(Call& c) { return RecordInit(c.in(), 8); }

Status OpRecordInitEx(Call& c) {
  static constexpr int kModes[4] = {10, 6, 11, 2};
  return RecordInit(c.in(), kModes[c.request.word2 & 3]);
}

}  // namespace qm::framework
