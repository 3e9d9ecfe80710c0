// The second-generation layer: a view that stands over another view of the
// same roto ID, its partner, and adds a block of its own fields to the
// partner's.
//
// A layer library declares its own fields like any view (definition.h: one
// block, no keys, no computed block; the stored block is never opened as a
// table) and its hooks (hooks.h), joins them in a LayerLibrary and defines
// its exports with QM_LAYER_LIBRARY_ENTRY_POINTS. It is registered with
// qm_view_library(... LAYER), so that loading its roto ID gives the layer and
// the layer itself reaches the partner with Load(..., partner = true).
//
// What a caller sees: the partner's P exposed fields (indexes 1 to P) and
// then the layer's N own fields (P + 1 to P + N). An own field is named by
// its 32-bit ID (OwnFieldId); every other field ID, plain field numbers
// included, is the partner's and goes to it unchanged, so a wrong ID is
// refused by the partner with its own status and message. Keys, orders and
// rows are the partner's; the layer keeps no table.
//
// Ownership: the partner instance lives exactly as long as the layer's
// instance (opened in Open, closed in Close). Listeners registered on the
// layer are also relayed to the partner and removed from it at Close.
// Nothing is thrown; every operation answers a 16-bit view status.
#pragma once

#include <cstdint>

#include "framework/view_library.h"
#include "host/runtime/request.h"

namespace qm::framework {

struct LayerLibrary {
  // The own fields' tables, the constants (roto ID, name strings, version)
  // and the view's hooks. The roto ID's two letters are the application
  // letters of the own field IDs.
  const ViewLibrary& view;
  // The lines that Post and RevisionPost write to the host's trace.
  const char* post_warning;
  const char* revision_post_warning;
  // The view's own step after the layer's RevisionPost (-10101) and
  // RevisionCancel (-10100) when the partner did not fail them (the level
  // in request word 3); its status is merged. Null: none.
  Status (*after_revision)(Instance& in, const QmRequest& request) = nullptr;
  // The roto ID the partner is registered under when it is not the
  // layer's own: a layer registered over another application's view keeps
  // its own roto ID (its traits row, the letters of its own field IDs) and
  // reaches that view's implementation beneath it. Null: the layer's own.
  const char* partner_roto_id = nullptr;
  // When the view's Insert and Update hooks run: false, before the
  // partner's write, which they may refuse; true, after the partner's write
  // succeeded, as observers: what they answer, and what they write or fail
  // to write, never changes the partner's status or its row.
  bool hooks_after_write = false;
};

// The roto ID the layer's partner is loaded under.
inline const char* LayerPartnerRotoId(const LayerLibrary& layer) {
  return layer.partner_roto_id != nullptr ? layer.partner_roto_id : layer.view.constants.roto_id;
}

// Field IDs of a layer: the application letters in the high 16 bits (first
// letter in the high byte), the own field number in the low 16 bits.
std::int32_t LayerFieldId(const LayerLibrary& layer, std::int32_t number);
// The own field number of `id`, or 0 when `id` is the partner's: a pseudo
// field, another application, or a number the layer's table does not define.
std::int32_t LayerOwnField(const LayerLibrary& layer, std::int32_t id);

// The partner's handle pair of a layer's instance (for the view's hooks).
QmViewHandle LayerPartner(const Instance& in);

// The layer's sides of the two exports.
std::int16_t LayerDispatch(const LayerLibrary& layer, QmRequest* request);
std::int16_t LayerIdentify(const LayerLibrary& layer, QmIdentify* block);

}  // namespace qm::framework

// Defines the library's exports for the LayerLibrary object `layer`.
#define QM_LAYER_LIBRARY_ENTRY_POINTS(layer)                                          \
  extern "C" std::int16_t rotoEntry(QmRequest* request) {                            \
    return ::qm::framework::LayerDispatch(layer, request);                           \
  }                                                                                   \
  extern "C" std::int16_t identifyEntry(QmIdentify* block) {                         \
    return ::qm::framework::LayerIdentify(layer, block);                             \
  }                                                                                   \
  QM_VIEW_LIBRARY_SUBVIEW_COUNT((layer).view.definition)
