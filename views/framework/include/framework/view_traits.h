// View traits: what makes one view differ from the template, as one row of
// data per roto ID.
//
// The framework knows the kinds only (the enums and the row below). The rows
// themselves live outside the framework, in the table of
// views/libraries/view_traits.cc, which defines TraitsRows(); a view that has
// no row there gets the template row (every member at its default). A
// library's row is found once, at the first request that needs it, and kept
// in its ViewLibrary object (TraitsOf); the template's routines then read the
// row's members and never search by roto ID.
//
// The rows also name roto IDs of views not built yet: the test libraries
// that stand in for them under their roto ID get the same row.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace qm::framework {

struct Instance;
struct ViewLibrary;

// ---- First-generation variants (first_generation.h) ----

// A simpler variant of a template routine; a row lists the variants it uses
// as bits (VariantBit).
enum class Variant : std::uint8_t {
  // ComposeInfo answers 0 views; Compose links nothing and answers 0.
  kNoPartners,
  // Put without the undo image, the slot-1 key link, the parent link and the
  // push into a subview; the field-changed hook runs for every accepted value.
  kPutWithoutUndo,
  // Insert, Update and Delete without roll-ups; no roll-up snapshot.
  kRecordsWithoutRollups,
  // Verify without the verification tail (no SubviewLoadHook, slot 1 stays).
  kVerifyWithoutTail,
  // Process runs the view's ProcessHook and hands its status back.
  kProcessThroughHook,
  // IdList answers one identifier: the view's base ORed with key 0's
  // segment count (OpIdListOwn).
  kOwnIdList,
  // The stand-alone slot routines (standalone_slots.h), one slot per entry
  // of the subview list; the row's `slots` is their number.
  kPlainSubviewSlots,
  // Compose slot kind 5 for every slot of the subview list (slot 0 kind 0
  // in the views that take a parent).
  kAllSlotsPlain,
  // Attribute initialisation at Open without the per-slot key-link marks.
  kAttributesWithoutLinks,
  // RevisionList: a key length other than key 0's answers 114.
  kStrictRevisionList,
};
inline constexpr int kVariantCount = 10;
constexpr std::uint32_t VariantBit(Variant v) { return 1u << static_cast<unsigned>(v); }

// Which session-block loaders a view's OpenHook runs (session_block.h).
enum class SessionLoaders : std::uint8_t { kNone, kApps, kAppsAndProfile, kAll };

// ---- Per-view forms ----

// How Open builds an instance (operations 0 and -10000).
enum class OpenForm : std::uint8_t {
  kTemplate,
  kFirstGeneration,               // 2 blocks, revisions honoured, OpenHook
  kFirstGenerationOptionalFields, // the same, for the optional-field views
  kOneBlock,                      // 1 block, revisions honoured, OpenHook
  kOneBlockNoHook,                // 1 block, revisions honoured, no OpenHook
  kWithoutRevisions,              // 1 block, never revisions, OpenHook
  kWithoutRevisionsNoHook,        // 1 block, never revisions, no OpenHook
  kSingleSlot,                    // 1 slot, 1 block, never revisions, no hook
  kNoSlots,                       // 0 slots, 1 block, never revisions, no hook
  kFourSlots,                     // 4 slots, 1 block, never revisions, no hook
  kShortParentLink,               // template blocks, revisions honoured, no hook
  kTemplateOneSlot,               // template blocks, revisions honoured, no hook
};

// What an open form fixes.
struct OpenParameters {
  int blocks;       // record blocks; 0: as the definition (template)
  bool revisions;   // false: the instance never turns revisions on
  bool open_hook;   // Open runs the view's OpenHook
};
OpenParameters OpenParametersOf(OpenForm form);

// Record initialisation (Init, RecordClear, RecordInitEx, Open's).
enum class InitForm : std::uint8_t {
  kTemplate,
  kWithoutCalcFields,    // mode bits 0x30 == 0x20 do nothing; no CalcFieldsHook
  kLineNumbered,         // keeps or numbers the last key-0 segment
  kSubviewResetHeader,   // cancels the views in slots 0 and 1 after event 30
  kSubviewResetHistory,  // the same, and as kWithoutCalcFields
};

