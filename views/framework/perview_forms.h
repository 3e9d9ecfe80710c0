// The per-view forms of open, record initialisation, reading, insertion and
// composition, and the small routines some views carry: which views use
// which, kept as data by roto ID.
//
// A view library is built with the template routines unless its roto ID is
// listed here (or among the first-generation variants, first_generation.h).
// FormsOf answers the whole choice for one roto ID; a roto ID listed nowhere
// answers the template form of everything. RecordInit applies the record
// initialisation forms (perview_init.h) and Open the parent-link length and
// whether revisions may be turned on; the subview slots kept, the compose
// checks, and the steps of reading, inserting and Get are applied where the
// template reaches them (perview_routines.h), and Open runs OpenHook only
// where the open form has it. The block count and the slot kinds of the
// composition forms are what a view library's own tables follow.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace qm::framework {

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

struct PerViewForms {
  OpenForm open = OpenForm::kTemplate;
  int slots = -1;         // subview slots the instance keeps; -1: as the template
  // Trailing key-0 segments outside the parent link: 1 in the template, 2
  // or 4 in the short-link form; 0: no parent link computed at Open.
  int link_trailing = 1;
  InitForm init = InitForm::kTemplate;
  ComposeForm compose = ComposeForm::kTemplate;
  std::uint32_t routines = 0;  // PerViewRoutine bits
};

PerViewForms FormsOf(std::string_view roto_id);

// What Open takes from the open form (instance.cc):
// The leading key-0 segments (of `segments`) that link a composed parent:
// all but the last in the template, all but the last two or four in the
// short-link form, none in the first-generation forms (their keep count
// stays 0). Never below 0.
int ParentLinkSegments(std::string_view roto_id, int segments);
// False for the forms whose instances never turn revisions on, whatever the
// open flags.
bool RevisionsHonoured(std::string_view roto_id);
// False for the open forms without OpenHook: Open goes on to the
// initialisation without running the view's OpenHook.
bool OpenHookRuns(std::string_view roto_id);
// Only the initialisation form (what RecordInit asks on every call).
InitForm InitFormOf(std::string_view roto_id);
// Only the subview slots the open form keeps, or -1 when it does not fix
// them (the template's slots).
int SubviewSlotsKept(std::string_view roto_id);
// Only whether the view carries one routine (what Read, fetch, Insert and
// Get ask on every call; perview_routines.h).
bool CarriesRoutine(std::string_view roto_id, PerViewRoutine routine);

// The tables themselves, for the table test and for listing.
struct OpenFormRow {
  const char* roto_id;
  OpenForm form;
  int slots;
  int link_trailing;
};
std::span<const OpenFormRow> OpenFormTable();

template <typename Form>
struct FormViews {
  Form form;
  std::span<const char* const> roto_ids;
};
std::span<const FormViews<InitForm>> InitFormTable();
std::span<const FormViews<ComposeForm>> ComposeFormTable();
std::span<const FormViews<PerViewRoutine>> RoutineTable();

}  // namespace qm::framework
