// Record initialisation: Init, RecordClear, RecordInitEx and the open and
// key-change initialisations.
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "compose/compose_links.h"
#include "field_value.h"
#include "framework/operations.h"
#include "framework/routines.h"
#include "framework/view_traits.h"
#include "instance_access.h"
#include "perview/perview_init.h"
#include "perview/perview_routines.h"

namespace qm::framework {
namespace {

// Leading key-0 fields that initialisation leaves alone: the parent link
// while a parent is linked in primary order.
int InitKeepCount(const Instance& in) {
  return ParentLinked(in) && Own(in).key == 0 ? Own(in).parent_link_segments : 0;
}

bool IsKept(const Instance& in, std::int32_t field, int keep) {
  const auto& key0 = in.def().keys[0].fields;
  return std::find(key0.begin(), key0.begin() + keep, field) != key0.begin() + keep;
}

// A block's blank, made once per layout: the byte ranges its fields cover
// and their blank values, so that initialisation copies them instead of
// blanking field by field. Unusable (each field blanked in turn) when two
// fields overlap or one lies outside the block.
struct BlankImage {
  const void* layout = nullptr;
  std::size_t fields = 0, length = 0;
  bool usable = false;
  std::vector<std::pair<std::size_t, std::size_t>> ranges;  // [begin, end)
  std::vector<std::uint8_t> bytes;

