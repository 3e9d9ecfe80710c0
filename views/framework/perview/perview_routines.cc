/*
 * Carries out the extra steps some views need when a record is read, inserted or initialised, when
 * a child view is composed, and when a subview is read by key. The traits row decides whether a
 * step applies; otherwise it answers 0. Steps share the instance's slots and its record_loaded
 * mark, which PerViewRecordLoaded sets and InsertChildrenRefused tests. Statuses are merged, and
 * the loops over slots and key fields end at the first error.
 */
#include "perview/perview_routines.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "compose/compose_links.h"
#include "framework/routines.h"
#include "framework/standalone_slots.h"
#include "framework/view_traits.h"
#include "host/runtime/subview_calls.h"
#include "views/framework/instance_access.h"

namespace qm::framework {
namespace {

constexpr int kFirstChildSlot = 1, kLastChildSlot = 3;
constexpr int kSourceCodeSize = 12;
constexpr std::int32_t kChildKeyTooShortMessage = 32723;
constexpr Status kChildKeyTooShort = 102;
constexpr int kChildSegmentRoom = 32;

bool Carries(const Instance& in, PerViewRoutine routine) {
  return TraitsOf(in).Carries(routine);
}

// A slot holds a view when its pair has a nonzero instance; the loops here skip the others.
bool HasView(const Instance& in, int slot) { return Own(in).slots[slot].pair.instance != 0; }

bool ChildLinks(const Instance& in) {
  return TraitsOf(in).compose == ComposeForm::kChildLinks;
}

}  // namespace

Status SubviewResetCancel(Instance& in) {
  Status s = 0;
  for (int slot = 0; slot <= 1 && !IsError(s); ++slot)
    if (HasView(in, slot)) s = Merge(s, SvCancel(Own(in).slots[slot].pair));
  return s;
}

Status PerViewRecordLoaded(Instance& in) {
  // Set for every view and before the cancel, so the mark stands even if SubviewResetCancel fails.
  Own(in).record_loaded = true;
  return Carries(in, kReadWithSubviewReset) ? SubviewResetCancel(in) : 0;
}

Status SubviewResetAfterInit(Instance& in) {
  Status s = SubviewResetCancel(in);
  // The cancels have run by now; a view without keys merely has no fields to push.
  if (IsError(s) || in.def().keys.empty()) return s;
  const auto& key0 = in.def().keys[0].fields;
  for (auto f = key0.rbegin(); f != key0.rend() && !IsError(s); ++f)
    if (FieldDefined(in.def(), *f)) s = Merge(s, HandBack(QM_OP_PUT, SubviewPushField(in, *f)));
  return s;
}

Status InsertChildrenRefused(Instance& in) {
  // A record that was read keeps its children's key, so its insert passes; the check concerns new
  // records in views that carry the step.
  if (Own(in).record_loaded || !Carries(in, kInsertWithChildren)) return 0;
  for (int slot = kFirstChildSlot; slot <= kLastChildSlot; ++slot) {
    if (!HasView(in, slot)) continue;
    // The children's pending lines belong to the record last read; a new
    // record would take them over under another key.
    PostHostError(SessionOf(in), std::string(in.constants().source_name) +
                                     ": database error 109 in operation 4: a new record "
                                     "cannot be inserted while its detail views are composed");
    return kChildrenComposed;
  }
  return 0;
}

Status InsertChildrenPost(Instance& in) {
  if (!Carries(in, kInsertWithChildren)) return 0;
  Status s = 0;
  // An error in one child's Post leaves the later slots unposted; the earlier ones are not undone
  // here.
  for (int slot = kFirstChildSlot; slot <= kLastChildSlot && !IsError(s); ++slot)
    if (HasView(in, slot)) s = Merge(s, SvPost(Own(in).slots[slot].pair));
  return s;
}

Status ComposeChildLink(Instance& in, int slot, QmViewHandle pair) {
  const ViewDefinition& d = in.def();
  if (pair.instance == 0 || d.keys.empty() || static_cast<std::size_t>(slot) >= d.subviews.size() ||
      !ChildLinks(in))
    return 0;
  const SubviewEntry& e = d.subviews[slot];
  std::int16_t count = 0;
  std::array<std::int32_t, kChildSegmentRoom> fields{};
  Status s = SvKeyInfo(pair, static_cast<std::int32_t>(e.key), nullptr, &count, fields.data());
  if (IsError(s)) return s;
  const auto& key0 = d.keys[0].fields;
  // The child's key starts with ours and needs a segment of its own to tell
  // one header's children apart.
  if (count <= static_cast<int>(key0.size()) || count > kChildSegmentRoom) {
    PostViewMessage(in, kChildKeyTooShortMessage, MessageArg::Text(e.roto_id));
    return kChildKeyTooShort;
  }
  // The returned information is not used; the call matters for its status, so an error on a child
  // field stops the link.
  for (std::size_t i = 0; i < key0.size() && !IsError(s); ++i) {
    std::array<std::int16_t, 4> info{};
    s = Merge(s, SvFieldInfo(pair, fields[i], info.data()));
  }
  if (IsError(s) || slot != 1) return s;
  // Indexed by our field number, holding the child's. With key 0 on fields 1 and 2 and a child key
  // on 5, 6 and 7, entry 1 becomes 5 and entry 2 becomes 6; the rest stay 0. The assign also
  // clears links left by an earlier compose.
  Own(in).composition.subview_field.assign(d.fields.size(), 0);
  for (std::size_t i = 0; i < key0.size(); ++i)
    if (FieldDefined(d, key0[i])) Own(in).composition.subview_field[key0[i]] = fields[i];
  return s;
}

// The status number alone is not enough: 102 counts as this refusal just for views of the
// child-links form.
bool ChildLinkRefused(const Instance& in, Status s) {
  return s == kChildKeyTooShort && ChildLinks(in);
}

int CompositionSlotsKept(const ViewLibrary& library) {
  const int kept = TraitsOf(library).SlotsKept();
  // A negative count means the form fixes none, so the full kSlotCount applies; a larger count is
  // capped to it.
  return kept < 0 ? kSlotCount : std::min(kept, kSlotCount);
}

bool SlotKept(const Instance& in, int slot) {
  return slot >= 0 && slot < CompositionSlotsKept(*Own(in).library);
}

bool StandaloneSlotKept(const Instance& in, int slot) {
  const ViewTraits& traits = TraitsOf(in);
  const int plain = traits.PlainSlots();
  // A positive plain count wins over the open form's. If the count used is negative, any slot from
  // 0 up is kept, with no cap at kSlotCount.
  const int kept = plain > 0 ? plain : traits.SlotsKept();
  return slot >= 0 && (kept < 0 || slot < kept);
}

bool WithoutStoredBlock(const Instance& in) { return Carries(in, kGetWithoutStoredBlock); }

namespace standalone {

Status SubviewKeyRead(Instance& in, std::string_view code, QmViewHandle* out) {
  constexpr int kKeySlot = 2;
  if (in.InMode(kModeNoChecks)) return 0;
  // Qualified: the composition slots' routine of the same name (compose_routines.h)
  // is found by the instance's namespace too.
  const Status opened = standalone::SubviewEnsureOpen(in, kKeySlot);
  if (IsError(opened)) return opened;
  const QmViewHandle pair = SubviewPair(in, kKeySlot);
  // Handed out before the empty check, so with status vs::kSubviewLoad the caller gets the empty
  // pair. In the no-checks mode, or when opening fails, *out is left untouched.
  if (out != nullptr) *out = pair;
  if (pair.instance == 0) return vs::kSubviewLoad;
  char text[kSourceCodeSize];
  std::memset(text, ' ', kSourceCodeSize);
  // A longer code is cut at 12 characters and a shorter one keeps its blanks; there is no
  // terminating zero, as the size goes along with the Put.
  std::memcpy(text, code.data(), std::min<std::size_t>(code.size(), kSourceCodeSize));
  const Status put = SvPut(pair, 1, text, kSourceCodeSize, 0);
  if (IsError(put)) return put;
  return SvRead(pair);
}

}  // namespace standalone
}  // namespace qm::framework
