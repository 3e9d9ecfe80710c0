// What a layer's instance keeps beside the template's state: the partner,
// what the partner told at Open, the listener nodes and the browse.
//
// Internal to the layer's files. The state belongs to the instance
// (Instance::layer) and goes with it; the partner is closed and its library
// released by LayerPartnerClose before the instance is freed.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/instance.h"
#include "framework/layer/layer.h"
#include "host/db/filter.h"
#include "views/framework/instance_access.h"

namespace qm::framework {

// A listener registered on the layer: relayed to the partner, and called for
// the layer's own events with the own field numbers turned into 32-bit IDs.
struct LayerListener {
  QmListener callback = nullptr;
  void* user_data = nullptr;
  std::uint32_t flags = 0;  // the Notify mode without its two low bits
  std::uint32_t instance = 0;
  const LayerLibrary* layer = nullptr;
};

struct LayerState {
  const LayerLibrary* layer = nullptr;
  QmViewHandle partner{0, 0};
  std::array<char, 3> version{};  // the partner's, as the compatibility check gave it
  std::int32_t fields = 0;        // P, the partner's exposed fields
  std::int32_t keys = 0;          // K
  std::vector<std::int32_t> key0; // segments of the partner's key 0
  // The partner's exposed fields by index (name, ID), read at the first
  // filter the layer compiles.
  struct PartnerName {
    std::string name;
    std::int32_t id = 0;
  };
  std::vector<PartnerName> partner_names;
  bool partner_names_read = false;
  // The filters compiled over the layer's and the partner's fields, kept by
  // the shape of their text.
  std::unique_ptr<host::db::FilterShapes> shapes;
  std::int32_t order = 0;
  // Pseudo fields the layer keeps as well as the partner.
  std::int16_t revision_cache = 1;
  std::int32_t instance_word = 1;
  std::int16_t mode = 0;
  // Nodes by address: the runtime and the partner hold them as user data.
  std::vector<std::unique_ptr<LayerListener>> listeners;
  // Browse: the whole filter stays with the layer, which tests each row.
  host::db::Filter filter;
  bool browse_open = false;
  bool first_fetch = true;
  // The caller's browse as given, set up again after a walk of the filter
  // operations (layer_writes.cc) used the layer's browse.
  std::string browse_text;
  bool browse_ascending = true;
  std::int32_t browse_mode = -1;
};

// The layer state of an instance opened by LayerDispatch.
inline LayerState& LayerOf(Instance& in) { return *Own(in).layer; }

// True for a partner version at least `version` ("42A", "50A").
bool PartnerAtLeast(const LayerState& st, const char* version);

// Opens the partner (the table step of Open) and fills the state; on failure
// nothing stays open or loaded.
Status LayerPartnerOpen(Instance& in, const QmRequest& r, bool extended);
// Removes the relays, closes the partner and releases its library.
void LayerPartnerClose(Instance& in);

// Notify on the layer: registers or removes a node (layer_listeners.cc).
Status LayerNotify(Instance& in, const QmRequest& r);
// The relay registered on the partner for each node: every event but the
// close event (13) reaches the node's listener with its own user data.
std::int16_t LayerRelay(void* node, std::int32_t event, std::int32_t roto, std::intptr_t arg1,
                        std::intptr_t arg2, void* context1, void* context2);

// The caller's filter compiled over the layer's fields and the partner's
// (own fields by 32-bit ID); a text that does not compile posts a host
// error and answers the filter service's status.
Status LayerFilterCompile(Instance& in, std::string_view text, host::db::Filter* filter,
                          host::db::FilterLookup* lookup);
// True when the filter names one of the layer's own fields.
bool LayerFilterNamesOwn(const LayerLibrary& layer, const host::db::Filter& filter);

// Browse and fetches (layer_browse.cc). `mode` is FilterSelect's mode word
// when the browse comes from it, else -1.
Status LayerBrowse(Instance& in, const char* text, bool ascending, std::int32_t mode);
Status LayerFetch(Instance& in, std::int32_t operation, bool lock);

// Writes, the delete-all operations and FilterCount (layer_writes.cc).
// Insert, Update and Delete: the layer's permission, own-field checks and
// the view's hook, then the partner's row step, in one transaction.
Status LayerWrite(Instance& in, const QmRequest& r);
// FilterCount, FilterDelete and DeleteAll: a filter that names own fields
// is tested by the layer row by row, never handed to the partner.
Status LayerFilterCount(Instance& in, const QmRequest& r);
Status LayerFilterDelete(Instance& in, const QmRequest& r);
Status LayerDeleteAll(Instance& in, const QmRequest& r);

// BlkGet and BlkPut split into partner runs and own fields (layer_fields.cc).
Status LayerBlock(Instance& in, const QmRequest& r);
// Get and Put of one field by ID: own fields through the template, the
// rest through the partner.
Status LayerGet(Instance& in, std::int32_t id, void* buffer, std::int32_t size);
Status LayerPut(Instance& in, std::int32_t id, const void* buffer, std::int32_t size,
                std::int32_t verify);

// A request of `operation` with no arguments.
inline QmRequest PlainRequest(std::int32_t operation) {
  QmRequest q{};
  q.operation = operation;
  return q;
}

// Runs `r` on the layer's own instance through the template with the field
// word replaced (own field numbers), as a nested request.
Status LayerOwn(Instance& in, QmRequest r);

}  // namespace qm::framework