// Composition: Compose's slot kinds and its parent check.
enum class ComposeForm : std::uint8_t {
  kTemplate,
  kParentSlotOnly,         // kind 0 for slot 0, none for the others
  kChildLinks,             // kind 0 for slot 0, 1 for the child slots, 5 for the rest
  kParentCheckOwnMessage,  // a parent key too long: 32723 and 102 (not 32715)
};

// Reading, inserting and the small routines a view carries (bits).
enum PerViewRoutine : std::uint32_t {
  kReadWithSubviewReset = 1,    // Read and fetch cancel the views in slots 0 and 1
  kInsertWithChildren = 2,      // Insert refuses a new record with children (1180), posts them
  kGetWithoutStoredBlock = 4,   // Get of fields 1..count; 999999999 yields no bytes
  kLastKeySegInit = 8,          // LastKeySegInit
  kSubviewKeyRead = 16,         // SubviewKeyRead
  kBlankCodeRefused = 32,       // a blank 12-character code fails silently
  kBlankCodeMessage = 64,       // ... with message 37315 (modes 3 and 6 pass)
  kReasonValidator = 128,       // REASON: blank fails with 38202 outside the reversal run
};

// The form of a view's definition block, as the name of its view-name
// pseudo field (999999998, FieldName) tells a caller.
enum class DefinitionForm : std::uint8_t {
  kTemplate,       // the framework's own: the name is blank
  kGeneratedStub,  // "ETAG", "CA-GENSTUB", "41A" + view ID + "42A": the name is
                   // "CA-GENSTUB" (a caller skips its key-link check)
  kOld,            // "ETAG" followed by the view ID: the name is the roto ID
};

// ---- Process views (forms/process_form.h) ----

// Which Put a process view's library carries.
enum class ProcessPut : std::uint8_t {
  kShort,        // the single-block form's short Put (no hook for an equal value)
  kWithoutUndo,  // the first-generation Put (hook also for an equal value)
  kOwn,          // a Put of the view's own
};

struct CommandField {
  const char* name = nullptr;  // null: none
  std::int32_t field = 0;
};

// The shape of a process view: its one record (the row's table), its
// command fields, its subsystem and its Put. No fields: not a process view.
struct ProcessShape {
  std::int32_t fields = 0;
  std::int32_t record_length = 0;
  CommandField commands[2]{};
  int subsystem = 0;
  ProcessPut put = ProcessPut::kShort;
};

// ---- Single-block table form (forms/single_block.h) ----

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
constexpr std::uint32_t SingleBlockBit(SingleBlockRoutine r) {
  return 1u << static_cast<unsigned>(r);
}

// ---- Meters (meters.h) ----

// The meter routines a view's library carries.
enum MeterMember : std::uint8_t {
  kMeterOpen = 1,          // MeterOpen without flags
  kMeterClose = 2,
  kMeterText = 4,
  kMeterPosition = 8,
  kMeterMessage = 16,      // MeterMsg: text without detail
  kMeterOpenFlags = 32,    // MeterOpen with the caller's flags
};

// How a view opens its meters: the two flags MeterOpen passes when the caller
// gives none, and the members it uses (0: the view keeps no meter form).
struct MeterTraits {
  std::uint16_t flag1 = 0, flag2 = 0;
  std::uint8_t members = 0;
};

// ---- The row ----

// The answer of a view with its own IdList: base | segments of key 0.
struct IdListAnswer {
  std::int32_t base = 0;
  std::int32_t segments = 0;
  std::int32_t answer = 0;  // 0: the view has no answer of its own
};

// A view of the batch group the bank retrieval views compose in one step
// (forms/process_support.h): its place in the group (1 ...; 0: not in it)
// and the partners its Compose gets, in order (null: an empty slot).
struct BatchMember {
  int position = 0;
  std::array<const char*, 4> partners{};
  int partner_count = 0;
};

struct ViewTraits {
  const char* roto_id = "";  // 6 characters; "" in the template row
  // The view's table (its definition's stored table name); null: not
  // stated.
  const char* table = nullptr;
  // True for a view no library serves yet: only stand-ins in tests do.
  bool planned = false;

