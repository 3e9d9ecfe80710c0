// The fourteen optional-field value views: one design whose per-view
// parameters (roto ID, table, parent, parent key, location, parent row
// counter, description strings, key names, hook generation) are rows of one
// table (optional_values_table.cc).
//
// Each library is built from the same sources with QM_OPTIONAL_VALUES_ROTO
// naming its row (optional_values.cmake); its ViewLibrary is made from that
// row once per process (Library()). A row's record is its parent key, then
// OPTFIELD, the audit fields, VALUE, TYPE, LENGTH, DECIMALS, ALLOWNULL,
// VALIDATE and SWSET; the parent key takes field numbers 1 to k and the
// fields after it the numbers of the view's layout.h (the table checks
// that they follow the key in that order), the computed fields 20 to 29 in
// every view (optional_value_computed, QMBTHDO/layout.h).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "framework/instance.h"
#include "framework/view_library.h"
#include "host/core/field_type.h"
#include "views/batch/QMBTHDO/layout.h"  // the computed fields
#include "views/optional/shared/optional_fields.h"

namespace qm::optional {

using framework::Instance;
using host::Status;

// One field of a parent key.
struct KeyField {
  const char* name;
  host::core::FieldType type;
  std::uint16_t size;
};

// Field numbers of a view: its parent key is fields 1 to k, the stored
// fields after it are numbered by the view's layout (optional_values_table.cc).
struct FieldNumbers {
  std::int32_t k;
  std::int32_t opt_field, value, type, length, decimals, allow_null, validate, sw_set;
};

// The hook generation: A keeps SWSET as a value-set switch, B does not.
enum class Generation { kA, kB };

struct ViewParams {
  const char* roto_id;
  const char* table;        // also the library name and the prefix of trace texts
  const char* source_name;
  const char* parent;       // the composed parent's roto ID
  std::span<const KeyField> parent_key;
  FieldNumbers numbers;
  std::int16_t location;    // 0 header level, 1 detail level
  std::int32_t values_field;  // the parent's row counter
  std::uint16_t descriptions; // description string of field n = this + n
  std::uint16_t key_names[2];
  Generation generation;
  bool record_defaults;     // RecordInitHook sets TYPE 1, LENGTH 60
  // The rules views (QM0405, QM0406): the parent's fields that receive this
  // instance's handle at record initialisation (0: no parent-link step).
  std::int32_t handle_fields[2];
  bool no_audit_stamp;      // pseudo field 999999992 refused (QM0517)
};

// The row of a roto ID, or null.
const ViewParams* FindParams(std::string_view roto_id);
// All fourteen rows.
std::span<const ViewParams> AllParams();

// Whether the view's rows belong to a batch entry (its key starts with
// BATCHID and ENTRYNO): their writes are the batch's writes.
bool UnderBatchEntry(const ViewParams& params);
// The row of the instance's library.
const ViewParams& ParamsOf(const Instance& in);
// What the writes of a batch entry's values ask first: whether the batch
// takes them (a posted, deleted or held batch keeps them as they are). The
// batch views own that rule; the libraries of QM0403 and QM0404 carry their
// install of it (views/batch/shared/entry_values_guard.cc), made when the
// library loads.
using WriteGuard = Status (*)(Instance& in);
void SetBatchEntryGuard(WriteGuard guard);

inline FieldNumbers NumbersOf(const ViewParams& p) { return p.numbers; }

// The computed fields, the same in all fourteen views: their numbers are the
// views' layouts' (stated once, QMBTHDO/layout.h).
namespace computed_fields = batch::optional_value_computed;
enum Computed : std::int32_t {
  kValIndex = computed_fields::VALINDEX,
  kValIfText = computed_fields::VALIFTEXT,
  kValIfMoney = computed_fields::VALIFMONEY,
  kValIfNum = computed_fields::VALIFNUM,
  kValIfLong = computed_fields::VALIFLONG,
  kValIfBool = computed_fields::VALIFBOOL,
  kValIfDate = computed_fields::VALIFDATE,
  kValIfTime = computed_fields::VALIFTIME,
  kFDesc = computed_fields::FDESC,
  kVDesc = computed_fields::VDESC,
};

// Subview slots.
inline constexpr int kSlotParent = 0;
inline constexpr int kSlotValues = 1;   // CS0012
inline constexpr int kSlotHeaders = 2;  // CS0011
inline constexpr int kSlotLocations = 3;  // QM0501
inline constexpr int kSlotSetup = 4;      // QM0500

// The library of the row `roto_id`, made on first use; the hooks are the
// same for every row (optional_values_hooks.cc).
const framework::ViewLibrary& LibraryOf(std::string_view roto_id);
extern const framework::Hooks kHooks;

}  // namespace qm::optional
