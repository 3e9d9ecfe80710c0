// The layer's Open and OpenEx, the partner's opening and closing, and the
// field-ID rule.
#include <algorithm>
#include <cstring>

#include "framework/routines.h"
#include "views/framework/handle_table.h"
#include "host/runtime/links.h"
#include "host/runtime/runtime.h"
#include "host/runtime/subview_calls.h"
#include "layer/layer_state.h"
#include "views/framework/instance_access.h"
#include "views/framework/lifecycle.h"

namespace qm::framework {
namespace {

// Opens a layer together with its partner view, closes the partner again, and converts between own
// field numbers and 32-bit IDs. LayerOpen registers the instance, then binds the session, prepares
// the field state, opens the partner and runs the init steps, in that order. The partner's handle,
// version, counts and first key are left in LayerState for later requests. An error on the way
// closes the partner and removes the handle, so the caller receives one only on success.
constexpr int kLayerOpenMode = 24;      // before OpenHook
constexpr int kLayerOpenInitMode = 40;  // after OpenHook
constexpr std::int32_t kPartnerNotLoaded = 32709;

std::uint32_t Letters(const LayerLibrary& layer) {
  const char* roto = layer.view.constants.roto_id;
  // The first two characters form a 16-bit value: "AB" gives 0x4142. The unsigned casts keep a
  // character above 127 from spreading its sign bit.
  return (static_cast<std::uint32_t>(static_cast<unsigned char>(roto[0])) << 8) |
         static_cast<unsigned char>(roto[1]);
}

Status PartnerSetUp(Instance& in, LayerState& st, const QmRequest& r, bool extended) {
  char version[3] = {'4', '1', 'A'};
  std::uint8_t date[5] = {};
  // The compatibility check: 10 and 103 (no answer) count as success.
  Status s = host::runtime::VersionQuery(st.partner.library, Own(in).session_id, version, date);
  if (IsError(s) && s != vs::kUnsupported) return s;
  // Stored before the open, because PartnerAtLeast reads it to choose the call: below 42A, even an
  // OpenEx reaches the partner as a plain Open, without flags or tail.
  std::memcpy(st.version.data(), version, 3);
  s = extended && PartnerAtLeast(st, "42A")
          ? SvOpenEx(&st.partner, Own(in).listener_context, Own(in).session_id, Own(in).link,
                     static_cast<std::int32_t>(Own(in).open_flags), r.tail, r.tail_length)
          : SvOpen(&st.partner, Own(in).session_id, Own(in).link);
  if (IsError(s)) return s;
  std::int16_t keys = 0, fields = 0;
  if (IsError(s = SvKeyCount(st.partner, &keys))) return s;
  if (IsError(s = SvFieldCount(st.partner, &fields))) return s;
  st.keys = keys;
  st.fields = fields;
  if (keys > 0) {
    std::int16_t count = 0;
    std::int32_t segments[64] = {};
    if (IsError(s = SvKeyInfo(st.partner, 0, nullptr, &count, segments))) return s;
    // No more than the 64 segments the local array holds are kept.
    st.key0.assign(segments, segments + std::min<int>(count, 64));
  }
  return 0;
}

Status LayerOpenSteps(Instance& in, const QmRequest& r, bool extended) {
  Status s = OpenBindSession(in, Own(in).session_id, Own(in).link);
  if (s != 0) return s;
  // The layer has no table: its stored block's length is its own.
  Own(in).record_length = in.def().stored.length;
  OpenFieldState(in, 1);
  // Only an error stops here; another nonzero status is carried on and merged with that of the
  // init steps.
  if ((s = LayerPartnerOpen(in, r, extended)) != 0 && IsError(s)) return s;
  return Merge(s, OpenInitSteps(in));
}

}  // namespace

std::int32_t LayerFieldId(const LayerLibrary& layer, std::int32_t number) {
  // For a layer "AB", field 5 becomes 0x41420005.
  return static_cast<std::int32_t>((Letters(layer) << 16) | (static_cast<std::uint32_t>(number) & 0xFFFF));
}

std::int32_t LayerOwnField(const LayerLibrary& layer, std::int32_t id) {
  const auto u = static_cast<std::uint32_t>(id);
  // The reverse of LayerFieldId: 0x41420005 gives 5 for "AB". Other letters or an undefined number
  // give 0, which callers take as a partner field.
  if ((u >> 16) != Letters(layer)) return 0;
  const auto number = static_cast<std::int32_t>(u & 0xFFFF);
  return FieldDefined(layer.view.definition, number) ? number : 0;
}

QmViewHandle LayerPartner(const Instance& in) {
  return Own(in).layer != nullptr ? Own(in).layer->partner : QmViewHandle{0, 0};
}

bool PartnerAtLeast(const LayerState& st, const char* version) {
  // Compares character by character, so "50A" is at least "42A".
  return std::memcmp(st.version.data(), version, 3) >= 0;
}

Status LayerPartnerOpen(Instance& in, const QmRequest& r, bool extended) {
  LayerState& st = LayerOf(in);
  const char* roto = LayerPartnerRotoId(*st.layer);
  if (host::runtime::Load(roto, Own(in).session_id, &st.partner.library, true) != 0) {
    st.partner = {0, 0};
    PostViewMessage(in, kPartnerNotLoaded, MessageArg::Text(roto));
    return vs::kSubviewLoad;
  }
  const Status s = PartnerSetUp(in, st, r, extended);
  // The library is already loaded at this point, so a failed set-up has to give it back.
  if (IsError(s)) LayerPartnerClose(in);
  return s;
}

void LayerPartnerClose(Instance& in) {
  LayerState& st = LayerOf(in);
  // Instance and library are tested apart, since a failed open can leave a loaded library with no
  // instance.
  if (st.partner.instance != 0) {
    // The relays are taken off before the close, while the nodes they point to still exist.
    for (const auto& node : st.listeners) SvNotify(st.partner, LayerRelay, node.get(), 1);
    SvClose(st.partner);
  }
  if (st.partner.library != 0) host::runtime::Release(st.partner.library);
  // Zeroing makes a second call do nothing, as happens when LayerOpen cleans up after a failed
  // LayerPartnerOpen.
  st.partner = {0, 0};
  // A partner opened again gives its field names again.
  st.partner_names_read = false;
}

Status LayerOpen(const LayerLibrary& layer, QmRequest& r) {
  if (r.out_instance == nullptr) return vs::kBufferSize;
  const bool extended = r.operation == QM_OP_OPEN_EX;
  auto owned = std::make_unique<Instance>();
  Instance& in = *owned;
  Own(in).library = &layer.view;
  Own(in).session_id = r.word3;
  Own(in).link = static_cast<std::int16_t>(r.word4);
  Own(in).roto_number = RotoNumber(layer.view.constants.roto_id);
  if (extended) {
    Own(in).open_flags = static_cast<std::uint32_t>(r.word2);
    Own(in).listener_context = r.ptr[0];
    if (r.tail != nullptr && r.tail_length > 0) {
      const auto* p = static_cast<const std::uint8_t*>(r.tail);
      Own(in).tail.assign(p, p + r.tail_length);
    }
  }
  Own(in).layer = std::make_shared<LayerState>();
  // Needed before the open steps, which find the partner's roto ID through it.
  Own(in).layer->layer = &layer;
  // Registered before the hooks run, so that they may reach their own instance.
  const std::uint32_t handle = HandleAdd(std::move(owned));
  Own(in).request.operation = r.operation;
  Own(in).request.nesting = kNestOwnCode;
  const Status s = LayerOpenSteps(in, r, extended);
  Own(in).request = RequestState{};
  if (IsError(s)) {
    // Comes before HandleRemove because it still works on the instance.
    LayerPartnerClose(in);
    HandleRemove(handle);
    return s;
  }
  *r.out_instance = handle;
  return s;
}

}  // namespace qm::framework