  // First generation.
  std::uint32_t variants = 0;  // VariantBit of each variant used
  IdListAnswer id_list{};
  bool takes_parent = false;   // kAllSlotsPlain: slot 0 links the composed parent
  SessionLoaders loaders = SessionLoaders::kNone;

  // Per-view forms.
  OpenForm open = OpenForm::kTemplate;
  // Subview slots: those the open form keeps, and the number of plain
  // stand-alone slots (kPlainSubviewSlots); the subview list's length where
  // the library exists. -1: neither fixes them.
  int slots = -1;
  // Trailing key-0 segments outside the parent link: 1 in the template, 2
  // or 4 in the short-link form; 0: no parent link computed at Open.
  int link_trailing = 1;
  InitForm init = InitForm::kTemplate;
  ComposeForm compose = ComposeForm::kTemplate;
  std::uint32_t routines = 0;  // PerViewRoutine bits

  // Revisioned build: 1 or 2 levels; 0: as the library says
  // (ViewLibrary::revision_levels).
  int revision_levels = 0;

  // Forms of whole views.
  ProcessShape process{};
  std::uint32_t single_block = 0;         // SingleBlockBit of each routine carried
  bool cascade_slot_zero = false;         // the cascaded subview is slot 0, not 1
  MeterTraits meter{};
  BatchMember batch{};
  // A field whose stored value the view never hands to a caller outside the
  // view libraries (its Get answers blanks there): a filter naming it is
  // refused, since a filter would reveal the value a comparison at a time.
  // Null: none.
  const char* secret_field = nullptr;
  // The start value of the last key-0 segment of a new record
  // (LastKeySegStart, routines.h): 1 in the data views.
  std::int64_t key_start = 1;
  DefinitionForm definition = DefinitionForm::kTemplate;

  bool IsProcessView() const { return process.fields > 0; }
  bool Uses(Variant v) const { return (variants & VariantBit(v)) != 0; }
  bool Carries(PerViewRoutine r) const { return (routines & r) != 0; }
  bool CarriesSingleBlock(SingleBlockRoutine r) const {
    return (single_block & SingleBlockBit(r)) != 0;
  }
  // The stand-alone slots of a view with plain subview slots, else 0.
  int PlainSlots() const { return Uses(Variant::kPlainSubviewSlots) ? slots : 0; }
  // The subview slots the open form keeps, or -1 when it does not fix them.
  int SlotsKept() const { return open == OpenForm::kTemplate ? -1 : slots; }
  // The compose kind of a slot in a kAllSlotsPlain view: 0 for the parent
  // slot of a view that takes one, else 5.
  int AllPlainSlotKind(int slot) const;
  // The leading key-0 segments (of `segments`) that link a composed parent:
  // all but the last in the template, all but the last two or four in the
  // short-link form, none in the first-generation forms. Never below 0.
  int ParentLinkSegments(int segments) const;
  // False for the open forms whose instances never turn revisions on.
  bool RevisionsHonoured() const { return OpenParametersOf(open).revisions; }
  // False for the open forms without OpenHook.
  bool OpenHookRuns() const { return OpenParametersOf(open).open_hook; }
};

// Every row, ascending by roto ID (defined with the rows, outside the
// framework).
std::span<const ViewTraits> TraitsRows();

// The row of a roto ID, or null (a binary search: for resolving a library
// once, for tests and for listing).
const ViewTraits* TraitsRowOf(std::string_view roto_id);
// The row of a roto ID, or the template row.
const ViewTraits& TraitsOf(std::string_view roto_id);
// The row of a library, resolved at its first use and kept in the library.
const ViewTraits& TraitsOf(const ViewLibrary& library);
const ViewTraits& TraitsOf(const Instance& in);

// True for the revisioned build: the row's `revision_levels` is nonzero, or
// the library says so itself (a library without a row).
bool LibraryRevisioned(const ViewLibrary& library);
// The revision levels an instance of the library keeps: the row's, else
// the library's own ViewLibrary::revision_levels.
int LibraryRevisionLevels(const ViewLibrary& library);

}  // namespace qm::framework
