// Which views are built on which form, as data: the process views with their
// shape and command fields, and the routines of the single-block table form
// with the views that carry each.
//
// The tables are read-only and ordered as the system lists them; lookups
// compare exactly (roto IDs of 6 characters, view names without padding).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace qm::framework {

// ---- Process views ----

// Which Put a process view's library carries.
enum class ProcessPut : std::uint8_t {
  kShort,        // the single-block form's short Put (no hook for an equal value)
  kWithoutUndo,  // the first-generation Put (hook also for an equal value)
  kOwn,          // a Put of the view's own
};

struct CommandField {
  const char* name;  // null: none
  std::int32_t field;
};

struct ProcessViewEntry {
  const char* roto_id;
  const char* table;
  std::int32_t fields;
  std::int32_t record_length;
  CommandField commands[2];
  int subsystem;
  ProcessPut put;
};
std::span<const ProcessViewEntry> ProcessViews();
// Null for a view that is not a process view.
const ProcessViewEntry* ProcessViewOf(std::string_view roto_id);

// ---- Single-block table form ----

enum class SingleBlockRoutine : std::uint8_t {
  kClose,            // frees one block's buffers
  kShortPut,         // the short Put
  kInsert,           // RevisionPost to the cascaded subview, no roll-ups
  kUpdate,
  kReadCascade,      // RevisionCancel to the cascaded subview after each row
  kKeyChange,        // the parent-link step with RevisionCancel (level 2)
  kComposeParent,    // the template's, with the view's own parent roto ID
  kRecordInit,       // cascade and key-segment FieldChangedHook after init
  kSubDetailInit,    // the sub-detail views' RecordInitHook
  kAttributesAtOpen, // no field marked as linked to a subview key
  kOpen,             // without an OpenHook step
  kRevisionList,     // the template's revision list over one block
};
inline constexpr int kSingleBlockRoutineCount = 12;

struct SingleBlockViews {
  SingleBlockRoutine routine;
  std::span<const char* const> views;  // view (table) names
};
std::span<const SingleBlockViews> SingleBlockTable();
bool CarriesSingleBlock(std::string_view view, SingleBlockRoutine routine);

// The roto IDs the single-block table names beside its views.
struct ViewRotoId {
  const char* view;
  const char* roto_id;
};
std::span<const ViewRotoId> SingleBlockRotoIds();
// Null when the table gives none.
const char* SingleBlockRotoIdOf(std::string_view view);

// True for the views whose cascaded subview is slot 0 (their composed
// detail) rather than slot 1.
bool CascadeSlotZero(std::string_view roto_id);

}  // namespace qm::framework