  template <class Fields>
  bool For(const Fields& list, std::size_t block_length) {
    if (layout == &list && fields == list.size() && length == block_length) return usable;
    layout = &list;
    fields = list.size();
    length = block_length;
    usable = false;
    ranges.clear();
    bytes.assign(block_length, 0);
    for (const auto& f : list) {
      // A field blanking leaves as it is has no place in the image.
      if (f.offset < 0 || f.size <= 0 || !host::core::FieldTypeValid(static_cast<int>(f.type)))
        return false;
      const std::size_t begin = static_cast<std::size_t>(f.offset);
      const std::size_t end = begin + static_cast<std::size_t>(f.size);
      if (end > block_length) return false;
      host::core::FieldBlank(f.shape(), bytes.data() + begin);
      ranges.emplace_back(begin, end);
    }
    std::sort(ranges.begin(), ranges.end());
    std::size_t merged = 0;
    for (std::size_t i = 0; i < ranges.size(); ++i) {
      if (merged > 0 && ranges[i].first < ranges[merged - 1].second) return false;
      if (merged > 0 && ranges[i].first == ranges[merged - 1].second)
        ranges[merged - 1].second = ranges[i].second;
      else
        ranges[merged++] = ranges[i];
    }
    ranges.resize(merged);
    usable = true;
    return true;
  }
  void Apply(std::uint8_t* block) const {
    for (const auto& [begin, end] : ranges) std::memcpy(block + begin, bytes.data() + begin, end - begin);
  }
};

// What initialisation keeps for an instance: its blocks' blanks and, for a
// view whose lists are its definition's (no presentation hook, or one that
// keeps the lists: Hooks::presentation_lists_fixed), the exposed fields
// with a list and its first value, in exposed order.
struct InitImages {
  BlankImage stored, computed;
  bool lists_made = false;
  std::vector<std::int32_t> list_fields;
};

void BlankRecord(Instance& in, int keep) {
  const ViewDefinition& d = in.def();
  InitImages& images = FormStateOf<InitImages>(in);
  // The stored block by the stored layout, so that fields the table has
  // beyond the definition are blanked too; a view without a table (the
  // process-view form) by its definition.
  const auto blank_stored = [&](const auto& stored) {
    std::uint8_t* block = Own(in).blocks[0].current.data();
    if (images.stored.For(stored, Own(in).blocks[0].current.size())) {
      // The kept fields' values survive the copy of the blank.
      std::uint8_t saved[256];
      std::size_t at = 0;
      bool fits = true;
      for (int i = 0; i < keep && fits; ++i) {
        const int pos = StoredPosition(d, d.keys[0].fields[i]);
        if (pos < 0) continue;
        if (at + stored[pos].size > sizeof saved) fits = false;
        else at += stored[pos].size;
      }
      if (fits) {
        at = 0;
        for (int i = 0; i < keep; ++i) {
          const int pos = StoredPosition(d, d.keys[0].fields[i]);
          if (pos < 0) continue;
          std::memcpy(saved + at, block + stored[pos].offset, stored[pos].size);
          at += stored[pos].size;
        }
        images.stored.Apply(block);
        at = 0;
        for (int i = 0; i < keep; ++i) {
          const int pos = StoredPosition(d, d.keys[0].fields[i]);
          if (pos < 0) continue;
          std::memcpy(block + stored[pos].offset, saved + at, stored[pos].size);
          at += stored[pos].size;
        }
        return;
      }
    }
    std::vector<bool> kept(stored.size(), false);
    for (int i = 0; i < keep; ++i) {
      const int pos = StoredPosition(d, d.keys[0].fields[i]);
      if (pos >= 0) kept[pos] = true;
    }
    for (std::size_t i = 0; i < stored.size(); ++i)
      if (!kept[i]) host::core::FieldBlank(stored[i].shape(), block + stored[i].offset);
  };
  if (Own(in).table != nullptr)
    blank_stored(Own(in).table->def().fields);
  else
    blank_stored(d.stored.fields);
  if (BlockCount(d) > 1) {
    std::uint8_t* block = Own(in).blocks[1].current.data();
    if (images.computed.For(d.computed.fields, Own(in).blocks[1].current.size()))
      images.computed.Apply(block);
    else
      for (const FieldRecord& f : d.computed.fields) host::core::FieldBlank(f.shape(), block + f.offset);
  }
  const auto list_default = [&](std::int32_t f, const Presentation* p) {
    if ((Own(in).attributes[f] & kAttrSuppressed) || (keep > 0 && IsKept(in, f, keep))) return;
    if (IsList(p) && p->count > 0 && p->values != nullptr)
      ListValueStore(FieldOf(d, f), p->values[0], in.FieldPtr(f));
  };
  const Hooks& h = in.hooks();
  if (h.presentation != nullptr && !h.presentation_lists_fixed) {
    // A view's own presentations may change with its record: asked each time.
    for (std::int32_t f : d.exposed) list_default(f, PresentationOf(in, f));
    return;
  }
  if (!images.lists_made) {
    // By the definition: a hook that keeps the definition's lists gives no
    // other field a list. Its fields are still asked below, at each init.
    for (std::int32_t f : d.exposed) {
      const Presentation* p = FieldDefined(d, f) ? d.fields[f].presentation : nullptr;
      if (IsList(p) && p->count > 0 && p->values != nullptr) images.list_fields.push_back(f);
    }
    images.lists_made = true;
  }
  for (std::int32_t f : images.list_fields) list_default(f, PresentationOf(in, f));
}

Status RunHook(Instance& in, Status (*hook)(Instance&)) {
  return hook != nullptr ? HandBack(Own(in).request.operation, hook(in)) : 0;
}

}  // namespace

void CleanRecord(Instance& in) {
  Own(in).dirty = false;
  for (std::int32_t f : in.def().exposed) Own(in).attributes[f] &= ~kAttrChanged;
}

Status RecordInitBlank(Instance& in) {
  BlankRecord(in, InitKeepCount(in));
  return RunHook(in, in.hooks().record_init);
}

Status RecordInitFinish(Instance& in, Status s) {
  s = Merge(s, RaiseEvent(in, kEventRecordInit, Own(in).request.operation, 0));
  CleanRecord(in);
  Own(in).exists = Own(in).positioned = Own(in).verified = Own(in).record_loaded = false;
  Own(in).browse.positioned = false;
  Own(in).browse.restart = true;
  return s;
}

Status RecordInit(Instance& in, int mode) {
  // A view with its own initialisation form (view_traits.h) runs that.
  const InitForm form = TraitsOf(in).init;
  if (HasOwnInit(form)) return PerViewRecordInit(in, mode, form);
  if ((mode & 0x30) == 0x10) return 0;
  Own(in).init_mode = mode;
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
