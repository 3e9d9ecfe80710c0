// The hooks through which a view adds its own behaviour to the template.
//
// A view library is the template plus its definition tables (definition.h)
// plus this table of hooks. Every member may be null: the template then runs
// its default, named beside the member. The template calls each hook at a
// fixed point of an operation; a view that replaces a default may still call
// it (the Vw* routines of the template headers).
//
// Conventions every hook follows:
// - The instance comes first. A hook answers a 16-bit view status, except the
//   boolean hooks (validation routines, subview_load), which answer 1 valid or
//   0 invalid and put any status they want reported into the instance's
//   pending status (Instance::request.pending); the template merges it after
//   the call.
// - A hook reports a failure by posting a message (PostMessage, messages.h)
//   and answering an error status. It never throws.
// - Hook results go through the host's status hand-back before they are
//   merged: record_init and calc_fields with the running operation,
//   field_changed with 9, rollup with its operation (15, 16 or 17).
// - A hook may run operations on its own instance through the view runtime
//   (a nested request: per-request state is saved and restored, no listener
//   is notified) and on its subviews and composed views.
// - State a view keeps of one instance between requests is the instance's
//   view state (ViewStateOf, view_state.h), freed at Close; state it keeps
//   beyond one instance lives in its session
//   (host::services::Session::ModuleState). Never in statics: the template
//   keeps none.
#pragma once

#include <cstdint>

#include "framework/definition.h"
#include "host/core/status.h"
#include "host/runtime/request.h"

namespace qm::framework {

using host::Status;

// The four 16-bit values of FieldInfo: type, size, decimals, 0.
struct FieldInfoOut {
  std::int16_t type = 0;
  std::int16_t size = 0;
  std::int16_t decimals = 0;
  std::int16_t reserved = 0;
};

struct Hooks {
  // Last step of Open and OpenEx, before the final record initialisation.
  // Default: none (0).
  Status (*open)(Instance& in) = nullptr;
  // Open and OpenEx of every open form with a table, once the session is
  // bound and before the template opens the table: a view keeps its stored
  // table in shape here (a key its definition gained since older tables
  // were made, StoredKeyEnsure). An error fails the Open. Default: none.
  Status (*table_prepare)(Instance& in) = nullptr;
  // Close; must end by calling TemplateClose(in) (instance.h), which frees the
  // instance. Default: TemplateClose.
  Status (*close)(Instance& in) = nullptr;
  // FieldInfo and the filter compiler's field lookup. Default: VwFieldInfo
  // (type, size, decimals of the field record).
  Status (*field_info)(Instance& in, std::int32_t field, FieldInfoOut* out) = nullptr;
  // Get, each field of BlkGet, the filter service reading candidates.
  // Default: VwGet.
  Status (*get)(Instance& in, std::int32_t field, void* buffer, std::int32_t size) = nullptr;
  // Put, each field of the BlkPut default, the filter service putting range
  // start keys. Default: VwPut.
  Status (*put)(Instance& in, std::int32_t field, const void* buffer, std::int32_t size,
                bool verify) = nullptr;
  // BlkPut. Default: VwBlkPutLoop (the put hook per field, stop at the first
  // error).
  Status (*blk_put)(Instance& in, std::int32_t count, const std::int32_t* fields,
                    const std::int32_t* sizes, const std::uint8_t* buffer, bool verify) = nullptr;
  // Verify. Default: VwVerify over all fields.
  Status (*verify)(Instance& in) = nullptr;
  // Insert, Update, Delete. Defaults: VwInsert, VwUpdate, VwDelete.
  Status (*insert)(Instance& in) = nullptr;
  Status (*update)(Instance& in) = nullptr;
  Status (*remove)(Instance& in) = nullptr;
  // Record initialisation, after blanking and list defaults. Default: none.
  Status (*record_init)(Instance& in) = nullptr;
  // Record initialisation, Read of a found record, each fetch candidate.
  // Default: none.
  Status (*calc_fields)(Instance& in) = nullptr;
  // The presentation of a field (Presentation, Put validation, verification,
  // list defaults); a status goes into the pending status. Default: the
  // per-field table's descriptor.
  const Presentation* (*presentation)(Instance& in, std::int32_t field) = nullptr;
  // Whether presentation leaves lists as the definition has them: a field
  // the definition gives a list is answered that list, and no other field
  // a list (the hook changes masks only). Record initialisation then looks
  // for list defaults among the definition's list fields only, as it does
  // for a view without the hook, instead of asking for every field.
  bool presentation_lists_fixed = false;
  // End of every Put, also when the value did not change; an error makes the
  // Put restore the record. Default: none.
  Status (*field_changed)(Instance& in, std::int32_t field, const std::uint8_t* value,
                          std::int32_t size) = nullptr;
  // The same routine as field_changed when that routine does nothing
  // (answers 0, changes nothing) for a Put that stored no change: the short
  // Put (single_block.h), set as `h.field_changed = h.field_changed_short =
  // ShortPutFieldChanged<Own>`. A Put that stored no change, in a view whose
  // field_changed is its field_changed_short, keeps no undo image (unless a
  // validation routine or link put runs). A field_changed set alone leaves
  // the two different: every Put then keeps the image. Default: none.
  Status (*field_changed_short)(Instance& in, std::int32_t field, const std::uint8_t* value,
                                std::int32_t size) = nullptr;
  // Whether field_changed is a short Put's (field_changed_short).
  bool FieldChangedIsShort() const {
    return field_changed != nullptr && field_changed == field_changed_short;
  }
  // The same routine as field_changed when that routine changes nothing in
  // the record for any Put (it may still refuse): the short Put without a
  // rule of its own, set by ShortPutWithoutRule (single_block.h). A Put
  // into such a view that stores a change keeps only the field's old bytes
  // for its undo, unless a validation routine, the link put, a parent-link
  // change or a push into the subview runs. Set alone, or replaced after
  // it, field_changed is taken to change anything. Default: none.
  Status (*field_changed_inert)(Instance& in, std::int32_t field, const std::uint8_t* value,
                                std::int32_t size) = nullptr;
  // Whether field_changed changes nothing in the record (field_changed_inert).
  bool FieldChangedIsInert() const {
    return field_changed != nullptr && field_changed == field_changed_inert;
  }
  // The one field whose Puts field_changed may change the record for; for a
  // Put of any other field it changes nothing (it may still refuse), and the
  // Put keeps its undo as for an inert hook. Default -1: any field.
  std::int32_t field_changed_acts_on = -1;
  // Whether field_changed changes nothing in the record for a Put of `field`.
  bool FieldChangedIsInertFor(std::int32_t field) const {
    return FieldChangedIsInert() || (field_changed_acts_on >= 0 && field != field_changed_acts_on);
  }
  // One roll-up pair after Insert (15), Update (16), Delete (17) and their
  // undo. Default: VwRollup.
  Status (*rollup)(Instance& in, std::int32_t parent_field, std::int32_t operation,
                   std::int32_t own_field, const std::uint8_t* old_value,
                   const std::uint8_t* new_value) = nullptr;
  // Puts link key `key` of subview slot `slot`. Default: VwSubviewKeyPut.
  Status (*subview_key_put)(Instance& in, int slot, int key, bool verify) = nullptr;
  // After a Put completes a link key of slot 1 and in the verification tail:
  // 1 the related record is valid, 0 not. Default: 1. The common form is
  // SubviewLoadExists (compose_routines.h).
  int (*subview_load)(Instance& in, int slot, int key) = nullptr;
  // Process (31). Default: hands status 0 back with operation 31.
  Status (*process)(Instance& in) = nullptr;
  // First step of the template delete. Default: 0.
  Status (*pre_delete)(Instance& in) = nullptr;
  // Post (-10101), Cancel (-10100), DeleteAll (-10150), FilterDelete
  // (-10050), RevisionList (-10104). Default: 0.
  Status (*revision_event)(Instance& in, std::int32_t operation) = nullptr;
  // Dirty when the own record is clean: *dirty = 1 when a part the view keeps
  // elsewhere is dirty. Default: 0.
  Status (*dirty_extension)(Instance& in, std::int32_t* dirty) = nullptr;
  // Compose of slot kinds 1 to 3, with the pair the caller gave (empty when
  // it gave none). The template has already put the pair into in.slots[slot]
  // after checking that it names an open view, and registers with it when the
  // slot's entry has flag 1 once this answers no error. Default: 0.
  Status (*compose)(Instance& in, int slot, QmViewHandle pair) = nullptr;
  // Value-change notification after snapshot operations other than Put,
  // Insert, Update, BlkPut and Process. Default: 0.
  Status (*value_change)(Instance& in) = nullptr;
};

}  // namespace qm::framework
